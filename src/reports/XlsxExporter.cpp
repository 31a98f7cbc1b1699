#include "XlsxExporter.h"

#include "core/HkError.h"

#include <QHash>
#include <xlsxwriter.h>

#include <map>
#include <memory>

namespace {

// The display mask of our bands, in the spreadsheet's terms.
QByteArray numberFormat(const ReportItem& item)
{
    if (!item.numberFormat.isEmpty())
        return item.numberFormat.toUtf8();
    return item.value.typeId() == QMetaType::Double ? "General" : "0";
}

class FormatCache
{
public:
    explicit FormatCache(lxw_workbook* book) : m_book(book) {}

    lxw_format* get(const ReportItem* item, const QColor& fill)
    {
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
        if (fill.isValid() && fill != QColor(Qt::white)) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxw_color_t(fill.rgb() & 0xFFFFFF));
        }
        if (item) {
            if (item->isNumber())
                format_set_num_format(f, numberFormat(*item).constData());
            if (item->font.bold())
                format_set_bold(f);
            format_set_font_name(f, item->font.family().toUtf8().constData());
            format_set_font_size(f, item->font.pointSizeF());
            if (item->color != QColor(Qt::black))
                format_set_font_color(f, lxw_color_t(item->color.rgb() & 0xFFFFFF));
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

void XlsxExporter::write(const ReportDocument& document, const QString& path)
{
    const QByteArray fileName = path.toUtf8();
    lxw_workbook* book = workbook_new(fileName.constData());
    if (!book)
        throw HkError(QString("The spreadsheet \"%1\" could not be created.").arg(path));

    const QByteArray title = document.title.toUtf8();
    lxw_doc_properties properties{};
    properties.title = const_cast<char*>(title.constData());
    workbook_set_properties(book, &properties);

    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    worksheet_set_paper(sheet, 1); // Letter
    worksheet_set_portrait(sheet);
    worksheet_set_margins(sheet, 0.5, 0.5, 0.5, 0.7);
    FormatCache formats(book);

    std::map<int, int> columnChars;
    std::vector<lxw_row_t> pageBreaks;
    lxw_row_t row = 0;
    for (const ReportPage& page : document.pages) {
        if (row > 0)
            pageBreaks.push_back(row);
        for (const PrintedBand& band : page.bands) {
            for (const auto& line : band.lines()) {
                int lastColumn = -1;
                for (const ReportItem* item : line) {
                    const lxw_col_t col = lxw_col_t(item->column);
                    lxw_format* f = formats.get(item, band.color);
                    if (item->isNumber()) {
                        worksheet_write_number(sheet, row, col, item->value.toDouble(), f);
                    } else if (item->text.isEmpty()) {
                        worksheet_write_blank(sheet, row, col, f);
                    } else {
                        worksheet_write_string(sheet, row, col, item->text.toUtf8().constData(), f);
                    }
                    lastColumn = qMax(lastColumn, item->column);
                    // The title's words may spill over; the columns are sized for the table.
                    if (band.kind == BandKind::Detail || band.kind == BandKind::ColumnHeader ||
                        band.kind == BandKind::GroupHeader)
                        columnChars[item->column] = qMax(columnChars[item->column], int(item->text.size()));
                }
                // Shaded bands fill their whole row, as on paper.
                if (band.color.isValid() && band.color != QColor(Qt::white))
                    for (int c = 0; c < lastColumn; ++c)
                        if (std::none_of(line.begin(), line.end(),
                                         [c](const ReportItem* i) { return i->column == c; }))
                            worksheet_write_blank(sheet, row, lxw_col_t(c), formats.get(nullptr, band.color));
                ++row;
            }
        }
    }
    for (const auto& [column, chars] : columnChars)
        worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), qMax(6, chars + 2), nullptr);
    if (!pageBreaks.empty()) {
        pageBreaks.push_back(0); // the list ends with 0
        worksheet_set_h_pagebreaks(sheet, pageBreaks.data());
    }

    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        throw HkError(
            QString("The spreadsheet \"%1\" could not be written: %2.").arg(path, lxw_strerror(error)));
}
