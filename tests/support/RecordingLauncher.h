#pragma once

#include "core/common/Launcher.h"

#include <QList>

// Records every start instead of starting anything; `startsFail` makes every start report a failure.
class RecordingLauncher final : public Launcher
{
public:
    struct Start
    {
        QString program;
        QStringList arguments;
        WindowStyle style;
    };

    bool start(const QString &program, const QStringList &arguments, WindowStyle style) override
    {
        starts.append({program, arguments, style});
        return !startsFail;
    }

    QList<Start> starts;
    bool startsFail = false;
};
