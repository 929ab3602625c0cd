#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <optional>

class QNetworkReply;

// What one fetch brought.
struct FetchResult
{
    enum class Outcome {
        Received, // a 2xx reply: the body is the file
        NoFile,   // the server answered outside 2xx: there is no such file
        Failed,   // no answer: no connection, no trusted certificate, a time-out, a refused address or size
    };
    Outcome outcome = Outcome::Failed;
    QByteArray body;
    long errorNumber = 0; // a QNetworkReply::NetworkError, or the HTTP status of NoFile
    QString description;
};

// Fetches one file of the update site over HTTP(S) at a time. Certificates are checked; plain HTTP goes
// only to this computer (LoopbackHost), and a redirect must keep to the same rule. A body larger than the
// caller's bound is refused, at the headers when they announce it. A fetch that goes silent fails, and so
// does one that is still running at its deadline: a grace plus the time the bound takes at the least rate.
class UpdateFetch : public QObject
{
    Q_OBJECT

public:
    // The transfer's state once the response has arrived whole.
    static constexpr int ResponseCompleted = 12;

    explicit UpdateFetch(QObject *parent = nullptr);

    // Starts fetching `url`; `finished` follows, never before this returns. A running fetch is cancelled.
    void get(const QUrl &url, qint64 maxBytes);
    // The deadline of the fetches that start from now on (the program's: 30 s and 64 KiB a second).
    void setDeadline(std::chrono::milliseconds grace, qint64 leastBytesPerSecond);
    // Stops the running fetch; it reports nothing more.
    void cancel();
    bool isBusy() const { return !m_reply.isNull(); }

    // HTTPS anywhere, plain HTTP only to this computer.
    static bool isAllowed(const QUrl &url);

signals:
    void stateChanged(int state);
    void finished(const FetchResult &result);

private:
    void start(const QUrl &url);
    // Follows a redirect that keeps to the rules, or says why the fetch ends.
    std::optional<FetchResult> follow(const QUrl &target);
    void refuse(QNetworkReply *reply, long number, const QString &description);
    void refuseBeyondBound(QNetworkReply *reply, qint64 bytes);
    void done(QNetworkReply *reply);

    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QSet<QUrl> m_visited; // the running fetch's addresses, redirects included
    qint64 m_maxBytes = 0;
    std::chrono::milliseconds m_grace;
    qint64 m_leastBytesPerSecond;
    QTimer m_deadline;
    FetchResult m_refusal; // set when the fetch was stopped for a reason of ours
};
