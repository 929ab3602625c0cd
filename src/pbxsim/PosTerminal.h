#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// A POS terminal on the loopback interface: answers each line of the caller-ID exchange with "OK" CR LF
// and records the numbers it receives and the bytes of every connection.
class PosTerminal final : public QObject
{
    Q_OBJECT

public:
    explicit PosTerminal(QObject *parent = nullptr);
    ~PosTerminal() override;

    // Port 0 takes any free port; port() tells which.
    bool listen(quint16 port = 0);
    quint16 port() const;
    QString errorString() const { return m_server.errorString(); }

    // The answer to every line, written piece by piece with a pause between pieces (a reply that TCP
    // splits). The default is the single piece "OK" CR LF.
    void setReply(const QList<QByteArray> &pieces) { m_reply = pieces; }

    QStringList numbers() const { return m_numbers; }
    // The bytes received, one entry per connection, in the order of the connections.
    QList<QByteArray> connections() const { return m_received; }

signals:
    void numberReceived(const QString &number);
    void connectionClosed(int index);

private:
    void acceptConnection();
    void receive(QTcpSocket *socket, int index);
    void reply(QTcpSocket *socket, int piece);

    QTcpServer m_server;
    QList<QByteArray> m_reply;
    QStringList m_numbers;
    QList<QByteArray> m_received;
    QList<QByteArray> m_unanswered; // per connection: the bytes after its last complete line
};
