/*
 * Reads the program's INI settings file in the program folder. Each getter opens the file anew
 * through QSettings, so edits show on the next call, and a missing key reads as an empty string.
 */
#include "core/registry/ProgramSettings.h"

#include <QDir>
#include <QSettings>

ProgramSettings::ProgramSettings(const QString &programFolder)
    : m_programFolder(programFolder), m_path(programFolder + QLatin1Char('/') + QLatin1String(FileName))
{
}

QString ProgramSettings::value(const QString &key) const
{
    return QSettings(m_path, QSettings::IniFormat).value(key).toString();
}

QString ProgramSettings::databasePassword() const
{
    return value(QStringLiteral("Database/Password"));
}

QString ProgramSettings::masterPassword() const
{
    return value(QStringLiteral("Master/Password"));
}

QString ProgramSettings::updateSite() const
{
    QString site = value(QStringLiteral("Update/Site")).trimmed();
    // For example, "updates" becomes "updates/"; an empty site stays empty.
    if (!site.isEmpty() && !site.endsWith(QLatin1Char('/')))
        site += QLatin1Char('/');
    return site;
}

QString ProgramSettings::updatePublicKeyFile() const
{
    const QString file = value(QStringLiteral("Update/PublicKey")).trimmed();
    // A relative name such as "key.pem" is resolved against the program folder; an absolute path
    // is kept as it is.
    return file.isEmpty() ? file : QDir(m_programFolder).absoluteFilePath(file);
}

ProgramSettings::Mail ProgramSettings::mail() const
{
    const auto mail = [this](const char *key) { return value(QStringLiteral("Mail/") + QLatin1String(key)); };
    // The values fill Mail in field order, from Host through Password.
    return {mail("Host"),           mail("Port"),    mail("Security"), mail("CaFile"),
            mail("SupportMailbox"), mail("Account"), mail("Password")};
}
