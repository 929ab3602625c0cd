#pragma once

#include <QMetaType>
#include <QString>

// One call-detail record, the 26 fields in the order in which the PBX delivers them.
struct CdrRecord
{
    QString subscrID;
    qint16 fileType = 0; // 1 stated, 2 missed, anything else failed
    qint32 callStartTime = 0; // seconds since 1970-01-01 00:00:00
    qint32 callDuration = 0; // seconds
    QString calledUser;
    QString callerUser;
    QString callGUID;
    QString callDetails;
    bool clirCaller = false;
    qint32 rtpTxPackets = 0;
    QString rtpTxCodec;
    qint16 rtpTxPacketSize = 0;
    qint32 rtpRxPackets = 0;
    QString rtpRxCodec;
    qint16 rtpRxPacketSize = 0;
    qint16 rtpRxLost = 0;
    qint32 rtpRxJitter = 0;
    qint32 rtpRxMaxDelay = 0;
    qint16 rtpDelayIncreaseCount = 0;
    qint16 rtpDelayDecreaseCount = 0;
    qint32 faxTxPackets = 0;
    qint32 faxTxDuplicatePackets = 0;
    qint32 faxRxPackets = 0;
    qint16 faxRxLostPackets = 0;
    qint16 faxRxBadPackets = 0;
    qint32 faxRxDuplicatePackets = 0;

    bool operator==(const CdrRecord &) const = default;
};
Q_DECLARE_METATYPE(CdrRecord)
