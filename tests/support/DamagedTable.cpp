#include "support/DamagedTable.h"

#include "support/DirectDatabase.h"

#include <QFile>

namespace DamagedTable {

QString add(const QString &path, const QString &name)
{
    qint64 pageSize = 0;
    qint64 pages = 0;
    {
        DirectDatabase database(path);
        const QString quoted = QLatin1Char('[') + name + QLatin1Char(']');
        const QString failure =
            database.run({QStringLiteral("CREATE TABLE %1 ([ID] INTEGER PRIMARY KEY, [Text] TEXT)").arg(quoted),
                          QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                         "INSERT INTO %2 SELECT i, hex(zeroblob(100)) FROM n")
                              .arg(Rows)
                              .arg(quoted)});
        if (!failure.isEmpty())
            return failure;
        pageSize = database.value(QStringLiteral("PRAGMA page_size")).toLongLong();
        pages = database.value(QStringLiteral("PRAGMA page_count")).toLongLong();
    }
    // The table's rows fill the last pages of the file in order, its root page before them: the rows of
    // the last few pages, the last row among them, cannot be read.
    constexpr qint64 DamagedPages = 4;
    QFile file(path);
    if (pageSize <= 0 || !file.open(QIODevice::ReadWrite) || !file.seek((pages - DamagedPages) * pageSize)
        || file.write(QByteArray(DamagedPages * pageSize, char(0x55))) != DamagedPages * pageSize)
        return QStringLiteral("cannot damage ") + path + QStringLiteral(": ") + file.errorString();
    return {};
}

QString fetchingConnectString(const QString &path)
{
    return QStringLiteral("DRIVER=SQLite3;Database=") + path + QStringLiteral(";StepAPI=1;");
}

} // namespace DamagedTable
