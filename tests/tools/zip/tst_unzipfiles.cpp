/*
 * Tests CGUnzipFiles end to end. Archives are built in a fresh temporary folder, either with
 * ZipArchiveBuilder or with the external zip tool, and unpacked into its 'out' folder. The tests
 * then check the resulting tree, return codes, messages and prompter boxes. init() gives each test
 * a new TestContext, whose scripted prompter hands out queued answers and passwords and records
 * every box shown. Helpers list the files below a folder and rewrite header fields so that an
 * archive lies about a member. Another helper runs an unzip in a forked child under an
 * address-space or file-size limit, so that memory use and failed writes can be observed.
 */
#include "support/FileSizeLimit.h"
#include "support/TestContext.h"
#include "support/TestFiles.h"
#include "support/ZipArchiveBuilder.h"
#include "tools/zip/CGUnzipFiles.h"
#include "tools/zip/CodeModule.h"
#include "tools/zip/ZipError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <exception>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using Setter = void (CGUnzipFiles::*)(bool);
using Getter = bool (CGUnzipFiles::*)() const;
// Member-function pointer types are registered so that the data table can carry a setter and
// getter pair in each row.
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Getter)

namespace {
using TestFiles::content;
using TestFiles::write;

// Lists every entry below folder, files and folders alike including hidden ones, relative to
// folder. Tests can then compare the whole tree as one list. A missing folder gives an empty list.
QStringList filesBelow(const QString &folder)
{
    QStringList names;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        names.append(QDir(folder).relativeFilePath(walk.next()));
    // Sorting makes the result independent of the order in which the file system returns entries.
    names.sort();
    return names;
}

// Header fields of a member, at their place in its local header; the central header has them 2 bytes on.
enum class Field { Checksum = 14, UnpackedSize = 22 };

// Rewrites `field` of `member` in both its headers, as an archive that lies about its member would.
bool patch(QByteArray &archive, const QByteArray &member, Field field, quint32 value)
{
    // Counts the headers rewritten. The patch succeeds only when exactly one local header and one
    // central header name the member.
    int patched = 0;
    const auto patchAfter = [&](const QByteArray &signature, qsizetype nameAt, qsizetype fieldAt) {
        // Every occurrence of the signature is tried, since the same bytes could also appear
        // inside member data. Only occurrences followed by the member's name at the name offset
        // are patched.
        for (qsizetype at = archive.indexOf(signature); at >= 0; at = archive.indexOf(signature, at + 1)) {
            // The name follows the fixed part of the header: 30 bytes into a local header, 46
            // bytes into a central one.
            if (archive.mid(at + nameAt, member.size()) != member)
                continue;
            // ZIP header fields are little-endian, so the 32-bit value is written in that byte
            // order whatever the host is.
            qToLittleEndian(value, archive.data() + at + fieldAt);
            ++patched;
        }
    };
    // Local file header. For example, Field::Checksum writes the value 14 bytes past the
    // signature.
    patchAfter("PK\x03\x04", 30, static_cast<qsizetype>(field));
    // Central directory header, with the same field 2 bytes later; for example, UnpackedSize lands
    // 24 bytes past the signature.
    patchAfter("PK\x01\x02", 46, static_cast<qsizetype>(field) + 2);
    // False means the member was not found exactly once in each kind of header. The caller's
    // QVERIFY then stops the test before it runs on an unpatched archive.
    return patched == 2;
}

enum class Limit { AddressSpace, FileSize };

// Runs `work` in a child process that may map at most `headroom` bytes beyond what it holds at the start
// (or write no file beyond `headroom` bytes); gives the child's exit status, or -1 when it was killed.
int inChildUnder(Limit limit, qint64 headroom, const std::function<int()> &work)
{
    // The child is a copy of the test process, so it keeps the temporary folder and the queued
    // prompter inputs, and work sees the same setup.
    const pid_t child = fork();
    if (child == 0) {
        // The child ends as an escaped exception or a crash would end the program, without the test's
        // crash handler.
        for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE})
            std::signal(signal, SIG_DFL);
        std::set_terminate(std::abort);
        std::unique_ptr<FileSizeLimit> fileSize;
        if (limit == Limit::FileSize) {
            // The limit object is held until _exit, so it stays in force for the whole of work.
            fileSize = std::make_unique<FileSizeLimit>(headroom);
        } else {
            // VmSize in /proc/self/status is the mapped size in kB. Adding headroom to it means
            // only growth during work counts. For example, 'VmSize: 250000 kB' with 64 MB of
            // headroom gives a bound of 256000000 + 67108864 bytes.
            QFile status("/proc/self/status");
            qint64 mapped = -1;
            if (status.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : status.readAll().split('\n')) {
                    if (line.startsWith("VmSize:"))
                        mapped = line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
                }
            }
            // The soft and hard limits are both set, so the child cannot raise the bound again.
            const rlimit bound{rlim_t(mapped + headroom), rlim_t(mapped + headroom)};
            // Exit code 120 marks that the limit could not be set up, which is apart from the
            // unzip results the tests expect.
            if (mapped < 0 || setrlimit(RLIMIT_AS, &bound) != 0)
                _exit(120);
        }
        // Making the call noexcept turns an escaped exception into std::terminate, and so into the
        // abort set above. Without it, the exception would unwind through the forked copy of the
        // test framework.
        const auto run = [&]() noexcept { return work(); };
        // _exit skips atexit handlers and static destructors that the child inherited from the
        // parent.
        _exit(run());
    }
    int status = 0;
    // -2 reports that fork or waitpid failed, as apart from -1 for a killed child.
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -2;
    // A child ended by a signal, such as the abort above or a kill for exceeding a limit, gives
    // -1. Otherwise the result is its exit code, here the unzip result.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(Limit)

