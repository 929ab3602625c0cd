/*
 * Tests clsDFInfo, a set of file and drive helpers. The pure string functions (temporary names,
 * slash and NUL trimming, attribute letters, middle-cut path display and file system to drive
 * type) are checked from tables. The file, folder, disk-space, volume, temporary-file,
 * tree-delete, restricted-area and pattern-search calls are checked against a real temporary tree.
 * init makes a program folder without a database, whose scripted prompter receives the boxes
 * clsDFInfo shows, and a fresh file tree. m_info is a single object for the whole run and is never
 * rebuilt by init, so the search results it holds carry over from one test to the next.
 */
#include "core/common/AppContext.h"
#include "support/TempFileTree.h"
#include "support/TempProgramFolder.h"
#include "tools/maintenance/clsDFInfo.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>

class DFInfoTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempProgramFolder> m_program;
    // Replaced in each init; the old tree goes away when the pointer is reassigned.
    std::unique_ptr<TempFileTree> m_tree;
    clsDFInfo m_info;

    // Builds the absolute path of a name inside the temporary tree.
    QString path(const QString &relative) const { return m_tree->path(relative); }
    // A failed QVERIFY here only leaves this helper, so the calling test keeps running after the
    // failure is recorded.
    void makeFile(const QString &relative, const QByteArray &content = "x") { QVERIFY(m_tree->makeFile(relative, content)); }

