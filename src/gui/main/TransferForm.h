#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TestCallCommands;

// "Tranfer...": transfers the picked test call to the destination typed here.
class TransferForm final : public QDialog
{
    Q_OBJECT

public:
    TransferForm(TestCallCommands &commands, QWidget *parent = nullptr);

    void OKButton_Click();

    QLineEdit *Destination;
    QPushButton *OKButton;

private:
    TestCallCommands &m_commands;
};
