#pragma once

#include <QWidget>

class DtmfGridModel;
class QPushButton;
class QTableView;

// Tab 3 ("DTMF"): the DTMF menu's grid with its add and delete buttons.
class DtmfTab final : public QWidget
{
    Q_OBJECT

public:
    explicit DtmfTab(QWidget *parent = nullptr);

    // Reads [DTMF] again.
    void refresh();
    void BtnAddDTMF_Click();
    void BtnDelDtmf_Click();

    QTableView *dtmfGrid;
    QPushButton *BtnAddDTMF, *BtnDelDtmf;

private:
    DtmfGridModel *m_grid;
};
