/*
 * Drives the compact/repair window frmDBMaint with a basDBCompact job that points at a temporary
 * settings database and work directory. Each slot gets a fresh settings folder, a
 * RecordingLauncher installed in AppContext and a new job. Message boxes go through the folder's
 * scripted prompter, whose whileNextBoxIsUp callback runs while a box is up in a nested loop. That
 * callback is where the tests inspect or delete the window in the middle of a run.
 */
#include "core/common/AppContext.h"
#include "gui/tools/frmDBMaint.h"
#include "support/RecordingLauncher.h"
#include "support/TempSettingsDatabase.h"
#include "tools/maintenance/basDBCompact.h"
#include "tools/maintenance/clsDFInfo.h"

#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

class FrmDBMaintTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettingsDatabase> m_settings;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<basDBCompact> m_compaction;

    // Every box the window raises is recorded here, so shown(), texts() and mostOpenBoxes()
    // describe the current slot only.
    ScriptedPrompter &prompter() { return m_settings->folder.prompter(); }

private slots:
    void init()
    {
        m_settings = std::make_unique<TempSettingsDatabase>();
        QVERIFY2(m_settings->isValid(), qPrintable(m_settings->errorString()));
        // The run's program starts go to this launcher instead of the system.
        AppContext::instance().setLauncher(std::make_shared<RecordingLauncher>());
        m_work = std::make_unique<QTemporaryDir>();
        m_compaction = std::make_unique<basDBCompact>();
    }

    void cleanup()
    {
        // The job is released first, before the folder its database path refers to is removed.
        m_compaction.reset();
        m_settings.reset();
    }

    void theWindowLoadsHiddenWithoutItsCloseButton()
    {
        frmDBMaint window(*m_compaction);
        QVERIFY(window.isHidden());
        QCOMPARE(window.windowTitle(), QStringLiteral("Compact/Repair Database"));
        QCOMPARE(window.Label1->text(), QStringLiteral("Currently working on databse:"));
        QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
    }

    void aRunShowsTheAnimationAndTheDatabaseWhileItWorks()
    {
        m_compaction->DatabaseToCompact = m_settings->folder.databasePath();
        m_compaction->WorkAreaSetting = m_work->path();
        // The database and work area must be set and SelectWorkArea must succeed before the window
        // is built around the job.
        QVERIFY(m_compaction->SelectWorkArea());
        frmDBMaint window(*m_compaction);

        bool checked = false;
        // The nested loop keeps the box up, so the callback can check the window while the run is
        // still in progress and then close the box itself.
        prompter().setNestedLoop(200);
        prompter().whileNextBoxIsUp([&] {
            QVERIFY(window.isVisible());
            // The shown name is the job's DatabasePath shortened with Shrink_2_Fit to 40.
            QCOMPARE(window.lblDBName->text(), clsDFInfo::Shrink_2_Fit(m_compaction->DatabasePath, 40));
            QMovie *animation = window.aniAVI->movie();
            QVERIFY(animation);
            QCOMPARE(animation->state(), QMovie::Running);
            // The animation must be the four-frame clip at 93 x 70, already running while the box
            // is up.
            QCOMPARE(animation->frameCount(), 4);
            QCOMPARE(animation->currentImage().size(), QSize(93, 70));
            checked = true;
            prompter().closeBoxes();
        });
        window.CompactSelectedDatabase();

        QVERIFY(checked);
        QCOMPARE(prompter().shown().size(), 1);
        QCOMPARE(prompter().shown().constFirst().title, QStringLiteral("Database Maintenance Info"));
        // A value of 1 means no second box opened on top of the first one.
        QCOMPARE(prompter().mostOpenBoxes(), 1);
        QVERIFY(m_compaction->AnimationFile.endsWith(QStringLiteral(".AVI")));
        QVERIFY(QFileInfo(m_compaction->AnimationFile).isFile());
        QCOMPARE(m_compaction->DatabasePath, m_compaction->DatabaseToCompact);
    }

    void theWindowMayBeDeletedWhileItsRunShowsABox()
    {
        m_compaction->DatabaseToCompact = m_settings->folder.databasePath();
        m_compaction->WorkAreaSetting = m_work->path();
        QVERIFY(m_compaction->SelectWorkArea());
        // The QPointer turns null when the callback deletes the window, which the test checks
        // after the run returns.
        QPointer<frmDBMaint> window = new frmDBMaint(*m_compaction);
        prompter().setNestedLoop(100);
        prompter().whileNextBoxIsUp([&] { delete window.data(); });
        // The run must return although its window was deleted under the box. The last general-log
        // line still reports the missing clean-up program.
        window->CompactSelectedDatabase();
        QVERIFY(window.isNull());
        QCOMPARE(prompter().shown().constFirst().title, QStringLiteral("Database Maintenance Info"));
        QVERIFY(m_settings->folder.generalLogTexts().constLast().startsWith(
            QStringLiteral("The clean-up program is missing: ")));
    }

    void noDatabaseEndsTheRunBeforeTheWindowShows()
    {
        frmDBMaint window(*m_compaction);
        // With no database set, the run ends on the "No MDB selected" box and the window is never
        // shown.
        window.CompactSelectedDatabase();
        QVERIFY(window.isHidden());
        QCOMPARE(prompter().texts(), QStringList{QStringLiteral("No database selected")});
        QCOMPARE(prompter().shown().constFirst().title, QStringLiteral("No MDB selected"));
        QVERIFY(m_settings->folder.generalLogTexts().constLast().startsWith(
            QStringLiteral("The clean-up program is missing: ")));
    }
};

QTEST_MAIN(FrmDBMaintTest)
#include "tst_frmdbmaint.moc"
