/*
 * Keeps the wave names in a list with positions counted from 1. The list is loaded from and saved
 * to the user settings store, and every edit emits changed.
 */
#include "calls/engine/Wave.h"

#include "core/registry/UserSettings.h"

namespace Keys = UserSettings::WaveListKeys;

Wave::Wave(QObject *parent) : QObject(parent) {}

void Wave::LoadWaveList()
{
    m_names.clear();
    const auto store = UserSettings::open(UserSettings::MainApplication);
    // Only Count2 is read. A count that is not a number gives an empty list.
    const int count = store->value(Keys::Count2, 0).toString().toInt();
    for (int index = 1; index <= count; ++index)
        AddWave(store->value(Keys::file(index), QString::number(index)).toString());
    emit changed();
}

void Wave::SaveWaveList() const
{
    const auto store = UserSettings::open(UserSettings::MainApplication);
    const QString count = QString::number(WaveCount());
    store->setValue(Keys::Count, count);
    store->setValue(Keys::Count2, count);
    // Entries beyond the new count, left over from an earlier longer list, are not removed.
    for (int index = 1; index <= WaveCount(); ++index)
        store->setValue(Keys::file(index), m_names[index - 1]);
}

void Wave::AddWave(const QString &name)
{
    if (name.isEmpty())
        return;
    m_names.append(name);
    emit changed();
}

void Wave::RemoveWave(const QString &name)
{
    const int index = FindWave(name);
    if (index == 0)
        return;
    m_names.removeAt(index - 1);
    emit changed();
}

int Wave::FindWave(const QString &name) const
{
    // lastIndexOf gives -1 for an absent name, which becomes 0. With duplicates, the last one is
    // found.
    return int(m_names.lastIndexOf(name)) + 1;
}