class TestUnzipFiles : public QObject
{
    Q_OBJECT

private:
    // Both members are recreated in init() before each test, so every test starts with an empty
    // folder and a fresh prompter queue.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestContext> m_context;

    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString target() const { return m_dir->filePath("out"); }

    // Info-ZIP's own tool, run in `folder`.
    bool infoZip(const QString &folder, const QStringList &arguments)
    {
        QProcess zip;
        zip.setWorkingDirectory(folder);
        zip.start("zip", arguments);
        // Succeeds only when zip ends within 30 seconds, normally, with exit code 0. If the tool
        // is missing, the process never finishes, so the call returns false.
        return zip.waitForFinished(30000) && zip.exitStatus() == QProcess::NormalExit && zip.exitCode() == 0;
    }

private slots:
    void init()
    {
        m_context = std::make_unique<TestContext>();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void defaults()
    {
        // Checks the defaults: folders kept, overwriting on, no prompt, no test run, MessageLevel
        // 2, and both names empty.
        const CGUnzipFiles unzip;
        QCOMPARE(unzip.MessageLevel(), 2L);
        QCOMPARE(unzip.ExtractList(), 0L);
        QCOMPARE(unzip.Privilege(), 0L);
        QVERIFY(unzip.HonorDirectories());
        QVERIFY(unzip.OverWriteFiles());
        QVERIFY(unzip.CaseSensitive());
        QVERIFY(!unzip.PromptOverwrite());
        QVERIFY(!unzip.TestZip());
        QVERIFY(!unzip.AllOrNothing());
        QVERIFY(unzip.ZipFileName().isEmpty());
        QVERIFY(unzip.ExtractDir().isEmpty());
    }

    void booleanPropertiesRoundTrip_data()
    {
        QTest::addColumn<Setter>("set");
        QTest::addColumn<Getter>("get");
        QTest::newRow("ExtractNewer") << &CGUnzipFiles::setExtractNewer << &CGUnzipFiles::ExtractNewer;
        QTest::newRow("SpaceToUnderScore") << &CGUnzipFiles::setSpaceToUnderScore << &CGUnzipFiles::SpaceToUnderScore;
        QTest::newRow("PromptOverwrite") << &CGUnzipFiles::setPromptOverwrite << &CGUnzipFiles::PromptOverwrite;
        QTest::newRow("WriteToStdOut") << &CGUnzipFiles::setWriteToStdOut << &CGUnzipFiles::WriteToStdOut;
        QTest::newRow("TestZip") << &CGUnzipFiles::setTestZip << &CGUnzipFiles::TestZip;
        QTest::newRow("ExtractOnlyNewer") << &CGUnzipFiles::setExtractOnlyNewer << &CGUnzipFiles::ExtractOnlyNewer;
        QTest::newRow("DisplayComment") << &CGUnzipFiles::setDisplayComment << &CGUnzipFiles::DisplayComment;
        QTest::newRow("HonorDirectories") << &CGUnzipFiles::setHonorDirectories << &CGUnzipFiles::HonorDirectories;
        QTest::newRow("OverWriteFiles") << &CGUnzipFiles::setOverWriteFiles << &CGUnzipFiles::OverWriteFiles;
        QTest::newRow("ConvertCRtoCRLF") << &CGUnzipFiles::setConvertCRtoCRLF << &CGUnzipFiles::ConvertCRtoCRLF;
        QTest::newRow("Verbose") << &CGUnzipFiles::setVerbose << &CGUnzipFiles::Verbose;
        QTest::newRow("CaseSensitive") << &CGUnzipFiles::setCaseSensitive << &CGUnzipFiles::CaseSensitive;
        QTest::newRow("AllOrNothing") << &CGUnzipFiles::setAllOrNothing << &CGUnzipFiles::AllOrNothing;
    }
    void booleanPropertiesRoundTrip()
    {
        QFETCH(Setter, set);
        QFETCH(Getter, get);
        CGUnzipFiles unzip;
        (unzip.*set)(true);
        QVERIFY((unzip.*get)());
        (unzip.*set)(false);
        QVERIFY(!(unzip.*get)());
    }

    void numberPropertiesKeepWhatIsWritten()
    {
        CGUnzipFiles unzip;
        // Values beyond 16 bits are stored as written. The range is checked only when Unzip runs,
        // as sixteenBitOptionsOverflow shows.
        unzip.setMessageLevel(40000);
        unzip.setExtractList(-3);
        unzip.setPrivilege(7);
        QCOMPARE(unzip.MessageLevel(), 40000L);
        QCOMPARE(unzip.ExtractList(), -3L);
        QCOMPARE(unzip.Privilege(), 7L);
    }

    void sixteenBitOptionsOverflow_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<long>("value");
        // The first two values lie one step outside the signed 16-bit range -32768..32767. 70000
        // is well above that range.
        QTest::newRow("MessageLevel above") << "MessageLevel" << 32768L;
        QTest::newRow("ExtractList below") << "ExtractList" << -32769L;
        QTest::newRow("Privilege above") << "Privilege" << 70000L;
    }
    void sixteenBitOptionsOverflow()
    {
        QFETCH(QString, option);
        QFETCH(long, value);
        QVERIFY(ZipArchiveBuilder(path("a.zip")).file("a.txt", "a").close());
        CGUnzipFiles unzip;
        if (option == "MessageLevel")
            unzip.setMessageLevel(value);
        else if (option == "ExtractList")
            unzip.setExtractList(value);
        else
            unzip.setPrivilege(value);
        // Unzip reports the overflow by throwing ZipError number 6 rather than by returning a
        // code, and the check after the catch confirms that nothing was unpacked.
        try {
            unzip.Unzip(path("a.zip"), target());
            QFAIL("no overflow");
        } catch (const ZipError &error) {
            QCOMPARE(error.number, 6L);
            QCOMPARE(error.description, QString("Overflow"));
            QCOMPARE(error.source, QString("CGUnZipFiles::Unzip"));
        }
        QVERIFY(!QFileInfo::exists(target() + "/a.txt"));
    }

