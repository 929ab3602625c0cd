/*
 * Tests the FrmWebUpdate window against a local TestUpdateSite configured into a temporary program
 * folder. Each slot publishes a change log, and most also publish the version file. Opening the
 * window starts a check that fetches the version and the change log, fills the latest-version
 * label and enables Update only when the site was configured with a key. The first constructor
 * callback counts in m_trayClosed, so tests can show it was never reached. Program starts go to a
 * RecordingLauncher.
 */
#include "core/common/AppContext.h"
#include "core/common/StringTable.h"
#include "gui/tools/FrmWebUpdate.h"
#include "support/RecordingLauncher.h"
#include "support/TempProgramFolder.h"
#include "support/TestUpdateSite.h"
#include "tools/update/WebUpdate.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

class FrmWebUpdateTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<TestUpdateSite> m_site;
    QPointer<FrmWebUpdate> m_window;
    int m_trayClosed = 0;

    void open()
    {
        // The first callback counts its calls in m_trayClosed; the second does nothing.
        m_window = new FrmWebUpdate([this] { ++m_trayClosed; }, [] {});
        m_window->show();
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<TempProgramFolder>(TempProgramFolder::DatabaseVersion::None);
        QVERIFY(m_folder->isValid());
        AppContext::instance().setLauncher(std::make_shared<RecordingLauncher>());
        m_site = std::make_unique<TestUpdateSite>();
        QVERIFY(m_site->isValid());
        QVERIFY(m_site->configure(m_folder->path()));
        m_site->publish("CallChangeLog.htm", "<html><body><p>Calls now queue faster.</p></body></html>");
        // The counter is reset so each slot sees only its own calls.
        m_trayClosed = 0;
    }

    void cleanup()
    {
        delete m_window;
        m_site.reset();
        m_folder.reset();
    }

    void loadShowsCaptionsThenTheLatestVersion()
    {
        m_site->publish("RidaZazedod.txt", "9.0.0");
        open();
        QCOMPARE(m_window->windowTitle(), "Web Update");
        QCOMPARE(m_window->CurrentVersion->text(), "Current Version");
        QCOMPARE(m_window->LatestVersionAvailable->text(), "Latest Version Available");
        QCOMPARE(m_window->BtnUpdate->text(), "Click here to install the latest update");
        QCOMPARE(m_window->BtnExit->text(), "Exit");
        QCOMPARE(m_window->note->text(), "NOTE: For privacy assurance, no information is transmitted whatsoever. ");
        QCOMPARE(m_window->abc->text(), "Web update will take 1 to 15 mins, Please wait.");
        QCOMPARE(m_window->CurrentVersionNumber->text(), WebUpdate::runningVersion());
        QVERIFY(!m_window->BtnUpdate->isEnabled());
        // The download progress, its text and the wait note are all hidden at load.
        QVERIFY(m_window->ProgressBar->isHidden() && m_window->DlText->isHidden() && m_window->abc->isHidden());
        QVERIFY(m_window->FtpResponse->isHidden());
        QCOMPARE(m_window->Timer->interval(), 500);
        QCOMPARE(m_window->Timer1->interval(), 4000);
        QVERIFY(!m_window->Timer1->isActive());

        // Waits up to 10 seconds for the check to show the published version. That same step
        // enables Update and hides Lcomm.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->LatestVersionNumber->text(), QString("9.0.0"), 10000);
        QVERIFY(m_window->BtnUpdate->isEnabled());
        QVERIFY(m_window->Lcomm->isHidden());
        QTRY_VERIFY(m_window->Web->toPlainText().contains("Calls now queue faster."));
        // Timer is no longer active once the check has finished.
        QVERIFY(!m_window->Timer->isActive());
    }

    void withoutAKeyTheWindowSaysSo()
    {
        // With false as the second argument the folder is configured without a key. The version
        // still shows, but Update stays disabled and Lcomm shows WebUpdate::NoKeyText.
        QVERIFY(m_site->configure(m_folder->path(), false));
        m_site->publish("RidaZazedod.txt", "9.0.0");
        open();
        QTRY_COMPARE_WITH_TIMEOUT(m_window->LatestVersionNumber->text(), QString("9.0.0"), 10000);
        QVERIFY(!m_window->BtnUpdate->isEnabled());
        QVERIFY(!m_window->Lcomm->isHidden());
        QCOMPARE(m_window->Lcomm->text(), WebUpdate::NoKeyText);
    }

    void exitDuringTheCheckClosesWithoutABox()
    {
        // Holding the version request keeps the check pending, so Exit is clicked while the check
        // is still running. No box may follow, even 50 ms after the window is gone.
        m_site->server().hold("/call_control_update/RidaZazedod.txt");
        open();
        QTRY_VERIFY_WITH_TIMEOUT(m_site->server().requests().contains("/call_control_update/RidaZazedod.txt"), 10000);
        QVERIFY(!m_window->Lcomm->isHidden());
        QTest::mouseClick(m_window->BtnExit, Qt::LeftButton);
        QTRY_VERIFY(m_window.isNull());
        QTest::qWait(50);
        QVERIFY(m_folder->prompter().shown().isEmpty());
    }

    void missingArchiveRestoresTheButtons()
    {
        m_site->publish("RidaZazedod.txt", "9.0.0");
        open();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->BtnUpdate->isEnabled(), 10000);
        // No archive was published, so the download fails with the UpdateDownloadFailed text.
        // Update is shown again, Exit is enabled, and the tray callback is never called.
        QTest::mouseClick(m_window->BtnUpdate, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_folder->prompter().shown().isEmpty(), 10000);
        QCOMPARE(m_folder->prompter().texts(), QStringList{LoadResString(Res::UpdateDownloadFailed)});
        QVERIFY(!m_window->BtnUpdate->isHidden());
        QVERIFY(m_window->BtnExit->isEnabled());
        QVERIFY(m_window->abc->isHidden());
        QCOMPARE(m_trayClosed, 0);
    }

    // The check's box is up when the user closes the window under it.
    void closedWhileTheCheckShowsItsBox()
    {
        // No version file is published here, so the check raises the UpdateSiteUnreachable box.
        // The window must be deleted and no second box may open.
        m_folder->prompter().setNestedLoop(200);
        m_folder->prompter().whileNextBoxIsUp([this] { m_window->close(); });
        open();
        QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 10000);
        QCOMPARE(m_folder->prompter().texts(), QStringList{LoadResString(Res::UpdateSiteUnreachable)});
        QCOMPARE(m_folder->prompter().mostOpenBoxes(), 1);
    }
};

QTEST_MAIN(FrmWebUpdateTest)
#include "tst_frmwebupdate.moc"
