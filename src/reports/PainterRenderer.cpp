#include "PainterRenderer.h"

#include "core/HkError.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <optional>

void PainterRenderer::paintPage(QPainter& painter, const ReportPage& page, qreal scale)
{
    const auto toDevice = [scale](const QRectF& r) {
        return QRectF(r.left() * scale, r.top() * scale, r.width() * scale, r.height() * scale);
    };
    // Most items share a font and a colour: switching only when they change keeps a long
    // report's painting close to that of its bare text.
    std::optional<QFont> font;
    std::optional<QFontMetricsF> metrics;
    std::optional<QColor> pen;
    for (const PrintedBand& band : page.bands) {
        for (const ReportItem& item : band.items) {
            if (item.kind == ReportItem::Kind::Fill) {
                painter.fillRect(toDevice(item.rect), item.color);
                continue;
            }
            if (item.text.isEmpty())
                continue;
            if (!font || *font != item.font) {
                font = item.font;
                // Point sizes are physical; the device's resolution already turns them into its units.
                painter.setFont(QFont(item.font, painter.device()));
                metrics.emplace(painter.font(), painter.device());
            }
            if (!pen || *pen != item.color) {
                pen = item.color;
                painter.setPen(item.color);
            }
            const QRectF r = toDevice(item.rect);
            if (item.advance >= 0 && !item.text.contains('\n')) {
                // A one-line text whose width the layout measured goes straight to its baseline,
                // without the line breaking a text in a rectangle costs.
                const qreal w = item.advance * scale;
                qreal x = r.left();
                if (item.alignment & Qt::AlignRight)
                    x = r.right() - w;
                else if (item.alignment & Qt::AlignHCenter)
                    x = r.center().x() - w / 2;
                qreal baseline = r.center().y() + (metrics->ascent() - metrics->descent()) / 2;
                if (item.alignment & Qt::AlignTop)
                    baseline = r.top() + metrics->ascent();
                else if (item.alignment & Qt::AlignBottom)
                    baseline = r.bottom() - metrics->descent();
                painter.drawText(QPointF(x, baseline), item.text);
                continue;
            }
            // A text laid out on two lines carries its break.
            const int lines = item.text.contains('\n') ? 0 : Qt::TextSingleLine;
            painter.drawText(r, int(item.alignment) | Qt::TextDontClip | lines, item.text);
        }
    }
}

void PainterRenderer::render(const ReportDocument& document, QPagedPaintDevice* device)
{
    // Every report is on Letter paper, a few of them turned on its side.
    const bool landscape = document.pageSize.width() > document.pageSize.height();
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter),
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF()));
    QPainter painter;
    if (!painter.begin(device))
        throw HkError("The report could not be printed: the printer or file is not ready.");
    const qreal scale = device->logicalDpiX() / 72.0;
    // The painter starts at the printable area; a printer's own margins push it in.
    const QPointF origin = device->pageLayout().paintRectPoints().topLeft();
    painter.translate(-origin * scale);
    for (size_t i = 0; i < document.pages.size(); ++i) {
        if (i > 0)
            device->newPage();
        paintPage(painter, document.pages[i], scale);
    }
    painter.end();
}

void PainterRenderer::writePdf(const ReportDocument& document, QIODevice* device)
{
    QPdfWriter writer(device);
    writer.setTitle(document.title);
    writer.setCreator(QStringLiteral("Heatkeeper"));
    writer.setResolution(1200);
    render(document, &writer);
}
