/*
 * Builds the splash window: a centred caption over the shared program badge, as a splash-screen
 * widget whose closing does not quit the program.
 */
#include "gui/common/FrmSplash.h"

#include "gui/common/ProgramBadge.h"

#include <QLabel>
#include <QVBoxLayout>

FrmSplash::FrmSplash(QWidget *parent) : QWidget(parent, Qt::SplashScreen)
{
    setObjectName(QStringLiteral("FrmSplash"));
    setAttribute(Qt::WA_QuitOnClose, false);
    auto *image = new QLabel(QStringLiteral("Orbelo Call Control"), this);
    image->setObjectName(QStringLiteral("Image3"));
    image->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(image);
    layout->addWidget(new ProgramBadge(this));
}
