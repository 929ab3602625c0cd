#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class EditableTableModel;

// One row of the sound files list.
struct SoundFile
{
    qint64 id = 0;
    QString name;
};

// What the play-group window does: the sound files of [WavDirectory], the play groups of [WavGroup] and
// the grid of the group shown. Every action writes at once; nothing waits for the window to close.
// The window may be deleted while one of its questions is up: an answered action still writes, and
// nothing of this object is touched afterwards.
class PlayGroups final : public QObject
{
    Q_OBJECT

public:
    enum GridColumn { Order, Id, File };

    explicit PlayGroups(QObject *parent = nullptr);

    // Reads both lists again; the files without "NONE" and "You Are #". False when this object went while a
    // read waited for the database or showed its failure.
    bool LoadLists();
    const QStringList &groups() const { return m_groups; }
    const QList<SoundFile> &files() const { return m_files; }

    // The group the grid shows; empty while the grid is hidden.
    const QString &shownGroup() const { return m_shownGroup; }
    EditableTableModel &grid() const { return *m_grid; }

    void ShowGroup(const QString &group);
    // Asks for a name and adds it to the sound files.
    void AddFile();
    // Asks (telling how many group rows use the file) and deletes the file with its group rows.
    void DeleteFile(int fileRow);
    // Asks for a name and starts a group with one row that points at "NONE".
    void AddGroup();
    void DeleteGroup(const QString &group);
    // Adds the file as the shown group's next row.
    void AddFileToGroup(int fileRow);
    // Deletes the grid's row.
    void DeleteLine(int gridRow);

signals:
    void listsLoaded();
    void shownGroupChanged(const QString &group);

private:
    void setShownGroup(const QString &group);

    QStringList m_groups;
    QList<SoundFile> m_files;
    QString m_shownGroup;
    EditableTableModel *m_grid;
};
