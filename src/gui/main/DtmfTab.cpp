/*
 * Shows the DTMF entries in a single-row-select table backed by a DtmfGridModel, with buttons that
 * add an entry through FrmAddDTMF and delete the current row. The grid reloads only through
 * refresh, which the main window calls on entering the tab and which runs again after the add
 * dialog closes.
 */
#include "gui/main/DtmfTab.h"

#include "calls/dtmf/DtmfGridModel.h"
#include "gui/main/FormControls.h"
#include "gui/config/FrmAddDTMF.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using FormControls::named;

DtmfTab::DtmfTab(QWidget *parent) : QWidget(parent), m_grid(new DtmfGridModel(this))
{
    dtmfGrid = named<QTableView>(QStringLiteral("dtmfGrid"));
    dtmfGrid->setModel(m_grid);
    dtmfGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    dtmfGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    dtmfGrid->horizontalHeader()->setStretchLastSection(true);
    dtmfGrid->verticalHeader()->hide();
    BtnAddDTMF = named<QPushButton>(QStringLiteral("BtnAddDTMF"), QStringLiteral("ADD"));
    BtnDelDtmf = named<QPushButton>(QStringLiteral("BtnDelDtmf"), QStringLiteral("Delete"));
    connect(BtnAddDTMF, &QPushButton::clicked, this, &DtmfTab::BtnAddDTMF_Click);
    connect(BtnDelDtmf, &QPushButton::clicked, this, &DtmfTab::BtnDelDtmf_Click);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnAddDTMF);
    buttons->addWidget(BtnDelDtmf);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dtmfGrid);
    layout->addLayout(buttons);
}

void DtmfTab::refresh()
{
    m_grid->refresh();
}

void DtmfTab::BtnAddDTMF_Click()
{
    // The dialog runs the event loop, and the window that owns it may be closed meanwhile, taking the
    // dialog with it.
    const QPointer<DtmfTab> alive(this);
    // Parented to the top window, so closing that window deletes the dialog and nulls the
    // QPointer, making the delete below do nothing.
    const QPointer<FrmAddDTMF> dialog = new FrmAddDTMF(window());
    dialog->exec();
    delete dialog.data();
    if (alive)
        refresh();
}

void DtmfTab::BtnDelDtmf_Click()
{
    const QModelIndex current = dtmfGrid->currentIndex();
    // With no current row the model is given -1.
    m_grid->BtnDelDtmf(current.isValid() ? current.row() : -1);
}
