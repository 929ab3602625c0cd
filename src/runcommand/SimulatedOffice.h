#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The office that the run command builds on loopback: the simulated PBX, the extensions that ring for a
// waiting caller with a POS terminal beside each, the DTMF menu and the announcements. The run command
// starts the PBX and the terminals for it and seeds the program's settings from it.
struct SimulatedOffice
{
    struct RingExtension
    {
        QString extension;
        quint16 posPort = 0;
    };
    struct DtmfEntry
    {
        QString code;
        int functionId = 0; // [Functions].[Id]: 1 voice mail, 2 extension, ...
        QString destination;
        QString meaning; // for the people watching
    };

    QString address = QStringLiteral("127.0.0.1");
    quint16 pbxPort = 0;
    QString user = QStringLiteral("office");
    QString password; // made fresh for every run
    QString uniqueId = QStringLiteral("SIM-0001");
    QString softwareVersion = QStringLiteral("4.1.40");
    // The extension whose incoming calls the program handles.
    QString incomingExtension = QStringLiteral("11");
    QList<RingExtension> ringExtensions{{QStringLiteral("20")}, {QStringLiteral("21")}, {QStringLiteral("22")}};
    QString dtmfLength = QStringLiteral("2");
    QList<DtmfEntry> dtmfMenu{{QStringLiteral("21"), 2, QStringLiteral("23"), QStringLiteral("extension 23")},
                              {QStringLiteral("99"), 1, QStringLiteral("100"), QStringLiteral("voice mail 100")}};
    // The announcement steps; the steps after them are "NONE".
    QStringList steps{QStringLiteral("greeting.wav"), QStringLiteral("You Are #")};
};
