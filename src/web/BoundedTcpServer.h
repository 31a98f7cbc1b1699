#pragma once

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>

class QTcpSocket;
class QTimer;

// A listening socket whose connections cannot hold the program hostage: a request larger than
// the limit, a request not complete in time, an idle connection and a reader that lets answers
// pile up are all cut off. When the table is full, or one address holds its share, a newcomer
// takes the place of the connection that has kept it longest without asking anything, so sockets
// left open and silent never shut a phone out. The HTTP layer above sees only the connections
// allowed through.
class BoundedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    struct Limits
    {
        qint64 requestBytes = 16 * 1024; // received since the last answer went out
        int requestMs = 5000;            // from a request's first byte to its answer
        int firstRequestMs = 5000;       // from the connection to its first byte
        int idleMs = 30000;              // a kept-alive connection with nothing asked
        qint64 unsentBytes = 8 * 1024 * 1024;
        int connections = 128;
        int perAddress = 64;
    };

    explicit BoundedTcpServer(const Limits& limits, QObject* parent = nullptr);

    const Limits& limits() const { return m_limits; }
    int openConnections() const { return int(m_open.size()); }
    // Connections cut off for breaking a limit, since the start.
    int cutOff() const { return m_cutOff; }
    // Connections closed to make room for a newcomer, since the start.
    int displaced() const { return m_displaced; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    struct Connection
    {
        QHostAddress peer;
        qint64 received = 0;      // bytes of the request being read
        quint64 waitingSince = 0; // the connection, the last answer or the request's first byte
        QTimer* deadline = nullptr;
    };

    bool makeRoom(const QHostAddress& peer);
    static bool busy(QTcpSocket* socket);
    void guard(QTcpSocket* socket, const QHostAddress& peer);
    void cut(QTcpSocket* socket);

    Limits m_limits;
    QHash<QTcpSocket*, Connection> m_open;
    quint64 m_moves = 0; // orders the connections' last moves
    int m_cutOff = 0;
    int m_displaced = 0;
};
