#pragma once

#include "gui/common/AnimoHost.h"

#include <QDialog>
#include <chrono>

class QLabel;
class QTimer;

// The wait window: "Database Busy....  Retrying" with the animated "Numbers.gif" while a database call
// waits before its next try. Shown modally; it closes itself when its timer fires.
class FrmWait : public QDialog
{
    Q_OBJECT
public:
    explicit FrmWait(QWidget *parent = nullptr);

    // How long every wait window stays up: 3000 ms unless tests shorten it.
    static void setSelfCloseDelay(std::chrono::milliseconds delay);

    // False when the picture could not be opened: then the window must not come up.
    bool isLoaded() const { return m_loaded; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Timer_Timer();

    AnimoHost m_animo;
    QLabel *Label1;
    QTimer *Timer;
    bool m_loaded = false;
};
