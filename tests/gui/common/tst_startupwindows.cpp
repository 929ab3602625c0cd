/*
 * Exercises the start-up windows: the loading window driven by
 * CallControlModule::ShowLoadingMessage, the FrmWait5 progress window, and the about window with
 * its timers, picture, supplier details and key-store lookup. The loading window is a singleton
 * reached through FrmLoading::instance(). Each text shown moves its bar up and is written to a log
 * file named after the year, and a connection result closes and deletes the window. Tests that
 * leave it open therefore delete it themselves. A fresh TestContext for each test supplies the
 * clock, the file folder and the prompter.
 */
#include "core/common/AppContext.h"
#include "core/startup/CallControlModule.h"
#include "gui/common/FrmLoading.h"
#include "gui/common/FrmWait5.h"
#include "gui/common/QtWindowHooks.h"
#include "support/TestContext.h"
#include "support/TempProgramFolder.h"
#include "core/common/VersionRecord.h"
#include "gui/common/frmAbout.h"
#include "platform/regstore/RegStore.h"

#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using CallControlModule::IsFormLoaded;
using CallControlModule::ShowLoadingMessage;

namespace {
// These are the texts shown during start-up, in order. MainWindowTexts follow them, and together
// they stay short of a full bar.
const QStringList StartUpTexts = {"Settings", "DSN", "Check for company key in registry", "Checking Database "};
const QStringList MainWindowTexts = {"Basic inishizils", "Major Settings", "Connecting to PBX"};

// When the label is absent this returns a marked placeholder, so a comparison fails with a
// readable value instead of dereferencing null.
QString labelText(const QWidget *window, const QString &name)
{
    const auto *label = window->findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<no %1>").arg(name);
}

int loadingProgress()
{
    return FrmLoading::instance()->findChild<QProgressBar *>("ProgressBar")->value();
}
} // namespace

class StartupWindowsTest : public QObject
{
    Q_OBJECT
private:
    // The context is rebuilt in init for each test and kept until the next test replaces it.
    std::unique_ptr<TestContext> m_context;

    // Reads back the loading log, whose file is named after the year on the context's clock and
    // whose lines end in CRLF. The logged text is everything from the fifth tab-separated field
    // on, and a missing file gives an empty list.
    QStringList loadingLogTexts() const
    {
        const int year = m_context->clock->now().date().year();
        QFile log(m_context->filePath(QStringLiteral("LOADING %1.VRD").arg(year)));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QStringList texts;
        for (const QString &line : QString::fromUtf8(log.readAll()).split("\r\n", Qt::SkipEmptyParts))
            texts << line.section('\t', 4);
        return texts;
    }

private slots:
    void initTestCase() { WindowHooks::install(std::make_shared<QtWindowHooks>()); }

    void init() { m_context = std::make_unique<TestContext>(); }

    void loadingWindowClosesAfterTheConnectionResult_data()
    {
        QTest::addColumn<QString>("result");
        QTest::newRow("connected") << "Connected";
        QTest::newRow("failed") << "Connection Failed";
        QTest::newRow("first time") << "NOT Connected This is the First Time";
    }
    void loadingWindowClosesAfterTheConnectionResult()
    {
        QFETCH(QString, result);
        // Window names are matched regardless of case, as the mixed spellings across this test
        // show.
        QVERIFY(!IsFormLoaded("frmloading"));
        int previous = 0;
        for (const QString &text : StartUpTexts + MainWindowTexts) {
            ShowLoadingMessage(text);
            QVERIFY(IsFormLoaded("FrmLoading"));
            QVERIFY(FrmLoading::instance()->isVisible());
            QCOMPARE(labelText(FrmLoading::instance(), "Decription"), text);
            // Each text must push the bar strictly higher, and the text itself serves as the
            // failure message.
            QVERIFY2(loadingProgress() > previous, qPrintable(text));
            previous = loadingProgress();
        }
        QVERIFY(previous < 100);
        // A guarded pointer makes the deletion that follows the result read as null instead of
        // leaving a dangling pointer.
        QPointer<FrmLoading> window = FrmLoading::instance();
        ShowLoadingMessage(result);
        QVERIFY(window.isNull());
        QVERIFY(!IsFormLoaded("frmloading"));
        // The result text is logged too, after all the step texts.
        QCOMPARE(loadingLogTexts(), StartUpTexts + MainWindowTexts + QStringList{result});

        // A later text opens a fresh window at its first step.
        ShowLoadingMessage("Settings");
        QVERIFY(IsFormLoaded("frmloading"));
        // A new window starts at one step, which is 100 / NormalStartSteps with integer division.
        QCOMPARE(loadingProgress(), 100 / FrmLoading::NormalStartSteps);
        // Deleting the singleton lets the next test start with no loading window.
        delete FrmLoading::instance();
    }

