/*
 * Lays out a banded report into a ReportDocument made of pages that hold placed items. BandReport
 * only collects named bands and their fields. run() hands them to a Layout that sorts them by kind
 * and walks the records once: title bands on the first page, column headers at the top of each
 * page, group headers where a group value changes, the detail bands for every record, summaries
 * after the last record, and page footers at the bottom of each page. While it runs, the Layout
 * keeps the running y position and the pages made so far, and caches column order and fonts.
 */
#include "BandReport.h"

#include "PageSetup.h"
#include "ReportTypeface.h"
#include "TextFit.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace {

// Counts the digits after the first point of a mask: "#0.0000" gives 4, and a mask without a point
// gives 0.
int decimalsOf(const QString& mask)
{
    const qsizetype point = mask.indexOf('.');
    return point < 0 ? 0 : int(mask.size() - point - 1);
}

// Only these three types are printed and kept as numbers; any other value goes out as its text.
bool isNumber(const QVariant& v)
{
    const auto type = v.typeId();
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double;
}

} // namespace

struct BandReport::Layout
{
    BandReport& report;
    QLocale locale;
    ReportDocument doc;
    qreal top = 0;
    qreal footerTop = 0; // where the page footer starts; data stops above it
    qreal y = 0;
    // False until a detail line or a group header that starts a group is on the page: a page
    // break asked for on a page without data would only leave an empty page.
    bool pageHasData = false;
    std::vector<ReportBand*> titles, columnHeaders, groups, details, footers, summaries;

    // Bands keep their added order within each kind, and that is the order they print in.
    Layout(BandReport& r) : report(r), locale(r.m_locale)
    {
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        for (ReportBand& b : r.m_bands) {
            switch (b.kind()) {
            case BandKind::Title:
                titles.push_back(&b);
                break;
            case BandKind::ColumnHeader:
                columnHeaders.push_back(&b);
                break;
            case BandKind::GroupHeader:
                groups.push_back(&b);
                break;
            case BandKind::Detail:
                details.push_back(&b);
                break;
            case BandKind::PageFooter:
                footers.push_back(&b);
                break;
            case BandKind::Summary:
                summaries.push_back(&b);
                break;
            }
        }
        const QMarginsF m = PageSetup::margins();
        doc.title = r.m_title;
        doc.pageSize = r.m_pageSize;
        top = m.top();
        qreal footerHeight = 0;
        for (const ReportBand* b : footers)
            footerHeight += b->height();
        // Data stops where the footers begin: the page height less the bottom margin and all
        // footer heights, for instance 792 - 36 - 20 = 736.
        footerTop = doc.pageSize.height() - m.bottom() - footerHeight;
    }

    int pageNumber() const { return int(doc.pages.size()); }

    std::map<const ReportBand*, std::vector<const ReportField*>> columnOrder;
    std::vector<std::pair<std::pair<qreal, bool>, QFont>> fonts;

    // Fonts are looked up by exact point size and weight in a short list, and each pair is made
    // once.
    const QFont& fontFor(qreal points, bool bold)
    {
        for (const auto& [key, font] : fonts)
            if (key.first == points && key.second == bold)
                return font;
        fonts.push_back({{points, bold}, ReportTypeface::font(points, bold)});
        return fonts.back().second;
    }

    // A double with a mask gets as many decimals as the mask shows, so 2.5 with "#0.0000" gives
    // "2.5000" in the report's locale. Other numbers go through as whole integers, all without
    // group separators.
    QString textOf(const QVariant& v, const QString& mask) const
    {
        if (v.typeId() == QMetaType::Double)
            return mask.isEmpty() ? locale.toString(v.toDouble())
                                  : locale.toString(v.toDouble(), 'f', decimalsOf(mask));
        if (isNumber(v))
            return locale.toString(v.toLongLong());
        return v.toString();
    }

    void place(ReportBand& band, int record)
    {
        const QMarginsF m = PageSetup::margins();
        PrintedBand out;
        out.name = band.name();
        out.kind = band.kind();
        out.rect = QRectF(m.left(), y, doc.pageSize.width() - m.left() - m.right(), band.height());
        out.color = band.color();
        // A band with no colour, or a white one, gets no background fill.
        if (band.color().isValid() && band.color() != QColor(Qt::white)) {
            ReportItem fill;
            fill.kind = ReportItem::Kind::Fill;
            fill.rect = out.rect;
            fill.color = band.color();
            out.items.push_back(fill);
        }

        // A band's parts keep their places from record to record: their order is worked out once.
        std::vector<const ReportField*>& order = columnOrder[&band];
        // The order is worked out again only when the field count has changed. The stable sort
        // keeps fields with the same left edge in their added order.
        if (order.size() != band.fields().size()) {
            order.clear();
            for (const ReportField& f : band.fields())
                order.push_back(&f);
            std::stable_sort(order.begin(), order.end(), [](const ReportField* a, const ReportField* b) {
                return a->rect.left() < b->rect.left();
            });
        }

        const PrintContext context{record, pageNumber()};
        for (const ReportField& f : band.fields()) {
            if (!f.enabled)
                continue;
            // A rule field is drawn as a filled rectangle in its colour and has no text.
            if (f.rule) {
                ReportItem fill;
                fill.kind = ReportItem::Kind::Fill;
                fill.name = f.name;
                fill.rect = f.rect.translated(out.rect.topLeft());
                fill.color = f.color;
                out.items.push_back(fill);
                continue;
            }
            ReportItem item;
            item.name = f.name;
            item.rect = f.rect.translated(out.rect.topLeft());
            item.value = f.data ? f.data(context) : QVariant(f.caption);
            item.text = textOf(item.value, f.mask);
            // Numbers keep their value; anything else is replaced by the text shown.
            if (!isNumber(item.value))
                item.value = item.text;
            item.numberFormat = f.mask;
            item.font = fontFor(f.pointSize, f.bold);
            item.color = f.color;
            item.alignment = f.alignment;
            if (!(item.alignment & Qt::AlignVertical_Mask))
                item.alignment |= Qt::AlignVCenter;
            // The column is the field's place in the left-to-right order, not its place in the
            // band.
            item.column = int(std::find(order.begin(), order.end(), &f) - order.begin());
            item.sheetLabel = f.sheetLabel;
            // The value keeps the whole text for the exports that have room for it.
            TextFit::fit(item, f.minPointSize, f.wrap);
            out.items.push_back(std::move(item));
        }
        doc.pages.back().bands.push_back(std::move(out));
        y += band.height();
    }

