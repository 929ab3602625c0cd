#pragma once

#include <QDateTime>

inline constexpr int SecondsPerDay = 24 * 60 * 60;

// Where the program reads the time for anything that goes into a file or a decision.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
