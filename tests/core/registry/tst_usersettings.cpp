/*
 * Checks that the per-user settings store keeps what it writes private to the user, and that it
 * neither reads nor writes a settings file planted by someone else. init gives every test row a
 * fresh temporary home and points XDG_CONFIG_HOME below it, so each row starts without a config
 * folder and without settings files. The first test writes through UserSettings while a
 * PermissiveUmask is alive, then compares one path's octal mode per row. The second test plants a
 * link, FIFO, others-writable file or foreign-owned file at the settings name. It then runs the
 * store in a forked child with a deadline, so a blocking open fails the row instead of hanging the
 * run.
 */
#include "core/registry/UserSettings.h"
#include "support/PermissiveUmask.h"
#include "support/TempProgramFolder.h"
#include "support/TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs `work` in a child process, so that a store that waits for ever fails the test instead of holding
// it: 0 when the work returned true, 1 when false, -1 when it had not ended after five seconds.
int inChild(const std::function<bool()> &work)
{
    // The child runs the work and leaves through _exit, which skips atexit handlers and stdio
    // flushing, so the parent's test state is not torn down twice.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(work() ? 0 : 1);
    const QDeadlineTimer deadline(5000);
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so this polls every 10 ms until
    // it ends or the deadline passes.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        QThread::msleep(10);
    }
    // A child ended by a signal, such as a crash, also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// The per-user settings files hold the tray password's hash among others: they are the user's alone.
class UserSettingsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Static so that the capture-free lambda run in the child can call it.
    static void write(const QString &application, const QString &value)
    {
        UserSettings::open(application)->setValue(UserSettings::LogonPasswordKey, value);
    }

private slots:
    // Runs before every data row, so no row sees files left by an earlier one.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(m_dir->filePath("home")));
        // An existing home at 0755 lets the first row check that the store does not tighten
        // folders it did not make.
        QCOMPARE(::chmod(QFile::encodeName(m_dir->filePath("home")).constData(), 0755), 0);
        // Set in this process before any fork, so children inherit it too.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath("home/config")));
    }

    void whatTheSettingsMakeIsTheUsersAlone_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("mode");
        // Modes are octal literals, compared as octal text: 0700 becomes "700".
        QTest::newRow("existing folder keeps its mode") << "home" << 0755;
        QTest::newRow("config folder made for the files") << "home/config" << 0700;
        QTest::newRow("settings file") << "home/config/" + UserSettings::LogonPasswordApplication + ".ini" << 0600;
        QTest::newRow("settings file written again") << "home/config/" + UserSettings::MainApplication + ".ini" << 0600;
    }
    // Every row repeats all three writes in its fresh home and then checks only its own path.
    void whatTheSettingsMakeIsTheUsersAlone()
    {
        QFETCH(QString, path);
        QFETCH(int, mode);
        {
            // The writes happen only while this guard lives; each row's mode must hold in spite of
            // it.
            const PermissiveUmask umask;
            write(UserSettings::LogonPasswordApplication, "hash");
            write(UserSettings::MainApplication, "first");
            // A second write to the same file must keep it at 0600 and replace the value, which
            // the read-back below confirms as "second".
            write(UserSettings::MainApplication, "second");
        }
        QCOMPARE(PermissiveUmask::modeOf(m_dir->filePath(path)), QString::number(mode, 8));
        QCOMPARE(UserSettings::open(UserSettings::MainApplication)->value(UserSettings::LogonPasswordKey).toString(),
                 QString("second"));
    }

    // What another user can put at a settings file's name where they can write the config folder: the
    // program neither reads it nor writes through it, says so once in the general log and goes on with its
    // defaults.
    void aSettingsFileNotTheUsersAloneIsNeitherReadNorWritten_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("link to a file") << "link";
        QTest::newRow("link to nowhere") << "dangling link";
        QTest::newRow("file others can write") << "open file";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("file of another user") << "foreign file";
    }
    void aSettingsFileNotTheUsersAloneIsNeitherReadNorWritten()
    {
        QFETCH(QString, planted);
        // The program folder is needed only for its general log, checked at the end.
        const TempProgramFolder program(TempProgramFolder::DatabaseVersion::None);
        QVERIFY2(program.isValid(), qPrintable(program.errorString()));
        const QString file = m_dir->filePath("home/config/" + UserSettings::LogonPasswordApplication + ".ini");
        const QString target = m_dir->filePath("victim.ini");
        // If this content were ever read, the password value would come back non-empty and the
        // child would report 1.
        const QByteArray values = "[options]\nUsrPassword=planted\n";
        QVERIFY(QDir().mkpath(m_dir->filePath("home/config")));
        QVERIFY(TestFiles::write(target, values));
        const QByteArray name = QFile::encodeName(file);
        if (planted == "link") {
            QCOMPARE(::symlink(QFile::encodeName(target).constData(), name.constData()), 0);
        } else if (planted == "dangling link") {
            QCOMPARE(::symlink(QFile::encodeName(m_dir->filePath("nowhere")).constData(), name.constData()), 0);
        } else if (planted == "open file") {
            QVERIFY(TestFiles::write(file, values));
            QCOMPARE(::chmod(name.constData(), 0666), 0);
        } else if (planted == "fifo") {
            // Opening a FIFO for reading blocks until a writer appears, which is why the store
            // runs in a child with a deadline.
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else {
            // Only root may give a file to uid 1, so other users skip this row.
            if (::geteuid() != 0)
                QSKIP("only root can give a file to another user");
            QVERIFY(TestFiles::write(file, values));
            QCOMPARE(::chmod(name.constData(), 0600), 0);
            QCOMPARE(::chown(name.constData(), 1, 1), 0);
        }
        // Taken before the store runs, so a chmod done through a link or on the planted file shows
        // up as a changed mode.
        const QString mode = PermissiveUmask::modeOf(file);

        // The child returns true only when the value read back is empty, that is, neither the
        // planted value nor "hash" went through the planted file.
        const int used = inChild([] {
            write(UserSettings::LogonPasswordApplication, "hash");
            return UserSettings::open(UserSettings::LogonPasswordApplication)
                ->value(UserSettings::LogonPasswordKey)
                .toString()
                .isEmpty();
        });

        // 0 means the child ended in time and read nothing; -1 would mean it hung, for example on
        // the FIFO.
        QCOMPARE(used, 0);
        QCOMPARE(TestFiles::content(target), values);
        QCOMPARE(PermissiveUmask::modeOf(file), mode);
        if (planted == "open file" || planted == "foreign file")
            QCOMPARE(TestFiles::content(file), values);
        // The dangling link must not have been followed to create its target.
        QVERIFY(!QFileInfo::exists(m_dir->filePath("nowhere")));
        // Exactly one log line names the file, although the child both wrote and read it.
        const QStringList said = program.generalLogTexts().filter(file);
        QCOMPARE(said.size(), 1);
    }
};

QTEST_GUILESS_MAIN(UserSettingsTest)
#include "tst_usersettings.moc"
