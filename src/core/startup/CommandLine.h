#pragma once

#include <QString>
#include <QList>

// The program's command-line switches. The whole command-line text is split at single blanks and every
// element is lower-cased; an element that names no switch is ignored.
namespace CommandLine {

enum class Switch { None, Debug, Update, Help, RegDll, DoUpdate };

// The switch that one lower-cased element names.
Switch classify(const QString &element);

// The switches of a command-line text, one per element, None for the ignored ones.
QList<Switch> switches(const QString &commandLineText);

} // namespace CommandLine
