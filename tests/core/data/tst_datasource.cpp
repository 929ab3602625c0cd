/*
 * Tests how DataSource creates, probes and removes the ODBC data source for a temporary program
 * folder. It runs in a sandbox where ODBCINI names the ini file that the driver manager reads.
 * init sets the DSN name and NT-family flag in AppContext, and cleanup removes the entry and the
 * folder, so each test starts with no entry. Tests read that ini file directly to check what
 * CreateDSN wrote. RecordedWindows counts waits and pointer changes, and the folder's
 * ScriptedPrompter records each box's text, title and icon. The final test reads data through
 * unixODBC's isql when it is installed.
 */
#include "core/common/AppContext.h"
#include "core/common/MousePointer.h"
#include "core/data/DataSource.h"
#include "core/registry/RegFiddle.h"
#include "support/RecordedWindows.h"
#include "core/common/StringTable.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {
// Also appears in the ini file as the section header "[Control DATA]".
const QString Dsn = QStringLiteral("Control DATA");

// An ini file that cannot be opened reads as empty, the same as a file without the section.
QString odbcIni()
{
    QFile file(qEnvironmentVariable("ODBCINI"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Records the mouse pointer that each box comes up with.
class PointerRecordingPrompter final : public Prompter
{
public:
    // The windows are held by reference, not copied, so they must exist whenever a box is shown.
    explicit PointerRecordingPrompter(const RecordedWindows &windows) : m_windows(windows) {}
    Prompt::Answer message(const MessageRequest &request) override
    {
        // Takes the pointer at the moment the box appears, then answers with the default button so
        // no test blocks.
        pointers.append(m_windows.pointer());
        return defaultAnswer(request.buttons);
    }
    std::optional<QString> input(const InputRequest &request) override { return request.defaultText; }

    QList<Qt::CursorShape> pointers;

private:
    const RecordedWindows &m_windows;
};
} // namespace

class DataSourceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempProgramFolder> m_folder;

    ScriptedPrompter &prompter() { return m_folder->prompter(); }

    // Probes with user "Admin" and the password from AppContext; true only when the entry exists
    // and opens.
    bool dataSourceOpens()
    {
        AppContext &context = AppContext::instance();
        return DataSource::DSNEXists(Dsn, QStringLiteral("Admin"), context.DatabasePassword);
    }

private slots:
    void initTestCase()
    {
        // The tests add and remove entries in the ODBC ini file, so the whole case fails unless
        // the sandbox variable is set.
        QVERIFY2(qEnvironmentVariableIsSet("ORBELO_TEST_SANDBOX"), "run through tests/isolated-run");
    }

    void init()
    {
        m_folder = std::make_unique<TempProgramFolder>();
        QVERIFY2(m_folder->isValid(), qPrintable(m_folder->errorString()));
        AppContext &context = AppContext::instance();
        context.DsnName = Dsn;
        context.IsNtFamily = true;
    }

    void cleanup()
    {
        // Runs even when the test failed midway or never made the entry, so the next test starts
        // clean.
        DataSource::RemoveDSN(Dsn);
        m_folder.reset();
    }

    // Not found is an answer, not a failure: no wait, no box, and nothing made on the way.
    void notFoundWithoutBoxOrWait_data()
    {
        QTest::addColumn<bool>("created");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("databaseDeleted");
        QTest::newRow("never made") << false << false << false;
        QTest::newRow("removed") << true << true << false;
        QTest::newRow("database file gone") << true << false << true;
    }
    // In the third row the entry stays in the ini file but its database file is gone, and the
    // probe must still fail quietly.
    void notFoundWithoutBoxOrWait()
    {
        QFETCH(bool, created);
        QFETCH(bool, removed);
        QFETCH(bool, databaseDeleted);
        if (created)
            QCOMPARE(DataSource::CreateDSN(), std::nullopt);
        if (removed)
            DataSource::RemoveDSN(Dsn);
        if (databaseDeleted)
            QVERIFY(QFile::remove(m_folder->databasePath()));

        // Created before the probe so it counts only the waits the probe makes.
        RecordedWindows waits;
        QVERIFY(!dataSourceOpens());
        QCOMPARE(waits.waitCount(), 0);
        QCOMPARE(prompter().shown().size(), 0);
        QCOMPARE(odbcIni().contains(QStringLiteral("[Control DATA]")), created && !removed);
        QCOMPARE(QFile::exists(m_folder->databasePath()), !databaseDeleted);
    }

    void createdDataSourceOpensAndHoldsNoSecret()
    {
        // Creation shows no box because init set the NT-family flag and the database file exists.
        QCOMPARE(DataSource::CreateDSN(), std::nullopt);
        QVERIFY(dataSourceOpens());
        QCOMPARE(prompter().shown().size(), 0);

        const QString ini = odbcIni();
        QVERIFY(ini.contains(QStringLiteral("[Control DATA]")));
        QVERIFY(ini.contains(QStringLiteral("Driver=SQLite3")));
        QVERIFY(ini.contains(QStringLiteral("Database=") + m_folder->databasePath()));
        QVERIFY(ini.contains(QStringLiteral("NoCreat=1")));
        QVERIFY(ini.contains(QStringLiteral("Description=Control DATA")));
        QVERIFY(ini.contains(QStringLiteral("Timeout=")));
        // The entry carries driver, path, NoCreat and Timeout but no user or password; the probe
        // supplies those when it opens.
        QVERIFY(!ini.contains(QStringLiteral("UID"), Qt::CaseInsensitive));
        QVERIFY(!ini.contains(QStringLiteral("PWD"), Qt::CaseInsensitive));
        QVERIFY(!ini.contains(AppContext::instance().DatabasePassword));

        AppContext &context = AppContext::instance();
        // CreateDSN also records the database path in AppContext and under the DataFileLocation
        // value in HKLM; the "unset" default would show if that value were absent.
        QCOMPARE(context.DataFilePath, m_folder->databasePath());
        const QString key = AppContext::companyName() + QLatin1Char('\\') + context.AppTitle;
        QCOMPARE(RegFiddle::HKLM_KeyVal(key, QStringLiteral("DataFileLocation"), QStringLiteral("unset")),
                 m_folder->databasePath());
    }

    void programFolderWithoutDatabaseShowsBox1084()
    {
        QVERIFY(QFile::remove(m_folder->databasePath()));
        // Without the database file, one critical box appears and no entry is written, although
        // the return value is still std::nullopt.
        QCOMPARE(DataSource::CreateDSN(), std::nullopt);

        QCOMPARE(prompter().shown().size(), 1);
        const ScriptedPrompter::Shown box = prompter().shown().constFirst();
        // The folder path is followed by a slash inside the parentheses.
        QCOMPARE(box.text, LoadResString(Res::DsnEntryNotFoundStart) + QStringLiteral(" Control DATA ")
                               + LoadResString(Res::DsnEntryNotFoundEnd) + QStringLiteral(" (") + m_folder->path()
                               + QStringLiteral("/)"));
        QVERIFY(box.text.startsWith(QStringLiteral("[A DSN Entry ( Control DATA ) has not been found")));
        // CreateDSN's boxes use a single-space title, unlike the probe's error box, which uses
        // AppTitle.
        QCOMPARE(box.title, QStringLiteral(" "));
        QCOMPARE(box.icon, Prompt::Icon::Critical);
        QVERIFY(!odbcIni().contains(QStringLiteral("[Control DATA]")));
    }

    void outsideTheNtFamilyTheAdviceBoxFollows()
    {
        AppContext::instance().IsNtFamily = false;
        // The entry is still created and opens, but one exclamation box with the advice text comes
        // first.
        QCOMPARE(DataSource::CreateDSN(), std::nullopt);
        QVERIFY(dataSourceOpens());
        QCOMPARE(prompter().shown().size(), 1);
        QCOMPARE(prompter().shown().constFirst().text, LoadResString(Res::BestOnNtFamily));
        QVERIFY(prompter().shown().constFirst().text.startsWith(QStringLiteral("This application is best run")));
        QCOMPARE(prompter().shown().constFirst().title, QStringLiteral(" "));
        QCOMPARE(prompter().shown().constFirst().icon, Prompt::Icon::Exclamation);
    }

    void boxesComeWithTheDefaultPointer_data()
    {
        QTest::addColumn<bool>("databaseThere");
        QTest::addColumn<bool>("ntFamily");
        QTest::newRow("database missing") << false << true;
        QTest::newRow("outside the NT family") << true << false;
    }
    // Covers both cases in which CreateDSN shows a box, with the caller holding an hourglass
    // pointer around the call.
    void boxesComeWithTheDefaultPointer()
    {
        QFETCH(bool, databaseThere);
        QFETCH(bool, ntFamily);
        if (!databaseThere)
            QVERIFY(QFile::remove(m_folder->databasePath()));
        AppContext::instance().IsNtFamily = ntFamily;
        RecordedWindows windows;
        const auto prompter = std::make_shared<PointerRecordingPrompter>(windows);
        AppContext::instance().setPrompter(prompter);

        MousePointer startUpPointer;
        startUpPointer.hourglass();
        QCOMPARE(DataSource::CreateDSN(), std::nullopt);
        startUpPointer.normal();

        // Exactly one box appears in each row, and it is shown with the arrow pointer, not the
        // caller's hourglass.
        QCOMPARE(prompter->pointers, QList<Qt::CursorShape>{Qt::ArrowCursor});
        QVERIFY(windows.pointers().isEmpty());
    }

    // A data source that is there but cannot be opened (here its driver is missing) is waited for.
    void unopenableDataSourceWaitsThenShowsItsError()
    {
        QFile ini(qEnvironmentVariable("ODBCINI"));
        QVERIFY(ini.open(QIODevice::Append));
        // The section is found, but opening it fails because the driver file does not exist.
        ini.write("\n[Broken DATA]\nDriver=/nonexistent/driver.so\nDatabase=/nonexistent/VRD.MDB\n");
        ini.close();

        RecordedWindows waits;
        QVERIFY(!DataSource::DSNEXists(QStringLiteral("Broken DATA"), QStringLiteral("Admin"), QStringLiteral("tursake")));
        // The probe waits nine times before giving up and showing the error.
        QCOMPARE(waits.waitCount(), 9);
        QCOMPARE(prompter().shown().size(), 1);
        const ScriptedPrompter::Shown box = prompter().shown().constFirst();
        QCOMPARE(box.title, AppContext::instance().AppTitle);
        QCOMPARE(box.icon, Prompt::Icon::Exclamation);
        QVERIFY2(box.text.contains(QStringLiteral("/nonexistent/driver.so")), qPrintable(box.text));
        // The error is logged exactly once, as the procedure label followed by "Err:" and the box
        // text.
        QCOMPARE(m_folder->generalLogTexts(), QStringList{QStringLiteral("Module (Start) Sub (DSNEXists) Err:") + box.text});
        // cleanup removes only Dsn, so this extra entry is removed here.
        DataSource::RemoveDSN(QStringLiteral("Broken DATA"));
    }

    void unixOdbcClientReadsTheSettingsThroughTheDataSource()
    {
        const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql"));
        // Skips rather than fails on machines without the client.
        if (isql.isEmpty())
            QSKIP("unixODBC's isql is not installed");
        QCOMPARE(DataSource::CreateDSN(), std::nullopt);

        QProcess client;
        // -b runs isql in batch mode, and -d| separates columns with "|", so the row reads
        // "2.1|1".
        client.start(isql, {Dsn, QStringLiteral("-b"), QStringLiteral("-d|")});
        QVERIFY(client.waitForStarted());
        client.write("SELECT [Version], [firstrun] FROM [Global Settings];\n");
        // Closing stdin ends the input, so isql runs the query and exits.
        client.closeWriteChannel();
        QVERIFY(client.waitForFinished(10000));
        const QString output = QString::fromUtf8(client.readAllStandardOutput());
        QCOMPARE(client.exitCode(), 0);
        // isql is given no user or password, so the entry alone is enough to read the Global
        // Settings row.
        QVERIFY2(output.contains(QStringLiteral("2.1|1")), qPrintable(output));
    }
};

QTEST_MAIN(DataSourceTest)
#include "tst_datasource.moc"
