#pragma once

#include <QString>
#include <QStringList>

// Starts another program with an argument list, never a shell command line.
class Launcher
{
public:
    enum class WindowStyle { Hidden = 0, Normal = 1, MinimizedFocus = 2, Maximized = 3 };

    virtual ~Launcher() = default;
    virtual bool start(const QString &program, const QStringList &arguments,
                       WindowStyle style = WindowStyle::Normal) = 0;
};

class ProcessLauncher final : public Launcher
{
public:
    bool start(const QString &program, const QStringList &arguments, WindowStyle style) override;
};
