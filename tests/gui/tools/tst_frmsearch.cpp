/*
 * Runs the file-search window frmsearch over a temporary tree and checks the AppContext state it
 * reads and writes. Each slot creates a program folder without a database and a tree with one file
 * in a/, the target file in b/inner/ and 30 files in c/. The window takes the tree root and the
 * target from AppContext::SearchTarget. It fills a directory list and a file list as it walks, and
 * it deletes itself when done, so tests hold it in a QPointer and wait for the pointer to turn
 * null. Tests react to the walk through the file list model's rowsInserted signal.
 */
#include "core/common/AppContext.h"
#include "gui/tools/frmsearch.h"
#include "support/TempFileTree.h"
#include "support/TempProgramFolder.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class FrmSearchTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempProgramFolder> m_program;
    std::unique_ptr<TempFileTree> m_tree;

    QString root() const { return m_tree->root(); }
    void makeFile(const QString &relative) { QVERIFY(m_tree->makeFile(relative)); }

private slots:
    void init()
    {
        m_program = std::make_unique<TempProgramFolder>(TempProgramFolder::DatabaseVersion::None);
        m_tree = std::make_unique<TempFileTree>();
        makeFile(QStringLiteral("a/one.txt"));
        makeFile(QStringLiteral("b/inner/VRD-Reseller.txt"));
        // Thirty files in c/ give the walk enough rows for the stop and delete tests to act in the
        // middle of the search.
        for (int i = 0; i < 30; ++i)
            makeFile(QStringLiteral("c/file%1.txt").arg(i));
    }

    void theSearchFindsTheTargetAndCloses()
    {
        // The mixed-case target is upper-cased by the constructor, as the next comparison shows.
        AppContext::instance().SearchTarget = QStringLiteral("vrd-reseller.TXT");
        QPointer<frmsearch> window = new frmsearch(root());
        QCOMPARE(AppContext::instance().SearchTarget, QStringLiteral("VRD-RESELLER.TXT"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Find all files demo"));
        QCOMPARE(window->lbltime->text(), QStringLiteral("Time taken: 0 second(s)"));
        bool captionsChecked = false;
        // The captions are captured while rows are being added, so these are the captions shown
        // during the search, not the ones left afterwards.
        connect(window->lstfiles->model(), &QAbstractItemModel::rowsInserted, this, [&] {
            captionsChecked = window->windowTitle() == QLatin1String("Search")
                              && window->SearchFor->text() == QLatin1String("Searching for  VRD-RESELLER.TXT")
                              && window->cmdend->text() == QLatin1String("Stop");
        });
        window->show();
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
        // The found folder is the root plus the relative directory, ending in a slash.
        QCOMPARE(AppContext::instance().FoundFolder, root() + QStringLiteral("b/inner/"));
        QVERIFY(captionsChecked);
    }

    void theListsFollowTheWalk()
    {
        AppContext::instance().SearchTarget = QStringLiteral("NOWHERE");
        QPointer<frmsearch> window = new frmsearch(root());
        QStringList shownFirst;
        connect(window->lstfiles->model(), &QAbstractItemModel::rowsInserted, this, [&] {
            // Records the top entry of the directory list at each inserted file row. The time
            // label must match the text of the last file row.
            shownFirst.append(window->lstdirs->item(0)->text());
            QCOMPARE(window->lbltime->text(), window->lstfiles->item(window->lstfiles->count() - 1)->text());
        });
        window->show();
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
        shownFirst.removeDuplicates();
        // Once duplicates are removed, the top entries read c/, b/inner/, then a/, the order in
        // which the walk showed the directories.
        QCOMPARE(shownFirst, (QStringList{root() + QStringLiteral("c/"), root() + QStringLiteral("b/inner/"),
                                          root() + QStringLiteral("a/")}));
        QVERIFY(AppContext::instance().FoundFolder.isEmpty());
    }

    void stopEndsTheSearchAndClosesTheWindow()
    {
        AppContext::instance().SearchTarget = QStringLiteral("NOWHERE");
        QPointer<frmsearch> window = new frmsearch(root());
        connect(window->lstfiles->model(), &QAbstractItemModel::rowsInserted, this, [&] {
            // Clicks Stop through a zero-delay timer after the third file row, so the click runs
            // after the model's signal has returned.
            if (window->lstfiles->count() == 3)
                QTimer::singleShot(0, window->cmdend, &QPushButton::click);
        });
        window->show();
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
        QVERIFY(AppContext::instance().FoundFolder.isEmpty());
    }

    void theWindowMayBeDeletedWhileTheSearchYields()
    {
        AppContext::instance().SearchTarget = QStringLiteral("NOWHERE");
        QPointer<frmsearch> window = new frmsearch(root());
        int seen = 0;
        connect(window->lstfiles->model(), &QAbstractItemModel::rowsInserted, this, [&] {
            // The deletion is deferred the same way. A final count of 3, taken 50 ms after the
            // window is gone, shows that no rows were added after the delete.
            if (++seen == 3)
                QTimer::singleShot(0, this, [&] { delete window.data(); });
        });
        window->show();
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
        QTest::qWait(50);
        QCOMPARE(seen, 3);
    }
};

QTEST_MAIN(FrmSearchTest)
#include "tst_frmsearch.moc"
