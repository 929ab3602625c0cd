/*
 * Builds a test's program folder in a temporary directory and points a freshly reset AppContext at
 * it. The constructor copies the settings file, then an optional database fixture, then lays out
 * the animation, stopping at the first failure and keeping its message. The database password is
 * read from the folder's settings whatever happened before. databaseFile maps each version to a
 * build output path, and generalLogTexts reads back the log files the program writes into the
 * folder.
 */
#include "support/TempProgramFolder.h"

#include "core/common/AppContext.h"
#include "core/registry/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QLibrary>

namespace {

// Lays the animated pictures into the folder and registers the built Animo3 library, as an
// installation does, so the wait and about windows come up with their pictures.
QString installAnimation(const QString &folder)
{
    // Each picture is copied under its own name; the first copy that fails ends the installation
    // with that source path.
    for (const char *picture : {"Numbers.gif", "beatpc.gif"}) {
        const QString source = QStringLiteral(ANIMO_PICTURE_FOLDER "/") + QLatin1String(picture);
        if (!QFile::copy(source, folder + QLatin1Char('/') + QLatin1String(picture)))
            return QStringLiteral("cannot copy ") + source;
    }
    QLibrary library(QStringLiteral(ANIMO_LIBRARY_FILE));
    // Registration calls the library's exported DllRegisterServer, which must exist and return 0;
    // a missing symbol or any other result is reported with the library's file name.
    const auto registerServer = reinterpret_cast<long (*)()>(library.resolve("DllRegisterServer"));
    if (!registerServer || registerServer() != 0)
        return QStringLiteral("cannot register ") + library.fileName();
    return {};
}

} // namespace

TempProgramFolder::TempProgramFolder(DatabaseVersion version)
{
    // The reset comes first so nothing set by an earlier test survives; the prompter pointer is
    // shared, so prompter() and the program see the same object.
    AppContext::reset();
    AppContext &context = AppContext::instance();
    context.setProgramFolder(m_folder.path());
    context.setPrompter(m_prompter);
    context.DataFileName = QStringLiteral("VRD.MDB");
    context.AppTitle = AppContext::applicationTitleFromVersion();

    const QString settings = QStringLiteral(ORBELO_SOURCE_DIR "/src/core/registry/") + QLatin1String(ProgramSettings::FileName);
    // The steps run in this order and only up to the first failure; with DatabaseVersion::None no
    // database is copied and VRD.MDB is absent. The copied fixture is made owner-readable and
    // writable whatever mode the build left it with.
    if (!m_folder.isValid())
        m_error = QStringLiteral("no temporary folder");
    else if (!QFile::copy(settings, m_folder.filePath(QLatin1String(ProgramSettings::FileName))))
        m_error = QStringLiteral("cannot copy ") + settings;
    else if (version != DatabaseVersion::None
             && (!QFile::copy(databaseFile(version), databasePath())
                 || !QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner)))
        m_error = QStringLiteral("cannot copy ") + databaseFile(version);
    else
        m_error = installAnimation(m_folder.path());
    // Runs even when an earlier step failed, reading whatever settings file the folder holds.
    context.DatabasePassword = ProgramSettings(m_folder.path()).databasePassword();
}

QString TempProgramFolder::databasePath() const
{
    return m_folder.filePath(QStringLiteral("VRD.MDB"));
}

QStringList TempProgramFolder::generalLogTexts() const
{
    QStringList texts;
    const QDir folder(m_folder.path());
    // Only files matching "* LOG *.TXT", sorted by modification time and reversed so the oldest
    // comes first; a file that cannot be opened is skipped.
    for (const QString &name : folder.entryList({QStringLiteral("* LOG *.TXT")}, QDir::Files, QDir::Time | QDir::Reversed)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Lines end in CRLF and empty ones are dropped; section(tab, 4) keeps the fifth field and
        // all after it, e.g. "a\tb\tc\td\tmsg" gives "msg", and a line with fewer fields gives an
        // empty string.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (const QString &line : lines)
            texts.append(line.section(QLatin1Char('\t'), 4));
    }
    return texts;
}

QString TempProgramFolder::databaseFile(DatabaseVersion version)
{
    const QString folder = QStringLiteral(ORBELO_BINARY_DIR "/src/core/data/database/");
    switch (version) {
    case DatabaseVersion::V1:
        return folder + QStringLiteral("fixtures/VRD-version-1.MDB");
    case DatabaseVersion::V2:
        return folder + QStringLiteral("fixtures/VRD-version-2.MDB");
    // Shipped and None both fall through to the shipped file beside the fixtures folder.
    case DatabaseVersion::Shipped:
    case DatabaseVersion::None:
        break;
    }
    return folder + QStringLiteral("VRD.MDB");
}
