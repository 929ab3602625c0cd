#pragma once

#include <QDialog>

class PlayGroups;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;

// "Form1": the sound files and the play groups. Every button writes at once, so closing the window in
// any way keeps what was done.
class FrmAddAudioGroup final : public QDialog
{
    Q_OBJECT

public:
    explicit FrmAddAudioGroup(QWidget *parent = nullptr);

    void ListGroup_Click();
    void WavList_DblClick();
    void CmdAddWav_Click();
    void CmdDelWav_Click();
    void Command1_Click();
    void Command2_Click();
    void CmdDelline_Click();

    QListWidget *WavList;
    QListWidget *ListGroup;
    QPushButton *CmdAddWav, *CmdDelWav, *Command1, *Command2, *CmdDelline, *BtnOK, *CmdCancel;
    QLabel *Label2;
    QTableView *dxDBGrid1;

private:
    void showLists();
    void showGroupGrid(const QString &group);

    PlayGroups *m_groups;
    QWidget *m_gridArea; // the grid under its band
};
