#pragma once

#include <QMetaType>
#include <QString>

// One dialog event, the 12 fields in the order in which the PBX delivers them.
struct DialogInfo
{
    QString subscrID;
    QString callID;
    qint16 direction = 0; // 0 initiator, 1 recipient
    qint16 dialogState = 0; // 0 trying ... 4 confirmed
    qint16 stateEvent = 0; // 0 cancelled ... 6 timeout
    qint32 duration = 0; // seconds; negative when unknown
    QString replaces;
    qint16 callState = 0; // 1 in queue, 2 with extension, 3 with voicemail
    QString referredBy;
    QString localName;
    QString remoteName;
    qint16 callType = 0; // 0 PBX, 1 SIP, 2 PSTN, 3 H323, 4 CR

    bool operator==(const DialogInfo &) const = default;
};
Q_DECLARE_METATYPE(DialogInfo)
