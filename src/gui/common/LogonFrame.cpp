/*
 * Lays out the logon boxes on a grid and moves their text in and out as one LogonDetails. The
 * caller supplies the notice label and the connect caption, so the settings tab and the wizard
 * share the frame with their own wording. The secure box is not part of the details.
 */
#include "gui/common/LogonFrame.h"

#include "gui/main/FormControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using FormControls::named;

LogonFrame::LogonFrame(QLabel *notice, const QString &connectCaption, QWidget *parent)
    : QGroupBox(QStringLiteral("PBX Logon Details"), parent),
      ServerAddress(named<QLineEdit>(QStringLiteral("ServerAddress"))),
      ServerPort(named<QLineEdit>(QStringLiteral("ServerPort"))),
      Username(named<QLineEdit>(QStringLiteral("Username"))),
      Password(named<QLineEdit>(QStringLiteral("Password"))),
      timeout(named<QLineEdit>(QStringLiteral("timeout"))),
      ChkSecure(named<QCheckBox>(QStringLiteral("ChkSecure"), QStringLiteral("Secure connection:"))),
      btnConnect(named<QPushButton>(QStringLiteral("btnConnect"), connectCaption))
{
    ServerPort->setMaximumWidth(70);
    Password->setEchoMode(QLineEdit::Password);
    Password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }")); // "*"
    // Right-to-left puts the tick after its caption, in line with the captioned boxes above.
    ChkSecure->setLayoutDirection(Qt::RightToLeft);

    // The layout reparents every widget added here to the frame, the caller's notice label
    // included.
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Server:")), 0, 0);
    grid->addWidget(ServerAddress, 0, 1);
    grid->addWidget(ServerPort, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("User:")), 1, 0);
    // Column 0 holds the captions; the address and port share row 0, and each box below spans
    // columns 1 and 2.
    grid->addWidget(Username, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Pass:")), 2, 0);
    grid->addWidget(Password, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Timeout:")), 3, 0);
    grid->addWidget(timeout, 3, 1, 1, 2);
    grid->addWidget(ChkSecure, 4, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(notice, 5, 0, 1, 3);
    grid->addWidget(btnConnect, 6, 1, 1, 2);
    // The stretch row under the button keeps the rows packed at the top.
    grid->setRowStretch(7, 1);
}

LogonDetails LogonFrame::details() const
{
    // The values are braced in the order of LogonDetails's fields, so reordering either side swaps
    // values without any error.
    return {ServerAddress->text(), ServerPort->text(), Username->text(), Password->text(), timeout->text()};
}

void LogonFrame::setDetails(const LogonDetails &details)
{
    ServerAddress->setText(details.server);
    ServerPort->setText(details.port);
    Username->setText(details.username);
    Password->setText(details.password);
    timeout->setText(details.timeout);
}
