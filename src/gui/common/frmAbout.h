#pragma once

#include "gui/common/AnimoHost.h"

#include <QDialog>

class QLabel;
class QTimer;

// The about window: program version and company, the stored PBX identity, the supplier's details, a
// system-information button and an animated picture that shows up 40 seconds after every full minute.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    struct Timings
    {
        int hidePictureEvery = 60000; // Timer2
        int showPictureAfter = 40000; // Timer
    };

    // The stored PBX software version and unique id are the main window's copies of [Global Settings].
    frmAbout(const QString &storedSoftVersion, const QString &storedUniqueId, const Timings &timings,
             QWidget *parent = nullptr);
    frmAbout(const QString &storedSoftVersion, const QString &storedUniqueId, QWidget *parent = nullptr);

    void StartSysInfo();

    // Reads the string value `valueName` of the key `keyName` below `root` into `value`, cut at its first
    // NUL. False, with `value` untouched, when the key or the value cannot be read. The key store holds
    // only HKEY_LOCAL_MACHINE (RegStore::LocalMachine) and only text values.
    static bool GetKeyValue(unsigned long root, const QString &keyName, const QString &valueName, QString &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Label1_Click();
    void Timer2_Timer();
    void Timer_Timer();

    AnimoHost m_animo;
    QLabel *Label1 = nullptr;
    QTimer *Timer2;
    QTimer *Timer;
};
