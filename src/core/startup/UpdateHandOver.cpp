#include "core/startup/UpdateHandOver.h"

#include "core/common/VersionRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace {
// Renames over an existing file in one step.
std::error_code renameOver(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
    return error;
}
} // namespace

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
    return copyOver(newBuild, programPath()) ? Replacement::Replaced : Replacement::Failed;
}

bool UpdateHandOver::copyOver(const QString &source, const QString &target)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        m_failure = input.errorString();
        return false;
    }
    QTemporaryFile replacement(target + QStringLiteral(".XXXXXX"));
    if (!replacement.open()) {
        m_failure = replacement.errorString();
        return false;
    }
    const QByteArray build = input.readAll();
    if (input.error() != QFileDevice::NoError || replacement.write(build) != build.size() || !replacement.flush()) {
        m_failure = input.error() != QFileDevice::NoError ? input.errorString() : replacement.errorString();
        return false;
    }
    // On disk before the rename: a crash must not leave an empty program in the old one's place.
    if (::fsync(replacement.handle()) != 0) {
        m_failure = QString::fromStdString(std::error_code(errno, std::generic_category()).message());
        return false;
    }
    const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    replacement.setPermissions(QFile::permissions(target) | executable);
    replacement.close();

    if (const std::error_code error = renameOver(replacement.fileName(), target)) {
        m_failure = QString::fromStdString(error.message());
        return false;
    }
    replacement.setAutoRemove(false);
    return true;
}

bool UpdateHandOver::setNewBuildAside()
{
    const QString newBuild = newBuildPath();
    if (newBuild.isEmpty())
        return true;
    return !renameOver(newBuild, newBuild + SetAsideSuffix);
}

bool UpdateHandOver::removeNewBuild()
{
    const QString newBuild = newBuildPath();
    return newBuild.isEmpty() || QFile::remove(newBuild);
}
