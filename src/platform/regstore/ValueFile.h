#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace RegStore {

// The string values of one key, as kept in the key folder's ".values" file (format in README.md).
// Value names compare without regard to case; the first spelling written is kept.
class ValueFile
{
public:
    enum class Status { Ok, Missing, Unreadable };

    // Reads the file; save() writes back to the same file, atomically. Only the holder of the store's
    // lock (StoreLock) may save.
    Status load(const QString &filePath);
    bool save() const;

    const QString *find(const QString &name) const;
    void set(const QString &name, const QString &value);

private:
    qsizetype indexOf(const QString &name) const;

    QString m_filePath;
    QList<QPair<QString, QString>> m_values;
};

} // namespace RegStore
