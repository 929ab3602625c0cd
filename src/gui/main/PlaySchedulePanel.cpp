/*
 * Builds the play-schedule tab around a PlaySchedule object, whose grid model the table shows. The
 * buttons and the double-click pass the current row, or a dialog, on to that object. Both add
 * buttons run a modal dialog and then make the schedule read itself again, so the grid shows what
 * the dialog stored. The panel owns the schedule as a child QObject. Each path that runs an event
 * loop checks that the panel still exists before it touches the panel again.
 */
#include "gui/main/PlaySchedulePanel.h"

#include "calls/audio/PlaySchedule.h"
#include "calls/engine/EditableTableModel.h"
#include "gui/common/GridBand.h"
#include "gui/common/GridCellDelegate.h"
#include "gui/config/FrmAddAudio.h"
#include "gui/config/FrmAddAudioGroup.h"
#include "gui/main/FormControls.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using FormControls::named;

PlaySchedulePanel::PlaySchedulePanel(QWidget *parent) : QWidget(parent), m_schedule(new PlaySchedule(this))
{
    AudioGrid = named<QTableView>(QStringLiteral("AudioGrid"));
    AudioGrid->setModel(&m_schedule->grid());
    AudioGrid->setItemDelegate(new GridCellDelegate(AudioGrid));
    // The Id column stays in the model but is hidden from the user.
    AudioGrid->setColumnHidden(PlaySchedule::Id, true);
    AudioGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One whole row at a time, so currentRow names the entry that the delete and the double-click
    // act on.
    AudioGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double-click shows the row's group, so a cell is edited by a click on the current row or a key.
    AudioGrid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed);
    AudioGrid->horizontalHeader()->setStretchLastSection(true);
    AudioGrid->verticalHeader()->hide();
    addGroup = named<QPushButton>(QStringLiteral("addGroup"), QStringLiteral("ADD GROUP"));
    addAudio = named<QPushButton>(QStringLiteral("addAudio"), QStringLiteral("ADD"));
    delAudio = named<QPushButton>(QStringLiteral("delAudio"), QStringLiteral("Delete"));
    connect(addGroup, &QPushButton::clicked, this, &PlaySchedulePanel::addGroup_Click);
    connect(addAudio, &QPushButton::clicked, this, &PlaySchedulePanel::addAudio_Click);
    connect(delAudio, &QPushButton::clicked, this, &PlaySchedulePanel::delAudio_Click);
    connect(AudioGrid, &QTableView::doubleClicked, this, &PlaySchedulePanel::AudioGrid_DblClick);

    auto *Frame6 = named<QGroupBox>(QStringLiteral("Frame6"));
    auto *grid = new QVBoxLayout;
    grid->setSpacing(0);
    grid->addWidget(named<GridBand>(QStringLiteral("AudioGridBand"), QStringLiteral("playlist")));
    grid->addWidget(AudioGrid);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(addGroup);
    buttons->addWidget(addAudio);
    buttons->addWidget(delAudio);
    buttons->addStretch();
    auto *frame = new QVBoxLayout(Frame6);
    frame->addLayout(grid);
    frame->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Frame6);
}

void PlaySchedulePanel::reload()
{
    m_schedule->reload();
}

void PlaySchedulePanel::addGroup_Click()
{
    showThenReload(new FrmAddAudioGroup(window()));
}

void PlaySchedulePanel::addAudio_Click()
{
    // Taken before CanAddEntry so that no dialog is opened from a panel that was deleted during
    // that call.
    const QPointer<PlaySchedulePanel> alive(this);
    if (m_schedule->CanAddEntry() && alive)
        showThenReload(new FrmAddAudio(window()));
}

void PlaySchedulePanel::delAudio_Click()
{
    // currentRow gives -1 when no cell is current, and that value is passed on unchanged.
    m_schedule->DeleteEntry(currentRow());
}

void PlaySchedulePanel::AudioGrid_DblClick()
{
    m_schedule->ShowPlayGroup(currentRow());
}

void PlaySchedulePanel::showThenReload(QDialog *dialog)
{
    // The dialog runs the event loop, and the window that owns it may be closed meanwhile, taking the
    // dialog with it.
    const QPointer<PlaySchedulePanel> alive(this);
    const QPointer<QDialog> shown(dialog);
    shown->exec();
    // If closing the window already deleted the dialog, data() is null and the delete does
    // nothing; otherwise the dialog is freed here rather than left to its parent.
    delete shown.data();
    if (alive)
        reload();
}

int PlaySchedulePanel::currentRow() const
{
    const QModelIndex current = AudioGrid->currentIndex();
    return current.isValid() ? current.row() : -1;
}
