#pragma once

#include <QString>
#include <QtGlobal>

// The offscreen platform warns once per window that it cannot pass size hints on: noise on stderr in every
// headless run. A message handler drops that one warning there and passes every other message on to the
// handler installed before it.
namespace OffscreenMessages {
bool isNoise(QtMsgType type, const QString &platform, const QString &message);
// Once, before the windows are shown.
void install();
} // namespace OffscreenMessages
