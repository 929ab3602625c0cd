/*
 * Reads and writes the customer's columns of [info] through CommonDB, one statement per call;
 * neither call has criteria, so a read takes the first row and a write updates every row.
 */
#include "core/data/CustomerInfo.h"

#include "core/data/CommonDB.h"

namespace CustomerInfo {

const QStringList &Columns()
{
    static const QStringList columns = {
        QStringLiteral("custfirst"), QStringLiteral("custlast"), QStringLiteral("custbusiness"),
        QStringLiteral("custadd1"),  QStringLiteral("custadd2"), QStringLiteral("custsub"),
        QStringLiteral("custstate"), QStringLiteral("custpost"), QStringLiteral("custcountry"),
        QStringLiteral("custph"),    QStringLiteral("custfax"),  QStringLiteral("custmob"),
        QStringLiteral("custemail"),
    };
    return columns;
}

QString value(const QString &column)
{
    // With nullAllowed false and asText, a Null field comes back as ""; a failed lookup gives a
    // null QVariant, whose text is empty too.
    return CommonDB::DLookup(column, QStringLiteral("info"), false, QString(), true).toString();
}

void write(const QString &column, const QString &text)
{
    // Only the text is bound; the column name is put into the statement as it is given.
    CommonDB::RunSql(QStringLiteral("Update [info] set [%1] = ?;").arg(column), {text});
}

} // namespace CustomerInfo
