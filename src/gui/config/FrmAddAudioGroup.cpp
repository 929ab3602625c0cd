/*
 * Dialog over a PlayGroups object that holds the sound files, the groups and the grid of the
 * chosen group. Each button or list action calls one PlayGroups operation with the selected row or
 * name. PlayGroups then signals back: listsLoaded refills both lists and shownGroupChanged shows
 * or hides the grid. The dialog itself keeps no copy of the data beyond what the widgets display.
 */
#include "gui/config/FrmAddAudioGroup.h"

#include "calls/audio/PlayGroups.h"
#include "calls/engine/EditableTableModel.h"
#include "core/common/StringTable.h"
#include "gui/common/GridBand.h"
#include "gui/common/GridCellDelegate.h"
#include "gui/common/UploadInformation.h"
#include "gui/main/FormControls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

using FormControls::named;

namespace {

// A list can have a current item that is not selected, so both are needed; otherwise -1.
int selectedRow(const QListWidget *list)
{
    const QListWidgetItem *item = list->currentItem();
    return item && item->isSelected() ? list->row(item) : -1;
}

} // namespace

// PlayGroups is parented to the dialog and goes away with it.
FrmAddAudioGroup::FrmAddAudioGroup(QWidget *parent) : QDialog(parent), m_groups(new PlayGroups(this))
{
    setObjectName(QStringLiteral("FrmAddAudioGroup"));
    setWindowTitle(QStringLiteral("Form1"));

    WavList = named<QListWidget>(QStringLiteral("WavList"));
    CmdAddWav = named<QPushButton>(QStringLiteral("CmdAddWav"), QStringLiteral("ADD"));
    CmdDelWav = named<QPushButton>(QStringLiteral("CmdDelWav"), QStringLiteral("Delete"));
    auto *Frame2 = named<QGroupBox>(QStringLiteral("Frame2"), QStringLiteral("Sound Files"));
    auto *fileButtons = new QHBoxLayout;
    fileButtons->addWidget(CmdAddWav);
    fileButtons->addWidget(CmdDelWav);
    auto *files = new QVBoxLayout(Frame2);
    files->addWidget(WavList);
    files->addLayout(fileButtons);

    auto *Label4 = named<QLabel>(QStringLiteral("Label4"), QStringLiteral("Groups"));
    ListGroup = named<QListWidget>(QStringLiteral("ListGroup"));
    Command1 = named<QPushButton>(QStringLiteral("Command1"), QStringLiteral("ADD"));
    Command2 = named<QPushButton>(QStringLiteral("Command2"), QStringLiteral("Delete"));
    auto *groupButtons = new QHBoxLayout;
    groupButtons->addWidget(Command1);
    groupButtons->addWidget(Command2);
    auto *groups = new QVBoxLayout;
    groups->addWidget(Label4);
    groups->addWidget(ListGroup);
    groups->addLayout(groupButtons);

    Label2 = named<QLabel>(QStringLiteral("Label2"));
    dxDBGrid1 = named<QTableView>(QStringLiteral("dxDBGrid1"));
    // The grid shows the model held inside PlayGroups, so changes made there appear without
    // refilling.
    dxDBGrid1->setModel(&m_groups->grid());
    dxDBGrid1->setItemDelegate(new GridCellDelegate(dxDBGrid1));
    dxDBGrid1->setColumnHidden(PlayGroups::Id, true);
    dxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    dxDBGrid1->horizontalHeader()->setStretchLastSection(true);
    dxDBGrid1->verticalHeader()->hide();
    // Room for the two columns that show ("Order" and "File"), however narrow the window is made.
    dxDBGrid1->setMinimumWidth(2 * dxDBGrid1->horizontalHeader()->defaultSectionSize() + 2 * dxDBGrid1->frameWidth()
                               + dxDBGrid1->verticalScrollBar()->sizeHint().width());
    m_gridArea = new QWidget;
    // The window is sized before a group is chosen: the hidden grid keeps its room.
    QSizePolicy gridPolicy = m_gridArea->sizePolicy();
    gridPolicy.setRetainSizeWhenHidden(true);
    m_gridArea->setSizePolicy(gridPolicy);
    auto *grid = new QVBoxLayout(m_gridArea);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(named<GridBand>(QStringLiteral("dxDBGrid1Band"), QStringLiteral("Group")));
    grid->addWidget(dxDBGrid1);
    CmdDelline = named<QPushButton>(QStringLiteral("CmdDelline"), QStringLiteral("Delete Line"));
    auto *shown = new QVBoxLayout;
    shown->addWidget(Label2);
    shown->addWidget(m_gridArea, 1);
    shown->addWidget(CmdDelline, 0, Qt::AlignLeft);

    auto *Frame4 = new UploadInformation;

    BtnOK = named<QPushButton>(QStringLiteral("BtnOK"), LoadResString(Res::ButtonOk));
    CmdCancel = named<QPushButton>(QStringLiteral("CmdCancel"), LoadResString(Res::ButtonCancel));

    auto *body = new QGridLayout;
    body->addWidget(Frame2, 0, 0);
    body->addLayout(groups, 0, 1);
    body->addLayout(shown, 0, 2);
    body->addWidget(Frame4, 0, 3);
    // Only the grid column takes extra width when the window widens.
    body->setColumnStretch(2, 1);
    FormControls::bodyAndButtons(this, body, {BtnOK, CmdCancel});

    // Any change of the current group row, including with the keyboard, shows that group.
    connect(ListGroup, &QListWidget::currentRowChanged, this, &FrmAddAudioGroup::ListGroup_Click);
    connect(WavList, &QListWidget::itemDoubleClicked, this, &FrmAddAudioGroup::WavList_DblClick);
    connect(CmdAddWav, &QPushButton::clicked, this, &FrmAddAudioGroup::CmdAddWav_Click);
    connect(CmdDelWav, &QPushButton::clicked, this, &FrmAddAudioGroup::CmdDelWav_Click);
    connect(Command1, &QPushButton::clicked, this, &FrmAddAudioGroup::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FrmAddAudioGroup::Command2_Click);
    connect(CmdDelline, &QPushButton::clicked, this, &FrmAddAudioGroup::CmdDelline_Click);
    // Everything is stored as it is done: both buttons only close the window.
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_groups, &PlayGroups::listsLoaded, this, &FrmAddAudioGroup::showLists);
    connect(m_groups, &PlayGroups::shownGroupChanged, this, &FrmAddAudioGroup::showGroupGrid);

    // Starts with an empty label and the grid hidden; this has to happen before LoadLists so
    // nothing stale shows.
    showGroupGrid(QString());
    // Called after the connections so the listsLoaded signal reaches showLists.
    m_groups->LoadLists();
}

