#include "calls/engine/Wave.h"

#include "core/registry/UserSettings.h"

namespace {
const QString CountSection = QStringLiteral("wave_count");
const QString ListSection = QStringLiteral("Wave_list");

QString fileKey(int index)
{
    return ListSection + QStringLiteral("/file") + QString::number(index);
}
} // namespace

Wave::Wave(QObject *parent) : QObject(parent) {}

void Wave::LoadWaveList()
{
    m_names.clear();
    const auto store = UserSettings::open(UserSettings::MainApplication);
    const int count = store->value(CountSection + QStringLiteral("/wave_count2"), 0).toString().toInt();
    for (int index = 1; index <= count; ++index)
        AddWave(store->value(fileKey(index), QString::number(index)).toString());
    emit changed();
}

void Wave::SaveWaveList() const
{
    const auto store = UserSettings::open(UserSettings::MainApplication);
    const QString count = QString::number(WaveCount());
    store->setValue(CountSection + QStringLiteral("/wave_count"), count);
    store->setValue(CountSection + QStringLiteral("/wave_count2"), count);
    for (int index = 1; index <= WaveCount(); ++index)
        store->setValue(fileKey(index), m_names[index - 1]);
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
    return int(m_names.lastIndexOf(name)) + 1;
}
