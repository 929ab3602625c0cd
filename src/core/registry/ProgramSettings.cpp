#include "core/registry/ProgramSettings.h"

#include <QSettings>

ProgramSettings::ProgramSettings(const QString &programFolder)
    : m_path(programFolder + QLatin1Char('/') + QLatin1String(FileName))
{
}

QString ProgramSettings::databasePassword() const
{
    return QSettings(m_path, QSettings::IniFormat).value(QStringLiteral("Database/Password")).toString();
}
