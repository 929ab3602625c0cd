#pragma once

#include "platform/callcontrol/CdrRecord.h"
#include "platform/callcontrol/DialogInfo.h"

#include <QObject>
#include <QString>

// The PBX call-control component: the program's only road to the PBX.
//
// Operations are synchronous and return their results. Events are signals that always arrive through
// the event loop, never from inside an operation call: a handler may call operations freely, and a
// caller that applies a state itself (Closed after CloseCall) sees the component's own report later.
// A call id is a text; an id whose numeric value is 0 means "no call".
class CallControl : public QObject
{
    Q_OBJECT

public:
    // Call states as the events report them.
    enum State { Trying = 0, Ringing = 1, Connected = 2, Closed = 3, Joined = 4, Unjoined = 5, Error = 6 };
    Q_ENUM(State)

    explicit CallControl(QObject *parent = nullptr) : QObject(parent) {}
    ~CallControl() override = default;

    // The state's text as the windows show it ("Trying" ... "Error"); empty for an unknown code.
    static QString stateText(int state);
    // True when the id names no call: its numeric value (leading digits, as the program reads it) is 0.
    static bool isNoCall(const QString &callId);

    // 1: logs in; False when the PBX is not reached within timeoutSeconds or refuses the account.
    virtual bool Connect(const QString &server, quint16 port, qint32 timeoutSeconds, const QString &user,
                         const QString &password) = 0;
    // 2: logs out (also when no connection is open). Raises no Disconnected.
    virtual void Disconnect() = 0;
    // 3: places a call; the new call's id ("0" or empty when refused). Its states follow as events.
    virtual QString CreateCall(const QString &caller, const QString &callee, const QString &displayName) = 0;
    // 4: hangs the call up.
    virtual bool CloseCall(const QString &callId) = 0;
    // 5: hands the call to a target in the "pbx:", "tel:", ... form; it leaves the program.
    virtual void TransferCall(const QString &callId, const QString &target) = 0;
    // 6: bridges two calls; Joined follows for both.
    virtual void JoinCalls(const QString &callId1, const QString &callId2) = 0;
    // 7: separates two joined calls; Unjoined follows for both.
    virtual void UnjoinCalls(const QString &callId1, const QString &callId2) = 0;
    // 8: plays a wave file count times, then PlayFinished; PlayFile(id, "", 0) stops and reports nothing.
    virtual bool PlayFile(const QString &callId, const QString &fileName, qint16 count) = 0;
    // 9: DtmfReceived arrives for the call while detection is on.
    virtual void SetDtmfDetection(const QString &callId, bool on) = 0;
    // 10: CallArrived arrives for calls to the extension while handling is on.
    virtual bool SetIncomingCallHandling(const QString &extension, bool on) = 0;
    // 11: takes an arrived call; Connected follows. The program passes ("", "", true) for the rest.
    virtual void AnswerCall(const QString &callId, const QString &text1, const QString &text2, bool flag) = 0;
    // 15: stops the CDRs of a subscription.
    virtual void UnsubscribeCdrs(const QString &subscriptionId) = 0;
    // 16: injects a text into the call.
    virtual void Inject(const QString &callId, const QString &text) = 0;
    // 19: subscribes to CDRs; the subscription id. SubscriptionConfirmed follows, then CdrReceived.
    virtual QString SubscribeCdrs() = 0;
    // 20: the next Connect uses TLS and verifies the server's certificate.
    virtual void SetSecureConnection(bool secure) = 0;
    // 21: subscribes to the dialogs of an extension; the subscription id. DialogChanged follows.
    virtual QString SubscribeDialogs(const QString &extension) = 0;
    // 23: fills the PBX's unique id and software version.
    virtual void GetSystemInfo(QString &uniqueId, QString &softwareVersion) = 0;

signals:
    void CallStateChanged(const QString &callId, int state);
    void PlayFinished(const QString &callId);
    void DtmfReceived(const QString &callId, qint16 digit); // the key's character code
    void RequestFailed(const QString &text, int failureCode, const QString &failureText);
    void Disconnected();
    void CallArrived(const QString &callId, const QString &caller, const QString &text1, const QString &text2);
    void MailArrived(const QString &text, const QString &caller, const QString &time, qint32 duration, qint32 id);
    void SubscriptionConfirmed(const QString &subscrID, bool confirmed, qint32 errorCode);
    void CdrReceived(const CdrRecord &cdr);
    void DialogChanged(const DialogInfo &dialog);
};
