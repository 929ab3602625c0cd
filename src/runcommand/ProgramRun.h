#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <memory>

class QSocketNotifier;

// The installed program as the run command runs it: started from its folder, followed when it starts
// itself anew (the setup wizard's Finish, the update's hand-over), closed in order, and how its run ended.
//
// The program that a running program starts detached is orphaned when its starter ends; this process is
// made a child subreaper so that it inherits it. When the followed program ends by itself, a child that
// runs the program's executable or the update's new build is its successor and is followed in its place;
// the run ends when the last one ends, and at once when one crashed. The program runs in a process group
// of its own: Ctrl+C at the terminal reaches only the run command, which closes the program as the desktop
// session's end would.
class ProgramRun : public QObject
{
    Q_OBJECT

public:
    // `executable` lies in the program folder.
    explicit ProgramRun(const QString &executable, QObject *parent = nullptr);
    ~ProgramRun() override;

    // Starts the folder's executable; false when it did not start (errorString() says why).
    bool start(const QStringList &arguments);
    QString errorString() const { return m_process.errorString(); }

    bool isRunning() const { return m_running; }

    // Asks the program to end as the desktop session's end would (SIGTERM), and kills it when it has not
    // ended after the close time. `signalNumber` is the termination signal that ended the run, 0 when the
    // run command closes the program itself.
    void close(int signalNumber = 0);
    // close(0), then waits for the end.
    void closeAndWait();

    // The last program's exit status; 128 plus the signal's number when a signal ended it.
    int exitStatus() const;
    // One line for the terminal: how the run ended.
    QString endingLine() const;

    static constexpr int CloseTimeoutMs = 20000;

signals:
    // The followed program ended and its successor, process `pid`, is followed now.
    void restarted(qint64 pid);
    // The run is over: the last program ended.
    void ended();

private:
    void programEnded(int status, int signalNumber);
    void successorEnded();
    qint64 successor() const;
    bool follow(qint64 pid);
    void stopFollowing();
    void sendSignal(int signalNumber);

    QString m_executable;
    QString m_folder;
    QProcess m_process; // the program started here
    // A successor followed: its process id and process descriptor.
    qint64 m_pid = 0;
    int m_pidfd = -1;
    std::unique_ptr<QSocketNotifier> m_pidfdNotifier;
    QTimer m_closeTimer;
    bool m_running = false;
    bool m_closed = false;
    bool m_killed = false;
    int m_closeSignal = 0;
    int m_status = 0;
    int m_signal = 0;
};
