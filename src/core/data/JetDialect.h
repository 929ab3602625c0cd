#pragma once

#include <QStringList>

class Clock;

// Turns the statement forms of the Jet dialect that SQLite lacks into SQLite statements:
// "Delete * from", ALTER TABLE ... ALTER column (and the Jet column types in ADD column), and the
// functions Weekday(Now()) and Time$(), which take the program's clock in local time. Square-bracketed
// names, True/False and "?" placeholders are SQLite's own and pass unchanged.
class JetDialect
{
public:
    explicit JetDialect(const Clock &clock) : m_clock(clock) {}

    // One statement in, the SQLite statements that do its work out (several for ALTER column).
    QStringList translate(const QString &statement) const;

private:
    const Clock &m_clock;
};
