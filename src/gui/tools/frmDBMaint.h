#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QMovie;
class basDBCompact;

// The database maintenance window: loads hidden; a run shows it with its animation and the database's
// path while the compaction works.
class frmDBMaint : public QWidget
{
    Q_OBJECT
public:
    // `compaction` holds the database to compact and the work area that the caller chose.
    explicit frmDBMaint(basDBCompact &compaction, QWidget *parent = nullptr);

    bool Reset_frmDBMaint();
    // One run: checks the database, starts the animation, shows the window and compacts.
    void CompactSelectedDatabase();

    QLabel *aniAVI;
    QLabel *Label1;
    QLabel *lblDBName;
    QFrame *Picture1;

private:
    void CenterForm();
    void RemoveX();

    basDBCompact &m_compaction;
    QMovie *m_animation = nullptr;
};