    void loadingWindowShowsVersionAndCompany()
    {
        ShowLoadingMessage("Settings");
        const FrmLoading *window = FrmLoading::instance();
        QCOMPARE(labelText(window, "Label1"), "Orbelo Call Control");
        QCOMPARE(labelText(window, "lblVersion"), QStringLiteral("Version %1.%2.%3")
                                                      .arg(VersionRecord::Major)
                                                      .arg(VersionRecord::Minor)
                                                      .arg(VersionRecord::Revision));
        QCOMPARE(labelText(window, "lblCompany"), "Brenmoor Pty Ltd");
        delete FrmLoading::instance();
    }

    void loadingWindowStaysWithoutAConnectionResult()
    {
        for (const QString &text : StartUpTexts)
            ShowLoadingMessage(text);
        QVERIFY(IsFormLoaded("frmloading"));
        QCOMPARE(labelText(FrmLoading::instance(), "Decription"), "Checking Database ");
        // Multiplying before dividing matters here: with 7 steps this gives 400 / 7 = 57, not 4 *
        // 14 = 56.
        QCOMPARE(loadingProgress(), 4 * 100 / FrmLoading::NormalStartSteps);
        delete FrmLoading::instance();
    }

    void formLoaded1AsksForAnyLoadedWindowByName()
    {
        FrmLoading *loading = FrmLoading::instance();
        // FormLoaded1 searches all loaded windows, not just the loading one, by name in any letter
        // case.
        QVERIFY(loading->FormLoaded1("FRMLOADING"));
        QVERIFY(!loading->FormLoaded1("frmabout"));
        // An about window made without a parent counts as loaded while it exists and stops
        // counting once it is deleted.
        auto *about = new frmAbout("", "");
        QVERIFY(loading->FormLoaded1("frmAbout"));
        delete about;
        QVERIFY(!loading->FormLoaded1("frmabout"));
        delete loading;
    }

