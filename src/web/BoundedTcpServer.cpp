#include "BoundedTcpServer.h"

#include <QTcpSocket>
#include <QTimer>
#include <utility>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/ioctl.h>
#endif

namespace {

// Bytes the peer has sent that the system holds but no readyRead has fetched yet: a request
// that arrived together with the connection must not count as silence.
qint64 unread(QTcpSocket* socket)
{
    qint64 n = socket->bytesAvailable();
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0)
        return n;
#ifdef Q_OS_WIN
    u_long pending = 0;
    if (ioctlsocket(SOCKET(fd), FIONREAD, &pending) == 0)
        n += qint64(pending);
#else
    int pending = 0;
    if (::ioctl(int(fd), FIONREAD, &pending) == 0)
        n += pending;
#endif
    return n;
}

} // namespace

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
    const QHostAddress peer = socket->peerAddress();
    if (!makeRoom(peer)) {
        ++m_cutOff;
        socket->abort();
        socket->deleteLater();
        return;
    }
    guard(socket, peer);
    addPendingConnection(socket);
}

bool BoundedTcpServer::busy(QTcpSocket* socket)
{
    return socket->bytesToWrite() > 0 || unread(socket) > 0;
}

bool BoundedTcpServer::makeRoom(const QHostAddress& peer)
{
    // Whoever holds the most places gives one up: the newcomer's own address once it has its
    // share, otherwise the address with the most connections, so that one address filling the
    // table costs only itself.
    QHash<QHostAddress, int> held;
    for (const Connection& c : std::as_const(m_open))
        ++held[c.peer];
    const bool addressFull = held.value(peer) >= m_limits.perAddress;
    if (!addressFull && m_open.size() < m_limits.connections)
        return true;
    QHostAddress giver = peer;
    if (!addressFull) {
        int most = 0;
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            if (it.value() > most) {
                most = it.value();
                giver = it.key();
            }
    }
    // The one silent longest goes, then the one slowest with its request; a connection with an
    // answer going out, or bytes come in but not yet read, is left to finish.
    QTcpSocket* oldest = nullptr;
    std::pair<bool, quint64> rank;
    for (auto it = m_open.cbegin(); it != m_open.cend(); ++it) {
        if (it->peer != giver || busy(it.key()))
            continue;
        const std::pair<bool, quint64> r{it->received > 0, it->waitingSince};
        if (!oldest || r < rank) {
            oldest = it.key();
            rank = r;
        }
    }
    if (!oldest)
        return false;
    ++m_displaced;
    m_open.remove(oldest);
    oldest->abort();
    oldest->deleteLater();
    return true;
}

void BoundedTcpServer::cut(QTcpSocket* socket)
{
    ++m_cutOff;
    socket->abort();
}

void BoundedTcpServer::guard(QTcpSocket* socket, const QHostAddress& peer)
{
    Connection c;
    c.peer = peer;
    c.waitingSince = ++m_moves;
    c.deadline = new QTimer(socket);
    c.deadline->setSingleShot(true);
    c.deadline->start(m_limits.firstRequestMs);
    connect(c.deadline, &QTimer::timeout, socket, [this, socket] { cut(socket); });
    m_open.insert(socket, c);
    // Bytes of the request being read: counted here before the HTTP layer takes them, which it
    // does in its own handler of the same signal, connected later.
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        auto it = m_open.find(socket);
        if (it == m_open.end())
            return;
        if (it->received == 0) {
            it->deadline->start(m_limits.requestMs);
            it->waitingSince = ++m_moves;
        }
        it->received += socket->bytesAvailable();
        if (it->received > m_limits.requestBytes || socket->bytesToWrite() > m_limits.unsentBytes)
            cut(socket);
    });
    connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] {
        auto it = m_open.find(socket);
        if (it == m_open.end())
            return;
        // An answer is going out: the next request starts from nothing.
        it->received = 0;
        it->waitingSince = ++m_moves;
        it->deadline->start(m_limits.idleMs);
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [this, socket] { m_open.remove(socket); });
}
