#include "core/data/JetDialect.h"

#include "core/common/Clock.h"

#include <QRegularExpression>

namespace {
constexpr auto CaseInsensitive = QRegularExpression::CaseInsensitiveOption;

// A name as Jet writes it: in square brackets, or a plain word.
const QString Name = QStringLiteral(R"((\[[^\]]+\]|\w+))");

struct ColumnType
{
    QString declaration; // the SQLite column type that behaves as the Jet one
    QString castType;    // what existing values become when a column changes to it
};

// Jet's text and Yes/No types; other type names (long, integer, double ...) are SQLite's too.
ColumnType sqliteColumnType(const QString &jetType)
{
    static const QStringList textTypes{"TEXT", "VARCHAR", "CHAR", "MEMO", "LONGTEXT", "STRING"};
    static const QStringList yesNoTypes{"YESNO", "BIT", "LOGICAL", "BOOLEAN"};
    const QString upper = jetType.toUpper();
    if (textTypes.contains(upper))
        return {QStringLiteral("TEXT COLLATE NOCASE"), QStringLiteral("TEXT")};
    if (yesNoTypes.contains(upper))
        return {QStringLiteral("INTEGER DEFAULT 0"), QStringLiteral("INTEGER")};
    return {jetType, jetType};
}

QString unbracketed(const QString &name)
{
    return name.startsWith(QLatin1Char('[')) ? name.mid(1, name.size() - 2) : name;
}

// SQLite cannot change a column's type: add a column of the new type, copy the values over, drop the
// old column and give the new one its name.
QStringList alterColumn(const QString &table, const QString &column, const QString &jetType)
{
    const ColumnType type = sqliteColumnType(jetType);
    const QString scratch = QStringLiteral("[%1 (altered)]").arg(unbracketed(column));
    return {
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, scratch, type.declaration),
        QStringLiteral("UPDATE %1 SET %2 = CAST(%3 AS %4)").arg(table, scratch, column, type.castType),
        QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column),
        QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(table, scratch, column),
    };
}
} // namespace

QStringList JetDialect::translate(const QString &statement) const
{
    static const QRegularExpression alterColumnForm(
        QStringLiteral(R"(^\s*ALTER\s+TABLE\s+%1\s+ALTER\s+COLUMN\s+%1\s+(\w+)\s*;?\s*$)").arg(Name), CaseInsensitive);
    static const QRegularExpression addColumnForm(
        QStringLiteral(R"(^(\s*ALTER\s+TABLE\s+%1\s+ADD\s+COLUMN\s+%1\s+)(\w+))").arg(Name), CaseInsensitive);
    static const QRegularExpression deleteStarForm(QStringLiteral(R"(^(\s*DELETE)\s+\*\s+(FROM\b))"),
                                                   CaseInsensitive);
    static const QRegularExpression weekdayOfNow(QStringLiteral(R"(\bWeekday\s*\(\s*Now\s*\(\s*\)\s*\))"),
                                                 CaseInsensitive);
    static const QRegularExpression timeText(QStringLiteral(R"(\bTime\$\s*\(\s*\))"), CaseInsensitive);

    if (const auto match = alterColumnForm.match(statement); match.hasMatch())
        return alterColumn(match.captured(1), match.captured(2), match.captured(3));

    QString result = statement;
    if (const auto match = addColumnForm.match(result); match.hasMatch())
        result.replace(match.capturedStart(4), match.capturedLength(4), sqliteColumnType(match.captured(4)).declaration);
    result.replace(deleteStarForm, QStringLiteral("\\1 \\2"));

    // Jet numbers the days from Sunday = 1; Qt from Monday = 1 to Sunday = 7.
    const QDateTime now = m_clock.now().toLocalTime();
    result.replace(weekdayOfNow, QString::number(now.date().dayOfWeek() % 7 + 1));
    result.replace(timeText, QLatin1Char('\'') + now.time().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('\''));
    return {result};
}
