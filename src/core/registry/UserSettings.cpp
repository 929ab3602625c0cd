#include "core/registry/UserSettings.h"

#include "platform/owneronly/OwnerOnly.h"

#include <QFileInfo>

std::unique_ptr<QSettings> UserSettings::open(const QString &application)
{
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, application);
    // QSettings gives a file it makes the umask's mode but keeps the mode of a file it replaces: made
    // owner-only before the first write, the file stays so.
    const QString file = settings->fileName();
    if (OwnerOnly::makePath(QFileInfo(file).path()))
        OwnerOnly::makeFile(file);
    return settings;
}

QString UserSettings::pbxAuthorityFile()
{
    return open(MainApplication)->value(QStringLiteral("PBX/CaFile")).toString();
}
