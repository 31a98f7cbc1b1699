#include "TextFit.h"

#include "ReportItem.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QStringList>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Without a font database (a tool or test with no GUI application) widths are estimated.
constexpr qreal kEstimatedAdvance = 0.62;
constexpr qreal kEstimatedHeight = 1.17;
constexpr qreal kStep = 0.25;

bool canMeasure()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// A device of 72 dots an inch, so its units are points, as on the PDF and the printer.
QPaintDevice* pointDevice()
{
    static QBuffer* sink = new QBuffer;
    static QPdfWriter* writer = [] {
        auto* w = new QPdfWriter(sink);
        w->setResolution(72);
        return w;
    }();
    return writer;
}

// A report uses a handful of fonts: their metrics are kept rather than looked up per text, and
// so are the advances of the letters most names are made of.
struct Measure
{
    static constexpr char16_t kKept = 0x250; // Latin letters with their accents
    QFont font;
    QFontMetricsF metrics;
    std::vector<qreal> advances = std::vector<qreal>(kKept, -1);

    Measure(const QFont& f) : font(f), metrics(f, pointDevice()) {}

    qreal width(const QString& line)
    {
        // Texts are set without shaping or kerning, so a line is as wide as its letters.
        qreal w = 0;
        for (const QChar c : line) {
            if (c.unicode() >= kKept)
                return metrics.horizontalAdvance(line);
            qreal& a = advances[c.unicode()];
            if (a < 0)
                a = metrics.horizontalAdvance(c);
            w += a;
        }
        return w;
    }
};

Measure& measure(const QFont& font)
{
    static std::vector<std::unique_ptr<Measure>> cache;
    for (const auto& m : cache)
        if (m->font == font)
            return *m;
    if (cache.size() > 64)
        cache.clear();
    cache.push_back(std::make_unique<Measure>(font));
    return *cache.back();
}

const QFontMetricsF& metrics(const QFont& font)
{
    return measure(font).metrics;
}

QFont sized(QFont font, qreal points)
{
    font.setPointSizeF(points);
    return font;
}

qreal widest(const QFont& font, const QStringList& lines)
{
    qreal w = 0;
    for (const QString& l : lines)
        w = qMax(w, TextFit::width(font, l));
    return w;
}

qreal blockHeight(const QFont& font, qsizetype lines)
{
    return TextFit::height(font) + qreal(lines - 1) * TextFit::lineSpacing(font);
}

bool fits(const QFont& font, const QStringList& lines, const QSizeF& place)
{
    constexpr qreal kSlack = 0.01;
    return widest(font, lines) <= place.width() + kSlack &&
           blockHeight(font, lines.size()) <= place.height() + kSlack;
}

// The largest size, in steps down from `from`, at which the lines fit; 0 when not even `least` does.
qreal largestFitting(const QFont& font, const QStringList& lines, const QSizeF& place, qreal from,
                     qreal least)
{
    // Widths and heights grow with the size: start near the answer, then step down.
    const QFont base = sized(font, from);
    const qreal w = widest(base, lines), h = blockHeight(base, lines.size());
    qreal size = from;
    if (w > 0)
        size = qMin(size, from * place.width() / w);
    if (h > 0)
        size = qMin(size, from * place.height() / h);
    size = std::floor(size / kStep) * kStep;
    for (size = qMin(size + kStep, from); size >= least - 1e-9; size -= kStep)
        if (fits(sized(font, size), lines, place))
            return size;
    return 0;
}

QString elided(const QFont& font, const QString& line, qreal width)
{
    if (!canMeasure()) {
        const int chars = int(width / (kEstimatedAdvance * font.pointSizeF()));
        return line.size() <= chars ? line : line.left(qMax(0, chars - 1)) + QChar(0x2026);
    }
    return metrics(font).elidedText(line, Qt::ElideRight, width);
}

} // namespace

namespace TextFit {

qreal width(const QFont& font, const QString& line)
{
    if (!canMeasure())
        return qreal(line.size()) * kEstimatedAdvance * font.pointSizeF();
    return measure(font).width(line);
}

qreal height(const QFont& font)
{
    if (!canMeasure())
        return kEstimatedHeight * font.pointSizeF();
    return metrics(font).height();
}

qreal lineSpacing(const QFont& font)
{
    if (!canMeasure())
        return kEstimatedHeight * font.pointSizeF();
    return metrics(font).lineSpacing();
}

QRectF box(const ReportItem& item)
{
    const QStringList lines = item.text.split('\n');
    const qreal w = widest(item.font, lines);
    const qreal h = blockHeight(item.font, lines.size());
    const QRectF& r = item.rect;
    qreal x = r.left();
    if (item.alignment & Qt::AlignRight)
        x = r.right() - w;
    else if (item.alignment & Qt::AlignHCenter)
        x = r.center().x() - w / 2;
    qreal y = r.center().y() - h / 2;
    if (item.alignment & Qt::AlignTop)
        y = r.top();
    else if (item.alignment & Qt::AlignBottom)
        y = r.bottom() - h;
    return {x, y, w, h};
}

void fit(ReportItem& item, qreal minPointSize, bool wrap)
{
    if (item.text.isEmpty())
        return;
    const QSizeF place = item.rect.size();
    const qreal nominal = item.font.pointSizeF();
    const qreal least = qMin(minPointSize, nominal);
    const QStringList one{item.text};
    // Most texts fit as they are: measured once, and the width kept for the renderer.
    if (const qreal w = width(item.font, item.text);
        w <= place.width() + 0.01 && height(item.font) <= place.height() + 0.01) {
        item.advance = w;
        return;
    }
    if (const qreal size = largestFitting(item.font, one, place, nominal, least); size > 0) {
        item.font.setPointSizeF(size);
        item.advance = width(item.font, item.text);
        return;
    }

    if (wrap) {
        // The break that lets the text stay largest; the one before " - " wins when it serves as well.
        const QFont base = sized(item.font, nominal);
        qsizetype bestAt = -1;
        qreal bestWidth = 0;
        for (qsizetype at = item.text.indexOf(' '); at > 0; at = item.text.indexOf(' ', at + 1)) {
            const qreal w = qMax(width(base, item.text.left(at)), width(base, item.text.mid(at + 1)));
            if (bestAt < 0 || w < bestWidth - 1e-9) {
                bestAt = at;
                bestWidth = w;
            }
        }
        const qsizetype dash = item.text.indexOf(" - ");
        if (dash > 0) {
            const qreal w = qMax(width(base, item.text.left(dash)), width(base, item.text.mid(dash + 1)));
            if (w <= bestWidth * 1.15)
                bestAt = dash;
        }
        if (bestAt > 0) {
            const QStringList two{item.text.left(bestAt), item.text.mid(bestAt + 1)};
            if (const qreal size = largestFitting(item.font, two, place, nominal, least); size > 0) {
                item.font.setPointSizeF(size);
                item.text = two.join('\n');
                return;
            }
            const QFont small = sized(item.font, least);
            if (blockHeight(small, 2) <= place.height() + 0.01) {
                item.font = small;
                item.text =
                    elided(small, two[0], place.width()) + '\n' + elided(small, two[1], place.width());
                return;
            }
        }
    }

    item.font.setPointSizeF(least);
    item.text = elided(item.font, item.text, place.width());
    item.advance = width(item.font, item.text);
}

} // namespace TextFit
