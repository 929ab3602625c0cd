#pragma once

#include <QString>

// A failure of the settings database as the driver reports it: its native error number and message.
struct DbError
{
    long number = 0;
    QString description;

    // The number as the boxes and log lines write it: a leading blank unless it is negative.
    static QString numberText(long number);
    // numberText(number) + " " + description.
    QString text() const;
    // The database was locked or busy: the statement may succeed once the other writer is done.
    bool isBusy() const;
};
