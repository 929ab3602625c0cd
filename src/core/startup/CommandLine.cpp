/*
 * Turns the command-line text into switches: the text is cut at each single blank, each piece is
 * lower-cased, then each is matched against fixed spellings.
 */
#include "core/startup/CommandLine.h"

#include <QStringList>

namespace {
QStringList elements(const QString &commandLineText)
{
    // Splitting an empty text would give one empty element; returning none keeps an empty command
    // line free of a None entry.
    if (commandLineText.isEmpty())
        return {};
    QStringList result;
    // Blanks are not merged: "/d  /update" gives "/d", "" and "/update", and the empty piece
    // classifies as None.
    for (const QString &element : commandLineText.split(QLatin1Char(' ')))
        result.append(element.toLower());
    return result;
}
} // namespace

CommandLine::Switch CommandLine::classify(const QString &element)
{
    if (element == QLatin1String("-d") || element == QLatin1String("/d"))
        return Switch::Debug;
    if (element == QLatin1String("/update"))
        return Switch::Update;
    if (element == QLatin1String("?"))
        return Switch::Help;
    if (element == QLatin1String("/regdll"))
        return Switch::RegDll;
    if (element == QLatin1String("/doupdate"))
        return Switch::DoUpdate;
    return Switch::None;
}

QList<CommandLine::Switch> CommandLine::switches(const QString &commandLineText)
{
    QList<Switch> result;
    for (const QString &element : elements(commandLineText))
        result.append(classify(element));
    return result;
}
