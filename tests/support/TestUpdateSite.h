#pragma once

#include "support/HttpTestServer.h"
#include "support/TestSigningKey.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// The update site of a test on loopback ("/call_control_update/"), with a signing key of its own: it
// points a program folder's settings at itself and publishes the version file, the change log and the
// archive with or without a right signature.
class TestUpdateSite
{
public:
    enum class Signature { Right, Wrong, None };
    using Members = QList<std::pair<QString, QByteArray>>;

    TestUpdateSite();

    bool isValid() const { return m_listening && m_key.isValid(); }
    HttpTestServer &server() { return m_server; }

    // Writes the site's address into the folder's settings, and the key unless `withKey` is false.
    bool configure(const QString &programFolder, bool withKey = true);

    void publish(const QString &name, const QByteArray &body) { m_server.serve(Base + name, body); }
    void publishArchive(const QByteArray &archive, Signature signature = Signature::Right);

    // A zip archive of these members, made on Windows (no execute bits).
    static QByteArray archive(const Members &members);

    static inline const QString Base = QStringLiteral("/call_control_update/");

private:
    HttpTestServer m_server;
    TestSigningKey m_key;
    bool m_listening = false;
};
