#include "runcommand/masterpassword/MasterPasswordSetting.h"

#include "core/common/PasswordHash.h"
#include "core/registry/ProgramSettings.h"
#include "platform/owneronly/OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Name = "Master";
const QByteArray Section = '[' + Name + ']';
const QByteArray Key = "Password";

bool isKeyLine(const QByteArray &line)
{
    const qsizetype equals = line.indexOf('=');
    return equals > 0 && line.left(equals).trimmed() == Key;
}

// The lines of `content` with the password line that the program reads set to `entry`. The program reads
// the file as a whole: sections of one name are joined, and of a key met more than once the last counts.
// Where no [Master] section holds the key, it goes into the last one, or into a new one at the end.
QByteArray withPassword(const QByteArray &content, const QByteArray &entry)
{
    QList<QByteArray> lines = content.split('\n');
    const QByteArray ending = content.contains("\r\n") ? "\r" : "";
    qsizetype section = -1;
    qsizetype key = -1;
    bool inSection = false;
    for (qsizetype at = 0; at < lines.size(); ++at) {
        const QByteArray line = lines[at].trimmed();
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            inSection = close > 0 && line.mid(1, close - 1).trimmed() == Name;
            if (inSection)
                section = at;
        } else if (inSection && isKeyLine(line)) {
            key = at;
        }
    }
    if (key >= 0) {
        lines[key] = entry + ending;
    } else if (section >= 0) {
        lines.insert(section + 1, entry + ending);
    } else {
        if (!lines.last().isEmpty())
            lines << QByteArray();
        lines.insert(lines.size() - 1, Section + ending);
        lines.insert(lines.size() - 1, entry + ending);
    }
    return lines.join('\n');
}

// What the program reads as the master password from a settings file holding `content`; none when the
// copy to read cannot be made in the temporary folder.
std::optional<QString> readByTheProgram(const QByteArray &content)
{
    const QTemporaryDir folder;
    QFile file(folder.filePath(QLatin1String(ProgramSettings::FileName)));
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.flush())
        return std::nullopt;
    return ProgramSettings(folder.path()).masterPassword();
}

} // namespace

QString MasterPasswordSetting::file(const QString &programFolder)
{
    return QDir(programFolder).filePath(QLatin1String(ProgramSettings::FileName));
}

QString MasterPasswordSetting::write(const QString &programFolder, const QString &password)
{
    const QString path = file(programFolder);
    // Only a regular file is read: a FIFO put at its name would hold the command, a device feed it without end.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return QStringLiteral("%1 cannot be read (%2); install the program there first (scripts/run <folder>)")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return QStringLiteral("%1 is not a regular file; nothing was changed").arg(path);
    }
    QFile current;
    if (!current.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return QStringLiteral("%1 cannot be read (%2)").arg(path, current.errorString());
    }
    const QByteArray content = current.readAll();
    current.close();

    const QString hash = PasswordHash::make(password);
    const QByteArray written = withPassword(content, Key + "=\"" + hash.toLatin1() + '"');
    // A file that names the key in a form of the reader's own (escaped, say) is left to its owner.
    const std::optional<QString> read = readByTheProgram(written);
    if (!read)
        return QStringLiteral("the new settings cannot be checked in the temporary folder %1; nothing was changed")
            .arg(QDir::tempPath());
    if (*read != hash)
        return QStringLiteral("%1 names [Master] Password in a form this command does not write, so the program "
                              "would not read the new password; nothing was changed")
            .arg(path);
    if (QString failure; !OwnerOnly::writeWhole(path, written, &failure))
        return QStringLiteral("%1 cannot be written: %2").arg(path, failure);
    return QString();
}
