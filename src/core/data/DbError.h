#pragma once

#include <QString>

// A failure of the settings database as the driver reports it: its native error number and message.
struct DbError
{
    long number = 0;
    QString description;

    // The number with its leading blank unless negative, a blank and the description.
    QString text() const;
    // The database was locked or busy: the statement may succeed once the other writer is done.
    bool isBusy() const;
};
