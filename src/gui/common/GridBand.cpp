/*
 * Draws a caption as a centred, raised panel on the button background, so it reads as a header
 * band.
 */
#include "gui/common/GridBand.h"

GridBand::GridBand(const QString &caption, QWidget *parent) : QLabel(caption, parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}
