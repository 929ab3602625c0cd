#pragma once

#include <QString>
#include <QTemporaryDir>

// A certificate authority of a test's own and a server certificate that it signs for 127.0.0.1, made
// with the openssl tool in a temporary folder: the system's trust store knows neither.
class TestAuthority
{
public:
    TestAuthority();

    // False when openssl failed; the files are then missing.
    bool isValid() const { return m_valid; }

    QString caFile() const { return m_folder.filePath(QStringLiteral("ca.pem")); }
    QString certificateFile() const { return m_folder.filePath(QStringLiteral("server.pem")); }
    QString keyFile() const { return m_folder.filePath(QStringLiteral("server.key")); }

private:
    bool make();

    QTemporaryDir m_folder;
    bool m_valid = false;
};
