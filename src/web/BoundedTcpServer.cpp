#include "BoundedTcpServer.h"

#include <QTcpSocket>
#include <QTimer>
#include <memory>

BoundedTcpServer::BoundedTcpServer(const Limits& limits, QObject* parent)
    : QTcpServer(parent), m_limits(limits)
{
}

void BoundedTcpServer::incomingConnection(qintptr socketDescriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    if (m_open >= m_limits.connections) {
        ++m_cutOff;
        socket->abort();
        socket->deleteLater();
        return;
    }
    guard(socket);
    addPendingConnection(socket);
}

void BoundedTcpServer::cut(QTcpSocket* socket)
{
    ++m_cutOff;
    socket->abort();
}

void BoundedTcpServer::guard(QTcpSocket* socket)
{
    ++m_open;
    // Bytes of the request being read: counted here before the HTTP layer takes them, which it
    // does in its own handler of the same signal, connected later.
    auto received = std::make_shared<qint64>(0);
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    deadline->start(m_limits.idleMs);
    connect(deadline, &QTimer::timeout, socket, [this, socket] { cut(socket); });
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received, deadline] {
        if (*received == 0)
            deadline->start(m_limits.requestMs);
        *received += socket->bytesAvailable();
        if (*received > m_limits.requestBytes || socket->bytesToWrite() > m_limits.unsentBytes)
            cut(socket);
    });
    connect(socket, &QTcpSocket::bytesWritten, socket, [this, received, deadline] {
        // An answer is going out: the next request starts from nothing.
        *received = 0;
        deadline->start(m_limits.idleMs);
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [this] { --m_open; });
}
