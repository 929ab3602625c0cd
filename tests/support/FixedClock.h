/*
 * A Clock whose now() returns only what the test gave it through the constructor, set() or
 * advance(); it never moves on its own.
 */
#pragma once

#include "core/common/Clock.h"

// A clock that tests set by hand.
class FixedClock final : public Clock
{
public:
    explicit FixedClock(QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &now) { m_now = now; }
    // A negative count of seconds moves the clock back.
    void advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};
