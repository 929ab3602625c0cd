/*
 * Checks ProtocolCodec, the JSON line form of the call control protocol. CdrRecord and DialogInfo
 * must survive toJson and fromJson with every field. Messages the codec builds must equal
 * hand-written lines field for field, in both directions. encode must frame a message as one line,
 * and decode must reject anything that is not a JSON object. The fixtures give every field a
 * distinct value, so a field swapped with another or lost shows up as a mismatch.
 */
#include "platform/callcontrol/ProtocolCodec.h"

#include <QtTest>

namespace {
// Every field gets its own value, so two fields mixed up in toJson or cdrFromJson cannot go
// unnoticed.
CdrRecord sampleCdr()
{
    CdrRecord cdr;
    cdr.subscrID = "cdr-1";
    cdr.fileType = 2;
    cdr.callStartTime = 1700000000;
    cdr.callDuration = 3725;
    cdr.calledUser = "22";
    cdr.callerUser = "sip:5551@host";
    cdr.callGUID = "guid";
    cdr.callDetails = "details";
    cdr.clirCaller = true;
    cdr.rtpTxPackets = 10;
    cdr.rtpTxCodec = "PCMA";
    cdr.rtpTxPacketSize = 11;
    cdr.rtpRxPackets = 12;
    cdr.rtpRxCodec = "G722";
    cdr.rtpRxPacketSize = 13;
    cdr.rtpRxLost = 14;
    cdr.rtpRxJitter = 15;
    cdr.rtpRxMaxDelay = 16;
    cdr.rtpDelayIncreaseCount = 17;
    cdr.rtpDelayDecreaseCount = 18;
    cdr.faxTxPackets = 19;
    cdr.faxTxDuplicatePackets = 20;
    cdr.faxRxPackets = 21;
    cdr.faxRxLostPackets = 22;
    cdr.faxRxBadPackets = 23;
    cdr.faxRxDuplicatePackets = 24;
    return cdr;
}

// Aggregate order follows DialogInfo's members; the values line up with the keys of
// DocumentedDialogLine.
const DialogInfo SampleDialog{"dialog-1", "1001", 1, 4, 3, 42, "r", 2, "ref", "22", "5551", 1};

// The CDR and dialog events of sampleCdr() and SampleDialog, written out by hand from PROTOCOL.md.
const QByteArray DocumentedCdrLine = QByteArray(R"({"event": "CdrReceived", "args": {"subscrID": "cdr-1", "fileType": 2, )"
    R"("callStartTime": 1700000000, "callDuration": 3725, "calledUser": "22", )"
    R"("callerUser": "sip:5551@host", "callGUID": "guid", "callDetails": "details", )"
    R"("clirCaller": true, "rtpTxPackets": 10, "rtpTxCodec": "PCMA", )"
    R"("rtpTxPacketSize": 11, "rtpRxPackets": 12, "rtpRxCodec": "G722", )"
    R"("rtpRxPacketSize": 13, "rtpRxLost": 14, "rtpRxJitter": 15, "rtpRxMaxDelay": 16, )"
    R"("rtpDelayIncreaseCount": 17, "rtpDelayDecreaseCount": 18, "faxTxPackets": 19, )"
    R"("faxTxDuplicatePackets": 20, "faxRxPackets": 21, "faxRxLostPackets": 22, )"
    R"("faxRxBadPackets": 23, "faxRxDuplicatePackets": 24}})");
const QByteArray DocumentedDialogLine = QByteArray(R"({"event": "DialogChanged", "args": {"subscrID": "dialog-1", "callID": "1001", )"
    R"("direction": 1, "dialogState": 4, "stateEvent": 3, "duration": 42, )"
    R"("replaces": "r", "callState": 2, "referredBy": "ref", "localName": "22", )"
    R"("remoteName": "5551", "callType": 1}})");

// An undecodable line becomes an empty object, so a broken documented line fails the comparison
// instead of crashing.
QJsonObject parsed(const QByteArray &line)
{
    return ProtocolCodec::decode(line).value_or(QJsonObject());
}
} // namespace

