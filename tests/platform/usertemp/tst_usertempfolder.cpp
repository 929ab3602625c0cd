/*
 * Checks which per-user temporary folder UserTempFolder::path picks and which permissions it
 * leaves on it. Each test gets a fresh temporary folder holding a private runtime folder, and
 * XDG_RUNTIME_DIR and XDG_CACHE_HOME point into it, so the environment alone steers path(). The
 * runtime folder's subfolder comes first and the cache folder's comes next. The answer is empty
 * when neither can be used, and the chosen folder must end at mode 0700.
 */
#include "platform/usertemp/UserTempFolder.h"
#include "support/PermissiveUmask.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t NobodyUid = 65534;

// Reads the bits of the path itself and not of a link's target (lstat). It gives 0 when the path
// cannot be read, so a missing path fails a 0700 check.
mode_t modeOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// chmod sets the mode exactly after mkpath, which is subject to the umask.
bool makeFolder(const QString &path, mode_t mode)
{
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

class UserTempFolderTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_runtime;
    QString m_cache;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_runtime = m_dir->filePath("runtime");
        m_cache = m_dir->filePath("cache");
        // The runtime folder qualifies by default; the cache folder is not made here and is left
        // to path().
        QVERIFY(makeFolder(m_runtime, 0700));
        qputenv("XDG_RUNTIME_DIR", m_runtime.toLocal8Bit());
        qputenv("XDG_CACHE_HOME", m_cache.toLocal8Bit());
    }

    void theRuntimeFolderComesFirst()
    {
        QCOMPARE(UserTempFolder::path(), m_runtime + "/orbelo");
        QCOMPARE(modeOf(m_runtime + "/orbelo"), mode_t(0700));
    }

    void aRuntimeFolderThatIsNotTheUsersAloneIsPassedOver_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<mode_t>("mode");
        // A mode of 0 means nothing is created, so "missing" names a path that does not exist and
        // "unset" clears the variable.
        QTest::newRow("unset") << QString() << mode_t(0);
        QTest::newRow("open to everyone") << "shared" << mode_t(01777);
        QTest::newRow("missing") << "missing" << mode_t(0);
    }
    void aRuntimeFolderThatIsNotTheUsersAloneIsPassedOver()
    {
        QFETCH(QString, runtime);
        QFETCH(mode_t, mode);
        if (mode != 0)
            QVERIFY(makeFolder(m_dir->filePath(runtime), mode));
        // An empty value stands for the unset variable.
        qputenv("XDG_RUNTIME_DIR", runtime.isEmpty() ? QByteArray() : m_dir->filePath(runtime).toLocal8Bit());

        QCOMPARE(UserTempFolder::path(), m_cache + "/orbelo");
        QCOMPARE(modeOf(m_cache + "/orbelo"), mode_t(0700));
    }

    void aCacheFolderMadeForItIsTheUsersAlone()
    {
        qputenv("XDG_RUNTIME_DIR", QByteArray());
        {
            // Under a permissive umask, the cache folder that path() has to create would be open
            // to others unless path() sets its mode itself.
            const PermissiveUmask umask;
            QCOMPARE(UserTempFolder::path(), m_cache + "/orbelo");
        }
        QCOMPARE(modeOf(m_cache), mode_t(0700));
    }

    void anOwnFolderOpenedTooWideIsClosed()
    {
        // An existing folder of the user's at 0755 is kept and narrowed to 0700.
        QVERIFY(makeFolder(m_runtime + "/orbelo", 0755));
        QCOMPARE(UserTempFolder::path(), m_runtime + "/orbelo");
        QCOMPARE(modeOf(m_runtime + "/orbelo"), mode_t(0700));
    }

    void aPlantedLinkIsNeverTheFolder()
    {
        const QString elsewhere = m_dir->filePath("elsewhere");
        QVERIFY(makeFolder(elsewhere, 0700));
        // Both candidates are links to a private folder, and path() must refuse both and answer
        // empty.
        QVERIFY(QFile::link(elsewhere, m_runtime + "/orbelo"));
        QVERIFY(QDir().mkpath(m_cache));
        QVERIFY(QFile::link(elsewhere, m_cache + "/orbelo"));

        QCOMPARE(UserTempFolder::path(), QString());
    }

    void anotherUsersFolderIsNeverTheFolder()
    {
        // Only root can chown a folder to another user, so elsewhere the test is skipped.
        if (::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        QVERIFY(makeFolder(m_runtime + "/orbelo", 0700));
        // Giving the folder to NobodyUid makes the runtime candidate someone else's, so the cache
        // candidate must be chosen.
        QCOMPARE(::chown(QFile::encodeName(m_runtime + "/orbelo").constData(), NobodyUid, NobodyUid), 0);

        QCOMPARE(UserTempFolder::path(), m_cache + "/orbelo");
    }
};

QTEST_GUILESS_MAIN(UserTempFolderTest)
#include "tst_usertempfolder.moc"
