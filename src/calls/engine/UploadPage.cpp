#include "calls/engine/UploadPage.h"

#include "core/common/AppContext.h"
#include "core/common/Launcher.h"
#include "core/logs/Log.h"

#include <QRegularExpression>

namespace UploadPage {

namespace {
const QString Path = QStringLiteral("/uploadownmessages.cgi");
} // namespace

std::optional<QUrl> address(const QString &serverAddress)
{
    // A host name, an IPv4 address or a bracketed IPv6 address, then an optional port: nothing that could
    // add a user, a path, a query or an option of the browser.
    static const QRegularExpression server(
        QStringLiteral(R"(^([A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?|\[[0-9A-Fa-f:.]+\])(?::([0-9]{1,5}))?$)"));
    const QRegularExpressionMatch match = server.match(serverAddress.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(match.captured(1), QUrl::StrictMode);
    if (match.hasCaptured(2)) {
        const int port = match.captured(2).toInt();
        if (port < 1 || port > 65535)
            return std::nullopt;
        url.setPort(port);
    }
    url.setPath(Path);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

void open(const QString &serverAddress)
{
    const std::optional<QUrl> url = address(serverAddress);
    if (!url) {
        Log::WriteLog(QStringLiteral("Upload page not opened: the server address is no host name or address"),
                      QStringLiteral("call control main"));
        return;
    }
    AppContext::instance().launcher().start(QStringLiteral("xdg-open"), {url->toString()},
                                            Launcher::WindowStyle::MinimizedFocus);
}

} // namespace UploadPage