    void unzipWithEmptyTextsUsesTheProperties()
    {
        QVERIFY(ZipArchiveBuilder(path("first.zip")).file("one.txt", "1").close());
        QVERIFY(ZipArchiveBuilder(path("second.zip")).file("two.txt", "2").close());
        CGUnzipFiles unzip;
        unzip.setZipFileName(path("first.zip"));
        unzip.setExtractDir(target());
        // With no arguments, Unzip takes the archive and the folder from the properties.
        QCOMPARE(unzip.Unzip(), 0L);
        QCOMPARE(content(target() + "/one.txt"), QByteArray("1"));

        // An empty folder argument keeps the ExtractDir property, while a given archive name is
        // stored back into ZipFileName.
        QCOMPARE(unzip.Unzip(path("second.zip"), QString()), 0L);
        QCOMPARE(unzip.ZipFileName(), path("second.zip"));
        QCOMPARE(unzip.ExtractDir(), target());
        QCOMPARE(content(target() + "/two.txt"), QByteArray("2"));
    }

    // Names that try to leave the folder, with and without folder names kept.
    void memberNamesStayInsideTheFolder_data()
    {
        QTest::addColumn<bool>("honorDirectories");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<long>("result");
        // With folders kept, the names with '..', a root or a drive are refused, so the result is
        // 1, a warning. 'b\\two.txt' lands under b because the backslash separates, and the two
        // dup.txt files stay apart.
        QTest::newRow("folders kept")
            << true
            << QStringList{"a", "a/b", "a/b/deep.txt", "b", "b/two.txt", "first", "first/dup.txt", "plain.txt",
                           "second", "second/dup.txt"}
            << 1L;
        // Without folders, every member lands under its base name and nothing is refused, so the
        // result is 0. 'a\\..\\b' becomes the file b, and the later dup.txt replaces the earlier
        // one.
        QTest::newRow("base names only")
            << false << QStringList{"abs.txt", "b", "deep.txt", "drive.txt", "dup.txt", "plain.txt", "two.txt", "x.txt"}
            << 0L;
    }
    void memberNamesStayInsideTheFolder()
    {
        QFETCH(bool, honorDirectories);
        QFETCH(QStringList, expected);
        QFETCH(long, result);
        QVERIFY(ZipArchiveBuilder(path("names.zip"))
                    .file("plain.txt", "plain")
                    .file("a/b/deep.txt", "deep")
                    .file("../x.txt", "escape")
                    .file("/tmp/abs.txt", "absolute")
                    .file("a\\..\\b", "backslash dots")
                    .file("C:/drive.txt", "drive")
                    .file("b\\two.txt", "two")
                    .file("first/dup.txt", "first")
                    .file("second/dup.txt", "second")
                    .close());
        CGUnzipFiles unzip;
        unzip.setHonorDirectories(honorDirectories);
        QCOMPARE(unzip.Unzip(path("names.zip"), target()), result);
        if (honorDirectories) {
            QVERIFY(unzip.GetLastMessage().contains("../x.txt: the name leads outside the folder"));
        } else {
            QCOMPARE(content(target() + "/dup.txt"), QByteArray("second"));
            QCOMPARE(content(target() + "/b"), QByteArray("backslash dots"));
        }
        QCOMPARE(filesBelow(target()), expected);
        // Nothing was written next to the target. /tmp/abs.txt may exist for other reasons, so
        // only its content is checked.
        QVERIFY(!QFileInfo::exists(m_dir->filePath("x.txt")));
        QVERIFY(!QFileInfo::exists("/tmp/abs.txt") || content("/tmp/abs.txt") != "absolute");
    }

