/*
 * Fetches one file over HTTPS, or over plain HTTP to this computer, with Qt's network manager, and
 * follows redirects by hand under the same address rule. get cancels any running fetch, clears the
 * visited set and starts one deadline timer that covers every redirect hop. start issues each
 * request and connects the reply's header, progress and finish signals. A size or deadline breach
 * is stored in m_refusal before the reply is aborted, so done reports that reason instead of the
 * abort's own error. done turns each finished reply into a finished signal, except a hop that goes
 * on to a redirect.
 */
#include "tools/update/UpdateFetch.h"

#include "platform/loopback/LoopbackHost.h"

#include <QMetaObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <limits>

namespace {
// A transfer that receives nothing for this long has failed.
constexpr int TransferTimeoutMs = 30000;
// Counts redirects, not requests: the visited set also holds the first address, so five redirects
// are followed and a sixth is refused.
constexpr int MostRedirects = 5;
constexpr std::chrono::milliseconds DeadlineGrace(30000);
// With the grace this sets the deadline: for the 64 KiB version file, 30000 + 65536 * 1000 / 65536
// = 31000 ms; for the 256 MiB archive, 30000 + 4096000 = 4126000 ms.
constexpr qint64 LeastBytesPerSecond = 64 * 1024;

// The body is empty; number is a QNetworkReply error code.
FetchResult failure(long number, const QString &description)
{
    return {FetchResult::Outcome::Failed, {}, number, description};
}
} // namespace

UpdateFetch::UpdateFetch(QObject *parent)
    : QObject(parent), m_grace(DeadlineGrace), m_leastBytesPerSecond(LeastBytesPerSecond)
{
    // Single-shot: it fires at most once per fetch, and cancel and done stop it.
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // The message gives the interval in seconds, so 31000 ms reads as 31.
        refuse(m_reply, QNetworkReply::TimeoutError,
               QStringLiteral("The update site did not send the file within %1 seconds")
                   .arg(double(m_deadline.interval()) / 1000));
    });
}

bool UpdateFetch::isAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    // Plain HTTP passes only when the host names this computer; every other scheme is refused.
    return scheme == QLatin1String("http") && LoopbackHost::isThisComputer(url.host());
}

void UpdateFetch::get(const QUrl &url, qint64 maxBytes)
{
    // The previous reply is disconnected, so it can never finish into this fetch.
    cancel();
    m_maxBytes = maxBytes;
    m_visited.clear();
    if (!isAllowed(url)) {
        const FetchResult refused = failure(QNetworkReply::ProtocolUnknownError,
                                            QStringLiteral("The update site must use HTTPS: %1").arg(url.toString()));
        // Queued, so finished reaches the caller only after get returns, as it does for a real
        // transfer; no timer starts and isBusy stays false.
        QMetaObject::invokeMethod(
            this, [this, refused] { emit finished(refused); }, Qt::QueuedConnection);
        return;
    }
    start(url);
    // The rate is the one set at this call. The result is clamped to the largest int because
    // QTimer::start takes int milliseconds.
    const qint64 deadline = m_grace.count() + maxBytes * 1000 / m_leastBytesPerSecond;
    m_deadline.start(int(qMin(deadline, qint64(std::numeric_limits<int>::max()))));
}

void UpdateFetch::start(const QUrl &url)
{
    // Cleared for each hop, so a refusal belongs to the request that raised it.
    m_refusal = {};
    // Recorded before the request, so follow can spot a loop back to any address of this fetch.
    m_visited.insert(url);
    QNetworkRequest request(url);
    // Redirects are followed here: Qt's own following ends some chains with neither an error nor a reply.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Qt fails the reply when no data arrives for this long; this is separate from the overall
    // deadline.
    request.setTransferTimeout(TransferTimeoutMs);
    QNetworkReply *reply = m_network.get(request);
    m_reply = reply;
    // An announced Content-Length refuses an oversized body before it downloads. A missing header
    // reads as 0 and never refuses, so the progress check below is still needed.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        refuseBeyondBound(reply, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    // The running byte count catches bodies whose length was not announced.
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, reply](qint64 received, qint64) { refuseBeyondBound(reply, received); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { done(reply); });
}

std::optional<FetchResult> UpdateFetch::follow(const QUrl &target)
{
    // Checks run in order: address rule, then loop, then count. A loop back to an allowed address
    // is therefore named as a loop even after five hops.
    if (!isAllowed(target))
        return failure(
            QNetworkReply::InsecureRedirectError,
            QStringLiteral("The update site redirects to an address without HTTPS: %1").arg(target.toString()));
    if (m_visited.contains(target))
        return failure(QNetworkReply::TooManyRedirectsError,
                       QStringLiteral("The update site redirects in a loop: %1").arg(target.toString()));
    if (m_visited.size() > MostRedirects)
        return failure(QNetworkReply::TooManyRedirectsError,
                       QStringLiteral("The update site redirects more than %1 times").arg(MostRedirects));
    // nullopt tells done that the fetch goes on with a new reply and must not report yet.
    start(target);
    return std::nullopt;
}

void UpdateFetch::setDeadline(std::chrono::milliseconds grace, qint64 leastBytesPerSecond)
{
    // Only later calls to get read these values; a deadline that is already running keeps its
    // interval.
    m_grace = grace;
    m_leastBytesPerSecond = leastBytesPerSecond;
}

void UpdateFetch::cancel()
{
    // Clearing m_reply first makes isBusy false at once.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    m_deadline.stop();
    if (reply) {
        // Disconnecting before abort keeps the aborted reply's finished signal away from done, so
        // a cancelled fetch emits nothing.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void UpdateFetch::refuse(QNetworkReply *reply, long number, const QString &description)
{
    // The refusal has to be stored before abort, because aborting finishes the reply and done
    // prefers a non-zero errorNumber here over the reply's own error.
    m_refusal = failure(number, description);
    reply->abort();
}

void UpdateFetch::refuseBeyondBound(QNetworkReply *reply, qint64 bytes)
{
    // Only bytes above the bound are refused; a body exactly m_maxBytes long is accepted.
    if (bytes > m_maxBytes)
        refuse(reply, QNetworkReply::UnknownContentError,
               QStringLiteral("The file is larger than %1 bytes").arg(m_maxBytes));
}

void UpdateFetch::done(QNetworkReply *reply)
{
    // Scheduled first, so the reply is released on every path, stale or not.
    reply->deleteLater();
    // A reply that is no longer the running one reports nothing.
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    FetchResult result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    // Order of cases: our refusal, then a 3xx with a target, then any other non-2xx status, then a
    // network error, else success. A 404 becomes NoFile with errorNumber 404, and so does a 3xx
    // with no target. Status 0, where no HTTP answer came, falls through to the error check.
    if (m_refusal.errorNumber != 0) {
        result = m_refusal;
    } else if (status >= 300 && status <= 399 && target.isValid()) {
        // A relative Location is resolved against this hop's address.
        const std::optional<FetchResult> refused = follow(reply->url().resolved(target));
        if (!refused)
            return;
        result = *refused;
    } else if (status != 0 && (status < 200 || status > 299)) {
        result = {FetchResult::Outcome::NoFile, {}, status, QStringLiteral("HTTP status %1").arg(status)};
    } else if (reply->error() != QNetworkReply::NoError) {
        result = failure(reply->error(), reply->errorString());
    } else {
        result = {FetchResult::Outcome::Received, reply->readAll(), 0, {}};
    }
    // Reached only when the fetch ends, so a redirect hop emits neither signal and leaves the
    // deadline running.
    m_deadline.stop();
    emit stateChanged(ResponseCompleted);
    emit finished(result);
}
