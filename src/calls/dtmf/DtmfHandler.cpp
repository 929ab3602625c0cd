#include "calls/dtmf/DtmfHandler.h"

#include "platform/callcontrol/CallControl.h"
#include "calls/engine/CallEngine.h"
#include "core/data/CommonDB.h"
#include "calls/dtmf/DtmfMenu.h"

#include <QPointer>

DtmfHandler::DtmfHandler(CallEngine &engine, QObject *parent) : QObject(parent), m_engine(engine)
{
    connect(&engine.component(), &CallControl::DtmfReceived, this, &DtmfHandler::cCallControl_DtmfReceived);
}

void DtmfHandler::setDtmfCt(const QString &text)
{
    if (text == m_dtmfCt)
        return;
    m_dtmfCt = text;
    emit DtmfCtChanged(text);
}

void DtmfHandler::DtmfCt_LostFocus()
{
    CommonDB::RunSql(QStringLiteral("Update [Global Settings] set [DTMFLength] = ?;"), {m_dtmfCt});
}

void DtmfHandler::cCallControl_DtmfReceived(const QString &callId, int digit)
{
    Calls &calls = m_engine.calls();
    const QPointer<DtmfHandler> alive(this);
    const DtmfStep step =
        DtmfMenu::fromLengthText(m_dtmfCt).digitReceived(calls.callRow(calls.find_caller(callId)).dtmf, digit);
    // The lookups may wait for the database, or show its failure in a box, while other events go on: the
    // handling may be gone, and rows may have moved.
    if (!alive)
        return;
    calls.callRow(calls.find_caller(callId)).dtmf = step.digits;
    switch (step.action) {
    case DtmfStep::Action::None:
        break;
    case DtmfStep::Action::PlayPrompt:
        m_engine.component().PlayFile(callId, QString::fromLatin1(DtmfMenu::PromptFile), 1);
        break;
    case DtmfStep::Action::Transfer:
        transfer(callId, step.target);
        break;
    }
}

void DtmfHandler::transfer(const QString &callId, const QString &target)
{
    Calls &calls = m_engine.calls();
    m_engine.component().PlayFile(callId, QString(), 0);
    const int row = calls.find_caller(callId);
    // The spare row's close never counts down again, so its transfers are not counted up either.
    if (row != 0)
        ++calls.HandedOverCount;
    calls.callRow(row).transferredByDtmf = true;
    m_engine.Loose_local(QString());
    // The hang-ups may have moved the rows: find the call again.
    calls.callRow(calls.find_caller(callId)).details = target;
    m_engine.component().TransferCall(callId, target);
}
