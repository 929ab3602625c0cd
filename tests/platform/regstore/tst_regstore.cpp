/*
 * Exercises the RegStore key-value store end to end from a Qt Test class, pointing the store's
 * root at a fresh temporary folder through the environment before every test. Tests drive
 * createKey, openKey, setString, queryString, closeKey and deleteKeyTree, then check the results
 * both through those calls and on disk: folders, values files, their exact text and their modes.
 * The same executable also serves as a helper process. main sends it to hammer or holdLock when it
 * starts with their switches, so tests can spawn copies of themselves that write concurrently or
 * hold the root's lock from outside. Every test relies on init having set m_root and the root
 * variable first.
 */
#include "platform/regstore/RegStore.h"
#include "support/PermissiveUmask.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace RegStore;

namespace {

// Run as `<test> --hammer <key> <key spelling> <value prefix> <rounds>`: each round makes a key of its own
// below <key> (in this spelling) and writes one value into <key> and one into the round's key. Prints
// every result that was not Success; the exit status counts them.
const char HammerSwitch[] = "--hammer";
// Shared by both hammer processes and by the check afterwards, which expects exactly this many
// round sub-keys (100) below the race key.
constexpr int HammerRounds = 100;

// Arguments arrive with the program name and switch already cut off by main. A missing argument
// reads as an empty string, so a missing round count becomes 0 rounds and the function returns 0.
int hammer(const QStringList &arguments)
{
    const QString base = arguments.value(0);
    const QString roundSpelling = arguments.value(1);
    const QString prefix = arguments.value(2);
    const int rounds = arguments.value(3).toInt();
    int failures = 0;
    // Counts and reports each non-Success result instead of stopping, so one run shows every
    // failed call and the exit code carries the total.
    auto expect = [&failures](long result, const QString &what) {
        if (result != Success) {
            ++failures;
            std::fprintf(stderr, "%s: %ld\n", qPrintable(what), result);
        }
    };
    for (int round = 0; round < rounds; ++round) {
        Key key;
        // Creates the base key again every round rather than once, so each round races the other
        // process's creation of the same key.
        expect(createKey(base, KeyRead | KeyWrite, key), "create " + base);
        // The value name is prefix plus round and the data is the prefix; for example, prefix "a"
        // in round 7 writes a7=a. The two processes use different prefixes, so their names never
        // clash and every one must survive.
        expect(setString(key, prefix + QString::number(round), prefix), "set in " + base);
        // For example, round 7 gives "SOFTWARE\\Race2\\Round7" in one process and
        // "SOFTWARE\\RACE2\\ROUND7" in the other, which are meant to reach the same key.
        const QString roundKey = base + '\\' + roundSpelling + QString::number(round);
        Key own;
        expect(createKey(roundKey, KeyRead | KeyWrite, own), "create " + roundKey);
        // Both processes write into the same round key under their own prefix, with the round
        // number as data, so that key should end up holding both a and b.
        expect(setString(own, prefix, QString::number(round)), "set in " + roundKey);
    }
    return failures;
}

// Run as `<test> --hold-lock <file>`: holds an exclusive flock on <file>, prints "held", and lets go when
// its input closes, or after 30 seconds at the latest.
const char HoldLockSwitch[] = "--hold-lock";

// Returns 1 if the file cannot be opened or locked, in which case "held" is never printed. flock
// with LOCK_EX blocks until the lock is granted.
int holdLock(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
        return 1;
    // Printed only after the lock is granted, so a parent that reads this line knows the lock is
    // already taken.
    std::puts("held");
    // stdout is a pipe here and so fully buffered; without the flush the parent would not see
    // "held" until the process exits.
    std::fflush(stdout);
    // poll returns when the parent closes its write channel, which makes stdin readable at end of
    // file, or after the 30000 ms timeout. Exiting closes the descriptor and releases the lock.
    pollfd input{STDIN_FILENO, POLLIN, 0};
    ::poll(&input, 1, 30000);
    return 0;
}

} // namespace

