#pragma once

#include "platform/callcontrol/RecordField.h"

#include <QMetaType>
#include <QString>
#include <iterator>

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

// The 26 fields with their wire names, in delivery order: the codec, the recorder and the CDR log all
// walk this one table.
inline constexpr RecordField<CdrRecord> CdrFields[] = {
    {"subscrID", &CdrRecord::subscrID},
    {"fileType", &CdrRecord::fileType},
    {"callStartTime", &CdrRecord::callStartTime},
    {"callDuration", &CdrRecord::callDuration},
    {"calledUser", &CdrRecord::calledUser},
    {"callerUser", &CdrRecord::callerUser},
    {"callGUID", &CdrRecord::callGUID},
    {"callDetails", &CdrRecord::callDetails},
    {"clirCaller", &CdrRecord::clirCaller},
    {"rtpTxPackets", &CdrRecord::rtpTxPackets},
    {"rtpTxCodec", &CdrRecord::rtpTxCodec},
    {"rtpTxPacketSize", &CdrRecord::rtpTxPacketSize},
    {"rtpRxPackets", &CdrRecord::rtpRxPackets},
    {"rtpRxCodec", &CdrRecord::rtpRxCodec},
    {"rtpRxPacketSize", &CdrRecord::rtpRxPacketSize},
    {"rtpRxLost", &CdrRecord::rtpRxLost},
    {"rtpRxJitter", &CdrRecord::rtpRxJitter},
    {"rtpRxMaxDelay", &CdrRecord::rtpRxMaxDelay},
    {"rtpDelayIncreaseCount", &CdrRecord::rtpDelayIncreaseCount},
    {"rtpDelayDecreaseCount", &CdrRecord::rtpDelayDecreaseCount},
    {"faxTxPackets", &CdrRecord::faxTxPackets},
    {"faxTxDuplicatePackets", &CdrRecord::faxTxDuplicatePackets},
    {"faxRxPackets", &CdrRecord::faxRxPackets},
    {"faxRxLostPackets", &CdrRecord::faxRxLostPackets},
    {"faxRxBadPackets", &CdrRecord::faxRxBadPackets},
    {"faxRxDuplicatePackets", &CdrRecord::faxRxDuplicatePackets},
};
inline constexpr int CdrFieldCount = int(std::size(CdrFields));
// Where the fields that the CDR log writes in its own forms stand.
inline constexpr int CdrFileTypeField = 1;
inline constexpr int CdrStartTimeField = 2;
inline constexpr int CdrDurationField = 3;
