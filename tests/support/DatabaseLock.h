#pragma once

#include <QString>

// A second connection that holds the database file locked, as another program using it would: Exclusive
// keeps everyone else out, Shared (an open read transaction) lets others read but keeps every commit
// waiting. Released by release() or at the end.
class DatabaseLock
{
public:
    enum class Kind { Exclusive, Shared };

    DatabaseLock(const QString &path, Kind kind);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

    bool isLocked() const { return m_locked; }
    void release();

private:
    QString m_name;
    bool m_locked = false;
};