    void linkMembersAreNeverMade()
    {
        // The link 'evil' points outside, and the next member lies under evil/. If the link were
        // made, that member would be written through it.
        QVERIFY(ZipArchiveBuilder(path("link.zip")).link("evil", "/etc/passwd").file("evil/inside.txt", "x").file("ok.txt", "ok").close());
        CGUnzipFiles unzip;
        // Leaving out the link gives a warning, not an error, and the other members are still
        // unpacked.
        QCOMPARE(unzip.Unzip(path("link.zip"), target()), CodeModule::UnzipResult::Warning);
        QVERIFY(!QFileInfo(target() + "/evil").isSymLink());
        QCOMPARE(content(target() + "/ok.txt"), QByteArray("ok"));
        QVERIFY(unzip.GetLastMessage().contains("evil: a link is not unpacked"));
    }

    void existingLinksAreNotWrittenThrough()
    {
        QTemporaryDir outside;
        QVERIFY(write(outside.filePath("victim.txt"), "keep"));
        QVERIFY(QDir().mkpath(target()));
        // Links already in the folder: sub leads to a folder outside, and top.txt leads to a file
        // outside.
        QVERIFY(QFile::link(outside.path(), target() + "/sub"));
        QVERIFY(QFile::link(outside.filePath("victim.txt"), target() + "/top.txt"));
        QVERIFY(ZipArchiveBuilder(path("links.zip")).file("sub/victim.txt", "overwritten").file("top.txt", "new").close());

        CGUnzipFiles unzip;
        // The result is a warning: writing under sub would go through the folder link, and
        // victim.txt keeps its content.
        QCOMPARE(unzip.Unzip(path("links.zip"), target()), CodeModule::UnzipResult::Warning);
        QCOMPARE(content(outside.filePath("victim.txt")), QByteArray("keep"));
        // The link itself is replaced by the file, its target is untouched.
        QVERIFY(!QFileInfo(target() + "/top.txt").isSymLink());
        QCOMPARE(content(target() + "/top.txt"), QByteArray("new"));
    }

