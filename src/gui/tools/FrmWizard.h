#pragma once

#include <QWidget>

// The setup wizard of a first run. For now a plain window; it grows the supplier, customer and PBX pages.
class FrmWizard : public QWidget
{
    Q_OBJECT
public:
    explicit FrmWizard(QWidget *parent = nullptr);
};

// Shows the wizard modeless and returns.
void StartWizard();