    // Runs the band's handlers around its placing. A new page asked for by the before-print
    // handler is given only where the caller allows it, and never to a page without data.
    void print(ReportBand& band, int record, bool mayBreak, int reprintGroups)
    {
        const PrintContext context{record, pageNumber()};
        if (band.beforePrint())
            band.beforePrint()(band, context);
        // The new-page request is read first on every call, even where no break is allowed. A
        // break it causes comes before the band is placed, so the band opens the new page. A band
        // disabled by its handler can still cause the break but prints nothing.
        if (band.takeNewPageRequest() && mayBreak && pageHasData)
            breakPage(record, reprintGroups);
        if (!band.isEnabled())
            return;
        place(band, record);
        // The after-print handler sees the page the band ended up on.
        if (band.afterPrint())
            band.afterPrint()(band, PrintContext{record, pageNumber()});
    }

    void startPage(int record, int reprintGroups)
    {
        ReportPage page;
        page.number = int(doc.pages.size()) + 1;
        doc.pages.push_back(std::move(page));
        y = top;
        // Headers placed here do not count as data, so a page holding only headers is never broken
        // again.
        pageHasData = false;
        if (doc.pages.size() == 1)
            for (ReportBand* b : titles)
                print(*b, record, false, 0);
        for (ReportBand* b : columnHeaders)
            print(*b, record, false, 0);
        // Group headers outside the one being printed, or all of them when a detail line breaks,
        // are repeated only when they ask to be.
        for (int g = 0; g < reprintGroups; ++g)
            if (groups[g]->reprintOnNewPage())
                print(*groups[g], record, false, 0);
    }

    void finishPage(int record)
    {
        // Footers go at footerTop however far the data reached.
        y = footerTop;
        for (ReportBand* b : footers)
            print(*b, record, false, 0);
    }

    void breakPage(int record, int reprintGroups)
    {
        finishPage(record);
        startPage(record, reprintGroups);
    }

    // The small tolerance lets a band end exactly on footerTop despite rounding in summed heights.
    bool fits(qreal height) const { return y + height <= footerTop + 1e-6; }

    void run()
    {
        const int count = report.m_recordCount;
        std::vector<QVariant> groupValues(groups.size());
        qreal detailHeight = 0;
        for (const ReportBand* b : details)
            detailHeight += b->height();

        // With no records, the bands of the first page get record -1.
        startPage(count > 0 ? 0 : -1, 0);
        for (int record = 0; record < count; ++record) {
            size_t firstChanged = groups.size();
            for (size_t g = 0; g < groups.size(); ++g) {
                const QVariant v =
                    groups[g]->groupExpression() ? groups[g]->groupExpression()(record) : QVariant();
                // The first record opens every group. After that the outermost changed group
                // decides, and every group inside it is printed again. With groups set and period,
                // a change of period prints only the period header, while a change of set prints
                // both.
                if (record == 0 || v != groupValues[g]) {
                    firstChanged = std::min(firstChanged, g);
                }
                groupValues[g] = v;
            }
            if (firstChanged < groups.size()) {
                qreal need = 0;
                for (size_t g = firstChanged; g < groups.size(); ++g)
                    need += groups[g]->height();
                // A header never ends a page: it goes with the first line of its group.
                if (groups[firstChanged]->keepTogether())
                    need += detailHeight;
                // On a break, the outer group headers still in force are reprinted on the new
                // page, up to but not including the changed one.
                if (!fits(need) && pageHasData)
                    breakPage(record, int(firstChanged));
                for (size_t g = firstChanged; g < groups.size(); ++g) {
                    print(*groups[g], record, true, int(g));
                    pageHasData = true;
                }
            }
            for (ReportBand* b : details) {
                // Each detail band is checked on its own, so one record's detail bands can be
                // split over two pages.
                if (!fits(b->height()) && pageHasData)
                    breakPage(record, int(groups.size()));
                print(*b, record, true, int(groups.size()));
                pageHasData = true;
            }
        }
        const int last = count - 1;
        for (ReportBand* b : summaries) {
            // Summaries move to a new page when they do not fit, but their own handlers cannot ask
            // for one.
            if (!fits(b->height()) && pageHasData)
                breakPage(last, 0);
            print(*b, last, false, 0);
        }
        // The last page always gets its footers, even with no records.
        finishPage(last);
    }
};

BandReport::BandReport(const QString& title)
    : m_title(title), m_locale(QLocale::system()), m_pageSize(PageSetup::pageSize())
{
}

ReportBand& BandReport::addBand(const QString& name, BandKind kind, qreal height)
{
    m_bands.emplace_back(name, kind, height);
    return m_bands.back();
}

ReportBand& BandReport::band(const QString& name)
{
    for (ReportBand& b : m_bands)
        if (b.name() == name)
            return b;
    // An unknown band name throws std::logic_error.
    throw std::logic_error(("report has no band " + name).toStdString());
}

ReportDocument BandReport::run()
{
    Layout layout(*this);
    layout.run();
    return std::move(layout.doc);
}
