#pragma once

#include "core/registry/LogonState.h"

#include <QString>
#include <memory>

class Clock;
class Launcher;
class Prompter;

// The supplier details read from "VRD-Reseller.txt" at start.
struct SupplierDetails
{
    QString name;
    QString address1;
    QString address2;
    QString address3;
    QString supportPhone;
    QString salesPhone;
    QString email;
    QString url;
};

// The PBX logon values loaded from [Global Settings].
struct PbxLogon
{
    QString server;
    QString port;
    QString username;
    QString password;
    QString timeout;
    bool secure = false;
};

// The program-wide values that Main sets and every subsystem reads, and the services behind the seams
// (prompter, launcher, clock, program folder). Main makes it; tests make their own.
class AppContext
{
public:
    AppContext();
    ~AppContext();

    // The context of this process. Tests replace it with a fresh one through reset().
    static AppContext &instance();
    static void reset();

    // App.Path: the folder of the running executable, without a trailing separator.
    QString programFolder() const;
    void setProgramFolder(const QString &folder);
    QString programFile(const QString &name) const;

    Prompter &prompter() const;
    void setPrompter(std::shared_ptr<Prompter> prompter);
    Launcher &launcher() const;
    void setLauncher(std::shared_ptr<Launcher> launcher);
    const Clock &clock() const;
    void setClock(std::shared_ptr<Clock> clock);

    // "Orbelo Call Control " and major "." minor of the version record.
    static QString applicationTitleFromVersion();
    static QString companyName();

    QString DataFileName;
    QString ProgramDataVersion;
    QString DsnName;
    QString ConnectString;
    QString DatabasePassword; // a setting, never a constant of the code; see ProgramSettings
    QString AppTitle;
    QString LogSource;
    QString LogOperator;
    bool IsNtFamily = false;
    bool DebugMode = false;
    bool FirstStart = false;
    QString DataFilePath;
    QString ShortDateFormat; // the program's own short-date format; empty: none kept
    QString BackupDirectory;
    SupplierDetails Supplier;
    PbxLogon Pbx;
    LogonState Logon;
    QString CustomerBusiness; // [info].[custbusiness], read when the support mail loads
    QString SearchTarget; // the file search's target name, upper case
    QString FoundFolder;  // where the file search found it, with a trailing separator

private:
    QString m_programFolder;
    std::shared_ptr<Prompter> m_prompter;
    std::shared_ptr<Launcher> m_launcher;
    std::shared_ptr<Clock> m_clock;
};
