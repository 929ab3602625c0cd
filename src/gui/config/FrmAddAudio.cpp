/*
 * Dialog that adds one play-schedule row. When it opens, it shows the next free id. On OK it takes
 * the id again, checks the fields with PlaylistEntry::FirstRefusal and stores the row with
 * PlaylistEntry::Store. Database failures go to RowWriter::ReportFailure, while refusals open a
 * box and then focus the field at fault.
 */
#include "gui/config/FrmAddAudio.h"

#include "calls/audio/PlaylistEntry.h"
#include "calls/engine/TimeOfDay.h"
#include "core/common/AppContext.h"
#include "core/common/Prompter.h"
#include "core/common/StringTable.h"
#include "core/data/ClsDbErrHandler.h"
#include "core/data/RowWriter.h"
#include "gui/main/FormControls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using FormControls::named;

namespace {

// Attached to the error handler so any reported failure names this form and handler.
const char ProcedureLabel[] = "Form (FrmAddAudio)   Sub (BtnOK_Click) ";

// Each choice shows its text and keeps its value as item data. Index -1 leaves the box empty, so
// the user must pick.
QComboBox *choiceBox(const QString &name, const QList<LookupChoice> &choices)
{
    auto *box = named<QComboBox>(name);
    for (const LookupChoice &choice : choices)
        box->addItem(choice.text, choice.value);
    box->setCurrentIndex(-1);
    return box;
}

} // namespace

FrmAddAudio::FrmAddAudio(QWidget *parent)
    : QDialog(parent),
      TxtID(named<QLineEdit>(QStringLiteral("TxtID"))),
      txtday(choiceBox(QStringLiteral("txtday"), PlaylistEntry::Days())),
      ST(named<QLineEdit>(QStringLiteral("ST"))),
      FT(named<QLineEdit>(QStringLiteral("FT"))),
      TxtGroup(choiceBox(QStringLiteral("TxtGroup"), PlaylistEntry::Groups())),
      BtnOK(named<QPushButton>(QStringLiteral("BtnOK"), LoadResString(Res::ButtonOk))),
      CmdCancel(named<QPushButton>(QStringLiteral("CmdCancel"), LoadResString(Res::ButtonCancel)))
{
    setObjectName(QStringLiteral("FrmAddAudio"));
    setWindowTitle(QStringLiteral("ADD Audio Playlist"));
    TxtID->setReadOnly(true);
    ST->setPlaceholderText(QStringLiteral("HH:mm:ss"));
    FT->setPlaceholderText(QStringLiteral("HH:mm:ss"));

    auto *fields = new QFormLayout;
    fields->addRow(named<QLabel>(QStringLiteral("LblID"), QStringLiteral("ID")), TxtID);
    fields->addRow(named<QLabel>(QStringLiteral("LblAreaName"), QStringLiteral("Day")), txtday);
    fields->addRow(named<QLabel>(QStringLiteral("Label1"), QStringLiteral("Start Time")), ST);
    fields->addRow(named<QLabel>(QStringLiteral("Label2"), QStringLiteral("Finish Time")), FT);
    fields->addRow(named<QLabel>(QStringLiteral("LblLocation"), QStringLiteral("Play Group")), TxtGroup);
    FormControls::bodyAndButtons(this, fields, {BtnOK, CmdCancel});

    connect(BtnOK, &QPushButton::clicked, this, &FrmAddAudio::BtnOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormControls::onLostFocus(ST, [this] { ST_LostFocus(); });

    ClsDbErrHandler errors;
    // The shown id is only a preview; a failed lookup leaves the field blank and is not reported
    // here.
    if (const std::optional<qint64> id = PlaylistEntry::NextId(errors))
        TxtID->setText(QString::number(*id));
}

void FrmAddAudio::BtnOK_Click()
{
    ClsDbErrHandler errors;
    errors.setProcedureLabel(QLatin1String(ProcedureLabel));
    // The id is looked up again at OK, so rows stored since the window opened are counted; the
    // field then shows the id actually used.
    const std::optional<qint64> id = PlaylistEntry::NextId(errors);
    if (!id) {
        RowWriter::ReportFailure(errors);
        return;
    }
    TxtID->setText(QString::number(*id));

    // With no day chosen, a null QVariant goes to the checks rather than the data of some item.
    const PlaylistEntry::Fields entry{*id, txtday->currentIndex() >= 0 ? txtday->currentData() : QVariant(), ST->text(),
                                      FT->text(), TxtGroup->currentText()};
    if (const std::optional<PlaylistEntry::Refusal> refusal = PlaylistEntry::FirstRefusal(entry)) {
        // refusal->field is used as the index here, so this order (day 0, start 1, finish 2, group
        // 3) must follow its values.
        QWidget *const fields[] = {txtday, ST, FT, TxtGroup};
        // The box runs the event loop; the window may be gone when it closes.
        const QPointer<QWidget> field = fields[int(refusal->field)];
        AppContext::instance().prompter().message(
            {refusal->text, AppContext::instance().AppTitle, Prompt::Icon::Exclamation, Prompt::Buttons::Ok});
        if (field)
            field->setFocus();
        return;
    }
    // accept() is only called if the window still exists after Store returns.
    const QPointer<FrmAddAudio> alive(this);
    if (!PlaylistEntry::Store(entry, errors)) {
        RowWriter::ReportFailure(errors);
        return;
    }
    if (alive)
        accept();
}

void FrmAddAudio::ST_LostFocus()
{
    // When TimeOfDay::text cannot read the entry, the typed text stays as it is. Only the start
    // field is reformatted this way.
    if (const std::optional<QString> time = TimeOfDay::text(ST->text()))
        ST->setText(*time);
}
