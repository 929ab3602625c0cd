/*
 * Builds the "Information" group box: a fixed note about the wave files the PBX expects, and a
 * link-styled label beneath it that the parent window can pick up.
 */
#include "gui/common/UploadInformation.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
const QString UploadNote = QStringLiteral("6L Release:\nUpload wav files to Universal Extension Recordings section.\n"
                                          "Use these names in the list...\nholdmusic.wav\noutblacklist.wav\n"
                                          "greeting.wav\ninblacklist.wav\noutofoffice.wav");
} // namespace

UploadInformation::UploadInformation(QWidget *parent)
    : QGroupBox(QStringLiteral("Information"), parent),
      Label35(new QLabel(UploadNote)),
      Label38(new QLabel(QStringLiteral("Goto upload page")))
{
    // Named "Frame4" so it can be found by that name among the form's controls.
    setObjectName(QStringLiteral("Frame4"));
    Label35->setObjectName(QStringLiteral("Label35"));
    Label38->setObjectName(QStringLiteral("Label38"));
    // Styled blue, underlined and with a pointing-hand cursor; no click is connected here.
    Label38->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    Label38->setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label35);
    layout->addWidget(Label38);
    layout->addStretch();
}
