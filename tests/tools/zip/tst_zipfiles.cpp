/*
 * Exercises the zip wrapper classes against real files in a fresh temporary directory per test:
 * CGZipFiles collects names relative to a root directory and builds an archive with MakeZipFile,
 * and CGUnzipFiles extracts it again. The members helper reads each resulting archive back through
 * libzip, so the checks compare actual stored names rather than the wrapper's own report. Failures
 * surface either as a nonzero return code with text in GetLastMessage or as a thrown ZipError
 * carrying number, description, source and result. Info-ZIP's unzip binary is also invoked once to
 * confirm the archive is readable by an independent tool.
 */
#include "support/TestContext.h"
#include "support/TestFiles.h"
#include "tools/zip/CGUnzipFiles.h"
#include "tools/zip/CGZipFiles.h"
#include "tools/zip/CodeModule.h"
#include "tools/zip/ZipError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

namespace {
using TestFiles::write;

// The member names of an archive, as libzip reads them.
QStringList members(const QString &archivePath)
{
    QStringList names;
    // Opened read-only with a null error pointer, so a missing or corrupt archive simply yields
    // null.
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, nullptr);
    if (!archive)
        return {"<no archive>"};
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names.append(QString::fromUtf8(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0)));
    // zip_discard closes the read-only handle without attempting to write anything back.
    zip_discard(archive);
    // Sorted so comparisons do not depend on the order the entries were stored in.
    names.sort();
    return names;
}
} // namespace

class TestZipFiles : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestContext> m_context;
    std::unique_ptr<QTemporaryDir> m_dir;

    // Every path resolves under the current test's temporary directory, so tests never see each
    // other's files.
    QString path(const QString &name) const { return m_dir->filePath(name); }

