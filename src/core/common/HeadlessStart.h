#pragma once

#include <QProcessEnvironment>
#include <QString>

// A start with no display and no platform named would fail to reach a display and abort. It runs offscreen
// instead, with every box written to "boxes.txt" in the program folder (the automatic prompter), as a
// headless run of the run command does. A platform or a transcript named in the environment stays.
namespace HeadlessStart {
// The variables to set for a start in `environment` from `programFolder`; none when it has a display or
// names its platform.
QProcessEnvironment settings(const QProcessEnvironment &environment, const QString &programFolder);
// Sets them in this process, before the application object is made.
void apply();
} // namespace HeadlessStart
