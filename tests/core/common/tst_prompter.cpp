/*
 * Checks the prompter layer. Prompter::defaultAnswer picks the answer for each set of buttons.
 * AutoPrompter answers every box without showing it and appends one tab-separated line per box
 * (kind, title, text) to a transcript file. If that file cannot be opened, or its name is not a
 * regular file, the same line goes to stderr instead. AppContext uses AutoPrompter once the
 * environment variable names a transcript.
 */
#include "core/common/AppContext.h"
#include "core/common/Prompter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every permission bit of group and others; the transcript must carry none of them.
const QFile::Permissions AnyoneButOwner =
    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// Sends this process's stderr to another file while it lives.
class StderrTo
{
public:
    // dup keeps the real stderr so the destructor can restore it. dup2 then points descriptor 2 at
    // fd for the whole process, so the redirect also covers writes made from other threads.
    explicit StderrTo(int fd) : m_saved(::dup(STDERR_FILENO)) { ::dup2(fd, STDERR_FILENO); }
    ~StderrTo()
    {
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }

private:
    // Copy of the original stderr descriptor, put back and closed by the destructor.
    int m_saved;
};

} // namespace

class PrompterTest : public QObject
{
    Q_OBJECT
private slots:
    void defaultAnswers_data()
    {
        QTest::addColumn<Prompt::Buttons>("buttons");
        QTest::addColumn<Prompt::Answer>("answer");
        // The default is the first button of each set: Ok, Ok, Yes and Retry.
        QTest::newRow("ok") << Prompt::Buttons::Ok << Prompt::Answer::Ok;
        QTest::newRow("ok/cancel") << Prompt::Buttons::OkCancel << Prompt::Answer::Ok;
        QTest::newRow("yes/no") << Prompt::Buttons::YesNo << Prompt::Answer::Yes;
        QTest::newRow("retry/cancel") << Prompt::Buttons::RetryCancel << Prompt::Answer::Retry;
    }
    void defaultAnswers()
    {
        QFETCH(Prompt::Buttons, buttons);
        QFETCH(Prompt::Answer, answer);
        QCOMPARE(Prompter::defaultAnswer(buttons), answer);
    }

    void autoPrompterWritesEveryBoxAndNeverRevealsPasswordAnswers()
    {
        QTemporaryDir dir;
        const QString transcript = dir.filePath("boxes.txt");
        AutoPrompter prompter(transcript);
        // The box returns the default Yes, and its text is written on one line: "Line one\nline
        // two" becomes "Line one line two".
        QCOMPARE(prompter.message({"Line one\nline two", "Title", Prompt::Icon::Critical, Prompt::Buttons::YesNo}),
                 Prompt::Answer::Yes);
        // A plain input returns its default "Bob". A password input returns no answer. In both
        // cases the transcript line holds only kind, title and question, never an answer.
        QCOMPARE(prompter.input({"Name?", "Ask", "Bob", false}), std::optional<QString>("Bob"));
        QCOMPARE(prompter.input({"Password?", "Lock", "", true}), std::nullopt);

        QFile file(transcript);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines, QStringList({"message\tTitle\tLine one line two", "input\tAsk\tName?",
                                     "password\tLock\tPassword?"}));
        // Masking with AnyoneButOwner leaves no bit set, so only the owner can read the
        // transcript.
        QCOMPARE(file.permissions() & AnyoneButOwner, QFile::Permissions());
    }

    void aBoxTheTranscriptCannotTakeGoesToStderr()
    {
        QTemporaryDir dir;
        // A plain file named "program" makes "program/boxes.txt" impossible to create, because its
        // parent is not a folder.
        QFile notAFolder(dir.filePath("program"));
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        notAFolder.close();
        QTemporaryFile captured;
        QVERIFY(captured.open());
        {
            // The block ends before the captured file is read, so the destructor has already
            // restored stderr.
            StderrTo redirect(captured.handle());
            AutoPrompter prompter(dir.filePath("program/boxes.txt"));
            QCOMPARE(prompter.message({"Program is already running.", "", Prompt::Icon::None, Prompt::Buttons::Ok}),
                     Prompt::Answer::Ok);
        }
        QFile written(captured.fileName());
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The stderr line keeps the transcript format. The empty title leaves two tabs side by
        // side.
        QCOMPARE(written.readAll(), QByteArray("message\t\tProgram is already running.\n"));
    }

    // What another user can put at the transcript's name in a program folder open to them: the box goes to
    // stderr at once, and nothing reaches what the name points at.
    void aTranscriptThatIsNoRegularFileIsNotWritten_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to a file") << "link";
        QTest::newRow("link to nowhere") << "dangling link";
        QTest::newRow("folder") << "folder";
    }
    void aTranscriptThatIsNoRegularFileIsNotWritten()
    {
        QFETCH(QString, planted);
        QTemporaryDir dir;
        const QString transcript = dir.filePath("boxes.txt");
        const QByteArray name = QFile::encodeName(transcript);
        const QString target = dir.filePath("victim.txt");
        QFile victim(target);
        QVERIFY(victim.open(QIODevice::WriteOnly));
        QCOMPARE(victim.write("kept\n"), 5);
        victim.close();
        // Each row puts its object at the transcript's name before any box is answered.
        if (planted == "fifo")
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else if (planted == "link")
            QCOMPARE(::symlink(QFile::encodeName(target).constData(), name.constData()), 0);
        else if (planted == "dangling link")
            QCOMPARE(::symlink(QFile::encodeName(dir.filePath("nowhere")).constData(), name.constData()), 0);
        else
            QVERIFY(QDir(dir.path()).mkdir("boxes.txt"));
        QTemporaryFile captured;
        QVERIFY(captured.open());

        // The box runs on another thread, so a write that blocks on the FIFO holds up only that
        // thread, and wait_for bounds it at five seconds.
        auto boxed = std::async(std::launch::async, [&] {
            StderrTo redirect(captured.handle());
            AutoPrompter(transcript).message({"Program start failure.", "", Prompt::Icon::None, Prompt::Buttons::Ok});
        });
        if (boxed.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // A reader lets the waiting box through, so the test fails instead of hanging.
            const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
            // The future is waited for before the test returns because the lambda captures locals
            // by reference.
            boxed.wait();
            ::close(reader);
            QFAIL("the box waited on the transcript");
        }

        QFile written(captured.fileName());
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The box went to stderr in every row.
        QCOMPARE(written.readAll(), QByteArray("message\t\tProgram start failure.\n"));
        QVERIFY(victim.open(QIODevice::ReadOnly));
        // The linked file keeps its content, and the dangling link's target is never created.
        QCOMPARE(victim.readAll(), QByteArray("kept\n"));
        QVERIFY(!QFileInfo::exists(dir.filePath("nowhere")));
    }

    void environmentSwitchesOnTheAutomaticMode()
    {
        QTemporaryDir dir;
        // The variable is set before AppContext is built, and the transcript exists after one box.
        // It is unset again afterwards so later tests in this process do not run in the automatic
        // mode.
        qputenv(AutoPrompter::EnvironmentVariable, dir.filePath("auto.txt").toLocal8Bit());
        AppContext context;
        context.prompter().message({"Hello", "T", Prompt::Icon::None, Prompt::Buttons::Ok});
        qunsetenv(AutoPrompter::EnvironmentVariable);
        QVERIFY(QFile::exists(dir.filePath("auto.txt")));
    }
};

QTEST_MAIN(PrompterTest)
#include "tst_prompter.moc"
