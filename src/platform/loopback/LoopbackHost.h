#pragma once

#include <QString>

// Plain, unencrypted traffic goes only to this computer: the update site over HTTP, the mail server over
// SMTP. This computer is a loopback address (127.0.0.0/8, ::1) or the name "localhost" in any case, which
// the resolver and libcurl answer with loopback addresses. No other name counts, not even "localhost."
// or "localhost.example.com", which a name server may answer with any address.
namespace LoopbackHost {
bool isThisComputer(const QString &host);
} // namespace LoopbackHost
