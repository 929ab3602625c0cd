#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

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
// only to a loopback address, and a redirect must keep to the same rule. A body larger than the caller's
// bound is refused.
class UpdateFetch : public QObject
{
    Q_OBJECT

public:
    // The transfer's state once the response has arrived whole.
    static constexpr int ResponseCompleted = 12;

    explicit UpdateFetch(QObject *parent = nullptr);

    // Starts fetching `url`; `finished` follows, never before this returns. A running fetch is cancelled.
    void get(const QUrl &url, qint64 maxBytes);
    // Stops the running fetch; it reports nothing more.
    void cancel();
    bool isBusy() const { return !m_reply.isNull(); }

    // HTTPS anywhere, plain HTTP only to a loopback address.
    static bool isAllowed(const QUrl &url);

signals:
    void stateChanged(int state);
    void finished(const FetchResult &result);

private:
    void refuse(QNetworkReply *reply, long number, const QString &description);
    void done(QNetworkReply *reply);

    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    qint64 m_maxBytes = 0;
    FetchResult m_refusal; // set when the fetch was stopped for a reason of ours
};
