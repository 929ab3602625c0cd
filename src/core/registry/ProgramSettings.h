#pragma once

#include <QString>

// The program's settings file "OrbeloCallControl.ini", shipped in the program folder: the secrets and
// addresses that are settings rather than constants of the code. It is readable by its owner only.
class ProgramSettings
{
public:
    static constexpr const char *FileName = "OrbeloCallControl.ini";

    explicit ProgramSettings(const QString &programFolder);

    // [Database] Password: the database password of ConnectString; empty when the file lacks it.
    QString databasePassword() const;
    // [Master] Password: the stored form of the master utilities' password; empty when the file lacks it.
    QString masterPassword() const;
    // [Update] Site: the update site's folder, ending in "/".
    QString updateSite() const;
    // [Update] PublicKey: the PEM file of the key that signs the update archives, a name in the program
    // folder or a full path; empty when none is configured.
    QString updatePublicKeyFile() const;

    // [Mail]: the server and accounts of the support mail, as written; empty where the file lacks a key.
    struct Mail
    {
        QString host;
        QString port;
        QString security; // "starttls", "smtps" or "none"
        QString caFile;   // extra trusted authorities (PEM)
        QString supportMailbox;
        QString account;
        QString password;
    };
    Mail mail() const;

private:
    QString value(const QString &key) const;

    QString m_programFolder;
    QString m_path;
};
