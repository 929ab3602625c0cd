#pragma once

#include "platform/mail/vbSendMail.h"

#include <QSignalSpy>
#include <QtTest>
#include <optional>

// Sends the component's message and waits for its outcome: the failure's explanation, or nothing when it
// was delivered. Only for tests that link the mail component.
inline std::optional<QString> sendAndWait(vbSendMail &mail)
{
    QSignalSpy success(&mail, &vbSendMail::SendSuccesful);
    QSignalSpy failure(&mail, &vbSendMail::SendFailed);
    mail.Send();
    if (!QTest::qWaitFor([&] { return !success.isEmpty() || !failure.isEmpty(); }, 20000))
        return QStringLiteral("no outcome");
    return failure.isEmpty() ? std::nullopt : std::optional<QString>(failure.first().first().toString());
}