    void progressWindowClosesPastItsLimit_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("closedAt");
        // The window closes on the first step past its limit. Starting from 50 with limit 99 it
        // stops at 100, and starting from 0 with limit 49 it stops at 50.
        QTest::newRow("second half 50..100") << 50 << 99 << 100;
        QTest::newRow("first half 0..50") << 0 << 49 << 50;
    }
    void progressWindowClosesPastItsLimit()
    {
        QFETCH(int, start);
        QFETCH(int, limit);
        QFETCH(int, closedAt);
        // A 5 ms tick keeps the run short.
        FrmWait5::setTickInterval(5);
        FrmWait5 window;
        QCOMPARE(window.windowTitle(), "UPDATING");
        window.setProgress(start);
        window.ProgressLimit = limit;
        // exec runs the window modally until it closes itself past the limit.
        window.exec();
        QCOMPARE(window.progress(), closedAt);
        QCOMPARE(window.findChild<QProgressBar *>("ProgressBar")->value(), closedAt);
        QVERIFY(!window.isVisible());
    }

    void aboutWindowShowsItsDetails()
    {
        // There are eight supplier fields, and the test expects them back in order as
        // lblsuppinfo_0 to lblsuppinfo_7.
        AppContext::instance().Supplier = {"Acme", "1 High St", "Level 2", "Perth", "08 1", "08 2",
                                           "a@acme.example", "www.acme.example"};
        // The firmware version and unique ID are passed with surrounding spaces, which must be
        // trimmed before they are shown.
        QPointer<frmAbout> about = new frmAbout("  7.1.4 ", " 00A1B2C3D4E5 ");
        QCOMPARE(about->windowTitle(), "ABOUT");
        QCOMPARE(labelText(about, "lblVersion"), QStringLiteral("Version %1.%2.%3")
                                                     .arg(VersionRecord::Major)
                                                     .arg(VersionRecord::Minor)
                                                     .arg(VersionRecord::Revision));
        QCOMPARE(labelText(about, "Label2"), "Brenmoor Pty Ltd");
        QCOMPARE(labelText(about, "LblFwareVer"), "7.1.4");
        QCOMPARE(labelText(about, "LblUniqueID"), "00A1B2C3D4E5");
        const QStringList expected = {"Acme", "1 High St", "Level 2", "Perth", "08 1", "08 2",
                                      "a@acme.example", "www.acme.example"};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(labelText(about, QStringLiteral("lblsuppinfo_%1").arg(i)), expected.at(i));

        about->show();
        about->findChild<QPushButton *>("cmdOK")->click();
        // The window must be gone after OK. QTRY_VERIFY keeps processing events in case the
        // deletion is deferred.
        QTRY_VERIFY(about.isNull());
    }

    void systemInformationButtonSaysItIsUnavailable()
    {
        QScopedPointer<frmAbout> about(new frmAbout("", ""));
        about->findChild<QPushButton *>("cmdSysInfo")->click();
        // The notice goes through the context's prompter and carries the context's title.
        QCOMPARE(m_context->prompter->shown().size(), 1);
        QCOMPARE(m_context->prompter->shown().at(0).text, "System Information Is Unavailable At This Time");
        QCOMPARE(m_context->prompter->shown().at(0).title, TestContext::Title);
    }

    void clickOnTheNoticeLetsPendingWorkRun()
    {
        QScopedPointer<frmAbout> about(new frmAbout("", ""));
        about->show();
        bool ran = false;
        // This is queued work, so it can only have run by the time mouseClick returns if the click
        // handler processes pending events.
        QTimer::singleShot(0, this, [&ran] { ran = true; });
        QTest::mouseClick(about->findChild<QLabel *>("Label1"), Qt::LeftButton);
        QVERIFY(ran);
    }

    void aboutWindowMayGoWhileTheNoticeClickYields()
    {
        QPointer<frmAbout> about = new frmAbout("", "");
        about->show();
        QLabel *notice = about->findChild<QLabel *>("Label1");
        // The window is deleted from inside the click's yield, and the test passes if the handler
        // comes through that and the QPointer reads null.
        QTimer::singleShot(0, about, [&about] { delete about.data(); });
        QTest::mouseClick(notice, Qt::LeftButton);
        QVERIFY(about.isNull());
    }

    void getKeyValueReadsTheKeyStore_data()
    {
        QTest::addColumn<unsigned long>("root");
        QTest::addColumn<QString>("keyName");
        QTest::addColumn<QString>("valueName");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("value");
        const QString key = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
        // Only the root the store was written under finds values, and key and value names match in
        // any letter case.
        QTest::newRow("text") << 0x80000002ul << key << "PATH" << true << "/opt/msinfo/msinfo32";
        QTest::newRow("any spelling") << 0x80000002ul << "software\\MICROSOFT\\shared tools\\msinfo"
                                      << "path" << true << "/opt/msinfo/msinfo32";
        // The stored text holds a NUL followed by more characters, and the read stops at the NUL,
        // giving C:\Tools.
        QTest::newRow("cut at NUL") << 0x80000002ul << key << "Padded" << true << "C:\\Tools";
        // On any miss the function returns false and leaves the output string untouched.
        QTest::newRow("missing value") << 0x80000002ul << key << "Nothing" << false << "untouched";
        QTest::newRow("missing key") << 0x80000002ul << "SOFTWARE\\Nobody"
                                     << "PATH" << false << "untouched";
        QTest::newRow("another root") << 0x80000001ul << key << "PATH" << false << "untouched";
    }
    void getKeyValueReadsTheKeyStore()
    {
        QFETCH(unsigned long, root);
        QFETCH(QString, keyName);
        QFETCH(QString, valueName);
        QFETCH(bool, found);
        QFETCH(QString, value);
        QTemporaryDir store;
        // The key store is pointed at a fresh temporary folder, so each row writes and reads its
        // own store.
        qputenv(RegStore::RootEnvironmentVariable, store.filePath("registry").toLocal8Bit());
        RegStore::Key key;
        QCOMPARE(RegStore::createKey("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", RegStore::KeyWrite, key),
                 long(RegStore::Success));
        QCOMPARE(RegStore::setString(key, "PATH", "/opt/msinfo/msinfo32"), long(RegStore::Success));
        QCOMPARE(RegStore::setString(key, "Padded", QString("C:\\Tools") + QChar(0) + "rest of the buffer"),
                 long(RegStore::Success));

        QString read = "untouched";
        const bool answer = frmAbout::GetKeyValue(root, keyName, valueName, read);
        // The variable is unset before the comparisons, because a failing QCOMPARE returns at once
        // and would otherwise leave it set for later tests.
        qunsetenv(RegStore::RootEnvironmentVariable);
        QCOMPARE(answer, found);
        QCOMPARE(read, value);
    }

    void aboutTimersStartAsOrdered()
    {
        QScopedPointer<frmAbout> about(new frmAbout("", ""));
        const auto *timer2 = about->findChild<QTimer *>("Timer2");
        const auto *timer = about->findChild<QTimer *>("Timer");
        // At construction Timer2 is running on a 60000 ms interval, while Timer is idle with 40000
        // ms set.
        QVERIFY(timer2->isActive());
        QCOMPARE(timer2->interval(), 60000);
        QVERIFY(!timer->isActive());
        QCOMPARE(timer->interval(), 40000);
    }

    void aboutPictureShowsAfterTimerAndHidesAtTimer2()
    {
        TempProgramFolder folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
        // Short timings replace the defaults so that several ticks fit inside the five-second
        // wait.
        QScopedPointer<frmAbout> about(new frmAbout("", "", frmAbout::Timings{300, 100}));
        about->show();
        auto *picture = about->findChild<QWidget *>("Animo");
        QVERIFY(picture);
        QCOMPARE(picture->metaObject()->className(), "Animo"); // the registered control, not a stand-in
        // The picture starts hidden until a timer shows it.
        QVERIFY(picture->isHidden());

        // The state of the picture right after each tick has been handled.
        QStringList ticks;
        // These slots are connected after the window's own handlers, so Qt calls them afterwards
        // and each records the state that tick left behind.
        const auto record = [&](const char *timerName) {
            connect(about->findChild<QTimer *>(timerName), &QTimer::timeout, this, [&ticks, picture, timerName] {
                ticks << QStringLiteral("%1 %2").arg(timerName, picture->isVisible() ? "shown" : "hidden");
            });
        };
        record("Timer2");
        record("Timer");
        QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 4, 5000);
        // The ticks must alternate at least twice over, with Timer2 leaving the picture hidden and
        // Timer leaving it shown.
        QCOMPARE(ticks.mid(0, 4), QStringList({"Timer2 hidden", "Timer shown", "Timer2 hidden", "Timer shown"}));

        const auto *movie = picture->findChild<QMovie *>();
        QVERIFY(movie);
        QCOMPARE(movie->fileName(), folder.path() + "/beatpc.gif");
        // The picture control takes the size of the GIF it plays.
        QCOMPARE(picture->size(), QImage(folder.path() + "/beatpc.gif").size());
        QVERIFY(picture->findChild<QWidget *>("WebBrowser1")->isVisible()); // revealed by Show
    }

    void aboutWindowStaysOpenWhenThePictureFails_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The two failures are a missing file and a file with a GIF header and nothing more.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a picture") << QByteArray("GIF89a but nothing more");
    }
    void aboutWindowStaysOpenWhenThePictureFails()
    {
        QFETCH(QByteArray, content);
        TempProgramFolder folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
        QFile picture(folder.path() + "/beatpc.gif");
        // The folder starts with a copy of the picture, so that copy is removed first and replaced
        // only when the row has content.
        QVERIFY(picture.remove());
        if (!content.isEmpty()) {
            QVERIFY(picture.open(QIODevice::WriteOnly));
            picture.write(content);
            picture.close();
        }

        QPointer<frmAbout> about = new frmAbout("", "", frmAbout::Timings{100, 30});
        about->show();
        // The test waits for two Timer ticks, when the picture would otherwise show, then checks
        // that the window is still open with the picture hidden.
        QSignalSpy timerTicks(about->findChild<QTimer *>("Timer"), &QTimer::timeout);
        QTRY_VERIFY_WITH_TIMEOUT(timerTicks.size() >= 2, 5000);
        QVERIFY(about && about->isVisible());
        QVERIFY(about->findChild<QWidget *>("Animo")->isHidden());
        // The failure is silent, since no message was put to the user.
        QVERIFY(folder.prompter().shown().isEmpty());
        delete about;
    }
};

QTEST_MAIN(StartupWindowsTest)
#include "tst_startupwindows.moc"
