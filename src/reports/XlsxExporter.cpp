/*
 * Turns a ReportDocument into a one-sheet spreadsheet through libxlsxwriter. tableOf reads the
 * printed pages twice: first to gather a column for each distinct name among headed text items,
 * then to build rows, carrying group and column-header values down onto the rows beneath them.
 * XlsxExporter::write then fills the title row, the bold heading row, the data rows and the
 * trailer lines. FormatCache hands out one lxw_format per distinct look. Column widths come from
 * the longest text seen, and any failure to create or write the file is raised as an HkError.
 */
#include "XlsxExporter.h"

#include "core/HkError.h"

#include <QHash>
#include <xlsxwriter.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The display mask of our bands, in the spreadsheet's terms.
QByteArray numberFormat(const ReportItem& item)
{
    // An explicit mask on the item always wins. Otherwise a double gets "General" so its decimals
    // still show, and any other value gets the integer mask "0".
    if (!item.numberFormat.isEmpty())
        return item.numberFormat.toUtf8();
    return item.value.typeId() == QMetaType::Double ? "General" : "0";
}

// Hands out one lxw_format for each distinct combination of mask, fill, boldness, horizontal
// alignment, font family, colour and size, so equal-looking cells share a format.
class FormatCache
{
public:
    explicit FormatCache(lxw_workbook* book) : m_book(book) {}

    lxw_format* get(const ReportItem* item, const QColor& fill)
    {
        // The key joins every property that get() may set below, so two cells share a format only
        // when they would build identical ones. A null item, used for blank shaded cells, keys on
        // the fill alone.
        const QString key =
            QStringList{item ? numberFormat(*item) : QString(),
                        fill.name(),
                        item && item->font.bold() ? "b" : "",
                        item ? QString::number(int(item->alignment & Qt::AlignHorizontal_Mask)) : "",
                        item ? item->font.family() : "",
                        item ? item->color.name() : "",
                        item ? QString::number(item->font.pointSizeF()) : ""}
                .join('|');
        if (lxw_format* f = m_formats.value(key))
            return f;
        lxw_format* f = workbook_add_format(m_book);
        // A white or invalid fill leaves the cell without a pattern. Masking with 0xFFFFFF drops
        // the alpha byte and leaves the RRGGBB value, for example QColor(200, 220, 255) becomes
        // 0xC8DCFF.
        if (fill.isValid() && fill != QColor(Qt::white)) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxw_color_t(fill.rgb() & 0xFFFFFF));
        }
        if (item) {
            // The mask is set only on numeric cells; text cells are written as strings and need
            // none.
            if (item->isNumber())
                format_set_num_format(f, numberFormat(*item).constData());
            if (item->font.bold())
                format_set_bold(f);
            format_set_font_name(f, item->font.family().toUtf8().constData());
            format_set_font_size(f, item->font.pointSizeF());
            // Black is left as the default font colour, so only other colours are set.
            if (item->color != QColor(Qt::black))
                format_set_font_color(f, lxw_color_t(item->color.rgb() & 0xFFFFFF));
            // AlignRight is tested before AlignHCenter, and every other alignment is written as
            // left.
            if (item->alignment & Qt::AlignRight)
                format_set_align(f, LXW_ALIGN_RIGHT);
            else if (item->alignment & Qt::AlignHCenter)
                format_set_align(f, LXW_ALIGN_CENTER);
            else
                format_set_align(f, LXW_ALIGN_LEFT);
        }
        m_formats.insert(key, f);
        return f;
    }

private:
    lxw_workbook* m_book;
    QHash<QString, lxw_format*> m_formats;
};

} // namespace

namespace {

// The report as one table: a column for every part that carries a heading, one row for every
// line of the innermost band; what a group header shows is repeated on each row of its group.
struct Table
{
    // key is the item's name and identifies the column across bands; label is its heading; band is
    // the name of the band that prints it.
    struct Column
    {
        QString key;
        QString label;
        QString band;
    };
    std::vector<Column> columns;
    // Each row is aligned with columns, and a null pointer is a blank cell. rowColors runs
    // parallel to rows.
    std::vector<std::vector<const ReportItem*>> rows;
    std::vector<QColor> rowColors;
    // The colour of the first non-detail table band met, used to shade the heading row.
    QColor headerColor;
    std::vector<const ReportItem*> title;
    // Lines after the table: the summary, and the headed figures of the last page's footer.
    std::vector<std::vector<const ReportItem*>> trailer;

    // A linear search by item name that returns -1 when no column has that key.
    int columnOf(const QString& key) const
    {
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].key == key)
                return int(i);
        return -1;
    }
};

