/*
 * Filters Qt messages through a handler chained in front of the one it replaces.
 */
#include "gui/common/OffscreenMessages.h"

#include <QGuiApplication>

namespace {
QtMessageHandler previousHandler = nullptr;

void filterMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The platform name is read for each message, so the filter passes everything through on any
    // other platform.
    if (!OffscreenMessages::isNoise(type, QGuiApplication::platformName(), message))
        previousHandler(type, context, message);
}
} // namespace

bool OffscreenMessages::isNoise(QtMsgType type, const QString &platform, const QString &message)
{
    // All three must match exactly; a different type or wording passes through.
    return type == QtWarningMsg && platform == QLatin1String("offscreen")
           && message == QLatin1String("This plugin does not support propagateSizeHints()");
}

void OffscreenMessages::install()
{
    previousHandler = qInstallMessageHandler(filterMessage);
}
