/*
 * Finds the new build and the installed executable in the program folder and does the file steps
 * of the hand-over; besides the folder, the only state is the last failure's text. replaceProgram
 * clears that text, checks both files, asks NewBuildCheck and only then copies over the installed
 * program.
 */
#include "core/startup/UpdateHandOver.h"

#include "core/common/GenPurp.h"
#include "core/common/VersionRecord.h"
#include "core/startup/NewBuildCheck.h"

#include <QDir>
#include <QFile>

const QString UpdateHandOver::NewBuildName = QStringLiteral("Fenlo.exe");
const QString UpdateHandOver::SetAsideSuffix = QStringLiteral(".failed");

UpdateHandOver::UpdateHandOver(QString programFolder) : m_programFolder(std::move(programFolder)) {}

QString UpdateHandOver::programPath() const
{
    return QDir(m_programFolder).filePath(QString::fromUtf8(VersionRecord::ExecutableName));
}

QString UpdateHandOver::newBuildPath() const
{
    const QDir folder(m_programFolder);
    // The folder is listed rather than one path tested, so "fenlo.EXE" or any other casing is
    // found, hidden files included; the first match wins.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.compare(NewBuildName, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    }
    return {};
}

UpdateHandOver::Replacement UpdateHandOver::replaceProgram()
{
    m_failure.clear();
    const QString newBuild = newBuildPath();
    if (newBuild.isEmpty() || !QFile::exists(programPath()))
        return Replacement::FilesMissing;
    if (const auto refusal = NewBuildCheck::refusal(newBuild)) {
        m_failure = *refusal;
        return Replacement::Failed;
    }
    return copyOver(newBuild, programPath()) ? Replacement::Replaced : Replacement::Failed;
}

bool UpdateHandOver::copyOver(const QString &source, const QString &target)
{
    // Keeps the target's current permissions and adds owner read, write and execute, so the
    // replaced program stays runnable.
    const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    return GenPurp::CopyFileOver(source, target, QFile::permissions(target) | executable, m_failure);
}

bool UpdateHandOver::setNewBuildAside()
{
    const QString newBuild = newBuildPath();
    if (newBuild.isEmpty())
        return true;
    QString failure;
    // "Fenlo.exe" becomes "Fenlo.exe.failed", which no longer matches NewBuildName, so isPending
    // turns false; the rename's failure text is dropped.
    return GenPurp::RenameOver(newBuild, newBuild + SetAsideSuffix, failure);
}

bool UpdateHandOver::removeNewBuild()
{
    const QString newBuild = newBuildPath();
    // When there is no new build, it counts as removed.
    return newBuild.isEmpty() || QFile::remove(newBuild);
}
