#include "platform/callcontrol/ProtocolCodec.h"

#include <QtTest>

// The line form of the protocol: every CDR and dialog field survives the trip, and lines are framed.
class ProtocolCodecTest : public QObject
{
    Q_OBJECT

private slots:
    void cdrKeepsEveryField()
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
        const QJsonObject object = ProtocolCodec::toJson(cdr);
        QCOMPARE(object.size(), 26);
        QVERIFY(ProtocolCodec::cdrFromJson(object) == cdr);
    }

    void dialogKeepsEveryField()
    {
        const DialogInfo dialog{"dialog-1", "1001", 1, 4, 3, 42, "r", 2, "ref", "22", "5551", 1};
        const QJsonObject object = ProtocolCodec::toJson(dialog);
        QCOMPARE(object.size(), 12);
        QVERIFY(ProtocolCodec::dialogFromJson(object) == dialog);
    }

    void linesAreFramedAndCheckedOnTheWayIn()
    {
        const QByteArray line = ProtocolCodec::encode(ProtocolCodec::request(3, "CloseCall", {{"callId", "7"}}));
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count('\n'), 1);
        const auto decoded = ProtocolCodec::decode(line);
        QVERIFY(decoded);
        QCOMPARE(decoded->value("seq").toInteger(), 3);
        QCOMPARE(decoded->value("args").toObject().value("callId").toString(), QStringLiteral("7"));
        QVERIFY(!ProtocolCodec::decode("not json\n"));
        QVERIFY(!ProtocolCodec::decode("[1,2]\n"));
    }
};

QTEST_GUILESS_MAIN(ProtocolCodecTest)
#include "tst_protocolcodec.moc"
