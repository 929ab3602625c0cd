#include "core/registry/UserSettings.h"

std::unique_ptr<QSettings> UserSettings::open(const QString &application)
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, application);
}

QString UserSettings::pbxAuthorityFile()
{
    return open(MainApplication)->value(QStringLiteral("PBX/CaFile")).toString();
}
