/*
 * Audio tab with three parts: one editable combo per announcement step, the sound file list with
 * add and delete, and the upload information frame. A combo edit writes its step into
 * AnnouncementSteps, and stepChanged writes back into the combo. Signal blockers and an equality
 * check keep the two from feeding each other. The file list follows Wave::changed, while the
 * combos are refilled only by FillWaveCombos.
 */
#include "gui/main/AudioTab.h"

#include "calls/audio/NameAnswer.h"
#include "gui/common/UploadInformation.h"
#include "gui/main/FormControls.h"
#include "calls/engine/Wave.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using FormControls::element;
using FormControls::named;

AudioTab::AudioTab(AnnouncementSteps &steps, Wave &waves, QWidget *parent)
    : QWidget(parent), m_steps(steps), m_waves(waves)
{
    auto *order = named<QGroupBox>(QStringLiteral("FrameMusicOrder"), QStringLiteral("Music Order"));
    auto *orderLayout = new QGridLayout(order);
    for (int i = 0; i < AnnouncementSteps::StepCount; ++i) {
        Combo1[i] = named<QComboBox>(element(QStringLiteral("Combo1"), i));
        Combo1[i]->setEditable(true);
        // Steps are numbered from 1 on screen but indexed from 0.
        orderLayout->addWidget(new QLabel(QString::number(i + 1)), i, 0);
        orderLayout->addWidget(Combo1[i], i, 1);
        connect(Combo1[i], &QComboBox::currentTextChanged, this,
                [this, i](const QString &text) { m_steps.setStep(i, text); });
        connect(Combo1[i], &QComboBox::activated, this, &AudioTab::stepChosen);
    }
    orderLayout->setColumnStretch(1, 1);
    // The empty row after the last step takes the spare height, so the combos stay at the top.
    orderLayout->setRowStretch(AnnouncementSteps::StepCount, 1);
    connect(&steps, &AnnouncementSteps::stepChanged, this, &AudioTab::showStep);

    List1 = named<QListWidget>(QStringLiteral("List1"));
    Command1 = named<QPushButton>(QStringLiteral("Command1"), QStringLiteral("ADD"));
    Command2 = named<QPushButton>(QStringLiteral("Command2"), QStringLiteral("Delete"));
    auto *sounds = named<QGroupBox>(QStringLiteral("FrameSoundFiles"), QStringLiteral("Sound Files"));
    auto *soundsLayout = new QVBoxLayout(sounds);
    soundsLayout->addWidget(List1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    soundsLayout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &AudioTab::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &AudioTab::Command2_Click);
    connect(&waves, &Wave::changed, this, &AudioTab::RefreshWaveList);

    auto *information = new UploadInformation;
    // The frame's labels are reachable as this tab's own members.
    Label35 = information->Label35;
    Label38 = information->Label38;

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(order, 2);
    layout->addWidget(sounds, 1);
    layout->addWidget(information, 1);
    RefreshWaveList();
}

void AudioTab::FillWaveCombos()
{
    const QStringList choices = AnnouncementSteps::choices(m_waves);
    // Steps are reloaded before the combos read them; choices are taken from the wave list first.
    m_steps.LoadSteps();
    for (int i = 0; i < AnnouncementSteps::StepCount; ++i) {
        // Blocked, so clearing the combo does not write an empty step through currentTextChanged.
        const QSignalBlocker blocker(Combo1[i]);
        Combo1[i]->clear();
        Combo1[i]->addItems(choices);
        Combo1[i]->setCurrentText(m_steps.step(i));
    }
}

void AudioTab::showStep(int index)
{
    // Nothing changes when the combo already shows the step, which also stops a change from
    // echoing back.
    if (Combo1[index]->currentText() == m_steps.step(index))
        return;
    const QSignalBlocker blocker(Combo1[index]);
    Combo1[index]->setCurrentText(m_steps.step(index));
}

void AudioTab::RefreshWaveList()
{
    List1->clear();
    List1->addItems(m_waves.WaveList());
}

void AudioTab::Command1_Click()
{
    const QPointer<AudioTab> alive(this); // the box runs the event loop; the window may close under it
    const std::optional<QString> name =
        NameAnswer::Ask(QStringLiteral("Please enter file name? (Enter 1 based index or key)"));
    // The file is added only if the tab still exists and a name was given.
    if (alive && name)
        m_waves.AddWave(*name);
}

void AudioTab::Command2_Click()
{
    // Only a current item that is also selected is removed.
    if (const QListWidgetItem *selected = List1->currentItem(); selected && selected->isSelected())
        m_waves.RemoveWave(selected->text());
}
