#pragma once

#include <QObject>
#include <QString>

class CallEngine;

// The DTMF menu on the engine's calls: each digit that the component reports goes through DtmfMenu, and
// the step it decides is carried out on the call (prompt, or transfer with the hang-up of the ringing
// legs). Also holds the DTMF length as the box DtmfCt shows it.
class DtmfHandler final : public QObject
{
    Q_OBJECT

public:
    explicit DtmfHandler(CallEngine &engine, QObject *parent = nullptr);

    void cCallControl_DtmfReceived(const QString &callId, int digit);

    // The text of DtmfCt; "2" at start.
    QString DtmfCt() const { return m_dtmfCt; }
    void setDtmfCt(const QString &text);
    // DtmfCt lost the focus: its text goes to [Global Settings].[DTMFLength].
    void DtmfCt_LostFocus();

signals:
    void DtmfCtChanged(const QString &text);

private:
    void transfer(const QString &callId, const QString &target);

    CallEngine &m_engine;
    QString m_dtmfCt = QStringLiteral("2");
};
