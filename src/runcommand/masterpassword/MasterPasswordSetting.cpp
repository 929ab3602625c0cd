#include "runcommand/masterpassword/MasterPasswordSetting.h"

#include "core/common/PasswordHash.h"
#include "core/registry/ProgramSettings.h"
#include "platform/owneronly/OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QList>

namespace {

const QByteArray Section = "[Master]";
const QByteArray Key = "Password";

bool isKeyLine(const QByteArray &line)
{
    const qsizetype equals = line.indexOf('=');
    return equals > 0 && line.left(equals).trimmed() == Key;
}

// The lines of `content` with the [Master] section's password line set to `entry`; added where missing.
QByteArray withPassword(const QByteArray &content, const QByteArray &entry)
{
    QList<QByteArray> lines = content.split('\n');
    const QByteArray ending = content.contains("\r\n") ? "\r" : "";
    qsizetype section = -1;
    for (qsizetype at = 0; at < lines.size(); ++at) {
        const QByteArray line = lines[at].trimmed();
        if (line.startsWith('[')) {
            if (section >= 0)
                break;
            if (line == Section)
                section = at;
        } else if (section >= 0 && isKeyLine(line)) {
            lines[at] = entry + ending;
            return lines.join('\n');
        }
    }
    if (section >= 0) {
        lines.insert(section + 1, entry + ending);
    } else {
        if (!lines.last().isEmpty())
            lines << QByteArray();
        lines.insert(lines.size() - 1, Section + ending);
        lines.insert(lines.size() - 1, entry + ending);
    }
    return lines.join('\n');
}

} // namespace

QString MasterPasswordSetting::file(const QString &programFolder)
{
    return QDir(programFolder).filePath(QLatin1String(ProgramSettings::FileName));
}

QString MasterPasswordSetting::write(const QString &programFolder, const QString &password)
{
    const QString path = file(programFolder);
    QFile current(path);
    if (!current.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read (%2); install the program there first (scripts/run <folder>)")
            .arg(path, current.errorString());
    const QByteArray content = current.readAll();
    current.close();

    const QByteArray entry = Key + "=\"" + PasswordHash::make(password).toLatin1() + '"';
    if (QString failure; !OwnerOnly::writeWhole(path, withPassword(content, entry), &failure))
        return QStringLiteral("%1 cannot be written: %2").arg(path, failure);
    return QString();
}
