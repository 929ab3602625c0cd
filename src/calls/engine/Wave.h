#pragma once

#include <QObject>
#include <QStringList>

// Module Wave: the wave file names that the announcement steps offer, in the user's order, kept in the
// per-user settings store. The list grows as names are added.
class Wave : public QObject
{
    Q_OBJECT

public:
    explicit Wave(QObject *parent = nullptr);

    // Reads the list from the store: "wave_count"/"wave_count2" and "Wave_list"/"file<i>".
    void LoadWaveList();
    // Writes the list back, both counts the same.
    void SaveWaveList() const;

    // An empty name is ignored.
    void AddWave(const QString &name);
    // Removes the entry that FindWave gives; nothing when the name is not listed.
    void RemoveWave(const QString &name);
    // The last index (from 1) whose name is this one; 0 when none.
    int FindWave(const QString &name) const;

    int WaveCount() const { return int(m_names.size()); }
    // The names 1 to WaveCount in order.
    const QStringList &WaveList() const { return m_names; }

signals:
    void changed();

private:
    QStringList m_names;
};
