#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// What a drop-down offers: the value it stores and the text it shows.
struct LookupChoice
{
    QVariant value;
    QString text;
};

namespace LookupChoices {

// The rows of `statement` as choices: value and text from its first two columns, or both from its only
// column. Empty when the database could not be read.
QList<LookupChoice> read(const QString &statement);

} // namespace LookupChoices
