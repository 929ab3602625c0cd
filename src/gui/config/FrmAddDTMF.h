#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// "Add DTMF": adds one entry to the DTMF menu. A refused entry keeps the dialog open with the focus on
// the field to mend; a stored one closes it (accepted).
class FrmAddDTMF final : public QDialog
{
    Q_OBJECT

public:
    explicit FrmAddDTMF(QWidget *parent = nullptr);

    void BtnOK_Click();

private:
    void loadFunctions();
    void refuse(const QString &text, QWidget *field);

    QLineEdit *TxtID;
    QLineEdit *TxtArea;
    QComboBox *TxtLocation;
    QLineEdit *Var;
    QPushButton *BtnOK;
    QPushButton *CmdCancel;
};
