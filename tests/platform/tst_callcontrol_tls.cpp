#include "CallControlFactory.h"
#include "NetworkCallControl.h"
#include "PbxSimProcess.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Secure logins against the simulated PBX with a certificate made here: an authority of our own signs the
// PBX's certificate for 127.0.0.1.
class CallControlTlsTest : public QObject
{
    Q_OBJECT

private:
    // The account password is handed to the simulator at start and must later be absent from the
    // simulator's output.
    static inline const QString Password = QStringLiteral("tls-Secret-42");
    // Holds every key, certificate and extension file; it outlives the simulator, which
    // cleanupTestCase stops first.
    QTemporaryDir m_folder;
    std::unique_ptr<PbxSimProcess> m_pbx;

    QString file(const QString &name) const { return m_folder.filePath(name); }

    // Error output is passed through to the test's own. The result is true only when the command
    // ends within 30 seconds with exit code 0, so a missing openssl also fails the set-up step.
    static bool openssl(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("openssl"), arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    // The secure switch is set before Connect is called; 5 is the timeout in seconds.
    bool secureLogin(CallControl &component, const QString &host = QStringLiteral("127.0.0.1"))
    {
        component.SetSecureConnection(true);
        return component.Connect(host, m_pbx->port(), 5, QStringLiteral("admin"), Password);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QFile extensions(file("server.ext"));
        QVERIFY(extensions.open(QIODevice::WriteOnly));
        extensions.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
        extensions.close();
        // A self-signed authority with an unencrypted key (-nodes), valid for two days.
        QVERIFY(openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", file("ca.key"), "-out",
                         file("ca.pem"), "-days", "2", "-subj", "/CN=Orbelo Test Authority"}));
        QVERIFY(openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", file("server.key"), "-out",
                         file("server.csr"), "-subj", "/CN=127.0.0.1"}));
        // The authority signs the request and adds the extensions; -CAcreateserial writes the
        // serial file, so none has to exist beforehand.
        QVERIFY(openssl({"x509", "-req", "-in", file("server.csr"), "-CA", file("ca.pem"), "-CAkey", file("ca.key"),
                         "-CAcreateserial", "-out", file("server.pem"), "-days", "2", "-extfile", file("server.ext")}));

        m_pbx = std::make_unique<PbxSimProcess>();
        QVERIFY(m_pbx->start({"--account", "admin:" + Password, "--tls-cert", file("server.pem"), "--tls-key",
                              file("server.key")}));
    }

    void cleanupTestCase() { m_pbx.reset(); }

    void trustedCertificateLogsIn()
    {
        NetworkCallControl component;
        component.setCaCertificatesFile(file("ca.pem"));
        QVERIFY(secureLogin(component));
        QString uniqueId, version;
        component.GetSystemInfo(uniqueId, version);
        QCOMPARE(uniqueId, QStringLiteral("SIM-0001"));
        // Neither a sent nor a logged form of the password may appear in the simulator's output.
        QVERIFY(!m_pbx->output().contains(Password.toUtf8()));
    }

    void untrustedOrMisnamedCertificateFails()
    {
        NetworkCallControl unknownAuthority; // the system's trust store does not know our authority
        QVERIFY(!secureLogin(unknownAuthority));

        NetworkCallControl wrongName; // the certificate names 127.0.0.1, not localhost
        wrongName.setCaCertificatesFile(file("ca.pem"));
        // The host name asked for is the one checked, so localhost fails even though it reaches
        // the same address.
        QVERIFY(!secureLogin(wrongName, QStringLiteral("localhost")));
    }

    void plainLoginToTheSecurePbxFails()
    {
        NetworkCallControl component;
        component.setCaCertificatesFile(file("ca.pem"));
        // Without SetSecureConnection the component talks plain text to the TLS port, and the
        // login must fail within the 2-second timeout.
        QVERIFY(!component.Connect(QStringLiteral("127.0.0.1"), m_pbx->port(), 2, QStringLiteral("admin"), Password));
    }

    void factoryTakesTheAuthorityFromTheSettings()
    {
        {
            // The inner block ends the store's life, so the value is written before the factory
            // reads it.
            QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VuvuVuvozozOdiz"));
            store.setValue(QStringLiteral("PBX/CaFile"), file("ca.pem"));
        }
        // No authority is set on this component by hand, so the login can succeed only if create
        // takes it from PBX/CaFile.
        const std::unique_ptr<CallControl> component = CallControlFactory::create();
        QVERIFY(secureLogin(*component));
    }
};

QTEST_GUILESS_MAIN(CallControlTlsTest)
#include "tst_callcontrol_tls.moc"
