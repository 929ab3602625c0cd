#pragma once

#include <QWidget>

class PlaySchedule;
class QPushButton;
class QTableView;

// Tab 4: the play schedule's grid with the buttons that add play groups, add entries and delete them.
class PlaySchedulePanel final : public QWidget
{
    Q_OBJECT

public:
    explicit PlaySchedulePanel(QWidget *parent = nullptr);

    void addGroup_Click();
    void addAudio_Click();
    void delAudio_Click();
    // A double-click on a row shows its play group.
    void AudioGrid_DblClick();

    QTableView *AudioGrid;
    QPushButton *addGroup, *addAudio, *delAudio;

public slots:
    // Reads the schedule, the day names and the group names again.
    void reload();

private:
    // Shows the dialog modally, then reads the schedule again unless this panel went meanwhile.
    void showThenReload(QDialog *dialog);
    int currentRow() const;

    PlaySchedule *m_schedule;
};