private slots:
    void init()
    {
        // No database is needed; the folder is there for its prompter and program paths.
        m_program = std::make_unique<TempProgramFolder>(TempProgramFolder::DatabaseVersion::None);
        m_tree = std::make_unique<TempFileTree>();
    }

    void tempNamesAreAnUnderscoreAndCapitals_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("expectedLength");
        // Lengths above 8 are held to 8, and zero or negative lengths give an empty name.
        QTest::newRow("8") << 8 << 8;
        QTest::newRow("20 counts as 8") << 20 << 8;
        QTest::newRow("3") << 3 << 3;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("negative") << -2 << 0;
    }
    void tempNamesAreAnUnderscoreAndCapitals()
    {
        QFETCH(int, length);
        QFETCH(int, expectedLength);
        const QString name = clsDFInfo::Create_Temp_Name(length);
        QCOMPARE(name.size(), expectedLength);
        if (expectedLength > 0)
            QVERIFY2(QRegularExpression(QStringLiteral("^_[A-Z]*$")).match(name).hasMatch(), qPrintable(name));
    }

    void slashAndNullHelpers()
    {
        // Both helpers trim blanks first and then add or drop a single slash, so "/" alone becomes
        // an empty string.
        QCOMPARE(clsDFInfo::Add_Trailing_Slash(QStringLiteral("  /srv/data  ")), QStringLiteral("/srv/data/"));
        QCOMPARE(clsDFInfo::Add_Trailing_Slash(QStringLiteral("/srv/data/")), QStringLiteral("/srv/data/"));
        QCOMPARE(clsDFInfo::Remove_Trailing_Slash(QStringLiteral(" /srv/data/ ")), QStringLiteral("/srv/data"));
        QCOMPARE(clsDFInfo::Remove_Trailing_Slash(QStringLiteral("/")), QString());
        // Everything from the first NUL onward is dropped, not just the NUL itself.
        QCOMPARE(clsDFInfo::Remove_Nulls(QStringLiteral("VRD") + QChar(0) + QStringLiteral("junk")), QStringLiteral("VRD"));
        QCOMPARE(clsDFInfo::Remove_Nulls(QStringLiteral("VRD")), QStringLiteral("VRD"));
    }

    void attributeStringNamesOnlyItsListedValues_data()
    {
        QTest::addColumn<int>("attributes");
        QTest::addColumn<QString>("letters");
        // The bits read as R=1, H=2, S=4, D=16 and A=32, printed in the order D R H S A. Only the
        // listed combinations get letters. Any value with bit 8 set, as well as 21, 22, 37, 39 and
        // 128, gives an empty string even though its bits are named.
        const std::pair<int, const char *> rows[] = {
            {0, ""},      {1, "R"},      {2, "H"},    {3, "RH"},   {4, "S"},    {7, "RHS"},    {8, ""},
            {15, ""},     {16, "D"},     {19, "DRH"}, {20, "DS"},  {21, ""},    {22, ""},      {23, "DRHS"},
            {24, ""},     {31, ""},      {32, "A"},   {36, "SA"},  {37, ""},    {39, ""},      {47, ""},
            {48, "DA"},   {51, "DRHA"},  {55, "DRHSA"}, {56, ""},  {128, ""},
        };
        for (const auto &[attributes, letters] : rows)
            QTest::newRow(qPrintable(QString::number(attributes))) << attributes << QString::fromLatin1(letters);
    }
    void attributeStringNamesOnlyItsListedValues()
    {
        QFETCH(int, attributes);
        QFETCH(QString, letters);
        QCOMPARE(clsDFInfo::Attribute_String(attributes), letters);
    }

    void fileAttributesGiveTheLinuxMeaningOfEachLetter()
    {
        makeFile(QStringLiteral("plain.txt"));
        makeFile(QStringLiteral(".hidden"));
        // Owner read-only makes the file count as R, and the leading dot makes it H.
        QFile::setPermissions(path(QStringLiteral(".hidden")), QFile::ReadOwner);
        QDir().mkdir(path(QStringLiteral("folder")));
        QDir().mkdir(path(QStringLiteral(".config")));
        // A FIFO is neither a regular file nor a folder; the test expects S for it and no A.
        QVERIFY(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0600) == 0);

        const auto letters = [&](const QString &name) {
            return clsDFInfo::Attribute_String(clsDFInfo::FileAttributes(QFileInfo(path(name))));
        };
        QCOMPARE(letters(QStringLiteral("plain.txt")), QStringLiteral("A"));
        QCOMPARE(letters(QStringLiteral(".hidden")), QStringLiteral("RHA"));
        QCOMPARE(letters(QStringLiteral("folder")), QStringLiteral("D"));
        QCOMPARE(letters(QStringLiteral(".config")), QStringLiteral("DH"));
        // A regular file gets A and a folder gets D instead; a dot-name adds H to either.
        QCOMPARE(letters(QStringLiteral("pipe")), QStringLiteral("S"));
    }

    void shrinkToFitCutsWholeFoldersFromTheMiddle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("shown");
        QTest::newRow("shorter") << "/srv/VRD.MDB" << 40 << "/srv/VRD.MDB";
        QTest::newRow("exactly the length") << "/srv/data/VRD.MDB" << 17 << "/srv/data/VRD.MDB";
        QTest::newRow("blanks around") << "  /srv/VRD.MDB  " << 40 << "/srv/VRD.MDB";
        // The head folder and the file name are kept, and whole folders go from the middle. For
        // example, the 37-character path with 30 allowed drops "Program Files" to give 27
        // characters. With 20 allowed, dropping Tools too still gives 21, so data goes as well,
        // leaving 16.
        QTest::newRow("two folders go") << "/mnt/Program Files/Tools/data/VRD.MDB" << 20 << "/mnt/.../VRD.MDB";
        QTest::newRow("one folder goes") << "/mnt/Program Files/Tools/data/VRD.MDB" << 30
                                         << "/mnt/.../Tools/data/VRD.MDB";
        // Where no cut shortens the path, it is shown whole: the dots never make it longer.
        QTest::newRow("nothing to cut") << "/a-very-long-file-name-without-folders.mdb" << 20
                                        << "/a-very-long-file-name-without-folders.mdb";
        QTest::newRow("nothing to cut behind the head") << "/srv/a-very-long-file-name-without-any-folders.mdb" << 40
                                                        << "/srv/a-very-long-file-name-without-any-folders.mdb";
        // Cutting "ab/" saves 3 characters but ".../" adds 4, so the path is shown whole.
        QTest::newRow("a cut shorter than the dots")
            << "/srv/ab/a-very-long-file-name.mdb" << 20 << "/srv/ab/a-very-long-file-name.mdb";
        QTest::newRow("no separator at all") << "a-very-long-file-name.mdb" << 10 << "a-very-long-file-name.mdb";
        QTest::newRow("blanks around, nothing to cut")
            << "  /a-very-long-file-name.mdb " << 10 << "/a-very-long-file-name.mdb";
    }
    void shrinkToFitCutsWholeFoldersFromTheMiddle()
    {
        QFETCH(QString, path);
        QFETCH(int, maxLength);
        QFETCH(QString, shown);
        QCOMPARE(clsDFInfo::Shrink_2_Fit(path, maxLength), shown);
    }

    void fileAndFolderTests()
    {
        makeFile(QStringLiteral("data/VRD.MDB"));
        // A folder counts as existing when named without a trailing slash, but not with one, and
        // relative or blank paths are refused.
        QVERIFY(m_info.File_Exist(path(QStringLiteral("data/VRD.MDB"))));
        QVERIFY(m_info.File_Exist(path(QStringLiteral("data"))));
        QVERIFY(!m_info.File_Exist(path(QStringLiteral("data/"))));
        QVERIFY(!m_info.File_Exist(path(QStringLiteral("data/missing.mdb"))));
        QVERIFY(!m_info.File_Exist(path(QStringLiteral("missing/VRD.MDB"))));
        QVERIFY(!m_info.File_Exist(QStringLiteral("data/VRD.MDB")));
        QVERIFY(!m_info.File_Exist(QStringLiteral("   ")));

        // Folder_Exist takes its argument by reference and strips the trailing slash from it, as
        // the next check shows.
        QString folder = path(QStringLiteral("data/"));
        QVERIFY(m_info.Folder_Exist(folder));
        QCOMPARE(folder, path(QStringLiteral("data")));
        QString file = path(QStringLiteral("data/VRD.MDB"));
        QVERIFY(!m_info.Folder_Exist(file));

        // Any absolute path passes, even one that names nothing, because every path is on the
        // root; a relative one fails.
        QVERIFY(m_info.Drive_Exist(path(QStringLiteral("anything"))));
        QVERIFY(!m_info.Drive_Exist(QStringLiteral("relative/path")));
        // The drive list is NUL-separated and includes the root.
        QVERIFY(m_info.Available_Drives().split(QChar(0)).contains(QStringLiteral("/")));
    }

    void diskSpaceOfTheVolume()
    {
        qint64 total = -1;
        qint64 free = -1;
        qint64 used = -1;
        QVERIFY(m_info.Get_Disk_Space(m_tree->root(), total, free, used));
        QVERIFY(total > 0);
        QVERIFY(free >= 0 && free <= total);
        // The used figure is derived from the other two, not measured separately.
        QCOMPARE(used, total - free);

        // A blank path fails and zeroes the total; a missing folder fails too.
        QVERIFY(!m_info.Get_Disk_Space(QStringLiteral("  "), total, free, used));
        QCOMPARE(total, 0);
        QVERIFY(!m_info.Get_Disk_Space(path(QStringLiteral("missing/folder")), total, free, used));
    }

    void driveTypeOfAFileSystem_data()
    {
        QTest::addColumn<QString>("fileSystem");
        QTest::addColumn<bool>("removable");
        QTest::addColumn<int>("type");
        QTest::newRow("ext4") << "ext4" << false << int(clsDFInfo::DriveFixed);
        QTest::newRow("vfat stick") << "vfat" << true << int(clsDFInfo::DriveRemovable);
        // Network file systems, including FUSE over SSH, count as remote whatever the removable
        // flag says.
        QTest::newRow("nfs") << "nfs4" << false << int(clsDFInfo::DriveRemote);
        QTest::newRow("cifs") << "cifs" << false << int(clsDFInfo::DriveRemote);
        QTest::newRow("sshfs") << "fuse.sshfs" << false << int(clsDFInfo::DriveRemote);
        // The removable flag is passed in as true here, yet iso9660 is still reported as a CD-ROM
        // rather than as removable.
        QTest::newRow("cd") << "iso9660" << true << int(clsDFInfo::DriveCdRom);
        QTest::newRow("ram") << "tmpfs" << false << int(clsDFInfo::DriveRamDisk);
    }
    void driveTypeOfAFileSystem()
    {
        QFETCH(QString, fileSystem);
        QFETCH(bool, removable);
        QFETCH(int, type);
        QCOMPARE(int(clsDFInfo::DriveTypeOf(fileSystem, removable)), type);
    }

    void driveTypeNamesTheMountPoint()
    {
        // Type_Of_Drive takes the drive by reference. A blank gives DriveUnknown and a relative
        // name gives DriveNoRoot.
        QString drive = QStringLiteral(" ");
        QCOMPARE(m_info.Type_Of_Drive(drive), int(clsDFInfo::DriveUnknown));
        drive = QStringLiteral("relative");
        QCOMPARE(m_info.Type_Of_Drive(drive), int(clsDFInfo::DriveNoRoot));
        drive = QStringLiteral("/");
        const int type = m_info.Type_Of_Drive(drive);
        QVERIFY(type >= clsDFInfo::DriveRemovable && type <= clsDFInfo::DriveRamDisk);
        // A path that is already the mount point comes back unchanged.
        QCOMPARE(drive, QStringLiteral("/"));
    }

    void volumeInformation()
    {
        QString drive = path(QStringLiteral("x"));
        QString name;
        QString fileSystem;
        QString serial;
        // The drive is rewritten to the mount point holding the path, with slashes at both ends:
        // either a prefix of the tree root or the root itself.
        QVERIFY(m_info.Get_Volume_Info(drive, name, fileSystem, serial));
        QVERIFY(drive.startsWith(QLatin1Char('/')) && drive.endsWith(QLatin1Char('/')));
        QVERIFY(m_tree->root().startsWith(drive) || drive == QStringLiteral("/"));
        QVERIFY(!name.trimmed().isEmpty());
        QVERIFY(!fileSystem.isEmpty());
        // The serial is two groups of four upper-case hex digits joined by a dash.
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{4}-[0-9A-F]{4}$")).match(serial).hasMatch(),
                 qPrintable(serial));
    }

    void tempFilesGetUniqueNamesOfTheirOwn()
    {
        QString folder;
        QString file;
        QString prefix;
        // With empty arguments a new folder and a 3-character prefix are made up, and the returned
        // value is the file path also written to the file argument.
        QCOMPARE(m_info.Create_A_Temp_File(folder, file, prefix), file);
        QVERIFY(folder.startsWith(QDir::tempPath()) && folder.endsWith(QLatin1Char('/')));
        QVERIFY(QFileInfo(file).isFile());
        QCOMPARE(QFileInfo(file).absolutePath() + QLatin1Char('/'), folder);
        QCOMPARE(prefix.size(), 3);
        QVERIFY(QFileInfo(file).fileName().startsWith(prefix));
        QVERIFY(file.endsWith(QStringLiteral(".tmp")));
        // The new folder cannot be read by the group or by others.
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        QString secondFolder;
        QString secondFile;
        QString secondPrefix = prefix;
        m_info.Create_A_Temp_File(secondFolder, secondFile, secondPrefix);
        // An empty folder argument always gets a new folder, even when the prefix is reused.
        QVERIFY(secondFolder != folder);

        QString same = folder;
        QString third;
        m_info.Create_A_Temp_File(same, third, prefix);
        // An existing folder is kept and a new, different file is made inside it.
        QCOMPARE(same, folder);
        QVERIFY(third != file && QFileInfo(third).isFile());
        QString endsInX = QStringLiteral("_XX");
        // A prefix given by the caller is used as it stands.
        QVERIFY(QFileInfo(m_info.Create_A_Temp_File(same, third, endsInX)).fileName().startsWith(endsInX));

        QString missing = path(QStringLiteral("gone"));
        QString fourth;
        // A folder that does not exist is replaced by a new one under the temporary folder, and
        // the file still gets made.
        m_info.Create_A_Temp_File(missing, fourth, prefix);
        QVERIFY(missing.startsWith(QDir::tempPath()));
        QVERIFY(QFileInfo(fourth).isFile());
    }

    void delTreeRemovesEverythingButNeverFollowsALink()
    {
        makeFile(QStringLiteral("tree/a/b/deep.txt"));
        makeFile(QStringLiteral("tree/.hidden/file"));
        makeFile(QStringLiteral("tree/readonly.txt"));
        QFile::setPermissions(path(QStringLiteral("tree/readonly.txt")), QFile::ReadOwner);
        // Removing write permission from a/b means deep.txt can only go if the delete first makes
        // the folder writable again.
        QFile::setPermissions(path(QStringLiteral("tree/a/b")), QFile::ReadOwner | QFile::ExeOwner);
        makeFile(QStringLiteral("outside/keep.txt"));
        // Two links, one to a folder and one to a file, both point outside the tree; only the
        // links may go, never their targets.
        QVERIFY(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("tree/a/link"))));
        QVERIFY(QFile::link(path(QStringLiteral("outside/keep.txt")), path(QStringLiteral("tree/filelink"))));

        QString tree = path(QStringLiteral("tree/"));
        QVERIFY(m_info.DelTree32(tree));
        // The trailing slash is stripped from the caller's string, as with Folder_Exist.
        QCOMPARE(tree, path(QStringLiteral("tree")));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("tree"))));
        QVERIFY(QFileInfo(path(QStringLiteral("outside/keep.txt"))).isFile());
    }

    void delTreeRefusesTheRootAnEmptyPathAndALink_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("root") << "/";
        // Both "/" and "//" count as the root, and an empty or blank path is refused, so none of
        // them can start a delete from the top.
        QTest::newRow("root twice") << "//";
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "  ";
        QTest::newRow("link") << "link";
    }
    void delTreeRefusesTheRootAnEmptyPathAndALink()
    {
        QFETCH(QString, folder);
        makeFile(QStringLiteral("target/keep.txt"));
        QVERIFY(QFile::link(path(QStringLiteral("target")), path(QStringLiteral("link"))));
        // The link row is a placeholder name turned into a real path to the link folder.
        if (folder == QLatin1String("link"))
            folder = path(folder);
        QVERIFY(!m_info.DelTree32(folder));
        // The link's target must survive every refused call.
        QVERIFY(QFileInfo(path(QStringLiteral("target/keep.txt"))).isFile());
    }

    void restrictedFoldersCannotBeWritten()
    {
        QVERIFY(!m_info.IsThisRestricted(m_tree->root()));
        // Checking a writable folder must not leave a probe file behind.
        QVERIFY(QDir(m_tree->root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(m_info.IsThisRestricted(QStringLiteral("  ")));
        makeFile(QStringLiteral("plain.txt"));
        // A path under a plain file and a missing folder both count as restricted, as does a blank
        // path.
        QVERIFY(m_info.IsThisRestricted(path(QStringLiteral("plain.txt/folder"))));
        QVERIFY(m_info.IsThisRestricted(path(QStringLiteral("missing"))));
    }

    void patternSearchGoesFolderByFolder()
    {
        makeFile(QStringLiteral("top/VRD.MDB"), "12345");
        makeFile(QStringLiteral("top/notes.txt"));
        makeFile(QStringLiteral("top/b/old-vrd.bak"));
        makeFile(QStringLiteral("top/a/deep/VRD.LOG"));
        makeFile(QStringLiteral("top/.hidden/vrd.ini"));
        makeFile(QStringLiteral("elsewhere/vrd.txt"));
        // The link's target holds a matching name, so finding it would show the link was followed.
        QVERIFY(QFile::link(path(QStringLiteral("elsewhere")), path(QStringLiteral("top/link"))));
        QFile written(path(QStringLiteral("top/VRD.MDB")));
        QVERIFY(written.open(QIODevice::ReadWrite));
        QVERIFY(written.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(15, 7), Qt::UTC),
                                    QFileDevice::FileModificationTime));
        written.close();

        QString start = path(QStringLiteral("top"));
        // The pattern is matched case-insensitively anywhere in the name, so notes.txt is the only
        // file in top that is skipped.
        m_info.Do_Pattern_Search(start, QStringLiteral("VRD"));

        const QString top = path(QStringLiteral("top/"));
        // Subfolders are listed level by level and alphabetically within each level, the start
        // folder and the link are left out, and a/deep comes after b.
        QCOMPARE(m_info.searchFolders(), (QStringList{top + QStringLiteral(".hidden"), top + QStringLiteral("a"),
                                                       top + QStringLiteral("b"), top + QStringLiteral("a/deep")}));
        QStringList found;
        for (const clsDFInfo::FoundFile &file : m_info.foundFiles())
            found.append(file.FolderName + file.FileName);
        // File names come back in lower case, grouped in the order their folders were searched.
        QCOMPARE(found, (QStringList{top + QStringLiteral("vrd.mdb"), top + QStringLiteral(".hidden/vrd.ini"),
                                     top + QStringLiteral("b/old-vrd.bak"), top + QStringLiteral("a/deep/vrd.log")}));
        const clsDFInfo::FoundFile &first = m_info.foundFiles().constFirst();
        // The first entry carries the file's size, attribute letters and last-write time from
        // setFileTime above.
        QCOMPARE(first.FileSize, 5);
        QCOMPARE(first.Attributes, QStringLiteral("A"));
        QCOMPARE(first.LastWritten, QStringLiteral("05-Mar-2024 3:07 pm"));
        QVERIFY(m_program->prompter().shown().isEmpty());
    }

    void patternSearchTakesFolderNamesAsTheyAre_data()
    {
        QTest::addColumn<QString>("linkTarget");
        QTest::newRow("link out of the start") << "outside";
        QTest::newRow("link back to the start") << "start";
    }
    void patternSearchTakesFolderNamesAsTheyAre()
    {
        QFETCH(QString, linkTarget);
        makeFile(QStringLiteral("start/esc /inside.txt"));
        makeFile(QStringLiteral("outside/escaped.txt"));
        // "esc " with a trailing blank is a real folder, and "esc" is a link either out of the
        // start or back to it. Following the link would either escape the tree or loop.
        QVERIFY(QFile::link(path(linkTarget), path(QStringLiteral("start/esc"))));

        // Blanks around the start are trimmed, but the blank inside "esc " is part of a real name
        // and is kept.
        QString start = QStringLiteral(" ") + path(QStringLiteral("start")) + QStringLiteral(" ");
        m_info.Do_Pattern_Search(start, QStringLiteral("*.*"));

        const QString folder = path(QStringLiteral("start/esc "));
        QCOMPARE(m_info.searchFolders(), QStringList{folder});
        QStringList found;
        for (const clsDFInfo::FoundFile &file : m_info.foundFiles())
            found.append(file.FolderName + file.FileName);
        QCOMPARE(found, QStringList{folder + QStringLiteral("/inside.txt")});
    }

    void patternSearchWithoutAStartAsksFirst()
    {
        QString start;
        // A missing start asks a Yes/No question whose default is No; answering No searches
        // nothing and leaves the start empty.
        m_program->prompter().queueAnswer(Prompt::Answer::No);
        m_info.Do_Pattern_Search(start, QStringLiteral("*.*"));
        QCOMPARE(m_program->prompter().shown().size(), 1);
        const ScriptedPrompter::Shown &box = m_program->prompter().shown().constFirst();
        QCOMPARE(box.title, QStringLiteral("Path Missing"));
        QCOMPARE(box.buttons, Prompt::Buttons::YesNo);
        QCOMPARE(box.icon, Prompt::Icon::Critical);
        QCOMPARE(box.defaultButton, Prompt::Answer::No);
        QVERIFY(m_info.foundFiles().isEmpty());
        QVERIFY(start.isEmpty());
    }

    void theFolderChooserGivesTheChosenFolder()
    {
        m_program->prompter().queueFolder(m_tree->root());
        // The first call takes the queued folder under the default title. The second has no folder
        // queued and returns an empty string under the caller's title.
        QCOMPARE(m_info.BrowseForFolder(), m_tree->root());
        QCOMPARE(m_info.BrowseForFolder(QStringLiteral("Work area")), QString());
        QCOMPARE(m_program->prompter().shown().size(), 2);
        QCOMPARE(m_program->prompter().shown().at(0).title, QStringLiteral("Browse for work area"));
        QCOMPARE(m_program->prompter().shown().at(1).title, QStringLiteral("Work area"));
    }

    void patternSearchStopsAtTooManyFiles()
    {
        QDir().mkpath(path(QStringLiteral("many/sub")));
        // The loop runs from 0 to MaxFoundFiles inclusive, so it makes one file more than the
        // limit.
        for (int i = 0; i <= clsDFInfo::MaxFoundFiles; ++i) {
            QFile file(path(QStringLiteral("many/f%1").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QString start = path(QStringLiteral("many"));
        m_info.Do_Pattern_Search(start, QStringLiteral("*.*"));
        // The search stops at the limit before it goes down into "sub", so no folder is listed.
        QCOMPARE(m_info.foundFiles().size(), clsDFInfo::MaxFoundFiles);
        QVERIFY(m_info.searchFolders().isEmpty());
        QCOMPARE(m_program->prompter().shown().size(), 1);
        QCOMPARE(m_program->prompter().shown().constFirst().title, QStringLiteral("Too many files"));
        QVERIFY(m_program->prompter().shown().constFirst().text.startsWith(QStringLiteral("File count has exceeded 32")));
        QVERIFY(m_program->prompter().shown().constFirst().text.endsWith(QStringLiteral("\r\nCannot continue.")));
    }
};

// Runs the tests without a GUI application; the moc include below is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(DFInfoTest)
#include "tst_dfinfo.moc"
