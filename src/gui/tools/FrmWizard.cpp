#include "gui/tools/FrmWizard.h"

FrmWizard::FrmWizard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmWizard"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Setup Wizard"));
}

void StartWizard()
{
    (new FrmWizard)->show();
}