// Each private slot is one test. QtTest calls init before each of them, so no test sees another's
// files or environment setting.
class RegStoreTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The path of a "registry" folder inside the temporary folder. init does not create it; the
    // store makes it on first use.
    QString m_root;

    // Returns an empty string when the file cannot be opened, so a missing file fails the text
    // comparison instead of aborting the test.
    static QString fileText(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    // Replacing m_dir destroys the previous QTemporaryDir, which removes that test's files.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_root = m_dir->filePath("registry");
        // Later tests that need a different root overwrite this variable after init.
        qputenv(RootEnvironmentVariable, m_root.toUtf8());
    }

    // With the root variable unset, the root falls back to XDG_CONFIG_HOME plus "orbelo/registry".
    void rootDefaultsToTheConfigFolder()
    {
        qunsetenv(RootEnvironmentVariable);
        qputenv("XDG_CONFIG_HOME", m_dir->path().toUtf8());
        QCOMPARE(rootFolder(), m_dir->filePath("orbelo/registry"));
    }

    void environmentMovesTheRoot()
    {
        QCOMPARE(rootFolder(), m_root);
        Key key;
        // Each backslash-separated component becomes one nested folder under the root, spaces
        // included.
        QCOMPARE(createKey("SOFTWARE\\Brenmoor Pty Ltd", KeyRead, key), long(Success));
        QVERIFY(QFileInfo(m_root + "/SOFTWARE/Brenmoor Pty Ltd").isDir());
    }

    void missingKeyIsNotFound()
    {
        Key key;
        QCOMPARE(openKey("SOFTWARE\\Nobody", KeyRead, key), long(NotFound));
        QVERIFY(!key.isOpen());
    }

    void keyNamesIgnoreCaseAndLeadingSeparators()
    {
        Key key;
        bool created = false;
        // The leading double backslash is dropped, and created reports that the key did not exist
        // before.
        QCOMPARE(createKey("\\\\SOFTWARE\\Brenmoor Pty Ltd\\App 1.1", KeyWrite, key, &created), long(Success));
        QVERIFY(created);
        QCOMPARE(setString(key, "Backup Directory", "C:\\"), long(Success));
        QCOMPARE(closeKey(key), long(Success));

        // The same key in another case: created is now false, showing the existing folder was
        // found.
        QCOMPARE(createKey("software\\BRENMOOR PTY LTD\\app 1.1", KeyWrite, key, &created), long(Success));
        QVERIFY(!created);
        QCOMPARE(openKey("Software\\brenmoor pty ltd\\APP 1.1", KeyRead, key), long(Success));
        QString value;
        // Value names match without regard to case too.
        QCOMPARE(queryString(key, "BACKUP DIRECTORY", value), long(Success));
        QCOMPARE(value, QString("C:\\"));
        // One folder per key, whatever spelling found it.
        QCOMPARE(QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList("SOFTWARE"));
    }

    // Rows cover characters that an escaping scheme must handle: '=', backslashes, CR, LF, tab, a
    // literal backslash-n, an empty value, an empty name, non-ASCII text and a trailing backslash.
    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("path") << "DataFileLocation" << "/opt/orbelo/VRD.MDB";
        QTest::newRow("backslashes") << "Backup Directory" << "C:\\\\server\\share\\";
        QTest::newRow("equals in both") << "a=b" << "DSN=x;UID=y";
        QTest::newRow("line breaks and tabs") << "multi\nline" << "one\r\ntwo\tthree\\n";
        QTest::newRow("empty value") << "Blank" << "";
        QTest::newRow("default value") << "" << "default";
        QTest::newRow("non-latin") << QString::fromUtf8("Grüße") << QString::fromUtf8("Zürich €");
        QTest::newRow("trailing backslash in name") << "name\\" << "=";
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        Key key;
        QCOMPARE(createKey("SOFTWARE\\Test", KeyWrite, key), long(Success));
        // Neighbours written before and after the tested value would read back wrong if its
        // escaping spilled into adjacent entries.
        QCOMPARE(setString(key, "Before", "1"), long(Success));
        QCOMPARE(setString(key, name, value), long(Success));
        QCOMPARE(setString(key, "After", "2"), long(Success));

        Key reader;
        QCOMPARE(openKey("SOFTWARE\\Test", KeyRead, reader), long(Success));
        // Pre-filled so the empty-value row proves queryString really wrote an empty result.
        QString read = "stale";
        QCOMPARE(queryString(reader, name, read), long(Success));
        QCOMPARE(read, value);
        QCOMPARE(queryString(reader, "Before", read), long(Success));
        QCOMPARE(read, QString("1"));
        QCOMPARE(queryString(reader, "After", read), long(Success));
        QCOMPARE(read, QString("2"));
    }

    void onDiskFormIsTheDocumentedOne()
    {
        Key key;
        QCOMPARE(createKey("SOFTWARE\\Brenmoor Pty Ltd\\App", KeyWrite, key), long(Success));
        QCOMPARE(setString(key, "DataFileLocation", "/opt/orbelo/VRD.MDB"), long(Success));
        QCOMPARE(setString(key, "Backup Directory", "C:\\"), long(Success));
        QCOMPARE(setString(key, "x=y", "a\tb\nc"), long(Success));
        QCOMPARE(setString(key, "datafilelocation", "/srv/VRD.MDB"), long(Success));
        // The expected text is a header line, then one name=value line per value. Rewriting
        // "datafilelocation" replaced the existing entry in place and kept its first spelling. A
        // backslash is written as two, '=' in a name as \=, and tab and newline as \t and \n.
        QCOMPARE(fileText(m_root + "/SOFTWARE/Brenmoor Pty Ltd/App/.values"),
                 QString("ORBELO-REGSTORE 1\n"
                         "DataFileLocation=/srv/VRD.MDB\n"
                         "Backup Directory=C:\\\\\n"
                         "x\\=y=a\\tb\\nc\n"));
    }

    void whatTheStoreMakesIsTheUsersAlone_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("mode");
        // Rows give the expected permission bits: a folder that already existed keeps 0755, and
        // everything the store makes is 0700 for folders and 0600 for files.
        QTest::newRow("existing folder keeps its mode") << "config" << 0755;
        QTest::newRow("folder made above the root") << "config/orbelo" << 0700;
        QTest::newRow("root") << "config/orbelo/registry" << 0700;
        QTest::newRow("lock file") << "config/orbelo/registry/.lock" << 0600;
        QTest::newRow("key folder") << "config/orbelo/registry/SOFTWARE" << 0700;
        QTest::newRow("sub-key folder") << "config/orbelo/registry/SOFTWARE/Test" << 0700;
        QTest::newRow("values file") << "config/orbelo/registry/SOFTWARE/Test/.values" << 0600;
        // SOFTWARE/.values is written twice in the test body, so this row checks that the mode is
        // still 0600 after the file is rewritten.
        QTest::newRow("values file written again") << "config/orbelo/registry/SOFTWARE/.values" << 0600;
    }
    void whatTheStoreMakesIsTheUsersAlone()
    {
        QFETCH(QString, path);
        QFETCH(int, mode);
        QVERIFY(QDir().mkpath(m_dir->filePath("config")));
        // Sets config explicitly to 0755 so the first row has a known mode that the store must
        // leave as it is.
        QCOMPARE(::chmod(QFile::encodeName(m_dir->filePath("config")).constData(), 0755), 0);
        qputenv(RootEnvironmentVariable, m_dir->filePath("config/orbelo/registry").toUtf8());
        {
            // The store calls run inside this scope, and the modes are checked only after the
            // PermissiveUmask object has gone.
            const PermissiveUmask umask;
            Key key;
            QCOMPARE(createKey("SOFTWARE\\Test", KeyWrite, key), long(Success));
            QCOMPARE(setString(key, "v", "1"), long(Success));
            QCOMPARE(createKey("SOFTWARE", KeyWrite, key), long(Success));
            QCOMPARE(setString(key, "v", "1"), long(Success));
            QCOMPARE(setString(key, "w", "2"), long(Success));
        }
        // Compared as an octal string, so 0700 must come back as "700".
        QCOMPARE(PermissiveUmask::modeOf(m_dir->filePath(path)), QString::number(mode, 8));
    }

    void hostileKeyNamesStayInsideTheRoot_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        // Rows map raw names to expected folders. A leading dot becomes %2E, '/' becomes %2F and
        // '%' becomes %25. In "..\\..\\escape" only the first dot of each component is encoded,
        // which is enough to stop ".." from naming the parent.
        QTest::newRow("dot dot") << "..\\..\\escape" << "%2E./%2E./escape";
        QTest::newRow("slash") << "SOFTWARE\\a/b" << "SOFTWARE/a%2Fb";
        QTest::newRow("dot file") << ".values" << "%2Evalues";
        QTest::newRow("percent") << "100%" << "100%25";
    }
    void hostileKeyNamesStayInsideTheRoot()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        Key key;
        QCOMPARE(createKey(path, KeyWrite, key), long(Success));
        QCOMPARE(setString(key, "v", "1"), long(Success));
        // The values file must sit in the encoded folder under m_root, not wherever the raw name
        // would point.
        QVERIFY(QFileInfo(m_root + "/" + folder + "/.values").isFile());
        // Opening by the raw name must encode it the same way and reach the same folder.
        QCOMPARE(openKey(path, KeyRead, key), long(Success));
        QString value;
        QCOMPARE(queryString(key, "v", value), long(Success));
        QCOMPARE(value, QString("1"));
    }

    void missingValueIsNotFoundAndLeavesTheTextAlone()
    {
        Key key;
        QCOMPARE(createKey("SOFTWARE\\Test", KeyRead, key), long(Success));
        QString value = "unchanged";
        QCOMPARE(queryString(key, "Nothing", value), long(NotFound));
        QCOMPARE(value, QString("unchanged"));
    }

    // The mask belongs to the handle, not the key. Two handles on one key get different rights:
    // read-only cannot set, and write-only cannot query.
    void accessMaskIsHonoured()
    {
        Key readOnly;
        QCOMPARE(createKey("SOFTWARE\\Test", KeyRead, readOnly), long(Success));
        QCOMPARE(setString(readOnly, "v", "1"), long(AccessDenied));
        Key writeOnly;
        QCOMPARE(openKey("SOFTWARE\\Test", KeyWrite, writeOnly), long(Success));
        QCOMPARE(setString(writeOnly, "v", "1"), long(Success));
        QString value;
        QCOMPARE(queryString(writeOnly, "v", value), long(AccessDenied));
        QCOMPARE(queryString(readOnly, "v", value), long(Success));
    }

    // The root's parent is a regular file, so no folder can be made. createKey reports
    // AccessDenied, while lookups report NotFound.
    void rootUnderARegularFile()
    {
        QFile blocker(m_dir->filePath("plain-file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv(RootEnvironmentVariable, m_dir->filePath("plain-file/registry").toUtf8());
        Key key;
        QCOMPARE(createKey("SOFTWARE\\Brenmoor Pty Ltd", KeyRead, key), long(AccessDenied));
        QVERIFY(!key.isOpen());
        QCOMPARE(openKey("SOFTWARE\\Brenmoor Pty Ltd", KeyRead, key), long(NotFound));
        // A Key built straight from a name and mask, without createKey or openKey, still has its
        // path resolved by setString.
        QCOMPARE(setString(Key{"SOFTWARE\\Brenmoor Pty Ltd", KeyWrite}, "v", "1"), long(NotFound));
    }

    void keyFolderThatCannotHoldItsValuesFile()
    {
        Key key;
        QCOMPARE(createKey("SOFTWARE\\Test", KeyWrite, key), long(Success));
        // A folder where the values file belongs: the write cannot land, and says so.
        QVERIFY(QDir().mkpath(m_root + "/SOFTWARE/Test/.values"));
        QCOMPARE(setString(key, "v", "1"), long(AccessDenied));
    }

    // Closing a never-opened handle, querying through a handle with an empty path, a name made
    // only of separators, and deleting with an empty name all report NotFound.
    void notOpenHandlesAndEmptyPaths()
    {
        Key key;
        QCOMPARE(closeKey(key), long(NotFound));
        QString value;
        QCOMPARE(queryString(Key{{}, KeyRead}, "v", value), long(NotFound));
        QCOMPARE(createKey("\\\\", KeyWrite, key), long(NotFound));
        QCOMPARE(deleteKeyTree(""), long(NotFound));
    }

    void twoProcessesChangingOneKeyLoseNothing()
    {
        // Two spellings of the same keys, written at once by two processes.
        QProcess first, second;
        // Starts this same executable; main sees HammerSwitch and runs hammer instead of the
        // tests.
        first.start(QCoreApplication::applicationFilePath(),
                    {HammerSwitch, "SOFTWARE\\Race2", "Round", "a", QString::number(HammerRounds)});
        second.start(QCoreApplication::applicationFilePath(),
                     {HammerSwitch, "SOFTWARE\\RACE2", "ROUND", "b", QString::number(HammerRounds)});
        for (QProcess *process : {&first, &second}) {
            // Waits up to 120 seconds for each process and shows its stderr, the list of failed
            // calls, as the failure message.
            QVERIFY(process->waitForFinished(120000));
            QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                     process->readAllStandardError().constData());
        }

        // Two case spellings of the race key must still share exactly one folder under SOFTWARE.
        QCOMPARE(QDir(m_root + "/SOFTWARE").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
        Key key;
        QCOMPARE(openKey("software\\race2", KeyRead, key), long(Success));
        for (int round = 0; round < HammerRounds; ++round) {
            for (const QString prefix : {"a", "b"}) {
                QString value;
                QCOMPARE(queryString(key, prefix + QString::number(round), value), long(Success));
                Key own;
                // Uses lowercase "round", a third spelling that neither writer used.
                QCOMPARE(openKey("SOFTWARE\\Race2\\round" + QString::number(round), KeyRead, own), long(Success));
                QCOMPARE(queryString(own, prefix, value), long(Success));
                QCOMPARE(value, QString::number(round));
            }
        }
        // The folder's stored spelling depends on which process created it first, so the test
        // takes whatever single entry is there.
        const QString raceFolder = QDir(m_root + "/SOFTWARE").entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
        QCOMPARE(QDir(m_root + "/SOFTWARE/" + raceFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
                 HammerRounds);
        // No temporary ".values.*" file may remain anywhere once both writers are done.
        QDirIterator leftovers(m_root, {".values.*"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY(!leftovers.hasNext());
    }

    void aKilledWritersTemporaryFilesAreCleanedUp()
    {
        Key key;
        QCOMPARE(createKey("SOFTWARE\\Test", KeyWrite, key), long(Success));
        QCOMPARE(setString(key, "v", "1"), long(Success));
        // The names match the ".values.*" pattern and hold a half-finished values text, as a
        // killed writer might leave.
        for (const QString name : {".values.new", ".values.Ab3xYz"}) {
            QFile leftover(m_root + "/SOFTWARE/Test/" + name);
            QVERIFY(leftover.open(QIODevice::WriteOnly));
            leftover.write("ORBELO-REGSTORE 1\nv=half");
        }

        QCOMPARE(setString(key, "w", "2"), long(Success));

        QCOMPARE(QDir(m_root + "/SOFTWARE/Test").entryList(QDir::Files | QDir::Hidden), QStringList(".values"));
        // Only the real values file remains, and its content shows nothing from the leftovers was
        // merged in.
        QCOMPARE(fileText(m_root + "/SOFTWARE/Test/.values"), QString("ORBELO-REGSTORE 1\nv=1\nw=2\n"));
    }

    void foldersOpenToOthersAreRefused_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<bool>("refused");
        const std::pair<const char *, const char *> folders[] = {
            {"root", ""}, {"key folder", "/SOFTWARE"}, {"sub-key folder", "/SOFTWARE/Test"}};
        // The "root" row has an empty folder, so the path is m_root itself.
        for (const auto &[what, folder] : folders) {
            for (const int mode : {0777, 0775, 0770, 0755, 0700})
                QTest::addRow("%s %o", what, mode) << folder << mode << false << ((mode & 022) != 0);
            QTest::addRow("%s of another user", what) << folder << 0700 << true << true;
        }
    }
    void foldersOpenToOthersAreRefused()
    {
        QFETCH(QString, folder);
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        QFETCH(bool, refused);
        // chown to another user needs root privileges.
        if (otherOwner && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        Key key;
        QCOMPARE(createKey("SOFTWARE\\Test", KeyRead | KeyWrite, key), long(Success));
        QCOMPARE(setString(key, "v", "1"), long(Success));
        const QByteArray path = QFile::encodeName(m_root + folder);
        if (otherOwner)
            QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(path.constData(), mode), 0);

        const long expected = refused ? AccessDenied : Success;
        Key opened;
        QCOMPARE(openKey("SOFTWARE\\Test", KeyRead, opened), expected);
        QString value;
        // Uses the handle opened before the change, so the check has to happen on each call, not
        // only at open.
        QCOMPARE(queryString(key, "v", value), expected);
        QCOMPARE(setString(key, "v", "2"), expected);
        Key below;
        QCOMPARE(createKey("SOFTWARE\\Test\\Below", KeyWrite, below), expected);
        QCOMPARE(QFileInfo(m_root + "/SOFTWARE/Test/Below").exists(), !refused);
        // A refused setString must leave the old value 1 in place.
        QCOMPARE(fileText(m_root + "/SOFTWARE/Test/.values"),
                 QString("ORBELO-REGSTORE 1\nv=%1\n").arg(refused ? 1 : 2));
        // Success is possible only if the accepted case really created Below.
        QCOMPARE(deleteKeyTree("SOFTWARE\\Test\\Below"), refused ? long(AccessDenied) : long(Success));
    }

    void aLockHeldElsewhereIsWaitedForABoundedTime_data()
    {
        QTest::addColumn<bool>("setValue");
        // Both rows are operations that take the root's lock.
        QTest::newRow("create key") << false;
        QTest::newRow("set value") << true;
    }
    void aLockHeldElsewhereIsWaitedForABoundedTime()
    {
        QFETCH(bool, setValue);
        Key key;
        QCOMPARE(createKey("SOFTWARE\\Test", KeyWrite, key), long(Success));
        const auto change = [&] {
            Key other;
            return setValue ? setString(key, "v", "1") : createKey("SOFTWARE\\Other", KeyWrite, other);
        };
        QProcess holder;
        // The lock file was made by the createKey above; the helper locks it from a separate
        // process.
        holder.start(QCoreApplication::applicationFilePath(), {HoldLockSwitch, m_root + "/.lock"});
        // Waits for "held" so the timing below starts only once the lock is really taken.
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

        QElapsedTimer waited;
        waited.start();
        // The blocked change must give up with AccessDenied, and within 15 seconds, rather than
        // wait for the lock forever.
        QCOMPARE(change(), long(AccessDenied));
        QVERIFY(waited.elapsed() < 15000);

        // Closing stdin ends the helper's poll, so it exits and releases the lock, after which the
        // same change must succeed.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(change(), long(Success));
    }

    void aLinkAtTheLockIsNotFollowed()
    {
        Key key;
        QCOMPARE(createKey("SOFTWARE\\Test", KeyWrite, key), long(Success));
        const QString target = m_dir->filePath("planted");
        QVERIFY(QFile::remove(m_root + "/.lock"));
        // Replaces the lock file with a symlink to a path that does not exist.
        QVERIFY(QFile::link(target, m_root + "/.lock"));

        Key other;
        QCOMPARE(createKey("SOFTWARE\\Other", KeyWrite, other), long(AccessDenied));
        QCOMPARE(setString(key, "v", "1"), long(AccessDenied));
        // The link's target was never created, so the lock was not opened through the link.
        QVERIFY(!QFileInfo::exists(target));
    }

    void aLinkPlantedAgainAndAgainIsNeverWrittenThrough()
    {
        Key key;
        QCOMPARE(createKey("SOFTWARE\\Test", KeyWrite, key), long(Success));
        const QString victim = m_dir->filePath("victim");
        QFile victimFile(victim);
        QVERIFY(victimFile.open(QIODevice::WriteOnly));
        victimFile.write("the victim's own data\n");
        victimFile.close();
        // Another user who can write the key's folder plants a link at the old fixed temporary name
        // whenever there is none.
        const QByteArray target = QFile::encodeName(victim);
        const QByteArray link = QFile::encodeName(m_root + "/SOFTWARE/Test/.values.new");
        std::atomic<bool> stop = false;
        // Loops symlink; each call fails while a link already exists, so a new link appears soon
        // after any is removed.
        std::thread planter([&] {
            while (!stop)
                ::symlink(target.constData(), link.constData());
        });
        const auto stopPlanter = [&] {
            stop = true;
            planter.join();
        };
        // If a QCOMPARE returns early, the guard still stops and joins the thread; destroying a
        // joinable std::thread would call std::terminate.
        auto stopOnFailure = qScopeGuard(stopPlanter);

        const QString values = m_root + "/SOFTWARE/Test/.values";
        for (int round = 0; round < 200; ++round) {
            QCOMPARE(setString(key, "v", QString::number(round)), long(Success));
            struct stat info;
            // lstat does not follow links, so this checks that .values itself is a regular file
            // after every write.
            QCOMPARE(::lstat(QFile::encodeName(values).constData(), &info), 0);
            QVERIFY2(S_ISREG(info.st_mode), qPrintable(QString("round %1").arg(round)));
        }
        // The guard is dismissed so the planter is stopped and joined exactly once before the
        // final checks.
        stopOnFailure.dismiss();
        stopPlanter();

        QCOMPARE(fileText(victim), QString("the victim's own data\n"));
        // The last round wrote 199.
        QCOMPARE(fileText(values), QString("ORBELO-REGSTORE 1\nv=199\n"));
    }

    void deletedKeyIsGoneForOpenHandlesToo()
    {
        Key key;
        QCOMPARE(createKey("SOFTWARE\\Animo3\\Sub", KeyRead | KeyWrite, key), long(Success));
        QCOMPARE(setString(key, "v", "1"), long(Success));
        // Deletes the parent key, spelled in another case, while a handle on its sub-key is still
        // open.
        QCOMPARE(deleteKeyTree("software\\animo3"), long(Success));
        QString value;
        QCOMPARE(queryString(key, "v", value), long(NotFound));
        QCOMPARE(openKey("SOFTWARE\\Animo3", KeyRead, key), long(NotFound));
        QCOMPARE(deleteKeyTree("SOFTWARE\\Animo3"), long(NotFound));
        // Only the deleted tree goes; its parent folder stays.
        QVERIFY(QFileInfo(m_root + "/SOFTWARE").isDir());
    }
};

int main(int argc, char *argv[])
{
    // The application object must exist before arguments() can be used.
    QCoreApplication application(argc, argv);
    // The helper switches are checked before QTest sees the arguments. holdLock also needs a path,
    // hence argc > 2.
    if (argc > 1 && qstrcmp(argv[1], HammerSwitch) == 0)
        return hammer(application.arguments().mid(2));
    if (argc > 2 && qstrcmp(argv[1], HoldLockSwitch) == 0)
        return holdLock(application.arguments().at(2));
    RegStoreTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_regstore.moc"