    void executeBitsComeOnlyFromUnixMembers()
    {
        // 04777 carries setuid and world-write bits, but the expected mode is 0755: read and
        // execute stay, while setuid and write for group and others are dropped. dos.exe comes
        // from a DOS system, so its execute bit is not set.
        QVERIFY(ZipArchiveBuilder(path("modes.zip"))
                    .file("tool", "#!/bin/sh\n", 04777)
                    .file("plain", "p", 0600)
                    .file("dos.exe", "MZ", 0, ZIP_OPSYS_DOS)
                    .close());
        CGUnzipFiles unzip;
        QCOMPARE(unzip.Unzip(path("modes.zip"), target()), 0L);
        QCOMPARE(QFileInfo(target() + "/tool").permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                     | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        // The 0600 member keeps its private mode: no read for others and no execute.
        QVERIFY(!(QFileInfo(target() + "/plain").permissions() & (QFile::ReadOther | QFile::ExeOwner)));
        QVERIFY(!(QFileInfo(target() + "/dos.exe").permissions() & QFile::ExeOwner));
    }

    void aDamagedMemberPlacesNothing()
    {
        QVERIFY(ZipArchiveBuilder(path("good.zip")).file("first.txt", QByteArray(4000, 'a')).file("second.txt", QByteArray(4000, 'b')).close());
        QByteArray archive = content(path("good.zip"));
        // The first occurrence of the name is in the second member's local header, which comes
        // before its data.
        const qsizetype second = archive.indexOf("second.txt");
        QVERIFY(second > 0);
        archive[second + 20] = archive[second + 20] ^ 0x55; // inside the second member's data
        QVERIFY(write(path("damaged.zip"), archive));
        // An older first.txt shows whether the undamaged member gets placed when another member
        // fails.
        QVERIFY(write(target() + "/first.txt", "old"));

        CGUnzipFiles unzip;
        // The expected outcome is an error: first.txt keeps its old content, and no other entry
        // appears.
        QCOMPARE(unzip.Unzip(path("damaged.zip"), target()), CodeModule::UnzipResult::Error);
        QCOMPARE(content(target() + "/first.txt"), QByteArray("old"));
        QCOMPARE(filesBelow(target()), QStringList{"first.txt"});
        QVERIFY(unzip.GetLastMessage().contains("second.txt"));
    }

    // A member whose data does not come out as its headers declare is damaged: none of it is placed.
    void aMemberThatLiesAboutItselfIsDamaged_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<quint32>("value");
        // The data holds 200000 bytes. 1000 declares too few, so the data runs past the declared
        // size, and 300000 declares too many.
        QTest::newRow("data runs past the declared size") << Field::UnpackedSize << 1000u;
        QTest::newRow("data ends before the declared size") << Field::UnpackedSize << 300000u;
        QTest::newRow("checksum does not match") << Field::Checksum << 0x12345678u;
    }
    void aMemberThatLiesAboutItselfIsDamaged()
    {
        QFETCH(Field, field);
        QFETCH(quint32, value);
        QVERIFY(ZipArchiveBuilder(path("true.zip"))
                    .file("first.txt", "first")
                    .file("big.bin", QByteArray(200000, 'x'))
                    .close());
        QByteArray archive = content(path("true.zip"));
        // Both headers are patched, so the lie cannot be caught by comparing the local header with
        // the central one.
        QVERIFY(patch(archive, "big.bin", field, value));
        QVERIFY(write(path("lying.zip"), archive));
        QVERIFY(write(target() + "/first.txt", "old"));

        CGUnzipFiles unzip;
        QCOMPARE(unzip.Unzip(path("lying.zip"), target()), CodeModule::UnzipResult::Error);
        QCOMPARE(filesBelow(target()), QStringList{"first.txt"});
        QCOMPARE(content(target() + "/first.txt"), QByteArray("old"));
        // Whatever the reason for the failure, the message starts with 'error: ' and the member's
        // name.
        QVERIFY2(unzip.GetLastMessage().startsWith("error: big.bin: "), qPrintable(unzip.GetLastMessage()));

        // The same lie is caught in a test-only run, which is rerun from the stored properties.
        unzip.setTestZip(true);
        QCOMPARE(unzip.Unzip(), CodeModule::UnzipResult::Error);
    }

