/*
 * Tests WebUpdate, the logic of the update window, against a TestUpdateSite configured into a
 * TempProgramFolder. init gives each test a fresh folder, site and RecordingLauncher. It also
 * builds a WebUpdate whose three callbacks record into m_calls what it asked of the program. Tests
 * follow the window's order of calls: Load, then GetLatestVersion, then BtnUpdate_Click. They then
 * check the view, the boxes recorded by the folder's ScriptedPrompter, the launcher's starts, the
 * files placed in the program folder and the recorded calls.
 */
#include "core/common/AppContext.h"
#include "core/common/StringTable.h"
#include "support/PermissiveUmask.h"
#include "support/RecordingLauncher.h"
#include "support/TempProgramFolder.h"
#include "support/TestAuthority.h"
#include "support/TestFiles.h"
#include "support/TestUpdateSite.h"
#include "support/ZipArchiveBuilder.h"
#include "tools/update/UpdateSignature.h"
#include "tools/update/WebUpdate.h"

#include <QPointer>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QtTest>

using TestFiles::content;
// Needed so TestUpdateSite::Signature can be a data column of refusedOrFailedInstall.
Q_DECLARE_METATYPE(TestUpdateSite::Signature)

namespace {
// Fenlo.exe must hold exactly these bytes after a successful install.
const QByteArray NewBuild = "the new build";
// The readme's member name carries a backslash folder. The install is expected to drop the folder
// and place readme.txt straight into the program folder.
const TestUpdateSite::Members GoodMembers{{"Fenlo.exe", NewBuild}, {"docs\\readme.txt", "read me"}};

// The good members and a link beside them.
QByteArray archiveWithALink()
{
    // The zip is built in a temporary folder and read back into memory before the folder is
    // removed on return. If close fails, an empty QByteArray is returned.
    QTemporaryDir folder;
    const QString path = folder.filePath("Fenlo.zip");
    ZipArchiveBuilder builder(path);
    for (const auto &[name, member] : GoodMembers)
        builder.file(name, member, 0, ZIP_OPSYS_DOS);
    // A link member beside the good members. Such an archive must leave every member unpacked.
    return builder.link("Fenlo.lnk", "/etc/passwd").close() ? content(path) : QByteArray();
}
} // namespace

class WebUpdateTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<TestUpdateSite> m_site;
    std::shared_ptr<RecordingLauncher> m_launcher;
    QStringList m_calls; // what the update asked of the program around it
    // A QPointer, so it turns null when the WebUpdate is deleted, also through deleteLater. The
    // delete in makeUpdate and cleanup then acts on null and does nothing.
    QPointer<WebUpdate> m_update;

    QString programFile(const QString &name) const { return m_folder->path() + "/" + name; }
    ScriptedPrompter &prompter() const { return m_folder->prompter(); }

    void makeUpdate()
    {
        // Any previous window is removed first, so only one WebUpdate is alive at a time.
        delete m_update;
        // The three callbacks record, in this order of arguments, closing the tray, writing the
        // settings on unload and ending the program. The tests compare the sequence of those
        // names.
        m_update = new WebUpdate({[this] { m_calls << "CloseTray"; }, [this] { m_calls << "writeUnloadSettings"; },
                                  [this] { m_calls << "endProgram"; }});
    }

    // The window's load and, half a second later, its version check.
    bool loadAndCheck()
    {
        // The spy is attached before the calls; false after 10 s means the check never reported.
        QSignalSpy checked(m_update.data(), &WebUpdate::versionChecked);
        m_update->Load();
        m_update->GetLatestVersion();
        return checked.wait(10000);
    }

    // Offers a newer version, clicks the update button and waits for the download's end.
    void update(const std::function<bool()> &ended)
    {
        // 9.0.0 is newer than the running version, which enables the update button.
        m_site->publish("RidaZazedod.txt", "9.0.0\r\n");
        QVERIFY(loadAndCheck());
        QVERIFY(m_update->view().BtnUpdateEnabled);
        m_update->BtnUpdate_Click();
        // ended decides what marks the end: usually the endProgram call, or a box for a missing
        // archive.
        QTRY_VERIFY_WITH_TIMEOUT(ended(), 10000);
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<TempProgramFolder>();
        QVERIFY2(m_folder->isValid(), qPrintable(m_folder->errorString()));
        m_launcher = std::make_shared<RecordingLauncher>();
        // The launcher is shared with AppContext, so program starts are recorded and can be
        // checked.
        AppContext::instance().setLauncher(m_launcher);
        m_site = std::make_unique<TestUpdateSite>();
        QVERIFY(m_site->isValid());
        // Points the program folder at this test's site. The second argument, false in
        // withoutAKeyNothingIsOffered, leaves out the signing key.
        QVERIFY(m_site->configure(m_folder->path()));
        // Published so that Load finds a change log to show.
        m_site->publish("CallChangeLog.htm", "<html><body><h1>Changes in 9.0.0</h1></body></html>");
        m_calls.clear();
        makeUpdate();
    }

    void cleanup()
    {
        // The window goes before the site and folder it uses.
        delete m_update;
        m_site.reset();
        m_folder.reset();
    }

    void loadShowsTheRunningVersionAndTheChangeLog()
    {
        QSignalSpy changed(m_update.data(), &WebUpdate::changed);
        m_update->Load();
        // Load creates the Updates folder. The change log arrives later, hence the QTRY.
        QVERIFY(QFileInfo(programFile("Updates")).isDir());
        QCOMPARE(m_update->view().CurrentVersionNumber, WebUpdate::runningVersion());
        QVERIFY(!m_update->view().BtnUpdateEnabled);
        QVERIFY(!m_update->view().LcommVisible);
        QTRY_VERIFY(m_update->view().changeLog.contains("Changes in 9.0.0"));
        QVERIFY(m_site->server().requests().contains("/call_control_update/CallChangeLog.htm"));
    }

    // The version is the first comma-separated item of the file, without its quotes. Parts are
    // compared as numbers, so 1.09 reads as 1.9. An empty file shows "Conn fail", and text that is
    // no version is shown as it is but not offered. A 404 leaves the number empty and shows the
    // unreachable box.
    void versionCheck_data()
    {
        QTest::addColumn<bool>("served");
        QTest::addColumn<QByteArray>("versionFile");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<bool>("offered");
        QTest::newRow("newer") << true << QByteArray("9.0.0\r\n") << "9.0.0" << true;
        QTest::newRow("first item in quotes") << true << QByteArray("\"9.0.0\",beta\r\nmore") << "9.0.0" << true;
        QTest::newRow("same") << true << WebUpdate::runningVersion().toUtf8() << WebUpdate::runningVersion() << false;
        QTest::newRow("1.09 is 1.9: compared as numbers") << true << QByteArray("1.09") << "1.09" << true;
        QTest::newRow("older") << true << QByteArray("1.0.25") << "1.0.25" << false;
        QTest::newRow("empty file") << true << QByteArray() << "Conn fail" << false;
        QTest::newRow("no version") << true << QByteArray("<html>oops</html>") << "<html>oops</html>" << false;
        QTest::newRow("404") << false << QByteArray() << "" << false;
    }
    void versionCheck()
    {
        QFETCH(bool, served);
        QFETCH(QByteArray, versionFile);
        QFETCH(QString, latest);
        QFETCH(bool, offered);
        if (served)
            m_site->publish("RidaZazedod.txt", versionFile);
        QVERIFY(loadAndCheck());
        QCOMPARE(m_update->view().LatestVersionNumber, latest);
        QCOMPARE(m_update->view().BtnUpdateEnabled, offered);
        QVERIFY(!m_update->view().LcommVisible);
        // Only the 404 row shows a box.
        QCOMPARE(prompter().texts(), served ? QStringList() : QStringList{LoadResString(Res::UpdateSiteUnreachable)});
        if (!served) {
            QCOMPARE(prompter().shown().first().icon, Prompt::Icon::Exclamation);
            QCOMPARE(prompter().shown().first().title, " ");
        }
        // A version check leaves no file in Updates.
        QCOMPARE(QDir(programFile("Updates")).entryList(QDir::Files), QStringList());
    }

    void serverDownOffersNothing()
    {
        // A closed server gives the same unreachable box as a 404.
        m_site->server().close();
        QVERIFY(loadAndCheck());
        QVERIFY(!m_update->view().BtnUpdateEnabled);
        QCOMPARE(prompter().texts(), QStringList{LoadResString(Res::UpdateSiteUnreachable)});
    }

    void withoutAKeyNothingIsOffered()
    {
        // Reconfigured without a key. The version still shows, but the button stays off and Lcomm
        // shows NoKeyText.
        QVERIFY(m_site->configure(m_folder->path(), false));
        m_site->publish("RidaZazedod.txt", "9.0.0");
        QVERIFY(loadAndCheck());
        QCOMPARE(m_update->view().LatestVersionNumber, "9.0.0");
        QVERIFY(!m_update->view().BtnUpdateEnabled);
        QVERIFY(m_update->view().LcommVisible);
        QCOMPARE(m_update->view().Lcomm, WebUpdate::NoKeyText);
        m_update->BtnUpdate_Click();
        // After the click and a short pause, no request for the archive may have reached the site.
        QTest::qWait(50);
        QVERIFY(!m_site->server().requests().contains("/call_control_update/Fenlo.zip"));
    }

    // The site's certificate must be trusted: the test's own authority is not, until the test adds it.
    void httpsSiteWithCertificateChecks()
    {
        TestAuthority authority;
        QVERIFY(authority.isValid());
        // A TLS site configured over the folder's settings; its certificate comes from an
        // authority that is not yet trusted.
        TestUpdateSite site;
        site.server().useTls(authority.certificateFile(), authority.keyFile());
        QVERIFY(site.configure(m_folder->path()));
        site.publish("RidaZazedod.txt", "9.0.0");
        QVERIFY(loadAndCheck());
        QVERIFY(!m_update->view().BtnUpdateEnabled);
        QCOMPARE(prompter().texts(), QStringList{LoadResString(Res::UpdateSiteUnreachable)});

        const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = original;
        trusting.addCaCertificates(authority.caFile());
        QSslConfiguration::setDefaultConfiguration(trusting);
        // A new window, created after the default configuration now trusts the authority.
        makeUpdate();
        const bool checked = loadAndCheck();
        // The original configuration is restored before QVERIFY, since a failing QVERIFY returns
        // at once and would otherwise leave the extra trust for later tests.
        QSslConfiguration::setDefaultConfiguration(original);
        QVERIFY(checked);
        QVERIFY(m_update->view().BtnUpdateEnabled);
    }

    void platformGate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("supported");
        // Names are matched in any letter case. XP, Vista, 2000 and NT are accepted; 98 and an
        // unknown name are refused.
        QTest::newRow("Windows XP") << "Windows XP" << true;
        QTest::newRow("any case") << "wINDOWS vista" << true;
        QTest::newRow("Windows 2000") << "Windows 2000" << true;
        QTest::newRow("Windows NT") << "Windows NT" << true;
        QTest::newRow("Windows 98") << "Windows 98" << false;
        QTest::newRow("unknown") << "Unknown Windows Version" << false;
    }
    void platformGate()
    {
        QFETCH(QString, name);
        QFETCH(bool, supported);
        QCOMPARE(WebUpdate::platformSupported(name), supported);
    }

    void verifiedUpdateHandsOverToTheNewBuild()
    {
        m_site->publishArchive(TestUpdateSite::archive(GoodMembers));
        update([&] { return m_calls.contains("endProgram"); });

        QVERIFY(prompter().texts().isEmpty());
        // A verified install asks, in this order, to close the tray, write the unload settings and
        // end the program.
        QCOMPARE(m_calls, QStringList({"CloseTray", "writeUnloadSettings", "endProgram"}));
        QCOMPARE(m_launcher->starts.size(), 1);
        QCOMPARE(m_launcher->starts.first().program, programFile("Fenlo.exe"));
        // One start of the new Fenlo.exe with "/update" and a normal window.
        QCOMPARE(m_launcher->starts.first().arguments, QStringList{"/update"});
        QCOMPARE(m_launcher->starts.first().style, Launcher::WindowStyle::Normal);
        QCOMPARE(content(programFile("Fenlo.exe")), NewBuild);
        // The unpacked build carries the owner's execute permission.
        QVERIFY(QFileInfo(programFile("Fenlo.exe")).permissions().testFlag(QFile::ExeOwner));
        // Without folder names: every file straight into the program folder.
        QCOMPARE(content(programFile("readme.txt")), QByteArray("read me"));
        // The archive is removed from Updates after a successful install.
        QVERIFY(!QFileInfo::exists(programFile("Updates/Fenlo.zip")));
    }

    void refusedOrFailedInstall_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<TestUpdateSite::Signature>("signature");
        QTest::addColumn<QString>("firstBox");
        const QByteArray good = TestUpdateSite::archive(GoodMembers);
        QTest::newRow("wrong signature") << good << TestUpdateSite::Signature::Wrong
                                         << UpdateSignature::refusalText(UpdateSignature::Check::Wrong);
        QTest::newRow("no signature") << good << TestUpdateSite::Signature::None
                                      << UpdateSignature::refusalText(UpdateSignature::Check::Missing);
        // Bytes that begin like a zip but hold nothing more, with a right signature, so the unzip
        // step is what fails.
        QTest::newRow("corrupt archive") << QByteArray("PK\x03\x04 but nothing more")
                                         << TestUpdateSite::Signature::Right << "error: cannot open zipfile";
        // An archive that does not come out whole places none of its members.
        QTest::newRow("a link member") << archiveWithALink() << TestUpdateSite::Signature::Right
                                       << "warning: Fenlo.lnk: a link is not unpacked";
        // Adds a member named "docs\\.." to the good ones.
        QTest::newRow("a \"..\" member") << TestUpdateSite::archive(GoodMembers
                                                                    + TestUpdateSite::Members{{"docs\\..", "up"}})
                                         << TestUpdateSite::Signature::Right
                                         << "warning: docs\\..: the name leads outside the folder";
    }
    void refusedOrFailedInstall()
    {
        QFETCH(QByteArray, archive);
        QFETCH(TestUpdateSite::Signature, signature);
        QFETCH(QString, firstBox);
        m_site->publishArchive(archive, signature);
        update([&] { return m_calls.contains("endProgram"); });

        // Every refusal or failure shows two boxes: the reason, without an icon, and then
        // UpdateUnzipFailed with an exclamation icon.
        QCOMPARE(prompter().texts().size(), 2);
        QVERIFY2(prompter().texts().first().startsWith(firstBox), qPrintable(prompter().texts().first()));
        QCOMPARE(prompter().shown().first().icon, Prompt::Icon::None);
        QCOMPARE(prompter().texts().last(), LoadResString(Res::UpdateUnzipFailed));
        QCOMPARE(prompter().shown().last().icon, Prompt::Icon::Exclamation);
        // Nothing unpacked, nothing started; the archive stays for a look.
        QVERIFY(!QFileInfo::exists(programFile("Fenlo.exe")));
        QVERIFY(!QFileInfo::exists(programFile("readme.txt")));
        QCOMPARE(content(programFile("Updates/Fenlo.zip")), archive);
        // Even after a failed install the program is ended, without closing the tray or writing
        // settings.
        QCOMPARE(m_calls, QStringList{"endProgram"});
        QVERIFY(m_launcher->starts.isEmpty());
    }

    void theDownloadsAreTheUsersAlone()
    {
        m_site->publishArchive(archiveWithALink());
        {
            // The permissive umask holds only while the update runs, yet Updates is still 700 and
            // the archive 600, as modeOf's octal text shows.
            const PermissiveUmask umask;
            update([&] { return m_calls.contains("endProgram"); });
        }
        QCOMPARE(PermissiveUmask::modeOf(programFile("Updates")), "700");
        QCOMPARE(PermissiveUmask::modeOf(programFile("Updates/Fenlo.zip")), "600");
    }

    void archiveWithoutTheNewBuild()
    {
        m_site->publishArchive(TestUpdateSite::archive({{"readme.txt", "read me"}}));
        update([&] { return m_calls.contains("endProgram"); });
        // An archive without Fenlo.exe gives this one box, no start, and still ends the program.
        QCOMPARE(prompter().texts(), QStringList{"53  Form:FrmWebUpdate  File not found"});
        QVERIFY(m_launcher->starts.isEmpty());
        QCOMPARE(m_calls, QStringList{"endProgram"});
    }

    void missingArchiveKeepsTheWindowOpen()
    {
        // No archive is published, so the download fails and a box marks the end.
        update([&] { return !prompter().shown().isEmpty(); });
        QCOMPARE(prompter().texts(), QStringList{LoadResString(Res::UpdateDownloadFailed)});
        QCOMPARE(prompter().shown().first().title, " ");
        const WebUpdateView &view = m_update->view();
        // The window returns to offering the update: button visible, exit enabled, progress and
        // abc hidden, and nothing asked of the program.
        QVERIFY(view.BtnUpdateVisible);
        QVERIFY(view.BtnExitEnabled);
        QVERIFY(!view.ProgressVisible);
        QVERIFY(!view.abcVisible);
        QVERIFY(m_calls.isEmpty());
    }

    void downloadErrorLeavesTheUpdateUnavailable()
    {
        // The archive request is held unanswered, so the download is still in progress while the
        // view is checked.
        m_site->server().hold("/call_control_update/Fenlo.zip");
        m_site->publish("RidaZazedod.txt", "9.0.0");
        QVERIFY(loadAndCheck());
        m_update->BtnUpdate_Click();
        const WebUpdateView &view = m_update->view();
        QVERIFY(!view.BtnExitEnabled);
        QVERIFY(!view.BtnUpdateVisible);
        QVERIFY(view.abcVisible);
        // The download text before any byte or length has arrived.
        QCOMPARE(view.DlText, "0kb Of 0Kb");
        QTRY_VERIFY(m_site->server().requests().contains("/call_control_update/Fenlo.zip"));
        // Closing the server and aborting its sockets breaks the download midway. findChildren
        // finds the sockets parented to the server.
        m_site->server().close();
        for (QTcpSocket *socket : m_site->server().findChildren<QTcpSocket *>())
            socket->abort();
        QTRY_VERIFY_WITH_TIMEOUT(!prompter().shown().isEmpty(), 10000);
        // The critical box's text contains " : ".
        QVERIFY2(prompter().texts().first().contains(" : "), qPrintable(prompter().texts().first()));
        QCOMPARE(prompter().shown().first().icon, Prompt::Icon::Critical);
        // After a download error the update button stays disabled, while exit is enabled again.
        QVERIFY(!view.BtnUpdateEnabled);
        QVERIFY(view.BtnExitEnabled);
        QVERIFY(m_calls.isEmpty());
    }

    // The window may go while a box of the update is up; the run neither touches it afterwards nor
    // fails to end the program once an archive has arrived.
    void windowGoesWhileABoxIsUp()
    {
        // Boxes keep a nested event loop for 100 ms, so the deleteLater queued while a box is up
        // takes effect during it.
        prompter().setNestedLoop(100);
        prompter().whileNextBoxIsUp([this] { m_update->deleteLater(); });
        QSignalSpy checked(m_update.data(), &WebUpdate::versionChecked);
        m_update->Load();
        m_update->GetLatestVersion();
        // With no version file published, the unreachable box appears and the window is deleted
        // while it is up. versionChecked is then never emitted.
        QTRY_VERIFY_WITH_TIMEOUT(m_update.isNull(), 10000);
        QCOMPARE(checked.size(), 0);
        QCOMPARE(prompter().texts(), QStringList{LoadResString(Res::UpdateSiteUnreachable)});

        makeUpdate();
        // Clears the boxes recorded in the first part.
        prompter().clear();
        // A wrong signature leads to a box during the install, and the window is deleted while
        // that box is up.
        m_site->publishArchive(TestUpdateSite::archive(GoodMembers), TestUpdateSite::Signature::Wrong);
        m_site->publish("RidaZazedod.txt", "9.0.0");
        QVERIFY(loadAndCheck());
        prompter().whileNextBoxIsUp([this] { m_update->deleteLater(); });
        m_update->BtnUpdate_Click();
        QTRY_VERIFY_WITH_TIMEOUT(m_calls.contains("endProgram"), 10000);
        QVERIFY(m_update.isNull());
        // The program still ends, and only the first box is shown once the window is gone.
        QCOMPARE(prompter().texts().size(), 1);
    }
};

QTEST_GUILESS_MAIN(WebUpdateTest)
#include "tst_webupdate.moc"
