#include "tools/update/UpdateFetch.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
// A transfer that receives nothing for this long has failed.
constexpr int TransferTimeoutMs = 30000;
constexpr int MostRedirects = 5;

FetchResult failure(long number, const QString &description)
{
    return {FetchResult::Outcome::Failed, {}, number, description};
}
} // namespace

UpdateFetch::UpdateFetch(QObject *parent) : QObject(parent) {}

bool UpdateFetch::isAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

void UpdateFetch::get(const QUrl &url, qint64 maxBytes)
{
    cancel();
    m_maxBytes = maxBytes;
    m_refusal = {};
    if (!isAllowed(url)) {
        const FetchResult refused = failure(QNetworkReply::ProtocolUnknownError,
                                            QStringLiteral("The update site must use HTTPS: %1").arg(url.toString()));
        QMetaObject::invokeMethod(
            this, [this, refused] { emit finished(refused); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(MostRedirects);
    request.setTransferTimeout(TransferTimeoutMs);
    QNetworkReply *reply = m_network.get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl &target) {
        if (isAllowed(target))
            emit reply->redirectAllowed();
        else
            refuse(reply, QNetworkReply::InsecureRedirectError,
                   QStringLiteral("The update site redirects to an address without HTTPS: %1").arg(target.toString()));
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        if (received > m_maxBytes || total > m_maxBytes)
            refuse(reply, QNetworkReply::UnknownContentError,
                   QStringLiteral("The file is larger than %1 bytes").arg(m_maxBytes));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { done(reply); });
}

void UpdateFetch::cancel()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void UpdateFetch::refuse(QNetworkReply *reply, long number, const QString &description)
{
    m_refusal = failure(number, description);
    reply->abort();
}

void UpdateFetch::done(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    FetchResult result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_refusal.errorNumber != 0)
        result = m_refusal;
    else if (status != 0 && (status < 200 || status > 299))
        result = {FetchResult::Outcome::NoFile, {}, status, QStringLiteral("HTTP status %1").arg(status)};
    else if (reply->error() != QNetworkReply::NoError)
        result = failure(reply->error(), reply->errorString());
    else
        result = {FetchResult::Outcome::Received, reply->readAll(), 0, {}};
    emit stateChanged(ResponseCompleted);
    emit finished(result);
}
