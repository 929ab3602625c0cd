#pragma once

#include <QDialog>

class QProgressBar;
class QTimer;

// The update progress window: the bar moves on by 10 at every tick and the window closes itself once the
// bar is past ProgressLimit. Shown modally by ShowProgressPause.
class FrmWait5 : public QDialog
{
    Q_OBJECT
public:
    explicit FrmWait5(QWidget *parent = nullptr);

    void setProgress(int value);
    int progress() const { return m_value; }
    int ProgressLimit = 0;

    // 1500 ms; tests shorten it.
    static int tickInterval();
    static void setTickInterval(int milliseconds);

private:
    void tick();

    QProgressBar *m_bar;
    QTimer *m_timer;
    int m_value = 0;
};
