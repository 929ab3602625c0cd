#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>

class QTcpSocket;
class SimulatedPbx;

// One program's connection to the simulated PBX: reads requests, answers them and pushes events.
class PbxClientSession : public QObject
{
    Q_OBJECT

public:
    PbxClientSession(SimulatedPbx &pbx, QTcpSocket *socket, int number);

    int number() const { return m_number; }
    void sendEvent(const QString &name, const QJsonObject &args);
    void close();

    // What the program asked to hear about.
    QSet<QString> watchedExtensions;
    QSet<QString> cdrSubscriptions;
    QHash<QString, QString> dialogSubscriptions; // subscription id -> extension

signals:
    void closed();

private:
    void readRequests();
    void answer(const QJsonObject &request);
    void send(const QJsonObject &message);

    SimulatedPbx &m_pbx;
    QTcpSocket *m_socket;
    int m_number;
    bool m_loggedIn = false;
};
