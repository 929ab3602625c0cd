/*
 * Carries out the play-group window's actions on [WavDirectory] and [WavGroup]. Each action asks
 * through the prompter, writes through CommonDB or RowWriter, then reloads both lists with
 * LoadLists and refreshes the grid. The grid is an EditableTableModel over WavGroup keyed by id,
 * which ShowGroup filters to one group's rows. Prompts and database waits run the event loop, so
 * each action copies what it needs, takes a QPointer to itself first, and touches its members
 * afterwards only while that pointer is set.
 */
#include "calls/audio/PlayGroups.h"

#include "calls/audio/LineDeletion.h"
#include "calls/audio/NameAnswer.h"
#include "calls/dtmf/DbRows.h"
#include "calls/engine/EditableTableModel.h"
#include "core/common/AppContext.h"
#include "core/common/Prompter.h"
#include "core/data/ClsDbErrHandler.h"
#include "core/data/CommonDB.h"
#include "core/data/RowWriter.h"
#include "core/logs/Log.h"

#include <QPointer>

namespace {

using Column = EditableTableModel::Column;
using Kind = EditableTableModel::Kind;

// Catalogue rows with a meaning of their own, never offered as files.
const QString NoFile = QStringLiteral("NONE");
// Both names are dropped from m_files in LoadLists; AddGroup looks up NoFile's ID for a new
// group's first row.
const QString QueuePosition = QStringLiteral("You Are #");

// For example, "CmdDelWav_Click" gives "Form (FrmAddAudioGroup)   Sub (CmdDelWav_Click) ", the
// label the error handler reports.
QString procedureLabel(const char *sub)
{
    return QStringLiteral("Form (FrmAddAudioGroup)   Sub (%1) ").arg(QLatin1String(sub));
}

Prompt::Answer askYesNo(const QString &text, const QString &title)
{
    return AppContext::instance().prompter().message({text, title, Prompt::Icon::Question, Prompt::Buttons::YesNo});
}

QString deleteQuestion(const QString &name)
{
    return QStringLiteral("Are you shore you want to delete ") + name + QStringLiteral(" ?");
}

} // namespace

// The columns follow GridColumn's order. File shows the FileName that WavDirectory holds for a
// row's WavFileID.
PlayGroups::PlayGroups(QObject *parent)
    : QObject(parent),
      m_grid(new EditableTableModel(QStringLiteral("WavGroup"), QStringLiteral("id"),
                                    {Column{QStringLiteral("Order"), QStringLiteral("Order"), Kind::Number},
                                     Column{QStringLiteral("ID"), QStringLiteral("id"), Kind::ReadOnly},
                                     Column{QStringLiteral("File"), QStringLiteral("WavFileID"), Kind::Lookup,
                                            QStringLiteral("select [ID], [FileName] from [WavDirectory];")}},
                                    this))
{
    // The grid stays empty until ShowGroup chooses a group.
    m_grid->clearRows();
}

// Both reads finish before either list changes, so if this object goes away mid-read, the lists
// are left as they were. A failed read comes back empty and empties its list.
bool PlayGroups::LoadLists()
{
    // Each read may wait for the database or show its failure, with the event loop running: this may go.
    const QPointer<PlayGroups> alive(this);
    const QList<QVariantList> groups = DbRows::read(QStringLiteral("SELECT [Name] From [QryGroup];"));
    if (!alive)
        return false;
    const QList<QVariantList> files = DbRows::read(QStringLiteral("SELECT [ID], [FileName] From [WavDirectory];"));
    if (!alive)
        return false;
    m_groups.clear();
    for (const QVariantList &row : groups)
        m_groups.append(row.value(0).toString());
    m_files.clear();
    for (const QVariantList &row : files) {
        // m_files skips the special rows, so a fileRow index into it does not match the table's
        // row order.
        const QString name = row.value(1).toString();
        // Exact text: only the catalogue's own spelling is special.
        if (name != NoFile && name != QueuePosition)
            m_files.append({row.value(0).toLongLong(), name});
    }
    emit listsLoaded();
    return true;
}

// The shown group is set and announced before the grid filters on [Name].
void PlayGroups::ShowGroup(const QString &group)
{
    setShownGroup(group);
    m_grid->setCriteria(QStringLiteral("[Name] = ?"), {group});
}

void PlayGroups::AddFile()
{
    const QPointer<PlayGroups> alive(this);
    const std::optional<QString> name =
        NameAnswer::Ask(QStringLiteral("Please enter file name? (Enter 1 based index or key)"));
    if (!name)
        return;
    CommonDB::RunSql(QStringLiteral("insert into [WavDirectory] ([FileName]) values (?);"), {*name});
    // The insert has already run; only the reload depends on this object still existing.
    if (!alive)
        return;
    if (LoadLists())
        m_grid->refresh();
}

