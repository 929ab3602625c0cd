/*
 * Holds the texts of the ten announcement steps and saves them to or loads them from the user's
 * settings. setStep is the one path that changes a text, so every change emits stepChanged once
 * and the combo boxes can follow it.
 */
#include "calls/engine/AnnouncementSteps.h"

#include "core/registry/UserSettings.h"
#include "calls/engine/Wave.h"

// All ten steps start as empty strings, which count as skipped.
AnnouncementSteps::AnnouncementSteps(QObject *parent) : QObject(parent), m_steps(StepCount) {}

void AnnouncementSteps::setStep(int index, const QString &text)
{
    // An index outside 0 to 9 is ignored, and so is an unchanged text, so no signal fires without
    // a change.
    if (index < 0 || index >= StepCount || m_steps[index] == text)
        return;
    m_steps[index] = text;
    emit stepChanged(index, text);
}

bool AnnouncementSteps::isSkipped(int index) const
{
    const QString text = step(index);
    return text.isEmpty() || text == None;
}

QStringList AnnouncementSteps::choices(const Wave &waves)
{
    // "NONE" and "You Are #" always come first, ahead of every wave file.
    return QStringList{None, YouAre} + waves.WaveList();
}

void AnnouncementSteps::LoadSteps()
{
    const auto store = UserSettings::open(UserSettings::MainApplication);
    for (int index = 0; index < StepCount; ++index)
        setStep(index, store->value(UserSettings::WaveListKeys::step(index), QString::number(index)).toString());
}

void AnnouncementSteps::SaveSteps() const
{
    const auto store = UserSettings::open(UserSettings::MainApplication);
    for (int index = 0; index < StepCount; ++index)
        store->setValue(UserSettings::WaveListKeys::step(index), m_steps[index]);
}
