/*
 * Each test gets its own registry root set through an environment variable and a temporary program
 * folder with database and data source. It also gets a prompter that writes message boxes to
 * boxes.txt and a copy of the test program as the installed executable; cleanup removes them in
 * reverse order. The test publishes a version file and an update archive on TestUpdateSite. It
 * then drives WebUpdate through Load, GetLatestVersion and BtnUpdate_Click, waiting for its end
 * callback. Success is judged from the restarted program's transcript, the replaced executable,
 * the removed download files and the merged rows.
 */
#include "core/common/AppContext.h"
#include "core/common/Launcher.h"
#include "core/common/Prompter.h"
#include "platform/regstore/RegStore.h"
#include "support/DirectDatabase.h"
#include "support/TempDataSource.h"
#include "support/TempProgramFolder.h"
#include "support/TestFiles.h"
#include "support/TestUpdateSite.h"
#include "tools/update/WebUpdate.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using TestFiles::content;

// The whole update across real processes in a program folder of its own: this test is the running
// program that downloads, verifies and unpacks the update; the new build (a copy of the program itself)
// replaces the installed executable and starts it, and that restarted program merges the template.
class UpdateChainTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_registry;
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<TempDataSource> m_source;

    QString programFile(const QString &name) const { return m_folder->path() + "/" + name; }
    // The file is read again on every call, so polling sees whatever the restarted process has
    // written since.
    QString transcript() const { return QString::fromUtf8(content(programFile("boxes.txt"))); }

private slots:
    void init()
    {
        // Points the registry store at this test object's temporary directory, apart from the real
        // registry.
        qputenv(RegStore::RootEnvironmentVariable, m_registry.filePath("registry").toLocal8Bit());
        m_folder = std::make_unique<TempProgramFolder>();
        QVERIFY2(m_folder->isValid(), qPrintable(m_folder->errorString()));
        m_source = std::make_unique<TempDataSource>(*m_folder);
        QVERIFY2(m_source->isValid(), qPrintable(m_source->errorString()));
        // The restarted program writes its message boxes to the same file, which the transcript
        // checks rely on.
        qputenv(AutoPrompter::EnvironmentVariable, programFile("boxes.txt").toLocal8Bit());
        QVERIFY(QFile::copy(ORBELO_PROGRAM, programFile("orbelo-call-control")));
        // The update must start real processes for the replaced executable to run.
        AppContext::instance().setLauncher(std::make_shared<ProcessLauncher>());
    }

    void cleanup()
    {
        qunsetenv(AutoPrompter::EnvironmentVariable);
        // The data source was built from the folder, so it is released first.
        m_source.reset();
        m_folder.reset();
    }

    void updateRunsFromTheSiteToTheMergedDatabase()
    {
        // The new build: the program itself with a mark at its end, which the loader ignores.
        const QByteArray newBuild = content(ORBELO_PROGRAM) + "\nthe new build\n";
        const QString templateFile = programFile("template.mdb");
        // The template is the current database plus a new table; it goes into the archive as
        // NEW_VRD.Mdb, and the local copy is removed so only the archive can supply the table.
        QVERIFY(QFile::copy(m_folder->databasePath(), templateFile));
        QCOMPARE(DirectDatabase(templateFile)
                     .run({"CREATE TABLE [Release Notes] ([ID] INTEGER, [Note] TEXT)",
                           "INSERT INTO [Release Notes] VALUES (1, 'Queue faster')"}),
                 QString());
        TestUpdateSite site;
        QVERIFY(site.isValid());
        QVERIFY(site.configure(m_folder->path()));
        // The published version must be newer than the running one, as the enabled update button
        // confirms.
        site.publish("RidaZazedod.txt", "99.0.0");
        site.publishArchive(TestUpdateSite::archive({{"Fenlo.exe", newBuild}, {"NEW_VRD.Mdb", content(templateFile)}}));
        QVERIFY(QFile::remove(templateFile));

        bool ended = false;
        // Of the three callbacks only the third, which marks the end, is observed.
        WebUpdate update({[] {}, [] {}, [&] { ended = true; }});
        QSignalSpy checked(&update, &WebUpdate::versionChecked);
        update.Load();
        update.GetLatestVersion();
        QVERIFY(checked.wait(10000));
        QVERIFY(update.view().BtnUpdateEnabled);
        update.BtnUpdate_Click();
        QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
        // This process must show no message box during the update.
        QVERIFY(m_folder->prompter().texts().isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(transcript().contains("Update complete, please restart program"), 60000);
        QCOMPARE(transcript(), "message\t\tdata Base Version 2.1\n"
                               "message\t\tCurrent Db Version is 2.1\n"
                               "message\t\tUpdate complete, please restart program\n");
        // The executable must hold the new build with its owner execute bit, and both the unpacked
        // Fenlo.exe and the downloaded archive must be gone.
        QCOMPARE(content(programFile("orbelo-call-control")), newBuild);
        QVERIFY(QFileInfo(programFile("orbelo-call-control")).permissions().testFlag(QFile::ExeOwner));
        QVERIFY(!QFileInfo::exists(programFile("Fenlo.exe")));
        QVERIFY(!QFileInfo::exists(programFile("Updates/Fenlo.zip")));
        // The Release Notes row exists only in the template, so finding it shows the restarted
        // program merged it.
        QCOMPARE(DirectDatabase(m_folder->databasePath()).rows("SELECT [ID], [Note] FROM [Release Notes]"),
                 QStringList{"1|Queue faster"});
    }
};

QTEST_GUILESS_MAIN(UpdateChainTest)
#include "tst_updatechain.moc"
