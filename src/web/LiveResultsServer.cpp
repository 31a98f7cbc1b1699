/*
 * Starts and stops the live results site as one owned pair: a LiveResultsHttp held by unique_ptr
 * and a BoundedTcpServer made as its child, so resetting m_http destroys both. start always stops
 * first, so a second start replaces a running site. The pair is kept only if listening succeeds;
 * otherwise the error text is kept and the object stays stopped. The counters and the address
 * report zero or empty while stopped.
 */
#include "LiveResultsServer.h"

#include "LiveResultsHttp.h"

#include <QHostAddress>
#include <QNetworkInterface>

LiveResultsServer::LiveResultsServer(RaceBoard& board, QObject* parent) : QObject(parent), m_board(board) {}

LiveResultsServer::~LiveResultsServer() = default;

bool LiveResultsServer::start(quint16 port, const BoundedTcpServer::Limits& limits)
{
    stop();
    m_error.clear();
    auto http = std::make_unique<LiveResultsHttp>(m_board);
    // The listener is the server's child: stopping takes down both and every open connection.
    auto* listener = new BoundedTcpServer(limits, http.get());
    // Room in the system's queue for a burst of connections, so that a phone's is not dropped
    // while the ones before it are sorted out.
    listener->setListenBacklogSize(1024);
    // On failure the local unique_ptr destroys the HTTP object and, with it, its child listener.
    if (!listener->listen(QHostAddress::Any, port)) {
        m_error = listener->errorString();
        return false;
    }
    http->bind(listener);
    m_http = std::move(http);
    m_listener = listener;
    // serverPort is the port actually bound, which differs from the one asked for when port 0 was
    // given.
    m_port = listener->serverPort();
    emit runningChanged(true);
    return true;
}

void LiveResultsServer::stop()
{
    if (!m_http)
        return;
    m_listener->close();
    m_listener = nullptr;
    m_http.reset();
    emit runningChanged(false);
}

QString LiveResultsServer::address() const
{
    if (!m_http)
        return {};
    QString host;
    // The first non-loopback IPv4 address in the system's list is used; with none, the loopback
    // address at least works on this computer.
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.isLoopback() || a.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        host = a.toString();
        break;
    }
    if (host.isEmpty())
        host = "127.0.0.1";
    return QString("http://%1:%2/").arg(host).arg(m_port);
}

int LiveResultsServer::pagesServed() const
{
    return m_http ? m_http->pagesServed() : 0;
}

int LiveResultsServer::cutOff() const
{
    return m_listener ? m_listener->cutOff() : 0;
}

int LiveResultsServer::openConnections() const
{
    return m_listener ? m_listener->openConnections() : 0;
}

int LiveResultsServer::displaced() const
{
    return m_listener ? m_listener->displaced() : 0;
}

QString LiveResultsServer::startFailedText(quint16 port, const QString& reason)
{
    return "The live results page could not start on port " + QString::number(port) + ": " + reason +
           "\nChoose another port and start it again.";
}
