#pragma once

// The hourglass while the start-up or an update works; the default pointer again once a box or a window
// takes over, and when the object goes.
class MousePointer
{
public:
    MousePointer() = default;
    ~MousePointer();
    MousePointer(const MousePointer &) = delete;
    MousePointer &operator=(const MousePointer &) = delete;

    void hourglass();
    void normal();

private:
    bool m_busy = false;
};
