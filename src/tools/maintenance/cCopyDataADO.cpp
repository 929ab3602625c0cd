/*
 * Copies table data between two open DbConnection objects. CopyData walks the input's table names,
 * and copyTable streams each table's rows, turning every row into an INSERT with one bound value
 * per field. The first failure stops the whole copy and is kept as the Error that lastError
 * returns. CompactDatabase passes straight through to modCompactDBUsingJRO.
 */
#include "tools/maintenance/cCopyDataADO.h"

#include "core/data/DbConnection.h"
#include "tools/maintenance/modCompactDBUsingJRO.h"

#include <QSqlRecord>
#include <QStringList>

namespace {

const QString ErrorSource = QStringLiteral("cCopyDataDAO:CopyData");

// A name as it goes into a statement: between double quotes, a quote inside doubled.
QString quotedName(QString name)
{
    // Example: my "t" becomes "my ""t""", so any table or column name is taken literally.
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

bool cCopyDataADO::CopyData(DbConnection *cnIn, DbConnection *cnOut)
{
    // Cleared first, so a successful run does not report an earlier error.
    m_error = {};
    if (!cnIn || !cnOut) {
        m_error = {NotSetError, ErrorSource, QStringLiteral("Input or output database not set.")};
        return false;
    }
    for (const QString &table : cnIn->tableNames()) {
        if (!copyTable(*cnIn, *cnOut, table))
            return false;
    }
    return true;
}

bool cCopyDataADO::copyTable(DbConnection &cnIn, DbConnection &cnOut, const QString &table)
{
    // Set only when an insert fails. The error is then read from the output connection; otherwise
    // it is read from the input, whose read failed.
    DbConnection *failed = nullptr;
    const bool read = cnIn.eachRow(QStringLiteral("Select * From ") + quotedName(table), {}, [&](const QSqlRecord &row) {
        QStringList columns;
        QStringList marks;
        QVariantList values;
        for (int field = 0; field < row.count(); ++field) {
            columns.append(quotedName(row.fieldName(field)));
            marks.append(QStringLiteral("?"));
            values.append(row.value(field));
        }
        const QString insert = QStringLiteral("INSERT INTO ") + quotedName(table) + QStringLiteral(" (")
                               + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                               + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        // Values are bound rather than written into the text, so each field keeps its type and
        // needs no quoting.
        if (cnOut.execute(insert, values))
            return true;
        failed = &cnOut;
        return false;
    });
    // Success needs the read to succeed and no insert to have failed.
    if (read && !failed)
        return true;
    const DbError error = (failed ? *failed : cnIn).lastError();
    m_error = {error.number, ErrorSource, error.description};
    return false;
}

bool cCopyDataADO::CompactDatabase(const QString &prefix, const QString &source, const QString &destination)
{
    return modCompactDBUsingJRO::CompactDatabaseJRO(prefix, source, destination);
}
