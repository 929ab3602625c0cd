#pragma once

#include "platform/winsock/WinsockStatus.h"

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>

// One caller-ID exchange with the POS terminal of one ring row: connect, "Protocol=1", "OK",
// "CID=<number>", "OK", close. Replies are judged as whole lines, however TCP splits them. The exchange
// only connects out, so there are no connection requests to trace.
class PosExchange final : public QObject
{
    Q_OBJECT

public:
    explicit PosExchange(QString callerNumber, QObject *parent = nullptr);

    void start(const QString &host, quint16 port);
    // Ends the exchange without a trace, as when a newer exchange for the same row takes over.
    void cutOff();

    WinsockStatus::State state() const;
    // The remote host and its address, for the status display while connected.
    QString remoteDetails() const;

    // The number that follows "CID=": the user part of a "scheme:user@host" address, never a control character.
    static QString cidNumber(const QString &callerNumber);

    // The terminal's replies are a few bytes; anything longer is no reply of a terminal.
    static constexpr qsizetype MaxReceiveBuffer = 256;

signals:
    // One line for the TCP log.
    void traced(const QString &text);
    // The terminal refused the connection (10061); the text is the status display's.
    void connectionRefused(const QString &text);
    // A fault the operator is told of in a box. The exchange never shows it itself: a box runs an event
    // loop, and the exchange (with its socket, whose signal is still on the stack) may be cut off and
    // deleted under it.
    void errorBox(const QString &text);

private:
    enum class Step { AwaitingFirstOk, AwaitingSecondOk, Done };

    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onBytesWritten(qint64 bytes);

    // Judges the reply received since the program last spoke, once its line is complete; false when the
    // terminal said something wrong.
    bool judgeCompleteLines();
    bool sendCallerNumber();
    void complete();
    void rejectReply();

    QTcpSocket m_socket;
    QString m_host;
    QString m_callerNumber;
    // Everything received in this exchange plus the mark "1" once the number went out.
    QByteArray m_buffer;
    qsizetype m_judged = 0;
    Step m_step = Step::AwaitingFirstOk;
    bool m_failed = false;
    bool m_closedByUs = false;
};