// The line form of the protocol: every CDR and dialog field survives the trip, and lines are framed.
class ProtocolCodecTest : public QObject
{
    Q_OBJECT

private slots:
    void cdrKeepsEveryField()
    {
        const CdrRecord cdr = sampleCdr();
        const QJsonObject object = ProtocolCodec::toJson(cdr);
        // 26 keys, one per field set in sampleCdr; an extra or missing key in toJson changes the
        // count.
        QCOMPARE(object.size(), 26);
        // Compares the round trip with the struct's ==, so every field must survive both
        // directions.
        QVERIFY(ProtocolCodec::cdrFromJson(object) == cdr);
    }

    void dialogKeepsEveryField()
    {
        const DialogInfo dialog = SampleDialog;
        const QJsonObject object = ProtocolCodec::toJson(dialog);
        // 12 keys, one per value in SampleDialog.
        QCOMPARE(object.size(), 12);
        QVERIFY(ProtocolCodec::dialogFromJson(object) == dialog);
    }

    // Lines as PROTOCOL.md writes them: the peer is built from that page, not from this codec, so a
    // renamed field or a changed form must fail here.
    void messagesHaveTheDocumentedWireForm_data()
    {
        QTest::addColumn<QJsonObject>("made");
        QTest::addColumn<QByteArray>("documented");
        QTest::newRow("request") << ProtocolCodec::request(7, "CreateCall", {{"caller", "00"}, {"callee", "11"},
                                                                            {"displayName", "Orbelo Call Control"}})
                                 << QByteArray(R"({"seq": 7, "op": "CreateCall", "args": {"caller": "00", "callee": "11", "displayName": "Orbelo Call Control"}})");
        QTest::newRow("reply") << ProtocolCodec::reply(7, "1042") << QByteArray(R"({"seq": 7, "ok": true, "result": "1042"})");
        QTest::newRow("refusal") << ProtocolCodec::refusal(8, "no such call")
                                 << QByteArray(R"({"seq": 8, "ok": false, "error": "no such call"})");
        QTest::newRow("event") << ProtocolCodec::event("CallStateChanged", {{"callId", "1041"}, {"state", 2}})
                               << QByteArray(R"({"event": "CallStateChanged", "args": {"callId": "1041", "state": 2}})");
        QTest::newRow("cdr") << ProtocolCodec::event("CdrReceived", ProtocolCodec::toJson(sampleCdr()))
                             << DocumentedCdrLine;
        QTest::newRow("dialog") << ProtocolCodec::event("DialogChanged", ProtocolCodec::toJson(SampleDialog))
                                << DocumentedDialogLine;
    }
    void messagesHaveTheDocumentedWireForm()
    {
        QFETCH(QJsonObject, made);
        QFETCH(QByteArray, documented);
        // Compared as JSON objects, so key order and spacing in the documented text do not matter,
        // only names, types and values.
        QCOMPARE(made, parsed(documented));
        // Also checks that the encoded line decodes back to the documented message.
        QCOMPARE(parsed(ProtocolCodec::encode(made)), parsed(documented));
    }

    void documentedRecordsReadIntoTheirFields()
    {
        // Reads the hand-written lines straight into the structs, so cdrFromJson and
        // dialogFromJson accept the documented names and not only the codec's own output.
        QVERIFY(ProtocolCodec::cdrFromJson(parsed(DocumentedCdrLine).value("args").toObject()) == sampleCdr());
        QVERIFY(ProtocolCodec::dialogFromJson(parsed(DocumentedDialogLine).value("args").toObject()) == SampleDialog);
    }

    void linesAreFramedAndCheckedOnTheWayIn()
    {
        // Encoding must end the message with exactly one line feed and contain no other.
        const QByteArray line = ProtocolCodec::encode(ProtocolCodec::request(3, "CloseCall", {{"callId", "7"}}));
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count('\n'), 1);
        const auto decoded = ProtocolCodec::decode(line);
        QVERIFY(decoded);
        QCOMPARE(decoded->value("seq").toInteger(), 3);
        QCOMPARE(decoded->value("args").toObject().value("callId").toString(), QStringLiteral("7"));
        // Input that is not JSON is rejected.
        QVERIFY(!ProtocolCodec::decode("not json\n"));
        // Valid JSON that is not an object is rejected too.
        QVERIFY(!ProtocolCodec::decode("[1,2]\n"));
    }
};

QTEST_GUILESS_MAIN(ProtocolCodecTest)
#include "tst_protocolcodec.moc"
