#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The PBX's own web page for uploading announcement files.
namespace UploadPage {

// "http://" and the server address (a host name or address, with an optional port) and
// "/uploadownmessages.cgi"; nothing when the address is anything else.
std::optional<QUrl> address(const QString &serverAddress);

// Opens the page in the web browser; an address that is no server is logged and nothing starts.
void open(const QString &serverAddress);

} // namespace UploadPage
