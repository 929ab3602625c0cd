#pragma once

#include "calls/cdr/CdrListModel.h"

// CdrReceived: lists every CDR and, while the CDR-log option is on, writes it to the CDR log.
class CdrRecorder
{
public:
    void CdrReceived(const CdrRecord &cdr, bool cdrLogOn);

    CdrListModel &list() { return m_list; }

    // The 26 fields as the CDR log takes them: numbers in decimal, start time and duration in raw seconds.
    static QStringList logFields(const CdrRecord &cdr);

private:
    CdrListModel m_list;
};
