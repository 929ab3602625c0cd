#pragma once

#include "platform/callcontrol/CdrRecord.h"
#include "platform/callcontrol/DialogInfo.h"

#include <QByteArray>
#include <QJsonObject>
#include <optional>

// The JSON-lines form of the PBX protocol (PROTOCOL.md), shared by the component and the simulated PBX.
namespace ProtocolCodec {

// One message as one line, LF-ended.
QByteArray encode(const QJsonObject &message);
// One received line (without or with its LF); nothing when it is no JSON object.
std::optional<QJsonObject> decode(const QByteArray &line);

QJsonObject request(qint64 seq, const QString &op, const QJsonObject &args = {});
QJsonObject reply(qint64 seq, const QJsonValue &result);
QJsonObject refusal(qint64 seq, const QString &error);
QJsonObject event(const QString &name, const QJsonObject &args);

QJsonObject toJson(const CdrRecord &cdr);
CdrRecord cdrFromJson(const QJsonObject &object);
QJsonObject toJson(const DialogInfo &dialog);
DialogInfo dialogFromJson(const QJsonObject &object);

} // namespace ProtocolCodec
