/*
 * Tests the GenPurp file and text helpers against a QTemporaryDir. initTestCase creates logs/inner
 * and logs/file.txt once, and the tests share them. FolderExists and FindFileInFolder take the
 * path by reference and rewrite it, so the rows also state the path after the call.
 * FindFileInFolder returns true for a matching folder. It stores the folder in AppContext's
 * FoundFolder when a matching file has the SearchTarget name, compared without case.
 */
#include "core/common/AppContext.h"
#include "core/common/GenPurp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace GenPurp;

class GenPurpTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Creates an empty file and returns its full path, or an empty text when it cannot be opened.
    QString makeFile(const QString &name)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        return file.fileName();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir(m_dir.path()).mkpath("logs/inner"));
        QVERIFY(!makeFile("logs/file.txt").isEmpty());
    }

    void folderExists_data()
    {
        const QString logs = m_dir.filePath("logs");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("after");
        QTest::newRow("folder") << logs << true << logs + "/";
        QTest::newRow("folder with /") << logs + "/" << true << logs + "/";
        QTest::newRow("folder with \\") << logs + "\\" << true << logs + "/";
        QTest::newRow("file system root") << "/" << true << "/";
        QTest::newRow("one character") << "x" << false << "x";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("missing, with /") << logs + "/none/" << false << logs + "/none/";
        QTest::newRow("missing") << logs + "/none" << false << logs + "/none/";
        QTest::newRow("a file") << logs + "/file.txt" << false << logs + "/file.txt/";
    }
    void folderExists()
    {
        QFETCH(QString, path);
        QFETCH(bool, exists);
        QFETCH(QString, after);
        QCOMPARE(FolderExists(path), exists);
        QCOMPARE(path, after);
    }

    void findFileInFolderRecordsTheSearchTarget()
    {
        // Starts from a fresh context so SearchTarget and FoundFolder hold only what this test
        // sets.
        AppContext::reset();
        AppContext &context = AppContext::instance();
        context.SearchTarget = "FILE.TXT";
        // The blanks around the folder are trimmed and a / is added by the call.
        QString folder = "  " + m_dir.filePath("logs") + " ";
        // file.txt matches the pattern and, apart from case, the target, so the folder is recorded
        // even though the call returns false.
        QVERIFY(!FindFileInFolder(folder, "file.*"));
        QCOMPARE(folder, m_dir.filePath("logs") + "/");
        QCOMPARE(context.FoundFolder, folder);

        context.FoundFolder.clear();
        context.SearchTarget = "OTHER.TXT";
        QVERIFY(!FindFileInFolder(folder, "*.txt"));
        QVERIFY(context.FoundFolder.isEmpty());
        // A matching subfolder makes the search return true, unlike matching files.
        QVERIFY(FindFileInFolder(folder, "inn*")); // a folder comes first
        QVERIFY(!FindFileInFolder(folder, "nothing*"));
    }

    void cleanFileName_data()
    {
        QTest::addColumn<QString>("text");
        // Trailing NULs are dropped, the name ends before the character 254 or 255, the blanks at
        // both ends are trimmed, and other non-ASCII letters stay.
        QTest::addColumn<QString>("clean");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("NUL padded") << QString("VRD.MDB") + QString(5, QChar(0)) << "VRD.MDB";
        QTest::newRow("blanks trimmed") << "  a b.txt  " << "a b.txt";
        QTest::newRow("stops at 255") << QString("ab") + QChar(255) + "cd" << "ab";
        QTest::newRow("stops at 254") << QString("ab") + QChar(254) + "cd" << "ab";
        QTest::newRow("other letters stay") << QString::fromUtf8("Grüße €.txt")
                                            << QString::fromUtf8("Grüße €.txt");
    }
    void cleanFileName()
    {
        QFETCH(QString, text);
        QFETCH(QString, clean);
        QCOMPARE(CleanFileName(text), clean);
    }

    void shortPathName()
    {
        const QString file = m_dir.filePath("logs/file.txt");
        // An existing file's path comes back unchanged; a missing or empty path gives an empty
        // text.
        QCOMPARE(ShortPathName(file), file);
        QCOMPARE(ShortPathName(m_dir.filePath("missing")), QString());
        QCOMPARE(ShortPathName(""), QString());
    }

    void deleteFileIfExists()
    {
        const QString file = makeFile("doomed.zip");
        QVERIFY(QFileInfo::exists(file));
        DeleteFileIfExists(file);
        QVERIFY(!QFileInfo::exists(file));
        DeleteFileIfExists(file); // already gone: nothing happens
        // A folder is left in place.
        DeleteFileIfExists(m_dir.filePath("logs/inner"));
        QVERIFY(QFileInfo(m_dir.filePath("logs/inner")).isDir());
    }

    void shortDelayLetsQueuedWorkRun()
    {
        bool ran = false;
        QTimer::singleShot(0, this, [&ran] { ran = true; });
        // ShortDelay processes pending events, so the zero-delay timer has run by the time it
        // returns.
        ShortDelay();
        QVERIFY(ran);
    }

    void lastSixChars_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("last");
        // At most the last six characters; shorter text comes back whole.
        QTest::newRow("shorter") << "12345" << "12345";
        QTest::newRow("longer") << "ABC123456" << "123456";
        QTest::newRow("empty") << "" << "";
    }
    void lastSixChars()
    {
        QFETCH(QString, text);
        QFETCH(QString, last);
        QCOMPARE(LastSixChars(text), last);
    }
};

QTEST_GUILESS_MAIN(GenPurpTest)
#include "tst_genpurp.moc"
