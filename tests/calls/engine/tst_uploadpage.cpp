/*
 * Checks how UploadPage turns a server text into the address of the PBX's upload page, and how
 * open hands that address to the launcher. address trims blanks and accepts a host name, an
 * address with a port or a bracketed IPv6 address. It returns no value for a path, a user, a
 * leading option, an inner blank or a port of 0 or 70000. open is checked through a
 * RecordingLauncher placed in AppContext, which records each start for inspection.
 */
#include "calls/engine/UploadPage.h"
#include "core/common/AppContext.h"
#include "support/RecordingLauncher.h"
#include "support/TempProgramFolder.h"

#include <QtTest>

// The PBX's upload page: only a server address becomes the page's address, and the browser gets it as
// one argument.
class UploadPageTest : public QObject
{
    Q_OBJECT

private slots:
    void address_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("page"); // "" = refused
        QTest::newRow("host name") << "pbx.example"
                                   << "http://pbx.example/uploadownmessages.cgi";
        QTest::newRow("address and port") << "192.168.1.20:8080"
                                          << "http://192.168.1.20:8080/uploadownmessages.cgi";
        QTest::newRow("IPv6") << "[fd00::20]"
                              << "http://[fd00::20]/uploadownmessages.cgi";
        QTest::newRow("blanks around") << " pbx.example "
                                       << "http://pbx.example/uploadownmessages.cgi";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("a path") << "pbx.example/evil?x=1"
                                << "";
        QTest::newRow("a user") << "me@pbx.example"
                                << "";
        QTest::newRow("an option") << "--new-window"
                                   << "";
        QTest::newRow("a blank inside") << "pbx.example other"
                                        << "";
        // Both ports lie outside the valid range, so both are refused like the other malformed
        // rows.
        QTest::newRow("port 0") << "pbx.example:0"
                                << "";
        QTest::newRow("port too big") << "pbx.example:70000"
                                      << "";
    }

    void address()
    {
        QFETCH(QString, server);
        QFETCH(QString, page);
        const std::optional<QUrl> url = UploadPage::address(server);
        // No value is compared as the empty string, which is how the refused rows are written.
        QCOMPARE(url ? url->toString() : QString(), page);
    }

    void openHandsTheAddressToTheBrowserAlone()
    {
        // Gives the program a temporary folder, whose general log is counted at the end.
        TempProgramFolder folder;
        auto launcher = std::make_shared<RecordingLauncher>();
        // Replaces the application-wide launcher, so the starts made by open can be inspected.
        AppContext::instance().setLauncher(launcher);

        UploadPage::open(QStringLiteral("pbx.example"));
        // A text with a semicolon and further words is no server address, so this call starts
        // nothing.
        UploadPage::open(QStringLiteral("pbx.example; rm -rf ~"));

        QCOMPARE(launcher->starts.size(), 1);
        // The page is opened through xdg-open, with the address as its only argument and a
        // minimized-with-focus window style.
        QCOMPARE(launcher->starts[0].program, QStringLiteral("xdg-open"));
        QCOMPARE(launcher->starts[0].arguments, QStringList{"http://pbx.example/uploadownmessages.cgi"});
        QCOMPARE(launcher->starts[0].style, Launcher::WindowStyle::MinimizedFocus);
        // Exactly one general log line comes from the two calls together.
        QCOMPARE(folder.generalLogTexts().size(), 1);
    }
};

QTEST_GUILESS_MAIN(UploadPageTest)
#include "tst_uploadpage.moc"
