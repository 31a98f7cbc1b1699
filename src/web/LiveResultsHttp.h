#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <functional>
#include <memory>

class RaceBoard;

// The HTTP side of the live results page: GET of its own pages only, each rendered once per board
// snapshot and answered from that copy. Everything else is refused.
class LiveResultsHttp : public QAbstractHttpServer
{
    Q_OBJECT
public:
    explicit LiveResultsHttp(RaceBoard& board, QObject* parent = nullptr);

    // Requests answered with a page, since the start.
    int pagesServed() const { return m_served; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    const QByteArray* page(const QString& path);

    RaceBoard& m_board;
    quint64 m_version = 0;
    QHash<QString, QByteArray> m_pages;
    int m_served = 0;
};
