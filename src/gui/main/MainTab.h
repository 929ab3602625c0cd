#pragma once

#include "calls/engine/RingRows.h"

#include <QWidget>
#include <array>

class CallHandling;
class CallListModel;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeView;

// Tab 0 ("Main"): the ring-extension rows, the POS link's "TCP/IP Status" frame, the call list and the
// CDR list, bound to the call handling's state.
class MainTab final : public QWidget
{
    Q_OBJECT

public:
    explicit MainTab(CallHandling &handling, QWidget *parent = nullptr);

    // The POS boxes and the status frame are usable only with the caller-id option on, the frame only
    // while the status display is not switched off.
    void setPosAvailable(bool posOn, bool statusShown);
    QLineEdit *box(int index, RingRows::Box box) const;

    std::array<QCheckBox *, RingRows::RowCount> Ext{};
    std::array<QLineEdit *, RingRows::RowCount> Text1{};
    std::array<QLineEdit *, RingRows::RowCount> extip{};
    std::array<QLineEdit *, RingRows::RowCount> ExtPort{};
    std::array<QLabel *, RingRows::RowCount> Label33{};
    std::array<QLabel *, RingRows::RowCount> Label25{};
    QGroupBox *Frame1_4;
    QLabel *Label27, *Label28, *Label29, *Label31, *Label32, *Label34;
    QLabel *lblConnState, *lblSystemInfo, *Label36, *Label37, *Label39, *Label26;
    QTreeView *CallLst;
    QTreeView *lstCDRs;

private:
    QGroupBox *buildRingRows();
    QGroupBox *buildStatusFrame();
    void bindRingRows();
    void showRow(int index);
    void showStatus();

    CallHandling &m_handling;
    CallListModel *m_callList;
    bool m_posOn = false;
};