void PlayGroups::DeleteFile(int fileRow)
{
    if (fileRow < 0 || fileRow >= m_files.size())
        return;
    // The row is copied before the question, because the question may reload or delete this
    // object.
    const SoundFile file = m_files.at(fileRow);
    const long uses = CommonDB::DCount(QStringLiteral("Name"), QStringLiteral("WavGroup"), QStringLiteral("WavFileID"),
                                       file.id, false);
    const QPointer<PlayGroups> alive(this);
    // With 3 uses, the text reads "This File is Being Used In 3 Other Locations." and a carriage
    // return before the delete question, titled as a warning. With no uses, only the question
    // appears.
    const Prompt::Answer answer =
        uses != 0 ? askYesNo(QStringLiteral("This File is Being Used In ") + QString::number(uses)
                                 + QStringLiteral(" Other Locations.") + QLatin1Char('\r') + deleteQuestion(file.name),
                             QStringLiteral("Warning File In USE "))
                  : askYesNo(deleteQuestion(file.name), QStringLiteral(" "));
    if (answer != Prompt::Answer::Yes)
        return;
    // By its id, with every group row that points at it, so no group row is left pointing at nothing.
    ClsDbErrHandler errors;
    errors.setProcedureLabel(procedureLabel("CmdDelWav_Click"));
    // The group rows are deleted before the file row, in one Write call that shares the error
    // handler.
    if (RowWriter::Write({{QStringLiteral("Delete * from [WavGroup] where [WavFileID] = ?;"), {file.id}},
                          {QStringLiteral("Delete * from [WavDirectory] where [ID] = ?;"), {file.id}}},
                         errors))
        Log::WriteLog(QStringLiteral("Deleted wave file from list an Groups") + QStringLiteral(" :") + file.name);
    else
        RowWriter::ReportFailure(errors);
    if (!alive)
        return;
    if (LoadLists())
        m_grid->refresh();
}

// A group exists only as WavGroup rows carrying its name, so a new group needs a first row; that
// row points at the NONE file.
void PlayGroups::AddGroup()
{
    const QPointer<PlayGroups> alive(this);
    const std::optional<QString> name =
        NameAnswer::Ask(QStringLiteral("Please enter a Group name? (Enter 1 based index or key)"));
    if (!name)
        return;
    const QVariant none = CommonDB::DLookup(QStringLiteral("ID"), QStringLiteral("WavDirectory"), false,
                                            QStringLiteral("[FileName] = ?;"), false, {NoFile});
    if (none.isNull())
        return; // the lookup failed and said so
    // An ID of 0 means the NONE row is not in WavDirectory; the user is told and nothing is
    // written.
    if (none.toLongLong() == 0) {
        AppContext::instance().prompter().message(
            {QStringLiteral("The sound file NONE is missing, so no group can be started."),
             AppContext::instance().AppTitle, Prompt::Icon::Exclamation, Prompt::Buttons::Ok});
        return;
    }
    ClsDbErrHandler errors;
    errors.setProcedureLabel(procedureLabel("Command1_Click"));
    if (!RowWriter::Write({{QStringLiteral("insert into [WavGroup] ([Name],[WavFileID]) values (?, ?);"),
                            {*name, none.toLongLong()}}},
                          errors))
        RowWriter::ReportFailure(errors);
    if (!alive)
        return;
    if (LoadLists())
        m_grid->refresh();
}

// Deletes every WavGroup row with the name. If the lists then reload, the grid is hidden by
// clearing the shown group and its rows.
void PlayGroups::DeleteGroup(const QString &group)
{
    if (group.isEmpty())
        return;
    const QPointer<PlayGroups> alive(this);
    if (askYesNo(deleteQuestion(group), QStringLiteral(" ")) != Prompt::Answer::Yes)
        return;
    if (CommonDB::RunSql(QStringLiteral("Delete * from [WavGroup] where [Name] = ?;"), {group}))
        Log::WriteLog(QStringLiteral("Deleted Group from list ") + QStringLiteral(" :") + group);
    if (!alive)
        return;
    // If this object went away during the reload, the shown group and grid are left untouched.
    if (!LoadLists())
        return;
    setShownGroup(QString());
    m_grid->clearRows();
}

void PlayGroups::AddFileToGroup(int fileRow)
{
    if (fileRow < 0 || fileRow >= m_files.size())
        return;
    // A file can only go into a shown group; otherwise the user is asked to pick one.
    if (m_shownGroup.isEmpty()) {
        AppContext::instance().prompter().message(
            {QStringLiteral("please select a group"), QString(), Prompt::Icon::None, Prompt::Buttons::Ok});
        return;
    }
    const QString group = m_shownGroup;
    const qint64 fileId = m_files.at(fileRow).id;
    const QPointer<PlayGroups> alive(this);
    // The new row goes after the group's current rows: a group with 3 rows gets Order 4.
    const long order =
        CommonDB::DCount(QStringLiteral("Name"), QStringLiteral("WavGroup"), QStringLiteral("Name"), group, true) + 1;
    ClsDbErrHandler errors;
    errors.setProcedureLabel(procedureLabel("WavList_DblClick"));
    if (!RowWriter::Write({{QStringLiteral("insert into [WavGroup] ([Name],[WavFileID],[Order]) values (?, ?, ?);"),
                            {group, fileId, qlonglong(order)}}},
                          errors))
        RowWriter::ReportFailure(errors);
    // Only the grid is refreshed; the lists do not change when a row is added to a group.
    if (alive)
        m_grid->refresh();
}

void PlayGroups::DeleteLine(int gridRow)
{
    LineDeletion::DeleteLine(*m_grid, gridRow);
}

// Emits even when the group is unchanged, so showing the same group again still notifies the
// window.
void PlayGroups::setShownGroup(const QString &group)
{
    m_shownGroup = group;
    emit shownGroupChanged(group);
}
