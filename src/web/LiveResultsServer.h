#pragma once

#include "BoundedTcpServer.h"

#include <QObject>
#include <QString>
#include <memory>

class LiveResultsHttp;
class RaceBoard;

// The live results page on the local network: off until started, on the port the operator
// chose. It runs on the race's own thread and never blocks it: sockets are served as their bytes
// arrive, and every answer comes from the board's latest snapshot.
class LiveResultsServer : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 8080;

    explicit LiveResultsServer(RaceBoard& board, QObject* parent = nullptr);
    ~LiveResultsServer() override;

    // Listens on every interface of this computer. On failure the reason is in errorText().
    bool start(quint16 port, const BoundedTcpServer::Limits& limits = {});
    void stop();
    bool isRunning() const { return m_http != nullptr; }
    quint16 port() const { return m_port; }
    QString errorText() const { return m_error; }
    // Where a phone on the same network finds the page, e.g. "http://192.168.1.20:8080/"; empty
    // while stopped.
    QString address() const;
    int pagesServed() const;
    int cutOff() const;
    int openConnections() const;
    // Silent connections closed to let a newcomer in.
    int displaced() const;

    static QString startFailedText(quint16 port, const QString& reason);

signals:
    void runningChanged(bool running);

private:
    RaceBoard& m_board;
    std::unique_ptr<LiveResultsHttp> m_http;
    BoundedTcpServer* m_listener = nullptr;
    quint16 m_port = DefaultPort;
    QString m_error;
};
