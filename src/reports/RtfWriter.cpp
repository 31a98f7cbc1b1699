/*
 * Writes a ReportDocument as RTF, with each printed line of each band becoming one table row.
 * write() builds the body first. Along the way, colorIndex and fontIndex add every colour and font
 * family the body uses to the writer's lists. Only once the body is finished are the font and
 * colour tables written ahead of it, so the tables hold exactly the entries the body refers to.
 * Paper size comes from the document and margins from PageSetup, all converted to twips.
 */
#include "RtfWriter.h"

#include "PageSetup.h"

namespace {

constexpr int kTwipsPerPoint = 20;

int twips(qreal points)
{
    // 20 twips a point: a 16-point line height becomes \trrh320.
    return qRound(points * kTwipsPerPoint);
}

QByteArray num(int v)
{
    return QByteArray::number(v);
}

} // namespace

RtfWriter::RtfWriter(const ReportDocument& document) : m_document(document) {}

QByteArray RtfWriter::toRtf(const ReportDocument& document)
{
    return RtfWriter(document).write();
}

QByteArray RtfWriter::escape(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // Signed 16-bit, as readers expect; "?" for those that cannot show it.
            out += "\\u" + num(qint16(u)) + '?';
        }
    }
    return out;
}

int RtfWriter::colorIndex(const QColor& color)
{
    qsizetype i = m_colors.indexOf(color);
    if (i < 0) {
        m_colors.append(color);
        i = m_colors.size() - 1;
    }
    return int(i) + 1; // entry 0 is the reader's automatic colour
}

int RtfWriter::fontIndex(const QString& family)
{
    qsizetype i = m_fonts.indexOf(family);
    if (i < 0) {
        m_fonts.append(family);
        i = m_fonts.size() - 1;
    }
    // Zero-based, unlike the colours, and \deff0 makes the first family used the document's
    // default.
    return int(i);
}

void RtfWriter::writeLine(QByteArray& body, const PrintedBand& band,
                          const std::vector<const ReportItem*>& items)
{
    const qreal left = PageSetup::margins().left();
    const qreal right = left + PageSetup::printableWidth();
    // A band with no valid colour is shaded white, so every cell always has a shade entry.
    const int shade = colorIndex(band.color.isValid() ? band.color : QColor(Qt::white));
    // Row height is the first text's height, or the band's height for a line with no texts.
    const qreal height = items.empty() ? band.rect.height() : items.front()->rect.height();

    // Cells tile the line from margin to margin: a text's own cell, empty cells for the gaps.
    struct Cell
    {
        qreal end;
        const ReportItem* item;
    };
    std::vector<Cell> cells;
    qreal x = left;
    for (const ReportItem* item : items) {
        // Clamping start to x keeps cells moving rightwards even when texts overlap. end is at
        // least one point past start but never past the right margin. A text starting at or beyond
        // the margin gets no cell. Example with the margin at 36: texts spanning 36–81 and 84–234
        // give cells ending at 81, 84 (an empty gap cell, since 84 is more than half a point past
        // 81), 234, and then one final cell out to the margin.
        const qreal start = qMax(x, item->rect.left());
        const qreal end = qMin(right, qMax(start + 1, item->rect.right()));
        if (start > x + 0.5)
            cells.push_back({start, nullptr});
        if (end <= start)
            continue;
        cells.push_back({end, item});
        x = end;
    }
    // Fills the rest of the line, and gives a line with no texts one full-width cell, so no row is
    // left without cells.
    if (x < right - 0.5 || cells.empty())
        cells.push_back({right, nullptr});

    body += "\\trowd\\trgaph0\\trleft0\\trrh" + num(twips(height));
    for (const Cell& c : cells)
        body += "\\clcbpat" + num(shade) + "\\cellx" + num(twips(c.end - left));
    body += '\n';
    for (const Cell& c : cells) {
        body += "\\pard\\intbl";
        if (c.item) {
            const ReportItem& i = *c.item;
            // Right alignment wins over centring; anything else is left-aligned.
            body += i.alignment & Qt::AlignRight ? "\\qr" : i.alignment & Qt::AlignHCenter ? "\\qc" : "\\ql";
            // \fs counts half-points, so 10 pt gives \fs20. Bold is set or cleared explicitly in
            // every cell.
            body += "\\f" + num(fontIndex(i.font.family())) + "\\fs" + num(qRound(i.font.pointSizeF() * 2)) +
                    "\\cf" + num(colorIndex(i.color)) + (i.font.bold() ? "\\b " : "\\b0 ") + escape(i.text);
        }
        body += "\\cell\n";
    }
    body += "\\row\n";
}

QByteArray RtfWriter::write()
{
    QByteArray body;
    for (size_t p = 0; p < m_document.pages.size(); ++p) {
        // Each page after the first starts with a break inside a tiny (\fs2) paragraph, so the
        // break adds almost no height.
        if (p > 0)
            body += "\\pard\\fs2\\page\\par\n";
        for (const PrintedBand& band : m_document.pages[p].bands)
            for (const auto& line : band.lines())
                writeLine(body, band, line);
    }

    const QSizeF page = m_document.pageSize;
    const QMarginsF m = PageSetup::margins();
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i)
        out += "{\\f" + num(i) + "\\fswiss " + escape(m_fonts[i]) + ";}";
    out += "}\n{\\colortbl;";
    for (const QColor& c : m_colors)
        out += "\\red" + num(c.red()) + "\\green" + num(c.green()) + "\\blue" + num(c.blue()) + ';';
    out += "}\n{\\info{\\title " + escape(m_document.title) + "}}\n";
    out += "\\paperw" + num(twips(page.width())) + "\\paperh" + num(twips(page.height())) + "\\margl" +
           num(twips(m.left())) + "\\margr" + num(twips(m.right())) + "\\margt" + num(twips(m.top())) +
           "\\margb" + num(twips(m.bottom())) + (page.width() > page.height() ? "\\landscape" : "") + "\n";
    out += body;
    out += "}\n";
    return out;
}
