#pragma once

#include <QString>
#include <QStringList>

// The customer's details: the one row of [info], thirteen text columns.
namespace CustomerInfo {

// The columns in the order the setup wizard shows them.
const QStringList &Columns();

inline const QString Business = QStringLiteral("custbusiness");
inline const QString Email = QStringLiteral("custemail");

// The column's text; empty when it holds nothing or cannot be read.
QString value(const QString &column);

// Writes one column, the text bound as a value.
void write(const QString &column, const QString &text);

} // namespace CustomerInfo
