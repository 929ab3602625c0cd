#pragma once

#include <QWidget>

// The setup wizard that a first run opens: an empty window titled "Setup Wizard".
class FrmWizard : public QWidget
{
    Q_OBJECT
public:
    explicit FrmWizard(QWidget *parent = nullptr);
};

// Shows the wizard modeless and returns.
void StartWizard();
