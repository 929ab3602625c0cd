/*
 * Shows and edits the call handling's state on the main page: one row of ring-extension controls
 * per RingRows entry, the POS link's status frame, the counters, the live call list and the CDR
 * list. The constructor builds the widgets and then binds them. Ticks and typing go straight to
 * RingRows. RingRows' rowChanged, the engine's counters, the connection panel and the POS link
 * push their state back through showRow, showStatus and the label lambdas. The POS boxes stay
 * disabled until setPosAvailable turns m_posOn on.
 */
#include "gui/main/MainTab.h"

#include "calls/engine/CallHandling.h"
#include "calls/engine/CallListModel.h"
#include "gui/main/FormControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

using FormControls::element;
using FormControls::named;

MainTab::MainTab(CallHandling &handling, QWidget *parent)
    : QWidget(parent), m_handling(handling), m_callList(new CallListModel(handling.engine(), this))
{
    lblConnState = named<QLabel>(QStringLiteral("lblConnState"));
    lblSystemInfo = named<QLabel>(QStringLiteral("lblSystemInfo"));
    Label37 = named<QLabel>(QStringLiteral("Label37"), QStringLiteral("Joind / Total calls:"));
    Label36 = named<QLabel>(QStringLiteral("Label36"));
    Label39 = named<QLabel>(QStringLiteral("Label39"));
    Label26 = named<QLabel>(QStringLiteral("Label26"));

    CallLst = named<QTreeView>(QStringLiteral("CallLst"));
    CallLst->setModel(m_callList);
    // Widths are given in twips and divided by 15 with integer division, so the first column's 350
    // becomes 23 pixels and 1400 becomes 93.
    FormControls::setUpReportView(CallLst, {350, 1400, 2200, 2000, 1000, 2000, 1000, 700, 1000, 1000});
    // Every redraw marks each call it lists as selected.
    CallLst->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A reset empties the view's selection, and selectAll selects nothing in single-selection
    // mode, so this depends on the extended mode set above.
    connect(m_callList, &QAbstractItemModel::modelReset, CallLst, &QAbstractItemView::selectAll);
    lstCDRs = named<QTreeView>(QStringLiteral("lstCDRs"));
    lstCDRs->setModel(&handling.cdrRecorder().list());
    FormControls::setUpReportView(lstCDRs, {700, 2200, 2200, 2000, 1000, 2000, 2000, 1500, 2000});

    auto *top = new QHBoxLayout;
    top->addWidget(buildRingRows(), 3);
    top->addWidget(buildStatusFrame(), 2);
    auto *counts = new QHBoxLayout;
    for (QWidget *label : {static_cast<QWidget *>(lblConnState), static_cast<QWidget *>(Label37),
                           static_cast<QWidget *>(Label36), static_cast<QWidget *>(Label39),
                           static_cast<QWidget *>(Label26)})
        counts->addWidget(label);
    counts->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblSystemInfo);
    layout->addLayout(counts);
    // The call list and the CDR list share the height left over equally, while the rows above keep
    // their natural size.
    layout->addWidget(CallLst, 1);
    layout->addWidget(lstCDRs, 1);

    // Each row is drawn once here with m_posOn still false, so its POS boxes start disabled.
    bindRingRows();
    CallEngine &engine = handling.engine();
    // Shows both counts as "handed over / listed", so 2 and 5 become "2 / 5". With the label as
    // context, the connection ends when the label is destroyed.
    connect(&engine, &CallEngine::handOverCountsChanged, Label36, [this](int handedOver, int listed) {
        Label36->setText(QString::number(handedOver) + QStringLiteral(" / ") + QString::number(listed));
    });
    connect(&engine, &CallEngine::Label26Changed, Label26, &QLabel::setText);
    connect(&engine.calls(), &Calls::audioCountChanged, Label39,
            [this](int count) { Label39->setText(QString::number(count)); });
    connect(&handling.connectionPanel(), &ConnectionPanel::changed, this, [this] {
        const ConnectionControls &controls = m_handling.connectionPanel().controls();
        lblConnState->setText(controls.lblConnState);
        lblSystemInfo->setText(controls.lblSystemInfo);
    });
    connect(&handling.posLink(), &PosLink::statusChanged, this, &MainTab::showStatus);
    // The newest CDR is selected as it arrives.
    connect(lstCDRs->model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int, int last) { lstCDRs->setCurrentIndex(lstCDRs->model()->index(last, 0)); });
    // Fills the status frame from the link's current state; statusChanged only redraws it on later
    // changes.
    showStatus();
}

QGroupBox *MainTab::buildRingRows()
{
    auto *frame = named<QGroupBox>(QStringLiteral("Frame1_0"), QStringLiteral("Ring Extensions"));
    auto *grid = new QGridLayout(frame);
    for (int i = 0; i < RingRows::RowCount; ++i) {
        // Row i's check box is captioned i + 1, so row 0 reads "1", while each objectName carries
        // i itself, as in "Ext_0".
        Ext[i] = named<QCheckBox>(element(QStringLiteral("Ext"), i), QString::number(i + 1));
        Text1[i] = named<QLineEdit>(element(QStringLiteral("Text1"), i));
        Label33[i] = named<QLabel>(element(QStringLiteral("Label33"), i), QStringLiteral("POS:"));
        extip[i] = named<QLineEdit>(element(QStringLiteral("extip"), i));
        ExtPort[i] = named<QLineEdit>(element(QStringLiteral("ExtPort"), i));
        Label25[i] = named<QLabel>(element(QStringLiteral("Label25"), i));
        Text1[i]->setMaximumWidth(80);
        ExtPort[i]->setMaximumWidth(60);
        Label25[i]->setMinimumWidth(70);
        int column = 0;
        for (QWidget *control : std::initializer_list<QWidget *>{Ext[i], Text1[i], Label33[i], extip[i], ExtPort[i], Label25[i]})
            grid->addWidget(control, i, column++);
    }
    return frame;
}

