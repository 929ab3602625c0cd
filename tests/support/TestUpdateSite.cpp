/*
 * Serves update files from an HttpTestServer under Base and signs archives with its own
 * TestSigningKey. configure rewrites a program folder's settings to point at the server and at the
 * key file, and publish and publishArchive place bodies at Base plus a file name.
 */
#include "support/TestUpdateSite.h"

#include "core/registry/ProgramSettings.h"
#include "support/TestFiles.h"
#include "support/ZipArchiveBuilder.h"

#include <QSettings>
#include <QTemporaryDir>

// The result of listen() is kept for isValid.
TestUpdateSite::TestUpdateSite() : m_listening(m_server.listen()) {}

bool TestUpdateSite::configure(const QString &programFolder, bool withKey)
{
    const QString keyName = QStringLiteral("update-key.pem");
    // The key file lies in the program folder and the settings name it by file name only; without
    // a key the setting is written empty.
    if (withKey && !m_key.writePublicKey(programFolder + QLatin1Char('/') + keyName))
        return false;
    QSettings settings(programFolder + QLatin1Char('/') + QLatin1String(ProgramSettings::FileName),
                       QSettings::IniFormat);
    settings.setValue(QStringLiteral("Update/Site"), m_server.url(Base));
    settings.setValue(QStringLiteral("Update/PublicKey"), withKey ? keyName : QString());
    settings.sync();
    // sync forces the write so the status covers it.
    return settings.status() == QSettings::NoError;
}

void TestUpdateSite::publishArchive(const QByteArray &archive, Signature signature)
{
    publish(QStringLiteral("Fenlo.zip"), archive);
    switch (signature) {
    case Signature::Right: publish(QStringLiteral("Fenlo.zip.sig"), m_key.sign(archive)); break;
    // Wrong signs with a fresh key whose public half was never written, so verification must fail;
    // None serves a 404 for the signature file.
    case Signature::Wrong: publish(QStringLiteral("Fenlo.zip.sig"), TestSigningKey().sign(archive)); break;
    case Signature::None: m_server.serve(Base + QStringLiteral("Fenlo.zip.sig"), "no such file", 404); break;
    }
}

QByteArray TestUpdateSite::archive(const Members &members)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Fenlo.zip"));
    ZipArchiveBuilder builder(path);
    // Mode 0 with the DOS system gives members with no Unix attributes.
    for (const auto &[name, content] : members)
        builder.file(name, content, 0, ZIP_OPSYS_DOS);
    // The archive is built in a temporary file and read back whole; a failed close gives an empty
    // array.
    return builder.close() ? TestFiles::content(path) : QByteArray();
}
