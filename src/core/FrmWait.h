#pragma once

#include <QDialog>
#include <chrono>

class QLabel;
class QTimer;

// The wait window: "Database Busy....  Retrying" while a database call waits before its next try.
// Shown modally; it closes itself when its timer fires.
class FrmWait : public QDialog
{
    Q_OBJECT
public:
    explicit FrmWait(QWidget *parent = nullptr);

    // How long every wait window stays up: 3000 ms unless tests shorten it.
    static void setSelfCloseDelay(std::chrono::milliseconds delay);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Timer_Timer();

    QLabel *Label1;
    QTimer *Timer;
};
