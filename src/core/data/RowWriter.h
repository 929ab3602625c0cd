#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

class ClsDbErrHandler;

// The configuration windows' writes: one or more statements in one transaction, with the window's own
// retry bookkeeping in a ClsDbErrHandler.
namespace RowWriter {

struct Statement
{
    QString sql; // Jet dialect, outside values as "?"
    QVariantList values;
};

// Runs the statements in one transaction. A failed open, a failed commit or a busy database waits and
// runs the whole transaction again, until the 10th failure; false then, with the message in `errors`,
// and nothing of it stored.
bool Write(const QList<Statement> &statements, ClsDbErrHandler &errors);

// Shows the message of a write that gave up: a critical box titled with the application title.
void ReportFailure(const ClsDbErrHandler &errors);

} // namespace RowWriter