private slots:
    void init()
    {
        // init runs before every test function; replacing the pointers destroys the previous
        // QTemporaryDir, which removes its contents.
        m_context = std::make_unique<TestContext>();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void defaultsAndStoredForms()
    {
        CGZipFiles zip;
        QCOMPARE(zip.ZipFileCount(), 0L);
        // The default root is a single backslash, not an empty string.
        QCOMPARE(zip.RootDirectory(), QString("\\"));
        QVERIFY(!zip.RecurseFolders());
        QVERIFY(!zip.Encrypted());
        QVERIFY(!zip.IncludeSystemFiles());
        QVERIFY(!zip.UpdatingZip());
        zip.setRecurseFolders(true);
        zip.setEncrypted(true);
        zip.setIncludeSystemFiles(true);
        zip.setUpdatingZip(true);
        // The root is stored exactly as given, keeping both the forward slashes and the letter
        // case.
        zip.setRootDirectory("/Some/MixedCase");
        QVERIFY(zip.RecurseFolders() && zip.Encrypted() && zip.IncludeSystemFiles() && zip.UpdatingZip());
        QCOMPARE(zip.RootDirectory(), QString("/Some/MixedCase"));
    }

    void listKeysIgnoreLetterCase()
    {
        CGZipFiles zip;
        zip.AddFile("Report.txt");
        QCOMPARE(zip.ZipFileCount(), 1L);
        try {
            // Differs from the first name only in case, so the list treats it as a duplicate and
            // throws.
            zip.AddFile("REPORT.TXT");
            QFAIL("added twice");
        } catch (const ZipError &error) {
            QCOMPARE(error.number, -2147219503L); // 0x800407D1
            QCOMPARE(error.description, QString("File is already in Zip List"));
            QCOMPARE(error.source, QString("CGZip::AddFile"));
        }
        // Removal matches by name regardless of case, so this removes the entry added as
        // "Report.txt".
        zip.RemoveFile("report.TXT");
        QCOMPARE(zip.ZipFileCount(), 0L);
        try {
            zip.RemoveFile("report.txt");
            QFAIL("removed twice");
        } catch (const ZipError &error) {
            QCOMPARE(error.number, -2147219502L); // 0x800407D2
            QCOMPARE(error.description, QString("File is not in Zip List"));
            QCOMPARE(error.source, QString("CGZip::RemoveFile"));
        }
    }

    void makeZipFileStoresTheListedFiles()
    {
        QVERIFY(write(path("src/one.txt"), "one"));
        QVERIFY(write(path("src/sub/two.txt"), "two"));
        QVERIFY(write(path("src/sub/deeper/three.txt"), "three"));
        CGZipFiles zip;
        zip.setRootDirectory(path("src"));
        zip.setZipFileName(path("out.zip"));
        zip.AddFile("one.txt");
        // A backslash-separated name is stored as the member "sub/two.txt", with a forward slash.
        zip.AddFile("sub\\two.txt");
        // A missing file only produces a warning; MakeZipFile still returns 0 and the other files
        // are stored.
        zip.AddFile("missing.txt");
        QCOMPARE(zip.MakeZipFile(), 0L);
        QCOMPARE(members(path("out.zip")), (QStringList{"one.txt", "sub/two.txt"}));
        QVERIFY(zip.GetLastMessage().contains("zip warning: name not matched: missing.txt"));
        // The message must not mention "querty" when no file by that name is present.
        QVERIFY(!zip.GetLastMessage().contains("querty"));

        // Info-ZIP's unzip reads what was built.
        QProcess unzip;
        // Requires unzip on PATH; -t tests the archive's integrity without extracting it, with a
        // 30 second limit.
        unzip.start("unzip", {"-t", path("out.zip")});
        QVERIFY(unzip.waitForFinished(30000));
        QCOMPARE(unzip.exitCode(), 0);
    }

    void placeholderGoesInWhenSuchAFileExists()
    {
        QVERIFY(write(path("src/querty"), "q"));
        QVERIFY(write(path("src/a.txt"), "a"));
        CGZipFiles zip;
        zip.setRootDirectory(path("src"));
        zip.setZipFileName(path("q.zip"));
        zip.AddFile("a.txt");
        QCOMPARE(zip.MakeZipFile(), 0L);
        // A file named querty in the root is stored even though it was never added to the list.
        QCOMPARE(members(path("q.zip")), (QStringList{"a.txt", "querty"}));
    }

    void recurseFolders_data()
    {
        QTest::addColumn<bool>("recurse");
        QTest::addColumn<QStringList>("expected");
        // Without recursion a folder is stored only as its directory entry, with a trailing slash.
        QTest::newRow("folder only") << false << QStringList{"tree/"};
        QTest::newRow("whole tree") << true << QStringList{"tree/", "tree/a.txt", "tree/sub/", "tree/sub/b.txt"};
    }
    void recurseFolders()
    {
        QFETCH(bool, recurse);
        QFETCH(QStringList, expected);
        QVERIFY(write(path("src/tree/a.txt"), "a"));
        QVERIFY(write(path("src/tree/sub/b.txt"), "b"));
        // In neither row is the symlink expected among the members, so links inside the tree are
        // never stored.
        QVERIFY(QFile::link("/etc/hostname", path("src/tree/link")));
        CGZipFiles zip;
        zip.setRootDirectory(path("src"));
        zip.setZipFileName(path("tree.zip"));
        zip.setRecurseFolders(recurse);
        zip.AddFile("tree");
        QCOMPARE(zip.MakeZipFile(), 0L);
        QCOMPARE(members(path("tree.zip")), expected);
    }

    void updatingReplacesOnlyWithNewerFiles()
    {
        QVERIFY(write(path("src/a.txt"), "first"));
        CGZipFiles zip;
        zip.setRootDirectory(path("src"));
        zip.setZipFileName(path("u.zip"));
        zip.AddFile("a.txt");
        QCOMPARE(zip.MakeZipFile(), 0L);

        QVERIFY(write(path("src/a.txt"), "second"));
        QFile older(path("src/a.txt"));
        QVERIFY(older.open(QIODevice::ReadWrite));
        // Backdating the rewritten file makes it older than the stored copy, so the update must
        // keep "first".
        QVERIFY(older.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        older.close();
        zip.setUpdatingZip(true);
        QCOMPARE(zip.MakeZipFile(), 0L);

        CGUnzipFiles unzip;
        QCOMPARE(unzip.Unzip(path("u.zip"), path("out")), 0L);
        QFile unpacked(path("out/a.txt"));
        QVERIFY(unpacked.open(QIODevice::ReadOnly));
        QCOMPARE(unpacked.readAll(), QByteArray("first"));
    }

    void moreThanAHundredNames()
    {
        CGZipFiles zip;
        zip.setRootDirectory(path("src"));
        zip.setZipFileName(path("many.zip"));
        // 150 names, more than a hundred, all passed into a single MakeZipFile call.
        for (int i = 0; i < 150; ++i) {
            QVERIFY(write(path(QString("src/f%1.txt").arg(i)), QByteArray::number(i)));
            zip.AddFile(QString("f%1.txt").arg(i));
        }
        QCOMPARE(zip.ZipFileCount(), 150L);
        QCOMPARE(zip.MakeZipFile(), 0L);
        QCOMPARE(members(path("many.zip")).size(), 150);
    }

    void nothingToDo()
    {
        CGZipFiles zip;
        zip.setRootDirectory(path("src"));
        zip.setZipFileName(path("empty.zip"));
        // An empty list returns 12 with a "Nothing to do!" message rather than throwing, and no
        // archive file is created.
        QCOMPARE(zip.MakeZipFile(), 12L);
        QVERIFY(zip.GetLastMessage().contains("zip error: Nothing to do!"));
        QVERIFY(!QFileInfo::exists(path("empty.zip")));
    }

    void anArchiveThatCannotBeWrittenRaises()
    {
        QVERIFY(write(path("src/a.txt"), "a"));
        CGZipFiles zip;
        zip.setRootDirectory(path("src"));
        // The parent folders do not exist, so building the archive throws a ZipError instead of
        // returning a code.
        zip.setZipFileName(path("no/such/folder/x.zip"));
        zip.AddFile("a.txt");
        try {
            zip.MakeZipFile();
            QFAIL("no error");
        } catch (const ZipError &error) {
            QCOMPARE(error.source, QString("CGZipFiles::MakeZipFile"));
            QCOMPARE(error.result, CGZipFiles::MakeZipFileFailed);
            QVERIFY(error.number != 0);
            QVERIFY(!error.description.isEmpty());
        }
    }

    // The password callback never gives a password: an archive asked to be encrypted is readable by anyone,
    // and the run says so.
    void encryptionWithoutAPasswordStoresPlainMembers()
    {
        QVERIFY(write(path("src/a.txt"), "a"));
        CodeModule::ZipFlags flags;
        flags.Encrypt = 1;
        // Calls the lower-level entry point directly with the Encrypt flag set, and without a
        // password callback.
        QCOMPARE(CodeModule::VBZip(1, path("e.zip"), {"a.txt"}, flags, path("src")), 0L);
        QVERIFY(CodeModule::shared().LastZipMessage.contains("no password given; the members are stored unencrypted"));
        CGUnzipFiles unzip;
        QCOMPARE(unzip.Unzip(path("e.zip"), path("out")), 0L);
        QVERIFY(QFileInfo::exists(path("out/a.txt")));
    }

    // A Unix execute bit survives the round trip through our own archive.
    void roundTripKeepsTheExecuteBit()
    {
        QVERIFY(write(path("src/tool"), "#!/bin/sh\n"));
        // The permissions are owner read, write and execute only, so the execute bit is the one
        // checked after extraction.
        QVERIFY(QFile::setPermissions(path("src/tool"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        CGZipFiles zip;
        zip.setRootDirectory(path("src"));
        zip.setZipFileName(path("x.zip"));
        zip.AddFile("tool");
        QCOMPARE(zip.MakeZipFile(), 0L);
        CGUnzipFiles unzip;
        QCOMPARE(unzip.Unzip(path("x.zip"), path("out")), 0L);
        QVERIFY(QFileInfo(path("out/tool")).permissions() & QFile::ExeOwner);
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestZipFiles)
#include "tst_zipfiles.moc"
