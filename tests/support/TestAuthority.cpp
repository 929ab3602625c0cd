#include "support/TestAuthority.h"

#include <QFile>
#include <QProcess>

namespace {
bool openssl(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("openssl"), arguments);
    // A run succeeds only if it ends within 30 seconds, did not crash and exited with 0; its error
    // output is forwarded to the test's own.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
} // namespace

TestAuthority::TestAuthority() : m_valid(m_folder.isValid() && make()) {}

bool TestAuthority::make()
{
    const auto file = [this](const char *name) { return m_folder.filePath(QLatin1String(name)); };
    QFile extensions(file("server.ext"));
    if (!extensions.open(QIODevice::WriteOnly))
        return false;
    // The extension file gives the server certificate the loopback IP as its alternative name and
    // marks it as no CA.
    extensions.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    extensions.close();
    return openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", file("ca.key"), "-out", caFile(),
                    "-days", "2", "-subj", "/CN=Orbelo Test Authority"})
           && openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", keyFile(), "-out", file("server.csr"),
                       "-subj", "/CN=127.0.0.1"})
           && openssl({"x509", "-req", "-in", file("server.csr"), "-CA", caFile(), "-CAkey", file("ca.key"),
                       "-CAcreateserial", "-out", certificateFile(), "-days", "2", "-extfile", file("server.ext")});
}
