#pragma once

#include "core/common/WindowHooks.h"

// The program's windows behind the hooks of the layers below: FrmWait, FrmWait5, FrmLoading, FrmSplash,
// the override cursor and real boxes. The executable installs it before anything else runs.
class QtWindowHooks final : public WindowHooks
{
public:
    std::shared_ptr<Prompter> makePrompter() override;
    bool showWaitWindow() override;
    void showProgressPause(int start, int limit) override;
    void showLoadingMessage(const QString &text) override;
    bool isFormLoaded(const QString &name) override;
    std::unique_ptr<QObject> showSplash() override;
    bool showBusyPointer() override;
    void restorePointer() override;
    void showArrowPointer() override;
    void showProgramTitle(const QString &title) override;
};
