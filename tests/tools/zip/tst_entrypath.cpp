/*
 * Tests EntryPath::place, which turns an archive member name into a placement kind and a relative
 * path. Each row gives a name, whether folders are kept, the expected kind and the expected path.
 * With folders kept, the rows expect backslashes to be read as separators and dot segments to be
 * dropped. They expect names that climb out, start at a root or carry a drive letter to be
 * refused. Without folders, they expect just the last segment, Skip for a folder name, and refusal
 * when that segment is '..'.
 */
#include "tools/zip/EntryPath.h"

#include <QtTest>

using Kind = EntryPath::Placement::Kind;

class TestEntryPath : public QObject
{
    Q_OBJECT

private slots:
    void place_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("honorDirectories");
        // Kind is stored as an int, so the column needs no registered metatype. The path column is
        // empty wherever the kind is Refused or Skip.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("nested") << "a/b/c.txt" << true << int(Kind::File) << "a/b/c.txt";
        QTest::newRow("backslashes") << "a\\b\\c.txt" << true << int(Kind::File) << "a/b/c.txt";
        QTest::newRow("folder") << "a/b/" << true << int(Kind::Folder) << "a/b";
        QTest::newRow("dot segments") << "./a/./b.txt" << true << int(Kind::File) << "a/b.txt";
        QTest::newRow("parent") << "../x" << true << int(Kind::Refused) << "";
        // This name is refused even though its first '..' only undoes 'a'. The second '..' climbs
        // past the start.
        QTest::newRow("parent inside") << "a/../../x" << true << int(Kind::Refused) << "";
        QTest::newRow("backslash parent") << "a\\..\\b" << true << int(Kind::Refused) << "";
        QTest::newRow("absolute") << "/etc/passwd" << true << int(Kind::Refused) << "";
        QTest::newRow("backslash absolute") << "\\etc\\passwd" << true << int(Kind::Refused) << "";
        QTest::newRow("drive") << "C:\\x.txt" << true << int(Kind::Refused) << "";
        // A drive letter with no separator after it is refused as well.
        QTest::newRow("drive relative") << "c:x.txt" << true << int(Kind::Refused) << "";
        QTest::newRow("base of nested") << "a/b/c.txt" << false << int(Kind::File) << "c.txt";
        // With folders dropped, only the last segment counts, so a name refused above becomes a
        // plain file here: 'a\\..\\b' gives 'b'.
        QTest::newRow("base after backslash") << "a\\..\\b" << false << int(Kind::File) << "b";
        QTest::newRow("base of absolute") << "/etc/passwd" << false << int(Kind::File) << "passwd";
        QTest::newRow("base of parent") << "../x" << false << int(Kind::File) << "x";
        QTest::newRow("folder without folders") << "a/b/" << false << int(Kind::Skip) << "";
        // Even without folders, a last segment of '..' is refused, because it names no file.
        QTest::newRow("dot-dot base") << "a/.." << false << int(Kind::Refused) << "";
    }
    void place()
    {
        QFETCH(QString, name);
        QFETCH(bool, honorDirectories);
        QFETCH(int, kind);
        QFETCH(QString, path);
        // The third argument is false in every row, so these rows cover only that setting.
        const EntryPath::Placement placement = EntryPath::place(name, honorDirectories, false);
        QCOMPARE(int(placement.kind), kind);
        QCOMPARE(placement.relativePath, path);
    }
};

QTEST_MAIN(TestEntryPath)
#include "tst_entrypath.moc"
