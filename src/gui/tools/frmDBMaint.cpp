/*
 * Runs one database compaction behind a small window that is built hidden: a boxed animation
 * label, a caption and the database path. CompactSelectedDatabase copies DatabaseToCompact into
 * DatabasePath, validates it and unpacks the animation resource into AnimationFolder and
 * AnimationFile. Only when every step succeeds does it play the animation, show the window and
 * call CompactDB. On any failure it calls StartTavrin instead, and the window stays hidden. The
 * basDBCompact is held by reference, so it must outlive the window.
 */
#include "gui/tools/frmDBMaint.h"

#include "core/common/StringTable.h"
#include "tools/maintenance/ProgramResources.h"
#include "tools/maintenance/basDBCompact.h"
#include "tools/maintenance/clsDFInfo.h"
#include "tools/maintenance/clsMiscForm.h"
#include "tools/maintenance/clsResFile.h"

#include <QFrame>
#include <QLabel>
#include <QMovie>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// The most characters of the database path that the label is given, passed to Shrink_2_Fit.
constexpr int ShownPathLength = 40;
}

frmDBMaint::frmDBMaint(basDBCompact &compaction, QWidget *parent)
    : QWidget(parent, Qt::Window), aniAVI(new QLabel), Label1(new QLabel), lblDBName(new QLabel),
      Picture1(new QFrame), m_compaction(compaction)
{
    setObjectName(QStringLiteral("frmDBMaint"));
    aniAVI->setObjectName(QStringLiteral("aniAVI"));
    Label1->setObjectName(QStringLiteral("Label1"));
    lblDBName->setObjectName(QStringLiteral("lblDBName"));
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::Box);
    aniAVI->setFixedSize(93, 70);
    auto *frame = new QVBoxLayout(Picture1);
    frame->addWidget(aniAVI, 0, Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Picture1);
    layout->addWidget(Label1);
    layout->addWidget(lblDBName);

    setWindowTitle(LoadResString(Res::CompactTitle));
    Label1->setText(LoadResString(Res::CompactWorkingOn));
    // The window is sized from its layout before CenterForm, so frameGeometry gives the final
    // size, and it stays hidden until a run shows it.
    adjustSize();
    CenterForm();
    RemoveX();
    hide();
}

bool frmDBMaint::Reset_frmDBMaint()
{
    m_compaction.DatabasePath = m_compaction.DatabaseToCompact;
    return true;
}

void frmDBMaint::CompactSelectedDatabase()
{
    // Cleared first, so a failed load leaves both empty instead of holding the file of a previous
    // run.
    m_compaction.AnimationFolder.clear();
    m_compaction.AnimationFile.clear();
    if (!Reset_frmDBMaint() || !m_compaction.ValidateSelectedDatabase()) {
        m_compaction.StartTavrin();
        return;
    }
    const bool written = clsResFile().Load_Res_Data(ProgramResources::CompactionAnimationId, QStringLiteral("AVI"),
                                                    QStringLiteral("AVI"), m_compaction.AnimationFolder,
                                                    m_compaction.AnimationFile);
    // A failed load, or a blank file name, ends the run without showing the window.
    if (!written || m_compaction.AnimationFile.trimmed().isEmpty()) {
        m_compaction.StartTavrin();
        return;
    }
    // The previous run's movie is deleted before the new one is made; the last one is a child of
    // the window and goes with it.
    delete m_animation;
    m_animation = new QMovie(m_compaction.AnimationFile, "gif", this);
    aniAVI->setMovie(m_animation);
    m_animation->start();
    lblDBName->setText(clsDFInfo::Shrink_2_Fit(m_compaction.DatabasePath, ShownPathLength));
    show();
    // repaint paints the window at once instead of at a later event-loop pass, so it shows before
    // CompactDB is called.
    repaint();
    m_compaction.CompactDB();
}

void frmDBMaint::CenterForm()
{
    // With no screen the window keeps its position.
    if (const QScreen *display = screen())
        move(clsMiscForm::CenteredPosition(display->geometry().size(), frameGeometry().size()));
}

void frmDBMaint::RemoveX()
{
    setWindowFlag(Qt::WindowCloseButtonHint, false);
}
