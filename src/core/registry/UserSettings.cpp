#include "core/registry/UserSettings.h"

#include "core/logs/Log.h"
#include "platform/owneronly/OwnerOnly.h"

#include <QFile>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace {

// Why the settings file may not be used, or nothing when it is a plain file of the user's that nobody else
// can write. Where others can write the config folder they may put there a link (its target would take the
// values), a FIFO (reading it waits for ever) or a file of their own (its values, say the tray password's
// hash, would be believed).
std::optional<QString> refusal(const QString &file)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(file).constData(), &status) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("it is a link");
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("it is no regular file");
    if (!OwnerOnly::isUsersAlone(status))
        return QStringLiteral("it is another user's, or others can write it");
    return std::nullopt;
}

// Once per file and run: the store is opened anew for nearly every value.
void reportRefusal(const QString &file, const QString &reason)
{
    static QSet<QString> reported;
    if (reported.contains(file))
        return;
    reported.insert(file);
    Log::WriteLog(QStringLiteral("The settings file %1 is not used (%2): the defaults hold.").arg(file, reason));
}

} // namespace

std::unique_ptr<QSettings> UserSettings::open(const QString &application)
{
    // The file is named here, not by QSettings, because QSettings reads it as soon as it is made.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString file = folder + u'/' + application + QStringLiteral(".ini");
    // QSettings gives a file it makes the umask's mode but keeps the mode of a file it replaces: made
    // owner-only before the first write, the file stays so.
    if (OwnerOnly::makePath(folder))
        OwnerOnly::makeFile(file);
    if (const std::optional<QString> reason = refusal(file)) {
        reportRefusal(file, *reason);
        // No folder can be made under a file: this store reads nothing and writes nothing.
        return std::make_unique<QSettings>(QStringLiteral("/dev/null/") + application + QStringLiteral(".ini"),
                                           QSettings::IniFormat);
    }
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

QString UserSettings::pbxAuthorityFile()
{
    return open(MainApplication)->value(QStringLiteral("PBX/CaFile")).toString();
}
