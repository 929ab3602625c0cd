#pragma once

#include "calls/engine/AnnouncementSteps.h"

#include <QWidget>
#include <array>

class AnnouncementSteps;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class Wave;

// Tab 2 ("Audio"): the ten announcement steps, the wave list they offer and the note on the PBX's
// upload page.
class AudioTab final : public QWidget
{
    Q_OBJECT

public:
    AudioTab(AnnouncementSteps &steps, Wave &waves, QWidget *parent = nullptr);

    // Refills the step boxes with the wave list and gives each its stored text.
    void FillWaveCombos();
    void RefreshWaveList();
    void Command1_Click();
    void Command2_Click();

    std::array<QComboBox *, AnnouncementSteps::StepCount> Combo1{};
    QListWidget *List1;
    QPushButton *Command1, *Command2;
    QLabel *Label35, *Label38;

signals:
    // The user chose an entry in a step box.
    void stepChosen();

private:
    void showStep(int index);

    AnnouncementSteps &m_steps;
    Wave &m_waves;
};
