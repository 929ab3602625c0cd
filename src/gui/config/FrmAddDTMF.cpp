/*
 * "Add DTMF" dialog. It fills the function box from the Functions table and shows the next id (max
 * id + 1). On OK it takes the id again, then checks for an empty code, a missing function or an
 * existing code, in that order, and inserts the row. It logs the addition and closes. A database
 * failure is reported through the error handler, and a refusal keeps the dialog open.
 */
#include "gui/config/FrmAddDTMF.h"

#include "core/common/AppContext.h"
#include "core/data/ClsDbErrHandler.h"
#include "core/data/CommonDB.h"
#include "core/data/DatabaseFunctions.h"
#include "core/data/RowWriter.h"
#include "calls/dtmf/DbRows.h"
#include "calls/dtmf/DtmfEntryWriter.h"
#include "core/logs/Log.h"
#include "core/common/Prompter.h"
#include "core/common/RuntimeError.h"
#include "core/common/StringTable.h"
#include "gui/main/FormControls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Attached to the error handler so a reported failure names this form and handler.
const char ProcedureLabel[] = "Form (FrmAddDTMF)   Sub (BtnOk_Click) ";

// Sets the object name and returns the same pointer, so the constructor's member initializers can
// name each widget inline.
template <typename Widget>
Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

FrmAddDTMF::FrmAddDTMF(QWidget *parent)
    : QDialog(parent),
      TxtID(named(new QLineEdit, "TxtID")),
      TxtArea(named(new QLineEdit, "TxtArea")),
      TxtLocation(named(new QComboBox, "TxtLocation")),
      Var(named(new QLineEdit, "Var")),
      BtnOK(named(new QPushButton(LoadResString(Res::ButtonOk)), "BtnOK")),
      CmdCancel(named(new QPushButton(LoadResString(Res::ButtonCancel)), "CmdCancel"))
{
    setObjectName(QStringLiteral("FrmAddDTMF"));
    setWindowTitle(QStringLiteral("Add DTMF"));
    TxtID->setReadOnly(true);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("ID"), TxtID);
    fields->addRow(QStringLiteral("DTMF"), TxtArea);
    fields->addRow(QStringLiteral("Function"), TxtLocation);
    fields->addRow(QStringLiteral("Variable"), Var);
    FormControls::bodyAndButtons(this, fields, {BtnOK, CmdCancel});

    connect(BtnOK, &QPushButton::clicked, this, &FrmAddDTMF::BtnOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    loadFunctions();
    // A failed lookup leaves the id field blank; it is only reported at OK.
    if (const std::optional<long> maxId = DatabaseFunctions::GetMaxDTMFId())
        TxtID->setText(QString::number(*maxId + 1));
}

void FrmAddDTMF::loadFunctions()
{
    const QList<QVariantList> functions =
        DbRows::read(QStringLiteral("SELECT Functions.Id, Functions.Function\r\nFROM Functions\r\nORDER BY Functions.Id;"));
    for (const QVariantList &function : functions)
        TxtLocation->addItem(function.at(1).toString(), function.at(0));
    // No function is preselected, so an untouched box fails the check at OK.
    TxtLocation->setCurrentIndex(-1);
}

void FrmAddDTMF::BtnOK_Click()
{
    ClsDbErrHandler errors;
    errors.setProcedureLabel(QLatin1String(ProcedureLabel));

    const std::optional<long> maxId = DatabaseFunctions::GetMaxDTMFId();
    // A missing max id is reported as the runtime error for an invalid use of Null, and nothing is
    // stored.
    if (!maxId) {
        // A failed id lookup gave Null where a number was wanted.
        errors.CycleErrorMessage(RuntimeErrors::InvalidUseOfNull.number, RuntimeErrors::InvalidUseOfNull.description);
        RowWriter::ReportFailure(errors);
        return;
    }
    TxtID->setText(QString::number(*maxId + 1));

    // Checks run in order: empty code, then missing function, then duplicate. The first failure
    // stops the rest.
    if (TxtArea->text().isEmpty()) {
        refuse(QStringLiteral("Please supply an DTMF Number."), TxtArea);
        return;
    }
    if (TxtLocation->currentText().isEmpty()) {
        refuse(QStringLiteral("Please select a Function!"), TxtLocation);
        return;
    }
    // The database compares the codes without regard to case, so "a1" finds "A1".
    const QString existing = CommonDB::DlookupString(QStringLiteral("DTMF"), QStringLiteral("DTMF"),
                                                     QStringLiteral("DTMF"), TxtArea->text(), true);
    if (!existing.isEmpty()) {
        refuse(QStringLiteral("A DTMF Code of the number you supplyed already exists. Please enter another DTMF CODE"),
               TxtArea);
        return;
    }
    // Uppercased only after the duplicate check; "a1" is stored and logged as "A1".
    TxtArea->setText(TxtArea->text().toUpper());

    // The id stored comes from the text just written to TxtID, which is max id + 1.
    const DtmfEntry entry{TxtArea->text(), TxtID->text().toLongLong(), TxtLocation->currentData(), Var->text()};
    if (!DtmfEntryWriter::Insert(entry, errors)) {
        RowWriter::ReportFailure(errors);
        return;
    }
    // For id 7, code A1 and function X, the log reads "DTMF CODE ADDED :- 7:A1 in Location X".
    Log::WriteLog(QStringLiteral("DTMF CODE ADDED :- ") + TxtID->text() + QLatin1Char(':') + TxtArea->text()
                  + QStringLiteral(" in Location ") + TxtLocation->currentText());
    accept();
}

void FrmAddDTMF::refuse(const QString &text, QWidget *field)
{
    AppContext::instance().prompter().message(
        {text, AppContext::instance().AppTitle, Prompt::Icon::Exclamation, Prompt::Buttons::Ok});
    // Focus moves only after the box has been closed.
    field->setFocus();
}
