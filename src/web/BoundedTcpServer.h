#pragma once

#include <QTcpServer>

class QTcpSocket;

// A listening socket whose connections cannot hold the program hostage: a request larger than
// the limit, a request not complete in time, an idle connection, a reader that lets answers pile
// up and connections beyond the limit are all cut off. The HTTP layer above sees only the
// connections allowed through.
class BoundedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    struct Limits
    {
        qint64 requestBytes = 16 * 1024; // received since the last answer went out
        int requestMs = 5000;            // from a request's first byte to its answer
        int idleMs = 30000;              // a kept-alive connection with nothing asked
        qint64 unsentBytes = 8 * 1024 * 1024;
        int connections = 64;
    };

    explicit BoundedTcpServer(const Limits& limits, QObject* parent = nullptr);

    const Limits& limits() const { return m_limits; }
    int openConnections() const { return m_open; }
    // Connections cut off for breaking a limit, since the start.
    int cutOff() const { return m_cutOff; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void guard(QTcpSocket* socket);
    void cut(QTcpSocket* socket);

    Limits m_limits;
    int m_open = 0;
    int m_cutOff = 0;
};
