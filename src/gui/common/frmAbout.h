#pragma once

#include "gui/common/AnimoHost.h"

#include <QDialog>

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

private:
    void Timer2_Timer();
    void Timer_Timer();

    AnimoHost m_animo;
    QTimer *Timer2;
    QTimer *Timer;
};
