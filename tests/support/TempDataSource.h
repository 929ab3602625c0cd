#pragma once

#include "core/data/DataSource.h"

#include <QString>

class TempProgramFolder;

// The data source "Control DATA" over a test's program folder, written into the test runner's own
// odbc.ini (ODBCINI), with AppContext pointed at it as the start-up does. Removed again at the end.
// Statements give up on a busy database after `busyTimeoutMs`, so the locked-database tests stay quick.
class TempDataSource
{
public:
    static constexpr int QuickBusyTimeoutMs = 5;

    explicit TempDataSource(const TempProgramFolder &folder, int busyTimeoutMs = QuickBusyTimeoutMs);
    ~TempDataSource();
    TempDataSource(const TempDataSource &) = delete;
    TempDataSource &operator=(const TempDataSource &) = delete;

    // False outside the isolated test runner (the real user's odbc.ini is never touched) or when the
    // installer failed; the reason is in errorString().
    bool isValid() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }

private:
    QString m_name;
    QString m_error;
};
