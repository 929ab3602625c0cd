/*
 * Tests FileSearchWalk, which walks a folder tree from a root looking for the file named by
 * AppContext::SearchTarget. It records the files it sees, keeps the list of folders still to
 * search and, on a hit, sets FoundFolder. init builds the same small tree in a fresh TempFileTree
 * for every test, including a dot-named folder whose target-named file the walk must pass over.
 * foldersTakenUp turns the firstFolderRemoved signals into the order in which folders are
 * searched. Further tests cover links, blanks in names, stop requests and deleting the walk during
 * its own run.
 */
#include "core/common/AppContext.h"
#include "support/TempFileTree.h"
#include "support/TempProgramFolder.h"
#include "tools/search/FileSearchWalk.h"

#include <QtTest>

class FileSearchWalkTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempProgramFolder> m_program;
    std::unique_ptr<TempFileTree> m_tree;

    // The root ends with a slash, so expected paths are built as root() + "b/".
    QString root() const { return m_tree->root(); }
    void makeFile(const QString &relative) { QVERIFY(m_tree->makeFile(relative)); }

    // The folder list each time a folder is taken up, as the window's list shows it.
    QStringList foldersTakenUp(FileSearchWalk &walk)
    {
        QStringList taken;
        // The slot runs after the removal, so the list's new head is the next folder to be
        // searched; an empty list after the last removal adds nothing.
        connect(&walk, &FileSearchWalk::firstFolderRemoved, this, [&] {
            if (!walk.folders().isEmpty())
                taken.append(walk.folders().constFirst());
        });
        walk.run();
        return taken;
    }

private slots:
    void init()
    {
        m_program = std::make_unique<TempProgramFolder>(TempProgramFolder::DatabaseVersion::None);
        m_tree = std::make_unique<TempFileTree>();
        makeFile(QStringLiteral("a/one.txt"));
        makeFile(QStringLiteral("a/deep/two.txt"));
        makeFile(QStringLiteral("b/three.txt"));
        makeFile(QStringLiteral(".cache/Target.DAT"));
        makeFile(QStringLiteral("top.txt"));
    }

    void aNestedTargetIsFoundDepthFirst()
    {
        // The name differs in case from SearchTarget, so a match here shows comparison ignores
        // case.
        makeFile(QStringLiteral("b/inner/Target.Dat"));
        AppContext::instance().SearchTarget = QStringLiteral("TARGET.DAT");
        FileSearchWalk walk(root());
        QStringList taken = foldersTakenUp(walk);

        // Trace: the root queues a/ and b/, and b/, found last, is taken first; inside b/ it
        // queues inner/, takes it and finds the target there. So a/ is taken off the list but its
        // files are never listed.
        QVERIFY(walk.SearchFound);
        QCOMPARE(AppContext::instance().FoundFolder, root() + QStringLiteral("b/inner/"));
        // The last folder found in a folder is searched next; the found folder is taken off the list too.
        QCOMPARE(taken, (QStringList{root() + QStringLiteral("b/"), root() + QStringLiteral("b/inner/"),
                                     root() + QStringLiteral("a/")}));
        QCOMPARE(walk.files(), (QStringList{root() + QStringLiteral("top.txt"), root() + QStringLiteral("b/three.txt"),
                                            root() + QStringLiteral("b/inner/Target.Dat")}));
    }

    void noTargetEndsWhenEveryFolderIsSearched()
    {
        AppContext::instance().SearchTarget = QStringLiteral("TARGET.DAT");
        // A FoundFolder left from earlier must be cleared when the walk finds nothing.
        AppContext::instance().FoundFolder = QStringLiteral("stale/");
        // The link to .cache is never searched: it is not among the folders taken, and the four
        // files are top.txt, one.txt, two.txt and three.txt.
        QVERIFY(QFile::link(root() + QStringLiteral(".cache"), root() + QStringLiteral("linked")));
        FileSearchWalk walk(root());
        const QStringList taken = foldersTakenUp(walk);

        QVERIFY(!walk.SearchFound);
        QVERIFY(AppContext::instance().FoundFolder.isEmpty());
        QVERIFY(walk.folders().isEmpty());
        // b/ is taken first and has no subfolders; then a/, which queues deep/.
        QCOMPARE(taken, (QStringList{root() + QStringLiteral("b/"), root() + QStringLiteral("a/"),
                                     root() + QStringLiteral("a/deep/")}));
        QCOMPARE(walk.files().size(), 4);
        QVERIFY(!walk.files().contains(root() + QStringLiteral(".cache/Target.DAT")));
    }

    void folderNamesAreTakenAsTheyAre_data()
    {
        QTest::addColumn<QString>("linkTarget");
        // One link points outside the start folder, the other back at the root; neither may be
        // followed.
        QTest::newRow("link out of the root") << "b";
        QTest::newRow("link back to the root") << "";
    }
    void folderNamesAreTakenAsTheyAre()
    {
        QFETCH(QString, linkTarget);
        // The real folder is "esc " with a trailing blank, and a link named "esc" sits beside it.
        makeFile(QStringLiteral("start/esc /inside.txt"));
        QVERIFY(QFile::link(root() + linkTarget, root() + QStringLiteral("start/esc")));
        AppContext::instance().SearchTarget = QStringLiteral("NOTHING");
        // Blanks around the start path are dropped, while the blank inside "esc " is kept as part
        // of the folder name.
        FileSearchWalk walk(QStringLiteral(" ") + root() + QStringLiteral("start "));
        const QStringList taken = foldersTakenUp(walk);

        const QString folder = root() + QStringLiteral("start/esc /");
        QCOMPARE(taken, QStringList{folder});
        QCOMPARE(walk.files(), QStringList{folder + QStringLiteral("inside.txt")});
    }

    void aTargetInTheRootEndsAfterTheFirstFolder()
    {
        AppContext::instance().SearchTarget = QStringLiteral("TOP.TXT");
        FileSearchWalk walk(root());
        // run returns true; with the target in the root, only top.txt is listed and FoundFolder is
        // the root itself.
        QVERIFY(walk.run());
        QCOMPARE(AppContext::instance().FoundFolder, root());
        QCOMPARE(walk.files(), QStringList{root() + QStringLiteral("top.txt")});
    }

    void aStopEndsTheWalkAtTheNextEntry()
    {
        AppContext::instance().SearchTarget = QStringLiteral("NOTHING");
        FileSearchWalk walk(root());
        // The stop is requested at the first file seen; the walk ends before listing another, and
        // run still returns true.
        connect(&walk, &FileSearchWalk::fileSeen, this, [&] { walk.StopRequested = true; });
        QVERIFY(walk.run());
        QCOMPARE(walk.files().size(), 1);
    }

    void theWalkEndsWhenItIsDeletedWhileItYields()
    {
        // Twenty files in one folder give enough fileSeen signals for the deletion to happen
        // mid-walk.
        for (int i = 0; i < 20; ++i)
            makeFile(QStringLiteral("many/f%1").arg(i));
        AppContext::instance().SearchTarget = QStringLiteral("NOTHING");
        auto *walk = new FileSearchWalk(root());
        QPointer<FileSearchWalk> alive(walk);
        int seen = 0;
        connect(walk, &FileSearchWalk::fileSeen, this, [&] {
            if (++seen == 3)
                QTimer::singleShot(0, this, [walk] { delete walk; });
        });
        QVERIFY(!walk->run());
        QVERIFY(!alive);
        QCOMPARE(seen, 3);
    }
};

QTEST_GUILESS_MAIN(FileSearchWalkTest)
#include "tst_filesearchwalk.moc"
