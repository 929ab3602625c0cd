#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>

// One posterm as a child process: starts it on a free loopback port and collects the caller numbers it
// prints.
class PosTermProcess : public QObject
{
    Q_OBJECT

public:
    explicit PosTermProcess(QObject *parent = nullptr);
    ~PosTermProcess() override;

    static QString executable();

    // Starts posterm and waits until it listens.
    bool start();
    quint16 port() const { return m_port; }
    QStringList numbers() const { return m_numbers; }

signals:
    void numberReceived(const QString &number);

private:
    void readOutput();

    QProcess m_process;
    QByteArray m_pending;
    QStringList m_numbers;
    quint16 m_port = 0;
};
