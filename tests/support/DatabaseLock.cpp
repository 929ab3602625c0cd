/*
 * Opens a QSQLITE connection of its own, named after the object's address so that several locks
 * can coexist, and starts a transaction on it. The Shared kind follows BEGIN with a read of
 * RingExt, because SQLite takes no lock on a deferred BEGIN until the first read.
 */
#include "support/DatabaseLock.h"

#include <QSqlDatabase>
#include <QSqlQuery>

DatabaseLock::DatabaseLock(const QString &path, Kind kind) : m_name(QStringLiteral("lock-%1").arg(quintptr(this)))
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    database.setDatabaseName(path);
    if (!database.open())
        return;
    QSqlQuery query(database);
    if (kind == Kind::Exclusive)
        m_locked = query.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    else
        m_locked = query.exec(QStringLiteral("BEGIN")) && query.exec(QStringLiteral("SELECT count(*) FROM [RingExt]"))
                   && query.next();
}

DatabaseLock::~DatabaseLock()
{
    release();
    QSqlDatabase::removeDatabase(m_name);
}

void DatabaseLock::release()
{
    // Passing false looks the connection up without reopening it; the rollback ends the
    // transaction, and the lock with it.
    QSqlDatabase database = QSqlDatabase::database(m_name, false);
    database.rollback();
    database.close();
    m_locked = false;
}
