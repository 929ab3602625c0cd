/*
 * Decides, before the application object exists, whether the program runs offscreen. settings is a
 * pure function from an environment and a program folder to the variables to add. apply feeds it
 * this process's environment and sets the result.
 */
#include "core/common/HeadlessStart.h"

#include "core/common/Prompter.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString Platform = QStringLiteral("QT_QPA_PLATFORM");
} // namespace

QProcessEnvironment HeadlessStart::settings(const QProcessEnvironment &environment, const QString &programFolder)
{
    QProcessEnvironment changes;
    const auto named = [&environment](const QString &variable) { return !environment.value(variable).isEmpty(); };
    // A variable set to an empty value counts as unset.
    if (named(Platform) || named(QStringLiteral("DISPLAY")) || named(QStringLiteral("WAYLAND_DISPLAY")))
        return changes;
    changes.insert(Platform, QStringLiteral("offscreen"));
    const QString transcript = QString::fromLatin1(AutoPrompter::EnvironmentVariable);
    // A transcript path already named in the environment is kept; only the platform is forced.
    if (!named(transcript))
        changes.insert(transcript, QDir(programFolder).filePath(QStringLiteral("boxes.txt")));
    return changes;
}

void HeadlessStart::apply()
{
    // The program folder is the executable's, as the application object will tell once it is made.
    const QProcessEnvironment changes =
        settings(QProcessEnvironment::systemEnvironment(), QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
    for (const QString &variable : changes.keys())
        qputenv(variable.toLocal8Bit().constData(), changes.value(variable).toLocal8Bit());
}