void FrmAddAudioGroup::ListGroup_Click()
{
    // Nothing happens when the new current row is not selected.
    if (const int row = selectedRow(ListGroup); row >= 0)
        m_groups->ShowGroup(ListGroup->item(row)->text());
}

void FrmAddAudioGroup::WavList_DblClick()
{
    // -1 is passed on unchanged when no file is selected.
    m_groups->AddFileToGroup(selectedRow(WavList));
}

void FrmAddAudioGroup::CmdAddWav_Click()
{
    m_groups->AddFile();
}

void FrmAddAudioGroup::CmdDelWav_Click()
{
    m_groups->DeleteFile(selectedRow(WavList));
}

void FrmAddAudioGroup::Command1_Click()
{
    m_groups->AddGroup();
}

void FrmAddAudioGroup::Command2_Click()
{
    const int row = selectedRow(ListGroup);
    // An empty name goes to DeleteGroup when no group is selected.
    m_groups->DeleteGroup(row >= 0 ? ListGroup->item(row)->text() : QString());
}

void FrmAddAudioGroup::CmdDelline_Click()
{
    const QModelIndex current = dxDBGrid1->currentIndex();
    // -1 when the grid has no current cell.
    m_groups->DeleteLine(current.isValid() ? current.row() : -1);
}

void FrmAddAudioGroup::showLists()
{
    // Refilling is not a choice of the user's.
    const QSignalBlocker blocker(ListGroup);
    // Without the blocker, clearing would emit currentRowChanged and call ShowGroup through
    // ListGroup_Click.
    ListGroup->clear();
    ListGroup->addItems(m_groups->groups());
    WavList->clear();
    for (const SoundFile &file : m_groups->files())
        WavList->addItem(file.name);
}

void FrmAddAudioGroup::showGroupGrid(const QString &group)
{
    Label2->setText(group);
    // An empty name hides the grid, but the area keeps its room because its size is retained when
    // hidden.
    m_gridArea->setVisible(!group.isEmpty());
}
