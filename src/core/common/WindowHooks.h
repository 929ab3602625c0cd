#pragma once

#include <QObject>
#include <QString>
#include <memory>

class Prompter;

// What the layers below the windows ask of them: the wait, loading, progress and splash windows, the
// mouse pointer and the boxes. The windows layer installs its own; without it the process has no
// windows: the database wait is a yield loop, the other windows are skipped, boxes take their default
// answers.
class WindowHooks
{
public:
    virtual ~WindowHooks() = default;

    static WindowHooks &current();
    // Nothing installs the windowless default again.
    static void install(std::shared_ptr<WindowHooks> hooks);

    // The prompter of a new context (unless a headless run asks for the automatic one).
    virtual std::shared_ptr<Prompter> makePrompter();

    // Shows the wait window for its time; false when there is none, and the caller waits on its own.
    virtual bool showWaitWindow() { return false; }
    // The update progress window, modal, from `start` until it closes itself past `limit`.
    virtual void showProgressPause(int start, int limit);
    // One step of the loading window, which comes up when it is not loaded.
    virtual void showLoadingMessage(const QString &text);
    // True when a window of that name exists, names compared in lower case.
    virtual bool isFormLoaded(const QString &name);
    // The splash window, up while the returned object lives.
    virtual std::unique_ptr<QObject> showSplash();

    // The hourglass over the whole program; false when there is no pointer to change.
    virtual bool showBusyPointer() { return false; }
    // Undoes one showBusyPointer.
    virtual void restorePointer() {}
    // The default pointer while the hourglass is still owned by someone (a box comes up).
    virtual void showArrowPointer() {}

    // The program's title, which the desktop shows for windows and boxes without a title of their own.
    virtual void showProgramTitle(const QString &) {}
};
