#pragma once

#include <QString>

// Bookkeeping of a configuration window's own database retries: how often it failed, and whether the
// failure came while opening the connection or inside the transaction.
class ClsDbErrHandler
{
public:
    long ErrCount() const { return m_errCount; }
    void setErrCount(long count) { m_errCount = count; }
    bool InTransaction() const { return m_inTransaction; }
    void setInTransaction(bool inTransaction) { m_inTransaction = inTransaction; }
    bool DbOpening() const { return m_dbOpening; }
    void setDbOpening(bool opening) { m_dbOpening = opening; }

    // Names the handler that owns this object in the log lines, e.g. "Form (FrmAddDTMF)   Sub (BtnOk_Click) ".
    void setProcedureLabel(const QString &label) { m_procedureLabel = label; }
    QString message() const { return m_message; }

    // Counts one more failure and logs "TRY# <count>  <number> <description> <procedure label>".
    void CycleErrorMessage(long number, const QString &description);

private:
    QString m_message;
    QString m_procedureLabel;
    long m_errCount = 0;
    bool m_inTransaction = false;
    bool m_dbOpening = false;
};
