/*
 * Starts one simulated PBX for the whole test case, with an account and a certificate and key
 * issued by TestAuthority, then tries secure logins against it. Each test builds its own component
 * and decides whether to point it at the authority's CA file. secureLogin switches TLS on before
 * calling Connect. The PBX outlives every test and is stopped only in cleanupTestCase.
 */
#include "core/registry/UserSettings.h"
#include "platform/callcontrol/CallControlFactory.h"
#include "platform/callcontrol/NetworkCallControl.h"
#include "pbxsim/PbxSimProcess.h"
#include "support/TestAuthority.h"

#include <QSettings>
#include <QtTest>

// Secure logins against the simulated PBX with a certificate made here: an authority of our own signs the
// PBX's certificate for 127.0.0.1.
class CallControlTlsTest : public QObject
{
    Q_OBJECT

private:
    static inline const QString Password = QStringLiteral("tls-Secret-42");
    TestAuthority m_authority;
    std::unique_ptr<PbxSimProcess> m_pbx;

    QString caFile() const { return m_authority.caFile(); }

    bool secureLogin(CallControl &component, const QString &host = QStringLiteral("127.0.0.1"))
    {
        // Must come before Connect, which is when the link is set up.
        component.SetSecureConnection(true);
        return component.Connect(host, m_pbx->port(), 5, QStringLiteral("admin"), Password);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_authority.isValid());
        m_pbx = std::make_unique<PbxSimProcess>();
        // The PBX account uses the same password as secureLogin, so a refused login here can only
        // come from the TLS checks and not from wrong credentials.
        QVERIFY(m_pbx->start({"--account", "admin:" + Password, "--tls-cert", m_authority.certificateFile(),
                              "--tls-key", m_authority.keyFile()}));
    }

    // Stops the PBX process once, after the last test; tests never restart it.
    void cleanupTestCase() { m_pbx.reset(); }

    void trustedCertificateLogsIn()
    {
        NetworkCallControl component;
        component.setCaCertificatesFile(caFile());
        QVERIFY(secureLogin(component));
        QString uniqueId, version;
        component.GetSystemInfo(uniqueId, version);
        QCOMPARE(uniqueId, QStringLiteral("SIM-0001"));
        // The PBX's captured output must not hold the password bytes anywhere.
        QVERIFY(!m_pbx->output().contains(Password.toUtf8()));
    }

    void untrustedOrMisnamedCertificateFails()
    {
        NetworkCallControl unknownAuthority; // the system's trust store does not know our authority
        // No CA file is set, so only the system's trust store is consulted.
        QVERIFY(!secureLogin(unknownAuthority));

        NetworkCallControl wrongName; // the certificate names 127.0.0.1, not localhost
        wrongName.setCaCertificatesFile(caFile());
        // The CA is trusted here, so the failure can only come from the host name not matching the
        // certificate.
        QVERIFY(!secureLogin(wrongName, QStringLiteral("localhost")));
    }

    void plainLoginToTheSecurePbxFails()
    {
        NetworkCallControl component;
        component.setCaCertificatesFile(caFile());
        // SetSecureConnection is never called, so Connect speaks plain text to a PBX that expects
        // TLS. The CA file alone must not make this succeed.
        QVERIFY(!component.Connect(QStringLiteral("127.0.0.1"), m_pbx->port(), 2, QStringLiteral("admin"), Password));
    }

    void authorityFromTheSettingsReachesTheComponent()
    {
        {
            // The block closes the store, and QSettings writes the value out when it is destroyed.
            // That happens before UserSettings reads it back on the next line.
            QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VuvuVuvozozOdiz"));
            store.setValue(QStringLiteral("PBX/CaFile"), caFile());
        }
        // The CA path travels from storage through UserSettings into the factory. No
        // setCaCertificatesFile call is made, so a successful login shows the path reached the
        // component.
        const std::unique_ptr<CallControl> component = CallControlFactory::create(UserSettings::pbxAuthorityFile());
        QVERIFY(secureLogin(*component));
    }
};

QTEST_GUILESS_MAIN(CallControlTlsTest)
#include "tst_callcontrol_tls.moc"
