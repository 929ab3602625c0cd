/*
 * Records each received CDR: it always appends it to the list model, and it writes it to the CDR
 * log only when the caller says logging is on.
 */
#include "calls/cdr/CdrRecorder.h"

#include "core/common/BasicText.h"
#include "core/logs/Log.h"

namespace {
// One overload for each member type found in CdrFields, so the visitor below picks the text form
// by the member's type.
QString logText(const QString &text) { return text; }
QString logText(qint16 number) { return QString::number(number); }
QString logText(qint32 number) { return QString::number(number); }
QString logText(bool flag) { return BasicText::TrueFalse(flag); }
} // namespace

void CdrRecorder::CdrReceived(const CdrRecord &cdr, bool cdrLogOn)
{
    if (cdrLogOn)
        Log::CDR_Log(logFields(cdr));
    m_list.append(cdr);
}

QStringList CdrRecorder::logFields(const CdrRecord &cdr)
{
    QStringList fields;
    for (const RecordField<CdrRecord> &field : CdrFields)
        fields << std::visit([&](auto member) { return logText(cdr.*member); }, field.member);
    // The file type is logged as its word, the same one the list shows, rather than as the number.
    fields[CdrFileTypeField] = CdrListModel::fileTypeText(cdr.fileType);
    return fields;
}
