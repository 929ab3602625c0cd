#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// "ADD Audio Playlist": adds one row to the play schedule. A refused entry keeps the window open with
// the focus on the field to mend; a stored one closes it (accepted).
class FrmAddAudio final : public QDialog
{
    Q_OBJECT

public:
    explicit FrmAddAudio(QWidget *parent = nullptr);

    void BtnOK_Click();
    // Shows a typed time as "HH:mm:ss".
    void ST_LostFocus();

    QLineEdit *TxtID;
    QComboBox *txtday;
    QLineEdit *ST;
    QLineEdit *FT;
    QComboBox *TxtGroup;
    QPushButton *BtnOK, *CmdCancel;
};
