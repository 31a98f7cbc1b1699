/*
 * Answers HTTP requests for the live results site. handleRequest refuses anything but GET, then
 * asks page() for the path. page() takes the board's snapshot, drops every cached page once the
 * snapshot's version has moved, and renders a page it lacks through LiveResultsPages::render. A
 * path render declines is answered 404, as is anything that reaches missingHandler. Refusals are
 * plain text with an Allow: GET header, and every answer carries no-store so a phone's reload
 * fetches afresh.
 */
#include "LiveResultsHttp.h"

#include "LiveResultsPages.h"
#include "operations/RaceBoard.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>

namespace {

using Status = QHttpServerResponder::StatusCode;

void refuse(QHttpServerResponder& responder, Status status, const QByteArray& text)
{
    responder.write(
        text + "\n",
        {{"Content-Type", "text/plain; charset=utf-8"}, {"Allow", "GET"}, {"Cache-Control", "no-store"}},
        status);
}

} // namespace

LiveResultsHttp::LiveResultsHttp(RaceBoard& board, QObject* parent)
    : QAbstractHttpServer(parent), m_board(board)
{
}

const QByteArray* LiveResultsHttp::page(const QString& path)
{
    // The snapshot is taken here, on the thread the race runs on, and every page of one
    // snapshot is rendered once however many phones ask.
    const std::shared_ptr<const RaceBoard::Snapshot> s = m_board.snapshot();
    // Only the version is compared, so every request between two board changes is answered from
    // the same cached bytes.
    if (s->version != m_version) {
        m_pages.clear();
        m_version = s->version;
    }
    auto it = m_pages.find(path);
    if (it == m_pages.end()) {
        std::optional<QByteArray> html = LiveResultsPages::render(path, *s);
        if (!html)
            return nullptr;
        // The returned pointer points into m_pages and holds only until the next call to page()
        // clears or inserts.
        it = m_pages.insert(path, *html);
    }
    return &*it;
}

bool LiveResultsHttp::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    if (request.method() != QHttpServerRequest::Method::Get) {
        refuse(responder, Status::MethodNotAllowed, "Only GET is served here.");
        return true;
    }
    const QByteArray* html = page(request.url().path());
    if (!html) {
        refuse(responder, Status::NotFound, "There is no such page.");
        return true;
    }
    // Only answered pages count; refusals leave m_served alone.
    ++m_served;
    responder.write(*html, {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}});
    return true;
}

void LiveResultsHttp::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    refuse(responder, Status::NotFound, "There is no such page.");
}
