#pragma once

#include <QObject>

class EditableTableModel;

// The play schedule of [Playlist] as the main window's AudioGrid shows and edits it: which play group is
// meant for which weekday and time slot.
class PlaySchedule final : public QObject
{
    Q_OBJECT

public:
    enum GridColumn { Day, StartTime, FinishTime, PlayGroup, Id };

    explicit PlaySchedule(QObject *parent = nullptr);

    EditableTableModel &grid() const { return *m_grid; }
    // Reads the rows, the day names and the group names again.
    void reload();

    // Whether a schedule entry can name a group; when [WavGroup] is empty the user is told to add one.
    bool CanAddEntry();
    // Asks and deletes the grid's row.
    void DeleteEntry(int gridRow);
    // Shows the play group of the grid's row in a box.
    void ShowPlayGroup(int gridRow);

private:
    EditableTableModel *m_grid;
};