bool inTable(const PrintedBand& band)
{
    return band.kind == BandKind::Detail || band.kind == BandKind::GroupHeader ||
           band.kind == BandKind::ColumnHeader;
}

// Only text items with a sheet label become cells.
std::vector<const ReportItem*> headed(const PrintedBand& band)
{
    std::vector<const ReportItem*> out;
    for (const ReportItem& i : band.items)
        if (i.isText() && !i.sheetLabel.isEmpty())
            out.push_back(&i);
    // Left to right, the upper of two parts one above the other first.
    std::stable_sort(out.begin(), out.end(), [](const ReportItem* a, const ReportItem* b) {
        // Left edges within half a point count as one column, and then the upper item comes first.
        // For example, an item at left 100.5 and top 10 sorts before one at left 100.2 and top 20.
        if (qAbs(a->rect.left() - b->rect.left()) > 0.5)
            return a->rect.left() < b->rect.left();
        return a->rect.top() < b->rect.top();
    });
    return out;
}

// The first pass fixes the columns in order of first appearance. The second pass builds the rows
// from the same bands, so every headed item it meets already has a column.
Table tableOf(const ReportDocument& document)
{
    Table t;
    // When some detail band has headed items, detail bands make the rows. Otherwise group headers
    // do, for a report that prints only its groups.
    bool anyDetail = false;
    for (const ReportPage& page : document.pages)
        for (const PrintedBand& band : page.bands) {
            if (!inTable(band))
                continue;
            if (band.kind == BandKind::Detail && !headed(band).empty())
                anyDetail = true;
            if (!t.headerColor.isValid() && band.kind != BandKind::Detail)
                t.headerColor = band.color;
            for (const ReportItem* i : headed(band))
                if (t.columnOf(i->name) < 0)
                    t.columns.push_back({i->name, i->sheetLabel, band.name});
        }

    // Holds the latest values printed by non-row bands, one per column. Each row starts from a
    // copy of it, which is how a group header's texts repeat down its group.
    std::vector<const ReportItem*> carried(t.columns.size(), nullptr);
    for (const ReportPage& page : document.pages)
        for (const PrintedBand& band : page.bands) {
            // Every title band of the first page: a report may add a line under its title.
            if (band.kind == BandKind::Title && &page == &document.pages.front())
                for (const auto& line : band.lines())
                    t.title.insert(t.title.end(), line.begin(), line.end());
            if (!inTable(band))
                continue;
            const std::vector<const ReportItem*> items = headed(band);
            if (items.empty())
                continue;
            const bool rowBand =
                anyDetail ? band.kind == BandKind::Detail : band.kind == BandKind::GroupHeader;
            std::vector<const ReportItem*> values = carried;
            // A band starts its columns afresh: what it does not print this time stays blank.
            for (size_t c = 0; c < t.columns.size(); ++c)
                if (t.columns[c].band == band.name)
                    values[c] = nullptr;
            // columnOf cannot return -1 here, because the first pass added every headed item's
            // name.
            for (const ReportItem* i : items)
                values[size_t(t.columnOf(i->name))] = i;
            if (rowBand) {
                t.rows.push_back(values);
                t.rowColors.push_back(band.color);
            } else {
                // A group or column header does not make a row; its values become what the
                // following rows inherit.
                carried = values;
            }
        }

    // The trailer comes from the last page only: the summary's lines, then the footer's headed
    // texts gathered into one line.
    if (!document.pages.empty())
        for (const PrintedBand& band : document.pages.back().bands) {
            if (band.kind == BandKind::Summary)
                for (const auto& line : band.lines())
                    t.trailer.push_back(line);
            if (band.kind == BandKind::PageFooter) {
                std::vector<const ReportItem*> line;
                for (const ReportItem& i : band.items)
                    if (i.isText() && !i.sheetLabel.isEmpty())
                        line.push_back(&i);
                if (!line.empty())
                    t.trailer.push_back(line);
            }
        }
    return t;
}

// For a number, this printed text only sizes the column; the cell itself receives item.value as a
// number.
QString cellText(const ReportItem& item)
{
    // The whole text, never the shortened or broken one that fitted the paper.
    return item.value.isValid() && !item.isNumber() ? item.value.toString() : item.text;
}

} // namespace

