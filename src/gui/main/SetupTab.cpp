/*
 * Builds the setup tab from two frames side by side with equal stretch: the logon frame and an
 * options column. Logon edits and the secure box only flag the shared LogonState as changed; the
 * details themselves are read later through logonDetails. Each option box hands its new state to
 * OptionSettings by index, and the DTMF length box is kept in step with DtmfHandler in both
 * directions. The handlers capture the OptionSettings and DtmfHandler by reference, so both must
 * outlive the tab.
 */
#include "gui/main/SetupTab.h"

#include "calls/dtmf/DtmfHandler.h"
#include "gui/common/LogonFrame.h"
#include "gui/main/FormControls.h"
#include "calls/engine/OptionSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using FormControls::element;
using FormControls::named;

namespace {
struct OptionBox
{
    const char *caption;
    const char *toolTip;
};

// Indexed by option number, so the order must match CallEngine's option numbering; a null tool tip
// leaves that box without one.
const OptionBox OptionBoxes[CallEngine::OptionCount] = {
    {"Enable TCP/IP Comms", "Sends Caller Id To An IP or third party software"},
    {"Enable DTMF Functions", "Dual-tone multi-frequency"},
    {"Enable DeBug MODE", nullptr},
    {"Enable Password Logon", nullptr},
    {"Enable CDR Log", "Call Detailed Records"},
};
} // namespace

SetupTab::SetupTab(LogonState &logon, OptionSettings &options, DtmfHandler &dtmf, QWidget *parent)
    : QWidget(parent), m_logon(logon)
{
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(buildLogonFrame(), 1);
    layout->addWidget(buildOptionsFrame(options, dtmf), 1);
}

QWidget *SetupTab::buildLogonFrame()
{
    lbltooltext = named<QLabel>(QStringLiteral("lbltooltext"),
                                QStringLiteral("To activate this featchure upgrade to firmware 4.1.35 or higher "));
    lbltooltext->setWordWrap(true);
    lbltooltext->hide();
    // The hidden notice label goes into the logon frame. The tab keeps its own pointers to the
    // frame's boxes so that other code reaches them through SetupTab.
    auto *frame = new LogonFrame(lbltooltext, QStringLiteral("Connect"));
    frame->setObjectName(QStringLiteral("FrameLogon"));
    ServerAddress = frame->ServerAddress;
    ServerPort = frame->ServerPort;
    Username = frame->Username;
    Password = frame->Password;
    timeout = frame->timeout;
    ChkSecure = frame->ChkSecure;
    ChkSecure->setToolTip(QStringLiteral("To activate this Featchure upgrade to firmware 4.1.35 or higher "));
    btnConnect = frame->btnConnect;

    for (QLineEdit *box : {ServerAddress, ServerPort, Username, Password, timeout})
        connect(box, &QLineEdit::textChanged, this, [this] { m_logon.SettingsChanged = true; });
    FormControls::onToggled(ChkSecure, [this](bool checked) { ChkSecure_Click(checked); });
    return frame;
}

QWidget *SetupTab::buildOptionsFrame(OptionSettings &options, DtmfHandler &dtmf)
{
    auto *frame = named<QGroupBox>(QStringLiteral("FrameOptions"), QStringLiteral("OPTIONS"));
    auto *column = new QVBoxLayout(frame);
    for (int i = 0; i < CallEngine::OptionCount; ++i) {
        chkOptions[i] = named<QCheckBox>(element(QStringLiteral("chkOptions"), i),
                                         QLatin1String(OptionBoxes[i].caption));
        if (OptionBoxes[i].toolTip)
            chkOptions[i]->setToolTip(QLatin1String(OptionBoxes[i].toolTip));
        column->addWidget(chkOptions[i]);
        FormControls::onToggled(chkOptions[i], [this, &options, i](bool on) {
            const QPointer<SetupTab> alive(this); // the option's save or its prompt runs the event loop
            options.chkOptions_Click(i, on);
            // Only the two options that steer the POS and DTMF controls raise the signal, and only
            // while the tab still exists.
            if (alive && (i == CallEngine::CallerIdToPos || i == CallEngine::DtmfOnArrival))
                emit posOptionsChanged();
        });
    }
    DtmfCt = named<QLineEdit>(QStringLiteral("DtmfCt"), dtmf.DtmfCt());
    DtmfCt->setMaximumWidth(50);
    lbldtmf = named<QLabel>(QStringLiteral("lbldtmf"), QStringLiteral("DTMF Length"));
    auto *length = new QHBoxLayout;
    length->addWidget(DtmfCt);
    length->addWidget(lbldtmf);
    length->addStretch();
    column->addLayout(length);
    connect(DtmfCt, &QLineEdit::textChanged, &dtmf, &DtmfHandler::setDtmfCt);
    // The text is compared first so that an update coming back after this box's own edit does not
    // set the same text again. Setting it again would emit textChanged once more and move the
    // cursor to the end.
    connect(&dtmf, &DtmfHandler::DtmfCtChanged, this, [this](const QString &text) {
        if (DtmfCt->text() != text)
            DtmfCt->setText(text);
    });
    // Losing focus lets the handler act on the finished value, apart from the per-keystroke
    // setDtmfCt.
    FormControls::onLostFocus(DtmfCt, [&dtmf] { dtmf.DtmfCt_LostFocus(); });
    Master = named<QPushButton>(QStringLiteral("Master"), QStringLiteral("Master Utils"));
    column->addWidget(Master);
    column->addStretch();
    return frame;
}

void SetupTab::ChkSecure_Click(bool checked)
{
    m_logon.SecureConnection = checked;
    m_logon.SettingsChanged = true;
}

LogonDetails SetupTab::logonDetails() const
{
    // The fields are given in the order LogonDetails takes them: address, port, user name,
    // password, timeout, all as raw text.
    return {ServerAddress->text(), ServerPort->text(), Username->text(), Password->text(), timeout->text()};
}
