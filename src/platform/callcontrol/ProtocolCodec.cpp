/*
 * Turns protocol messages into single JSON lines and back, builds the four message shapes, and
 * maps the CDR and dialog records to JSON objects field by field. Each record has a table of wire
 * names and member pointers. recordToJson and recordFromJson walk that table and let each member's
 * type pick the matching toValue or fromValue overload.
 */
#include "platform/callcontrol/ProtocolCodec.h"

#include <QJsonDocument>

namespace ProtocolCodec {

namespace {

// Names follow DialogInfo; a member left out of this table is neither sent nor read.
const RecordField<DialogInfo> DialogFields[] = {
    {"subscrID", &DialogInfo::subscrID},
    {"callID", &DialogInfo::callID},
    {"direction", &DialogInfo::direction},
    {"dialogState", &DialogInfo::dialogState},
    {"stateEvent", &DialogInfo::stateEvent},
    {"duration", &DialogInfo::duration},
    {"replaces", &DialogInfo::replaces},
    {"callState", &DialogInfo::callState},
    {"referredBy", &DialogInfo::referredBy},
    {"localName", &DialogInfo::localName},
    {"remoteName", &DialogInfo::remoteName},
    {"callType", &DialogInfo::callType},
};

// One overload exists per member type in RecordField's variant, since std::visit instantiates the
// lambda for each.
QJsonValue toValue(const QString &text) { return text; }
QJsonValue toValue(qint16 number) { return number; }
QJsonValue toValue(qint32 number) { return number; }
QJsonValue toValue(bool flag) { return flag; }

// A missing or mistyped key gives empty text, 0 or false.
void fromValue(const QJsonValue &value, QString &text) { text = value.toString(); }
// The JSON number is read as int and then cut to the member's width.
void fromValue(const QJsonValue &value, qint16 &number) { number = qint16(value.toInt()); }
void fromValue(const QJsonValue &value, qint32 &number) { number = qint32(value.toInt()); }
void fromValue(const QJsonValue &value, bool &flag) { flag = value.toBool(); }

template <typename Record, std::size_t N>
QJsonObject recordToJson(const Record &record, const RecordField<Record> (&fields)[N])
{
    QJsonObject object;
    for (const RecordField<Record> &field : fields)
        std::visit([&](auto member) { object.insert(QLatin1String(field.name), toValue(record.*member)); },
                   field.member);
    return object;
}

template <typename Record, std::size_t N>
Record recordFromJson(const QJsonObject &object, const RecordField<Record> (&fields)[N])
{
    Record record;
    for (const RecordField<Record> &field : fields)
        std::visit([&](auto member) { fromValue(object.value(QLatin1String(field.name)), record.*member); },
                   field.member);
    return record;
}

} // namespace

QByteArray encode(const QJsonObject &message)
{
    // Compact JSON has no line breaks of its own, so the added LF ends the only line.
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QJsonObject> decode(const QByteArray &line)
{
    // Trimming drops the LF and any CR or blanks around the text. Invalid JSON and non-object
    // documents both give nothing.
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

QJsonObject request(qint64 seq, const QString &op, const QJsonObject &args)
{
    // Replies echo this seq, which is how call() matches them.
    return {{QStringLiteral("seq"), seq}, {QStringLiteral("op"), op}, {QStringLiteral("args"), args}};
}

QJsonObject reply(qint64 seq, const QJsonValue &result)
{
    // call() accepts a reply with "ok" true and returns its "result".
    return {{QStringLiteral("seq"), seq}, {QStringLiteral("ok"), true}, {QStringLiteral("result"), result}};
}

QJsonObject refusal(qint64 seq, const QString &error)
{
    // With "ok" false, call() returns nothing and does not read the error text.
    return {{QStringLiteral("seq"), seq}, {QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
}

QJsonObject event(const QString &name, const QJsonObject &args)
{
    // takeLine treats any message with an "event" key as an event.
    return {{QStringLiteral("event"), name}, {QStringLiteral("args"), args}};
}

QJsonObject toJson(const CdrRecord &cdr) { return recordToJson(cdr, CdrFields); }
CdrRecord cdrFromJson(const QJsonObject &object) { return recordFromJson(object, CdrFields); }
// One table serves both directions, so dialogFromJson(toJson(d)) == d for any dialog.
QJsonObject toJson(const DialogInfo &dialog) { return recordToJson(dialog, DialogFields); }
DialogInfo dialogFromJson(const QJsonObject &object) { return recordFromJson(object, DialogFields); }

} // namespace ProtocolCodec
