#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

// Counts how often a window of class W is shown while the counter lives.
template<typename W>
class ShowCounter : public QObject
{
public:
    ShowCounter() { QCoreApplication::instance()->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<W *>(watched))
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};
