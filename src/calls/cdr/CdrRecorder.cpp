#include "calls/cdr/CdrRecorder.h"

#include "core/common/BasicText.h"
#include "core/logs/Log.h"

void CdrRecorder::CdrReceived(const CdrRecord &cdr, bool cdrLogOn)
{
    if (cdrLogOn)
        Log::CDR_Log(logFields(cdr));
    m_list.append(cdr);
}

QStringList CdrRecorder::logFields(const CdrRecord &cdr)
{
    const auto n = [](qint64 value) { return QString::number(value); };
    return {cdr.subscrID,
            CdrListModel::fileTypeText(cdr.fileType),
            n(cdr.callStartTime),
            n(cdr.callDuration),
            cdr.calledUser,
            cdr.callerUser,
            cdr.callGUID,
            cdr.callDetails,
            BasicText::TrueFalse(cdr.clirCaller),
            n(cdr.rtpTxPackets),
            cdr.rtpTxCodec,
            n(cdr.rtpTxPacketSize),
            n(cdr.rtpRxPackets),
            cdr.rtpRxCodec,
            n(cdr.rtpRxPacketSize),
            n(cdr.rtpRxLost),
            n(cdr.rtpRxJitter),
            n(cdr.rtpRxMaxDelay),
            n(cdr.rtpDelayIncreaseCount),
            n(cdr.rtpDelayDecreaseCount),
            n(cdr.faxTxPackets),
            n(cdr.faxTxDuplicatePackets),
            n(cdr.faxRxPackets),
            n(cdr.faxRxLostPackets),
            n(cdr.faxRxBadPackets),
            n(cdr.faxRxDuplicatePackets)};
}
