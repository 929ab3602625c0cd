#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The loading window: the start-up progress texts with a bar, each text also written to the loading log.
// One program-wide instance; it unloads itself after the main window's connection result, the last text
// of a normal start.
class FrmLoading : public QWidget
{
    Q_OBJECT
public:
    // The program-wide instance, created (not shown) when there is none.
    static FrmLoading *instance();

    // The one way to advance the window.
    void LoadChange(const QString &text);

    // True when a window of that name is loaded, names compared in lower case: IsFormLoaded's test.
    bool FormLoaded1(const QString &name) const;

    // Texts with which the main window ends a normal start.
    static bool isConnectionResult(const QString &text);
    static constexpr int NormalStartSteps = 8;

private:
    explicit FrmLoading(QWidget *parent = nullptr);

    QLabel *m_description;
    QProgressBar *m_progress;
    int m_steps = 0;
};