// Raises an HkError when the workbook cannot be created. Errors in writing the file come from
// workbook_close, which raises one as well.
void XlsxExporter::write(const ReportDocument& document, const QString& path)
{
    const QByteArray fileName = path.toUtf8();
    lxw_workbook* book = workbook_new(fileName.constData());
    if (!book)
        throw HkError(QString("The spreadsheet \"%1\" could not be created.").arg(path));

    const QByteArray title = document.title.toUtf8();
    lxw_doc_properties properties{};
    // The properties structure takes a non-const char pointer, hence the cast; the bytes belong to
    // title.
    properties.title = const_cast<char*>(title.constData());
    workbook_set_properties(book, &properties);

    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    worksheet_set_paper(sheet, 1); // Letter
    // The sheet's orientation follows the shape of the report's page.
    if (document.pageSize.width() > document.pageSize.height())
        worksheet_set_landscape(sheet);
    else
        worksheet_set_portrait(sheet);
    worksheet_set_margins(sheet, 0.5, 0.5, 0.5, 0.7);
    FormatCache formats(book);

    const Table table = tableOf(document);
    // The estimated width of each column in characters, starting at 6. The vector keeps at least
    // one entry even when the table has no columns.
    std::vector<int> chars(qMax<size_t>(table.columns.size(), 1), 6);
    // Numbers become numeric cells and empty texts become blank cells that still carry the format,
    // so the fill shows. Everything else is written as a string.
    const auto write = [&](lxw_row_t row, lxw_col_t col, const ReportItem& item, const QColor& fill) {
        lxw_format* f = formats.get(&item, fill);
        if (item.isNumber())
            worksheet_write_number(sheet, row, col, item.value.toDouble(), f);
        else if (cellText(item).isEmpty())
            worksheet_write_blank(sheet, row, col, f);
        else
            worksheet_write_string(sheet, row, col, cellText(item).toUtf8().constData(), f);
    };

    // Title items go one per column in their collected order, not by position on the page. Row 0
    // is used even when there is no title.
    lxw_row_t row = 0;
    // The title's words in the first row; they may spill over, the columns are sized for the table.
    for (size_t c = 0; c < table.title.size(); ++c)
        if (!table.title[c]->text.isEmpty())
            write(row, lxw_col_t(c), *table.title[c], Qt::white);
    ++row;

    const lxw_row_t headerRow = row;
    // The heading row's format is built on its own rather than through the cache.
    lxw_format* headerFormat = workbook_add_format(book);
    format_set_bold(headerFormat);
    format_set_bottom(headerFormat, LXW_BORDER_THIN);
    if (table.headerColor.isValid() && table.headerColor != QColor(Qt::white)) {
        format_set_pattern(headerFormat, LXW_PATTERN_SOLID);
        format_set_bg_color(headerFormat, lxw_color_t(table.headerColor.rgb() & 0xFFFFFF));
    }
    for (size_t c = 0; c < table.columns.size(); ++c) {
        worksheet_write_string(sheet, row, lxw_col_t(c), table.columns[c].label.toUtf8().constData(),
                               headerFormat);
        chars[c] = qMax(chars[c], int(table.columns[c].label.size()));
    }
    ++row;

    // r walks the table while row walks the sheet; the two advance together.
    for (size_t r = 0; r < table.rows.size(); ++r, ++row) {
        const QColor fill = table.rowColors[r];
        for (size_t c = 0; c < table.columns.size(); ++c) {
            if (const ReportItem* item = table.rows[r][c]) {
                write(row, lxw_col_t(c), *item, fill);
                chars[c] = qMax(chars[c], int(cellText(*item).size()));
            } else if (fill.isValid() && fill != QColor(Qt::white)) {
                // Shaded rows fill their whole width, as on paper.
                worksheet_write_blank(sheet, row, lxw_col_t(c), formats.get(nullptr, fill));
            }
        }
    }

    // A single empty row separates the table from the trailer.
    if (!table.trailer.empty())
        ++row;
    for (const auto& line : table.trailer) {
        lxw_col_t col = 0;
        // Each trailer item takes its label in a plain cell, then its value in the next one,
        // independent of the table's columns. Empty non-numeric texts get no cell.
        for (const ReportItem* item : line) {
            if (!item->sheetLabel.isEmpty())
                worksheet_write_string(sheet, row, col++, item->sheetLabel.toUtf8().constData(), nullptr);
            if (!cellText(*item).isEmpty() || item->isNumber())
                write(row, col++, *item, Qt::white);
        }
        ++row;
    }

    // A column's width is its longest text plus 2, capped at 60. A longest text of 10 gives 12,
    // and one of 80 gives 60. Trailer cells do not count.
    for (size_t c = 0; c < table.columns.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qMin(60, chars[c] + 2), nullptr);
    // Everything above headerRow + 1 stays frozen: with headerRow 1, the title and heading rows
    // remain in view while scrolling.
    worksheet_freeze_panes(sheet, headerRow + 1, 0);

    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        throw HkError(
            QString("The spreadsheet \"%1\" could not be written: %2.").arg(path, lxw_strerror(error)));
}
