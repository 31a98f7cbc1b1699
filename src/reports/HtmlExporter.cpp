/*
 * Writes a laid-out ReportDocument as one standalone HTML file. Each report page becomes a div of
 * the page's size in points, and each printed item an absolutely positioned div at its rect. Fill
 * items become coloured boxes, and text items carry their font, size, weight, colour and
 * alignment. The markup is built in a QString through QTextStream and returned as UTF-8, matching
 * the declared charset.
 */
#include "HtmlExporter.h"

#include <QLocale>
#include <QTextStream>

namespace {

QString pt(qreal v)
{
    // The C locale always gives '.' as the decimal sign, as CSS needs, e.g. 12.5 gives "12.50pt"
    // whatever the system locale is.
    return QLocale::c().toString(v, 'f', 2) + "pt";
}

QString textAlign(Qt::Alignment a)
{
    // Right wins over centre. Every other alignment, justified included, becomes left.
    if (a & Qt::AlignRight)
        return "right";
    if (a & Qt::AlignHCenter)
        return "center";
    return "left";
}

} // namespace

QByteArray HtmlExporter::toHtml(const ReportDocument& document)
{
    QString html;
    QTextStream out(&html);
    out << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>"
        << document.title.toHtmlEscaped() << "</title>\n<style>\n"
        << "body { background: #808080; margin: 0; padding: 12pt 0; }\n"
        << ".page { position: relative; background: #ffffff; margin: 0 auto 12pt auto; overflow: hidden; "
           "width: "
        << pt(document.pageSize.width()) << "; height: " << pt(document.pageSize.height())
        << "; }\n"
        // A browser's font may be wider than ours: a text then wraps inside its place, never onto a
        // neighbour.
        << ".page div { position: absolute; white-space: pre-wrap; overflow-wrap: anywhere; overflow: "
           "hidden; "
           "}\n"
        << "@media print { body { background: none; padding: 0; } .page { margin: 0; "
           "page-break-after: always; } }\n"
        << "</style>\n</head>\n<body>\n";
    for (const ReportPage& page : document.pages) {
        out << "<div class=\"page\" id=\"page" << page.number << "\">\n";
        for (const PrintedBand& band : page.bands) {
            for (const ReportItem& item : band.items) {
                const QRectF& r = item.rect;
                out << "<div style=\"left:" << pt(r.left()) << ";top:" << pt(r.top())
                    << ";width:" << pt(r.width()) << ";height:" << pt(r.height());
                if (item.kind == ReportItem::Kind::Fill) {
                    out << ";background:" << item.color.name() << "\"></div>\n";
                    continue;
                }
                // The box height is split evenly over the text's lines, e.g. a 36-point box whose
                // text holds one newline gets 18pt lines.
                const qsizetype lines = item.text.count('\n') + 1;
                out << ";line-height:" << pt(r.height() / qreal(lines))
                    << ";text-align:" << textAlign(item.alignment) << ";font-family:'" << item.font.family()
                    << "',sans-serif;font-size:" << pt(item.font.pointSizeF())
                    << (item.font.bold() ? ";font-weight:bold" : "") << ";color:" << item.color.name()
                    << "\">" << item.text.toHtmlEscaped() << "</div>\n";
            }
        }
        out << "</div>\n";
    }
    out << "</body>\n</html>\n";
    return html.toUtf8();
}
