/*
 * Turns each CDR into the nine text cells of the CDR list, one column per field shown. The column
 * titles given to TextTableModel follow the order of the Column enum, which cells() also uses to
 * place each value.
 */
#include "calls/cdr/CdrListModel.h"

#include "core/logs/Log.h"
#include "core/startup/CallControlModule.h"

CdrListModel::CdrListModel(QObject *parent)
    : TextTableModel({QStringLiteral("Type"), QStringLiteral("Calling party"), QStringLiteral("Called party"),
                      QStringLiteral("Start time (GMT)"), QStringLiteral("Duration"), QStringLiteral("Call GUID"),
                      QStringLiteral("Details"), QStringLiteral("RX/TX Codec"), QStringLiteral("Subscription ID")},
                     parent)
{
}

QString CdrListModel::fileTypeText(qint16 fileType)
{
    switch (fileType) {
    // Any file type other than 1 or 2, such as 0, 3 or a negative number, is shown as "Failed".
    case 1: return QStringLiteral("Stated");
    case 2: return QStringLiteral("Missed");
    default: return QStringLiteral("Failed");
    }
}

QStringList CdrListModel::cells(const CdrRecord &cdr)
{
    // The list starts with ColumnCount empty strings, so a cell that is not set below stays empty.
    QStringList cells(ColumnCount);
    cells[Type] = fileTypeText(cdr.fileType);
    cells[CallingParty] = cdr.callerUser;
    cells[CalledParty] = cdr.calledUser;
    // callStartTime is read as seconds since the epoch in UTC, matching the column's GMT title.
    cells[StartTime] = CallControlModule::GeneralDateText(QDateTime::fromSecsSinceEpoch(cdr.callStartTime, Qt::UTC));
    // When the duration cannot be turned into text the cell stays empty.
    cells[Duration] = Log::CdrDurationText(QString::number(cdr.callDuration)).value_or(QString());
    cells[CallGuid] = cdr.callGUID;
    cells[Details] = cdr.callDetails;
    // Calls of zero or negative duration carried no media, so their codec cell stays empty.
    if (cdr.callDuration > 0)
        cells[Codecs] = cdr.rtpRxCodec + QLatin1Char('/') + cdr.rtpTxCodec;
    cells[SubscriptionId] = cdr.subscrID;
    return cells;
}
