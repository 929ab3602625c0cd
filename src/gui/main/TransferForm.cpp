/*
 * Builds a one-line dialog whose Transfer button passes the typed destination to
 * TestCallCommands::OKButton and then hides the dialog.
 */
#include "gui/main/TransferForm.h"

#include "gui/main/FormControls.h"
#include "calls/engine/TestCallCommands.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using FormControls::named;

TransferForm::TransferForm(TestCallCommands &commands, QWidget *parent) : QDialog(parent), m_commands(commands)
{
    setObjectName(QStringLiteral("TransferForm"));
    setWindowTitle(QStringLiteral("Tranfer..."));
    // Preset destination text, shown until the user types another.
    Destination = named<QLineEdit>(QStringLiteral("Destination"), QStringLiteral("pbx:12"));
    OKButton = named<QPushButton>(QStringLiteral("OKButton"), QStringLiteral("Transfer"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Destination:")));
    layout->addWidget(Destination, 1);
    layout->addWidget(OKButton);
    connect(OKButton, &QPushButton::clicked, this, &TransferForm::OKButton_Click);
}

void TransferForm::OKButton_Click()
{
    m_commands.OKButton(Destination->text());
    // Hidden rather than closed or deleted, so the next time it is shown it keeps the last
    // destination typed.
    hide();
}
