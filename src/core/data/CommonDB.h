#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

class DbConnection;

// Every read and write of the settings database. Each call opens its own connection from the program's
// ConnectString, runs one statement and closes it again. While the database cannot be opened, or is
// locked or busy, a call waits on the wait window and tries again; any other failure ends the call at
// once with a box and a general-log line. No call raises an error: a failed call gives a neutral result.
//
// Statements may be written in the Jet dialect (square-bracketed names, "Delete * from", Weekday(Now()),
// Time$(), True/False); outside values go in as "?" placeholders with their values in `values`.
namespace CommonDB {

// The field of the first row of [table] that matches `criteria` ("[ID] = ?;"; empty: the first row).
// Null when there is none, or "" (as text) / 0 when nulls are not allowed. Null after a failure.
QVariant DLookup(const QString &field, const QString &table, bool nullAllowed, const QString &criteria = QString(),
                 bool asText = false, const QVariantList &values = {});

// The field as text of the first row whose [keyField] is `keyValue` (of the first row when useKey is
// False or keyValue is empty); "" when there is none or after a failure.
QString DlookupString(const QString &field, const QString &table, const QString &keyField, const QString &keyValue,
                      bool useKey);

// The number of rows of [table] whose [keyField] is `keyValue` (all rows when keyField is empty); the key
// is compared as text when keyIsText, else as a number. An empty connectString means ConnectString.
// 0 after a failure.
long DCount(const QString &field, const QString &table, const QString &keyField, const QVariant &keyValue,
            bool keyIsText, const QString &connectString = QString());

// A read of the caller's own on the lookups' road: `read` runs on a fresh connection at each try, and
// while the database cannot be opened, or is locked or busy, the call waits and tries again. False when
// the read failed for good: the failure has been shown in a box and logged as `where`, the error and
// `statement`.
bool Read(const QString &where, const QString &statement, const std::function<bool(DbConnection &)> &read);

// Runs one action statement, inside a transaction unless noTransaction. False when it failed (shown and
// logged): the statement then had no effect.
bool RunSql(const QString &statement, const QVariantList &values = {}, bool noTransaction = false);

// Shows the wait window modally until it closes itself; without a window system, or when the window
// cannot show its picture, yields to the event loop instead.
void WaitForDatabase();

} // namespace CommonDB