    // A big member, encrypted or not, goes through in pieces: neither the room in memory nor a failed
    // write leaves a staging folder behind.
    void bigMembersAreUnpackedInPieces_data()
    {
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<Limit>("limit");
        QTest::addColumn<int>("result");
        // The member is 128 MB, but the child may map only 64 MB more, so it has to be unpacked in
        // pieces. Under the 1 MB file-size limit the write fails, the status is 2, and the old
        // file stays.
        QTest::newRow("encrypted, 64 MB of memory") << true << Limit::AddressSpace << 0;
        QTest::newRow("plain, 64 MB of memory") << false << Limit::AddressSpace << 0;
        QTest::newRow("encrypted, files up to 1 MB") << true << Limit::FileSize << 2;
    }
    void bigMembersAreUnpackedInPieces()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer's shadow memory does not fit under an address-space limit");
#endif
        QFETCH(bool, encrypted);
        QFETCH(Limit, limit);
        QFETCH(int, result);
        constexpr qint64 Size = 128 * 1024 * 1024;
        QFile big(path("src/big.bin"));
        QVERIFY(QDir().mkpath(path("src")));
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(Size)); // sparse: takes no room
        big.close();
        QStringList arguments{"-q", path("big.zip"), "big.bin"};
        if (encrypted)
            arguments = QStringList{"-P", "s3cret"} + arguments;
        // A sparse file reads as zeros, so the archive stays small while the member unpacks to 128
        // MB.
        QVERIFY(infoZip(path("src"), arguments));
        QVERIFY(big.remove());
        QVERIFY(write(target() + "/big.bin", "old"));
        // The password is queued before the fork, so the child inherits it for the encrypted rows.
        m_context->prompter->queueInput(QString("s3cret"));

        const int status = inChildUnder(limit, limit == Limit::AddressSpace ? 64 * 1024 * 1024 : 1024 * 1024, [&] {
            CGUnzipFiles unzip;
            return static_cast<int>(unzip.Unzip(path("big.zip"), target()));
        });
        // In every row no staging entry is left behind: big.bin is either the full 128 MB or the
        // old 3 bytes of 'old'.
        QCOMPARE(filesBelow(target()), QStringList{"big.bin"});
        QCOMPARE(status, result);
        QCOMPARE(QFileInfo(target() + "/big.bin").size(), result == 0 ? Size : 3);
    }

    // Asked for all or nothing, a run that leaves out any member places none of them.
    void allOrNothing_data()
    {
        QTest::addColumn<QString>("leftOut");
        QTest::addColumn<QString>("why");
        // Each row leaves out one member in a different way: a link, a name that leads outside, a
        // member named like a folder already in the target, or an encrypted member for which no
        // password is given.
        QTest::newRow("a link") << "link"
                                << "warning: link: a link is not unpacked";
        QTest::newRow("a name that leads outside") << "../up.txt"
                                                   << "warning: ../up.txt: the name leads outside";
        QTest::newRow("a folder in the way") << "in the way"
                                             << "warning: in the way: a folder stands in the way";
        QTest::newRow("no password") << "locked.txt"
                                     << "skipping: locked.txt  incorrect password or none given";
    }
    void allOrNothing()
    {
        QFETCH(QString, leftOut);
        QFETCH(QString, why);
        if (leftOut == "locked.txt") {
            const QString source = path("src");
            QVERIFY(write(source + "/first.txt", "new"));
            QVERIFY(write(source + "/locked.txt", "secret"));
            QVERIFY(infoZip(source, {"-q", path("a.zip"), "first.txt"}));
            QVERIFY(infoZip(source, {"-q", "-P", "s3cret", path("a.zip"), "locked.txt"}));
            // Empty inputs answer the password boxes with no password.
            m_context->prompter->queueInput(QString());
            m_context->prompter->queueInput(QString());
        } else {
            ZipArchiveBuilder archive(path("a.zip"));
            archive.file("first.txt", "new");
            if (leftOut == "link")
                archive.link(leftOut, "/etc/passwd");
            else
                archive.file(leftOut, "left out");
            QVERIFY(archive.close());
        }
        QVERIFY(write(target() + "/first.txt", "old"));
        // The folder exists in every row, but only one row has a member with that name.
        QVERIFY(QDir().mkpath(target() + "/in the way"));

        CGUnzipFiles unzip;
        unzip.setAllOrNothing(true);
        // With AllOrNothing, any left-out member turns the run into an error, and nothing is
        // placed, not even first.txt.
        QCOMPARE(unzip.Unzip(path("a.zip"), target()), CodeModule::UnzipResult::Error);
        QCOMPARE(filesBelow(target()), (QStringList{"first.txt", "in the way"}));
        QCOMPARE(content(target() + "/first.txt"), QByteArray("old"));
        const QString message = unzip.GetLastMessage();
        QVERIFY2(message.startsWith(why), qPrintable(message));
        QVERIFY2(message.endsWith(path("a.zip") + " did not come out whole; nothing was placed\n"),
                 qPrintable(message));

        // Rerun from the stored properties with AllOrNothing off: the same member is left out,
        // only as a warning, and first.txt is replaced.
        unzip.setAllOrNothing(false);
        QCOMPARE(unzip.Unzip(), CodeModule::UnzipResult::Warning);
        QCOMPARE(content(target() + "/first.txt"), QByteArray("new"));
    }

    void notAnArchive_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Empty bytes mean no file is written, so the archive is missing.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("text") << QByteArray("this is no archive at all");
    }
    void notAnArchive()
    {
        QFETCH(QByteArray, bytes);
        if (!bytes.isEmpty())
            QVERIFY(write(path("bad.zip"), bytes));
        CGUnzipFiles unzip;
        // A missing file and a file that is not an archive both give NoArchive and the same
        // message.
        QCOMPARE(unzip.Unzip(path("bad.zip"), target()), CodeModule::UnzipResult::NoArchive);
        QVERIFY(unzip.GetLastMessage().startsWith("error: cannot open zipfile [ " + path("bad.zip") + " ]"));
    }

    void replaceCallbackAsksBeforeOverwriting_data()
    {
        QTest::addColumn<QList<Prompt::Answer>>("answers");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<int>("boxes");
        QTest::newRow("yes, yes") << QList<Prompt::Answer>{Prompt::Answer::Yes, Prompt::Answer::Yes} << QByteArray("new1") << QByteArray("new2") << 2;
        // No keeps one.txt. Cancel keeps it and every later existing file too, without further
        // boxes. three.txt does not exist yet, so no row raises a box for it.
        QTest::newRow("no, yes") << QList<Prompt::Answer>{Prompt::Answer::No, Prompt::Answer::Yes} << QByteArray("old1") << QByteArray("new2") << 2;
        QTest::newRow("cancel leaves every further file") << QList<Prompt::Answer>{Prompt::Answer::Cancel} << QByteArray("old1") << QByteArray("old2") << 1;
    }
    void replaceCallbackAsksBeforeOverwriting()
    {
        QFETCH(QList<Prompt::Answer>, answers);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(int, boxes);
        QVERIFY(ZipArchiveBuilder(path("r.zip")).file("one.txt", "new1").file("two.txt", "new2").file("three.txt", "new3").close());
        QVERIFY(write(target() + "/one.txt", "old1"));
        QVERIFY(write(target() + "/two.txt", "old2"));
        for (const Prompt::Answer answer : answers)
            m_context->prompter->queueAnswer(answer);
        CGUnzipFiles unzip;
        unzip.setOverWriteFiles(false);
        unzip.setPromptOverwrite(true);
        // Declining or cancelling an overwrite still gives a result of 0.
        QCOMPARE(unzip.Unzip(path("r.zip"), target()), 0L);
        QCOMPARE(content(target() + "/one.txt"), first);
        QCOMPARE(content(target() + "/two.txt"), second);
        QCOMPARE(content(target() + "/three.txt"), QByteArray("new3"));
        QCOMPARE(m_context->prompter->shown().size(), boxes);
        const ScriptedPrompter::Shown box = m_context->prompter->shown().first();
        QCOMPARE(box.text, "Overwrite " + target() + "/one.txt?");
        QCOMPARE(box.title, QString("VBUnZip32 - File Already Exists!"));
        QCOMPARE(box.icon, Prompt::Icon::Exclamation);
        QCOMPARE(box.buttons, Prompt::Buttons::YesNoCancel);
    }

    void withoutOverwriteAndPromptExistingFilesStay()
    {
        QVERIFY(ZipArchiveBuilder(path("n.zip")).file("one.txt", "new").close());
        QVERIFY(write(target() + "/one.txt", "old"));
        CGUnzipFiles unzip;
        unzip.setOverWriteFiles(false);
        QCOMPARE(unzip.Unzip(path("n.zip"), target()), 0L);
        QCOMPARE(content(target() + "/one.txt"), QByteArray("old"));
        QVERIFY(m_context->prompter->shown().isEmpty());
    }

    // The box runs a real nested event loop: a timer that fires meanwhile must not disturb the run.
    void replaceBoxWithEventsArriving()
    {
        QVERIFY(ZipArchiveBuilder(path("r.zip")).file("one.txt", "new").close());
        QVERIFY(write(target() + "/one.txt", "old"));
        // While the box is up, the prompter runs a real nested event loop, and the callback starts
        // a zero-delay timer during it.
        m_context->prompter->setNestedLoop(100);
        m_context->prompter->queueAnswer(Prompt::Answer::Yes);
        bool fired = false;
        m_context->prompter->whileNextBoxIsUp([&] { QTimer::singleShot(0, [&] { fired = true; }); });
        CGUnzipFiles unzip;
        unzip.setOverWriteFiles(false);
        unzip.setPromptOverwrite(true);
        QCOMPARE(unzip.Unzip(path("r.zip"), target()), 0L);
        // fired shows that the nested loop handled events, and the run still completed and
        // replaced the file.
        QVERIFY(fired);
        QCOMPARE(content(target() + "/one.txt"), QByteArray("new"));
    }

    // An archive made by Info-ZIP's zip: folders, a Unix execute bit, and an encrypted one.
    void archiveOfInfoZip()
    {
        const QString source = path("src");
        QVERIFY(write(source + "/top.txt", "top"));
        QVERIFY(write(source + "/nested/deeper/leaf.txt", "leaf"));
        QVERIFY(write(source + "/run.sh", "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(source + "/run.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // A recursive zip of '.' gives folder members and a run.sh that carries its Unix mode
        // bits.
        QVERIFY(infoZip(source, {"-q", "-r", path("info.zip"), "."}));

        CGUnzipFiles unzip;
        // Even at MessageLevel 0, the per-member 'inflating' lines checked below are recorded.
        unzip.setMessageLevel(0);
        QCOMPARE(unzip.Unzip(path("info.zip"), target()), 0L);
        QCOMPARE(content(target() + "/nested/deeper/leaf.txt"), QByteArray("leaf"));
        QCOMPARE(content(target() + "/top.txt"), QByteArray("top"));
        QVERIFY(QFileInfo(target() + "/run.sh").permissions() & QFile::ExeOwner);
        QVERIFY(unzip.GetLastMessage().contains("  inflating: nested/deeper/leaf.txt"));
        // No entry whose name contains '.unzip-' remains after placing.
        QVERIFY(filesBelow(target()).filter(".unzip-").isEmpty());
    }

    void passwordCallback_data()
    {
        QTest::addColumn<QList<std::optional<QString>>>("inputs");
        QTest::addColumn<long>("result");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<bool>("refused");
        // A wrong password brings a second box. An empty answer or a cancel refuses at once with
        // no second box, gives 1, and sets PasswordRefused.
        QTest::newRow("right") << QList<std::optional<QString>>{QString("s3cret")} << 0L << 1 << false;
        QTest::newRow("wrong, then right") << QList<std::optional<QString>>{QString("nope"), QString("s3cret")} << 0L << 2 << false;
        QTest::newRow("empty: no second box") << QList<std::optional<QString>>{QString()} << 1L << 1 << true;
        QTest::newRow("cancelled") << QList<std::optional<QString>>{std::nullopt} << 1L << 1 << true;
    }
    void passwordCallback()
    {
        QFETCH(QList<std::optional<QString>>, inputs);
        QFETCH(long, result);
        QFETCH(int, prompts);
        QFETCH(bool, refused);
        const QString source = path("src");
        QVERIFY(write(source + "/secret1.txt", "one"));
        QVERIFY(write(source + "/secret2.txt", "two"));
        // Both members share one password, and the right row shows only one box, so the password
        // given once serves both members.
        QVERIFY(infoZip(source, {"-q", "-P", "s3cret", path("locked.zip"), "secret1.txt", "secret2.txt"}));
        for (const auto &input : inputs)
            m_context->prompter->queueInput(input);

        CGUnzipFiles unzip;
        QCOMPARE(unzip.Unzip(path("locked.zip"), target()), result);
        QCOMPARE(m_context->prompter->shown().size(), prompts);
        QCOMPARE(m_context->prompter->shown().first().text, QString("Please Enter The Password!"));
        QCOMPARE(m_context->prompter->shown().first().kind, QString("password"));
        // The refusal is read from the shared CodeModule state, not from the unzip object.
        QCOMPARE(CodeModule::shared().PasswordRefused, refused);
        // secret2.txt checks the later member as well: it is present only when the password was
        // accepted.
        QCOMPARE(QFileInfo::exists(target() + "/secret2.txt"), !refused);
        if (!refused)
            QCOMPARE(content(target() + "/secret1.txt"), QByteArray("one"));
    }

    void testZipReadsWithoutWriting()
    {
        QVERIFY(ZipArchiveBuilder(path("t.zip")).file("a.txt", "a").close());
        CGUnzipFiles unzip;
        unzip.setTestZip(true);
        // A test-only run reads the archive, gives 0 and writes nothing.
        QCOMPARE(unzip.Unzip(path("t.zip"), target()), 0L);
        QVERIFY(!QFileInfo::exists(target() + "/a.txt"));
        QVERIFY(unzip.GetLastMessage().contains("No errors detected in compressed data of " + path("t.zip")));
    }

    void dateRules_data()
    {
        QTest::addColumn<bool>("freshen");
        QTest::addColumn<QStringList>("expected");
        // ExtractOnlyNewer unpacks new members and members newer than the file in place.
        // ExtractNewer only replaces existing files that are older and adds no new ones.
        QTest::newRow("ExtractOnlyNewer: new and newer") << false << QStringList{"new.txt", "newer.txt"};
        QTest::newRow("ExtractNewer: newer files in place") << true << QStringList{"newer.txt"};
    }
    void dateRules()
    {
        QFETCH(bool, freshen);
        QFETCH(QStringList, expected);
        QVERIFY(ZipArchiveBuilder(path("d.zip")).file("new.txt", "n").file("newer.txt", "n").file("older.txt", "n").close());
        QVERIFY(write(target() + "/newer.txt", "o"));
        QVERIFY(write(target() + "/older.txt", "o"));
        QFile old(target() + "/newer.txt");
        QVERIFY(old.open(QIODevice::ReadWrite));
        // newer.txt is set two days back, so the member is newer than it. older.txt is set two
        // days ahead, so the member is older.
        QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        old.close();
        QFile future(target() + "/older.txt");
        QVERIFY(future.open(QIODevice::ReadWrite));
        QVERIFY(future.setFileTime(QDateTime::currentDateTime().addDays(2), QFileDevice::FileModificationTime));
        future.close();

        CGUnzipFiles unzip;
        if (freshen)
            unzip.setExtractNewer(true);
        else
            unzip.setExtractOnlyNewer(true);
        QCOMPARE(unzip.Unzip(path("d.zip"), target()), 0L);
        QStringList unpacked;
        for (const char *name : {"new.txt", "newer.txt", "older.txt"}) {
            // A file counts as unpacked when it holds the member's 'n' instead of 'o'. A missing
            // file never reads as 'n'.
            if (content(target() + "/" + QString(name)) == "n")
                unpacked << name;
        }
        QCOMPARE(unpacked, expected);
    }

    void blanksBecomeUnderscores()
    {
        // Blanks in both the folder name and the file name are replaced.
        QVERIFY(ZipArchiveBuilder(path("s.zip")).file("my folder/a file.txt", "x").close());
        CGUnzipFiles unzip;
        unzip.setSpaceToUnderScore(true);
        QCOMPARE(unzip.Unzip(path("s.zip"), target()), 0L);
        QCOMPARE(content(target() + "/my_folder/a_file.txt"), QByteArray("x"));
    }
};

QTEST_MAIN(TestUnzipFiles)
#include "tst_unzipfiles.moc"
