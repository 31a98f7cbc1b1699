/*
 * Keeps a table of race texts that shows only its first shownColumns columns, while the hidden
 * ones still hold text. paintRow gives every cell of a row an enabled-only item and the row
 * colour: yellow below m_fixedRows, white from there on. The constructor, setFixedRows,
 * clearCells, and setCell (when it adds rows) all call it, so every cell holds an item.
 */
#include "HeatGrid.h"

#include <QHeaderView>

namespace {
constexpr int kLaneRows = 7; // the header row and lanes 1..6
}

HeatGrid::HeatGrid(int columns, int shownColumns, QWidget* parent)
    : QTableWidget(kLaneRows, columns, parent), m_shownColumns(shownColumns)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // The page decides the row height, however many rows must fit.
    verticalHeader()->setMinimumSectionSize(1);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    for (int c = shownColumns; c < columns; ++c)
        setColumnHidden(c, true);
    for (int r = 0; r < rowCount(); ++r)
        paintRow(r);
}

QString HeatGrid::cell(int row, int column) const
{
    const QTableWidgetItem* i = item(row, column);
    return i ? i->text() : QString();
}

void HeatGrid::setCell(int row, int column, const QString& text)
{
    if (row >= rowCount()) {
        const int from = rowCount();
        // Rows past the header and six lanes are added on demand and take row 0's height; for
        // example, setCell(8, …) on 7 rows adds rows 7 and 8.
        setRowCount(row + 1);
        for (int r = from; r < rowCount(); ++r) {
            setRowHeight(r, rowHeight(0));
            paintRow(r);
        }
    }
    QTableWidgetItem* i = item(row, column);
    if (!i) {
        i = new QTableWidgetItem;
        i->setFlags(Qt::ItemIsEnabled);
        setItem(row, column, i);
        paintRow(row);
    }
    i->setText(text);
}

void HeatGrid::clearCells()
{
    clearContents();
    // Drops the rows that setCell added; the paint loop then recreates the emptied items.
    setRowCount(kLaneRows);
    for (int r = 0; r < rowCount(); ++r)
        paintRow(r);
}

void HeatGrid::setFixedRows(int fixedRows)
{
    m_fixedRows = fixedRows;
    for (int r = 0; r < rowCount(); ++r)
        paintRow(r);
}

void HeatGrid::paintRow(int row)
{
    // With the default of 7, all base rows are yellow; setFixedRows(5) leaves rows 5 and 6 white.
    const QBrush brush(row < m_fixedRows ? QColor(Qt::yellow) : QColor(Qt::white));
    for (int c = 0; c < columnCount(); ++c) {
        QTableWidgetItem* i = item(row, c);
        if (!i) {
            i = new QTableWidgetItem;
            i->setFlags(Qt::ItemIsEnabled);
            setItem(row, c, i);
        }
        i->setBackground(brush);
        i->setForeground(QBrush(Qt::black));
    }
}

void HeatGrid::swapColumns(int a, int b, int firstRow, int lastRow)
{
    for (int r = firstRow; r <= lastRow && r < rowCount(); ++r) {
        const QString ta = cell(r, a);
        setCell(r, a, cell(r, b));
        setCell(r, b, ta);
    }
}

void HeatGrid::layOut(const QFont& font, const QRect& geometry, int rowHeight, const QList<int>& columnWidths)
{
    setFont(font);
    setGeometry(geometry);
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, rowHeight);
    // Extra widths are ignored, and columns without a width keep their current one.
    for (int c = 0; c < columnWidths.size() && c < columnCount(); ++c)
        setColumnWidth(c, columnWidths[c]);
}