QGroupBox *MainTab::buildStatusFrame()
{
    Frame1_4 = named<QGroupBox>(QStringLiteral("Frame1_4"), QStringLiteral("TCP/IP Status"));
    Label27 = named<QLabel>(QStringLiteral("Label27"));
    Label28 = named<QLabel>(QStringLiteral("Label28"));
    Label29 = named<QLabel>(QStringLiteral("Label29"));
    Label31 = named<QLabel>(QStringLiteral("Label31"));
    Label32 = named<QLabel>(QStringLiteral("Label32"));
    Label34 = named<QLabel>(QStringLiteral("Label34"));
    // Label34 spans all three columns below the others and wraps, so a long text grows the frame
    // downward instead of widening it.
    Label34->setWordWrap(true);
    auto *grid = new QGridLayout(Frame1_4);
    grid->addWidget(new QLabel(QStringLiteral("Status:")), 0, 0);
    grid->addWidget(Label27, 0, 1);
    grid->addWidget(Label28, 0, 2);
    grid->addWidget(Label29, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Connect To:")), 2, 0);
    grid->addWidget(Label31, 2, 1);
    grid->addWidget(Label32, 2, 2);
    grid->addWidget(Label34, 3, 0, 1, 3);
    // The empty stretching row 4 keeps rows 0 to 3 at the top of the frame, and column 2 takes any
    // spare width.
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(2, 1);
    return Frame1_4;
}

void MainTab::bindRingRows()
{
    RingRows &rows = m_handling.engine().ringRows();
    for (int i = 0; i < RingRows::RowCount; ++i) {
        // Each handler captures its row index and the engine's RingRows by reference, so that
        // RingRows must outlive this tab.
        FormControls::onToggled(Ext[i], [&rows, i](bool ticked) { rows.Ext_Click(i, ticked); });
        // Every keystroke goes into the model at once; the lost-focus handlers below run
        // separately, once the user moves away from the box.
        connect(Text1[i], &QLineEdit::textChanged, this, [&rows, i](const QString &text) { rows.setExtension(i, text); });
        connect(extip[i], &QLineEdit::textChanged, this, [&rows, i](const QString &text) { rows.setExtip(i, text); });
        connect(ExtPort[i], &QLineEdit::textChanged, this, [&rows, i](const QString &text) { rows.setExtPort(i, text); });
        FormControls::onLostFocus(Text1[i], [this, &rows, i] {
            // The CallerIdToPos option is read each time the handler runs, so a later change of
            // the option counts without binding again.
            rows.Text1_LostFocus(i, m_handling.engine().option(CallEngine::CallerIdToPos));
        });
        FormControls::onLostFocus(extip[i], [&rows, i] { rows.extip_LostFocus(i); });
        FormControls::onLostFocus(ExtPort[i], [&rows, i] { rows.ExtPort_LostFocus(i); });
        showRow(i);
    }
    connect(&rows, &RingRows::rowChanged, this, &MainTab::showRow);
}

void MainTab::showRow(int index)
{
    const RingRow &row = m_handling.engine().ringRows().row(index);
    {
        // The model changed first; the box only follows it.
        const QSignalBlocker blocker(Ext[index]);
        Ext[index]->setChecked(row.selected);
    }
    const std::pair<QLineEdit *, QString> texts[] = {
        {Text1[index], row.extension}, {extip[index], row.posHost}, {ExtPort[index], row.posPort}};
    for (const auto &[box, text] : texts) {
        // A box already showing the model's text is left alone, as when the user's own typing
        // comes back through rowChanged. setText would move its cursor and clear the modified flag
        // that leaveEditedBox checks.
        if (box->text() != text)
            box->setText(text);
    }
    Label25[index]->setText(row.state ? CallControl::stateText(*row.state) : QString());
    // Text1 follows the tick alone. The POS host and port also need m_posOn, and Label33 follows
    // m_posOn only. For example, a ticked row with POS off has Text1 enabled but extip and ExtPort
    // disabled.
    Text1[index]->setEnabled(row.selected);
    extip[index]->setEnabled(row.selected && m_posOn);
    ExtPort[index]->setEnabled(row.selected && m_posOn);
    Label33[index]->setEnabled(m_posOn);
}

void MainTab::setPosAvailable(bool posOn, bool statusShown)
{
    m_posOn = posOn;
    for (int i = 0; i < RingRows::RowCount; ++i)
        showRow(i);
    // posOn true with statusShown false leaves the rows' POS boxes usable but greys out the status
    // frame.
    Frame1_4->setEnabled(posOn && statusShown);
}

QLineEdit *MainTab::box(int index, RingRows::Box box) const
{
    // index must be a row from 0 to RowCount - 1; a Box value outside the three cases falls
    // through to the row's Text1.
    switch (box) {
    case RingRows::Box::Text1: return Text1[index];
    case RingRows::Box::Extip: return extip[index];
    case RingRows::Box::ExtPort: return ExtPort[index];
    }
    return Text1[index];
}

void MainTab::showStatus()
{
    const PosLink::StatusDisplay &status = m_handling.posLink().status();
    // Each label takes the same-named text of the link's status, and all six are set on every
    // call, blank texts included.
    const std::pair<QLabel *, QString> labels[] = {{Label27, status.Label27}, {Label28, status.Label28},
                                                   {Label29, status.Label29}, {Label31, status.Label31},
                                                   {Label32, status.Label32}, {Label34, status.Label34}};
    for (const auto &[label, text] : labels)
        label->setText(text);
}
