/*
 * Builds the main window: it deletes itself when closed and is titled with the application title.
 */
#include "CallControlForm.h"

#include "AppContext.h"

CallControlForm::CallControlForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("CallControlForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(AppContext::instance().AppTitle);
}
