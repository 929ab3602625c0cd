/*
 * Swaps the window hooks for a recorder for as long as the object lives. The constructor installs
 * a shared `Hooks` whose overrides append to lists and bump counters instead of showing anything.
 * The accessors read those records back. The destructor clears the installation only if its own
 * hooks are still the current ones.
 */
#pragma once

#include "core/common/WindowHooks.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QStringList>

// Records what the layers below the windows ask of them, instead of showing windows; installed while it
// lives. The pointer is a stack of shapes, as the application's override cursor is.
class RecordedWindows
{
public:
    RecordedWindows() { WindowHooks::install(m_hooks); }
    ~RecordedWindows()
    {
        // Addresses are compared, so hooks installed after this object are left in place.
        if (&WindowHooks::current() == m_hooks.get())
            WindowHooks::install(nullptr);
    }
    RecordedWindows(const RecordedWindows &) = delete;
    RecordedWindows &operator=(const RecordedWindows &) = delete;

    int waitCount() const { return m_hooks->waits; }
    QStringList loadingMessages() const { return m_hooks->loadingMessages; }
    QList<QPair<int, int>> progressPauses() const { return m_hooks->progressPauses; }
    int splashCount() const { return m_hooks->splashes; }
    QList<Qt::CursorShape> pointers() const { return m_hooks->pointers; }
    // An empty stack means no busy pointer is outstanding, so the arrow is reported.
    Qt::CursorShape pointer() const { return m_hooks->pointers.isEmpty() ? Qt::ArrowCursor : m_hooks->pointers.last(); }
    QString programTitle() const { return m_hooks->programTitle; }

private:
    struct Hooks final : WindowHooks
    {
        // A wait lets the events that arrived meanwhile run, as the window's own loop does.
        bool showWaitWindow() override
        {
            ++waits;
            // Runs the events pending at that moment once, then reports the wait as done.
            QCoreApplication::processEvents();
            return true;
        }
        void showProgressPause(int start, int limit) override { progressPauses.append({start, limit}); }
        void showLoadingMessage(const QString &text) override { loadingMessages.append(text); }
        bool isFormLoaded(const QString &name) override
        {
            // True only after some loading message was recorded and only for this one name, in any
            // case, e.g. "FrmLoading".
            return !loadingMessages.isEmpty() && name.compare(QStringLiteral("frmloading"), Qt::CaseInsensitive) == 0;
        }
        std::unique_ptr<QObject> showSplash() override
        {
            ++splashes;
            // An empty `QObject` is returned, owned by the caller.
            return std::make_unique<QObject>();
        }
        bool showBusyPointer() override
        {
            // Each busy call pushes a wait cursor that a matching `restorePointer` pops.
            pointers.append(Qt::WaitCursor);
            return true;
        }
        void restorePointer() override
        {
            // A restore on an empty stack is ignored.
            if (!pointers.isEmpty())
                pointers.removeLast();
        }
        void showArrowPointer() override
        {
            // The top entry is replaced without popping, so a later restore still removes it: busy
            // then arrow gives [Arrow], and a restore then gives [].
            if (!pointers.isEmpty())
                pointers.last() = Qt::ArrowCursor;
        }
        void showProgramTitle(const QString &title) override { programTitle = title; }

        int waits = 0;
        QStringList loadingMessages;
        QList<QPair<int, int>> progressPauses;
        int splashes = 0;
        QList<Qt::CursorShape> pointers;
        QString programTitle;
    };

    // Held as a shared pointer and handed to `WindowHooks::install`.
    std::shared_ptr<Hooks> m_hooks = std::make_shared<Hooks>();
};
