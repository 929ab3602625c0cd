/*
 * Builds and runs one libcurl SMTP transfer on the calling thread. run first calls check, then
 * assembles the envelope sender, recipients, headers and a MIME body of base64 parts, sets
 * timeouts, TLS and callbacks, and performs the transfer. A Session shared by the debug and
 * progress callbacks passes filtered protocol lines and whole-percent progress to Events, and lets
 * a cancelled SmtpSockets abort the transfer. On failure the sockets are cut, and the explanation
 * joins libcurl's error text with the server's last 4xx or 5xx reply.
 */
#include "platform/mail/SmtpTransfer.h"

#include "platform/mail/MailHeaders.h"
#include "platform/mail/SmtpSockets.h"
#include "platform/mail/SmtpStatusFilter.h"
#include "platform/loopback/LoopbackHost.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>

#include <curl/curl.h>
#include <memory>

namespace {

// libcurl's limit, in seconds, on the connection phase alone.
constexpr long ConnectTimeoutSeconds = 30;
// With a low-speed limit of 1 byte a second, a transfer that moves less than that for this many
// seconds is aborted as stalled.
constexpr long StalledSeconds = 60;

// One deleter type for all three libcurl resources; overloading picks the matching libcurl free
// call for each CurlPointer.
struct CurlDeleter
{
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
    void operator()(curl_mime *mime) const { curl_mime_free(mime); }
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
template <typename T>
using CurlPointer = std::unique_ptr<T, CurlDeleter>;

// Appends to a list kept alive as long as the transfer.
void append(CurlPointer<curl_slist> &list, const QString &text)
{
    // curl_slist_append returns the list's head, which is new on the first append from null. On
    // failure it returns null and leaves the old list valid, so that list stays owned.
    curl_slist *grown = curl_slist_append(list.get(), text.toUtf8().constData());
    if (grown) {
        (void)list.release();
        list.reset(grown);
    }
}

// What the transfer's callbacks share.
struct Session
{
    // These are references, so the Session must not outlive run's events and sockets; it lives on
    // run's stack.
    const SmtpTransfer::Events &events;
    const SmtpSockets &sockets;
    SmtpStatusFilter filter;
    // Starts at -1 so that the first computed percent, even 0, is reported.
    int lastPercent = -1;
};

int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto &session = *static_cast<Session *>(user);
    SmtpStatusFilter::Direction direction;
    // Only protocol lines (header in and out) reach the filter; returning 0 for other kinds
    // ignores them.
    if (type == CURLINFO_HEADER_IN)
        direction = SmtpStatusFilter::Direction::FromServer;
    else if (type == CURLINFO_HEADER_OUT)
        direction = SmtpStatusFilter::Direction::ToServer;
    else
        return 0;
    for (const QString &line : session.filter.shown(direction, QByteArray(data, qsizetype(size))))
        session.events.status(line);
    return 0;
}

int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
{
    auto &session = *static_cast<Session *>(user);
    // A non-zero return makes libcurl abort the transfer; run then sees the flag and reports the
    // cancellation.
    if (session.sockets.isCancelled())
        return 1;
    // uploadTotal stays 0 until libcurl knows the size; the guard also avoids dividing by zero.
    if (uploadTotal > 0) {
        // Whole percent, e.g. 3000 of 12000 bytes gives 25. It is emitted only when it differs
        // from the last value reported.
        const int percent = int(uploaded * 100 / uploadTotal);
        if (percent != session.lastPercent) {
            session.lastPercent = percent;
            session.events.progress(percent);
        }
    }
    return 0;
}

QString url(const SmtpServer &server)
{
    const QString scheme = server.security == SmtpServer::Security::Smtps ? QStringLiteral("smtps")
                                                                           : QStringLiteral("smtp");
    // A host containing a colon is treated as an IPv6 literal and bracketed, so that the port
    // after it reads unambiguously, e.g. ::1 becomes [::1]:25.
    const QString host = server.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + server.host + QLatin1Char(']')
                                                                 : server.host;
    // The path names this machine in the greeting.
    QString greeting = QSysInfo::machineHostName();
    if (greeting.isEmpty())
        greeting = QStringLiteral("localhost");
    // The greeting name is percent-encoded so that reserved characters in it stay inside the
    // single path segment.
    return scheme + QStringLiteral("://") + host + QLatin1Char(':') + QString::number(server.port) + QLatin1Char('/')
           + QString::fromLatin1(QUrl::toPercentEncoding(greeting));
}

// The body with CR LF line ends, as mail carries it.
QByteArray bodyText(const QString &body)
{
    QString text = body;
    // CR is removed first so that existing CR LF pairs are not doubled: "a\r\nb" becomes "a\nb",
    // then "a\r\nb".
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text.toUtf8();
}

QStringList attachmentPaths(const MailMessage &message)
{
    QStringList paths;
    // Without a delimiter the whole field is one path; otherwise pieces are trimmed, and empty
    // ones, e.g. from a trailing delimiter, are skipped.
    const QStringList parts =
        message.delimiter.isEmpty() ? QStringList{message.attachments} : message.attachments.split(message.delimiter);
    for (const QString &part : parts) {
        const QString path = part.trimmed();
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}

void ensureCurlInitialised()
{
    // A function-local static runs curl_global_init once per process, even with concurrent
    // constructors; its result is not checked here.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

} // namespace

SmtpTransfer::SmtpTransfer(SmtpServer server, MailMessage message, QDateTime moment, Deadline deadline)
    : m_server(std::move(server)), m_message(std::move(message)), m_moment(std::move(moment)), m_deadline(deadline)
{
    ensureCurlInitialised();
}

std::optional<QString> SmtpTransfer::check() const
{
    // Returns the first problem found as readable text, or nothing; run refuses to connect when
    // there is one.
    if (m_server.host.trimmed().isEmpty())
        return QStringLiteral("No mail server is set.");
    if (m_server.security == SmtpServer::Security::None && !LoopbackHost::isThisComputer(m_server.host))
        return QStringLiteral("The mail server %1 must be reached over TLS (STARTTLS or SMTPS); plain SMTP is "
                              "used only on this computer.")
            .arg(m_server.host);
    const QString from = MailHeaders::singleLine(m_message.from).trimmed();
    if (!MailHeaders::isValidAddress(from))
        return QStringLiteral("The sender address \"%1\" is not a valid e-mail address.").arg(from);
    // Every listed address is validated, Reply-To included, but only To must be non-empty: Cc or
    // Bcc alone is refused.
    const QStringList recipients = MailHeaders::addresses(m_message.recipient, m_message.delimiter)
                                   + MailHeaders::addresses(m_message.ccRecipient, m_message.delimiter)
                                   + MailHeaders::addresses(m_message.bccRecipient, m_message.delimiter)
                                   + MailHeaders::addresses(m_message.replyTo, m_message.delimiter);
    for (const QString &address : recipients) {
        if (!MailHeaders::isValidAddress(address))
            return QStringLiteral("\"%1\" is not a valid e-mail address.").arg(address);
    }
    if (MailHeaders::addresses(m_message.recipient, m_message.delimiter).isEmpty())
        return QStringLiteral("The message has no recipient.");
    // Attachments are checked up front so that an unreadable file fails before any connection is
    // made.
    for (const QString &path : attachmentPaths(m_message)) {
        const QFileInfo file(path);
        if (!file.isFile() || !file.isReadable())
            return QStringLiteral("The attachment %1 cannot be read.").arg(path);
    }
    return std::nullopt;
}

qint64 SmtpTransfer::deadlineMs() const
{
    // Counts the body's UTF-8 bytes plus each attachment's size; a file that has since vanished
    // counts as 0.
    qint64 bytes = m_message.body.toUtf8().size();
    for (const QString &path : attachmentPaths(m_message))
        bytes += QFileInfo(path).size();
    bytes = bytes * 4 / 3; // base64
    // E.g. a 1 MiB message becomes 1398101 bytes after base64; at 16384 bytes a second that takes
    // 85333 ms, plus the 60000 ms grace, giving 145333 ms.
    return m_deadline.grace.count() + bytes * 1000 / m_deadline.leastBytesPerSecond;
}

std::optional<QString> SmtpTransfer::run(const Events &events, SmtpSockets &sockets)
{
    if (const auto refusal = check())
        return refusal;

    CurlPointer<CURL> curl(curl_easy_init());
    CurlPointer<curl_mime> mime(curl_mime_init(curl.get()));
    // Either allocation failing ends run before any setup; the CurlPointers free whatever was
    // made.
    if (!curl || !mime)
        return QStringLiteral("The mail component could not start.");

    // The callbacks receive this Session's address, and it stays on the stack until
    // curl_easy_perform returns.
    Session session{events, sockets, {}, -1};
    // libcurl writes its failure text here. Zeroing it first means an empty first byte signals
    // that none was given.
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray address = url(m_server).toUtf8();
    const QByteArray from = QByteArray("<") + MailHeaders::singleLine(m_message.from).trimmed().toUtf8() + '>';

    // The To, Cc and Bcc addresses together form the envelope recipients; Reply-To is not among
    // them.
    CurlPointer<curl_slist> recipients;
    for (const QString &list : {m_message.recipient, m_message.ccRecipient, m_message.bccRecipient})
        for (const QString &recipient : MailHeaders::addresses(list, m_message.delimiter))
            append(recipients, QLatin1Char('<') + recipient + QLatin1Char('>'));
    // libcurl uses the slists in place, so they are held in locals until run returns.
    CurlPointer<curl_slist> headers;
    for (const QString &line : MailHeaders::headers(m_message, m_moment))
        append(headers, line);

    const QByteArray body = bodyText(m_message.body);
    curl_mimepart *text = curl_mime_addpart(mime.get());
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, m_message.asHtml ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8");
    // base64 keeps every part's size known in advance, so the progress has a total to measure against.
    curl_mime_encoder(text, "base64");
    for (const QString &path : attachmentPaths(m_message)) {
        curl_mimepart *part = curl_mime_addpart(mime.get());
        // libcurl reads the file during the transfer, so a file changed after check is sent as it
        // stands then.
        curl_mime_filedata(part, QFile::encodeName(path).constData());
        curl_mime_filename(part, MailHeaders::attachmentName(path).toUtf8().constData());
        curl_mime_type(part, "application/octet-stream");
        curl_mime_encoder(part, "base64");
    }

    CURL *handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    // Stops libcurl from using signals for timeouts, which is required on a worker thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    // The whole transfer, connection included, must finish within the size-based deadline.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(deadlineMs()));
    // These socket callbacks put every socket of the transfer in sockets' set, where cut can reach
    // it from another thread.
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, SmtpSockets::open);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &sockets);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, SmtpSockets::close);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, &sockets);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, StalledSeconds);
    curl_easy_setopt(handle, CURLOPT_USE_SSL,
                     m_server.security == SmtpServer::Security::None ? long(CURLUSESSL_NONE) : long(CURLUSESSL_ALL));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl check that the certificate names the host.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = QFile::encodeName(m_server.caFile);
    // Without a CA file, libcurl's default CA store is used.
    if (!caFile.isEmpty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.constData());
    const QByteArray username = m_server.username.toUtf8();
    const QByteArray password = m_server.password.toUtf8();
    // Credentials are set only when authentication is on; otherwise the mail is sent without
    // logging in.
    if (m_server.useAuthentication) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, username.constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_MIMEPOST, mime.get());
    // Verbose mode is needed for libcurl to call the debug callback at all.
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &session);
    // Enables the xferinfo callback, which reports progress and also checks for cancellation.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &session);

    events.status(QStringLiteral("Connecting to %1:%2").arg(m_server.host).arg(m_server.port));
    const CURLcode result = curl_easy_perform(handle);
    if (result == CURLE_OK)
        return std::nullopt;
    // Cutting lets the QUIT sent when the handle is cleaned up on return fail at once, instead of
    // waiting on a silent server.
    sockets.cut();
    // Checked after the transfer has failed: a cancellation, e.g. onProgress's abort, is reported
    // as such rather than as libcurl's error.
    if (sockets.isCancelled())
        return QStringLiteral("Sending was cancelled.");
    // libcurl's detailed error text is preferred; otherwise the generic text for the code is used.
    QString explanation = errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(result));
    const QString reply = session.filter.lastReply();
    // Only a 4xx or 5xx reply is appended, e.g. a final 550 is added but a 250 is not.
    if (!reply.isEmpty() && (reply.startsWith(QLatin1Char('4')) || reply.startsWith(QLatin1Char('5'))))
        explanation += QStringLiteral("\r\n") + reply;
    return explanation;
}
