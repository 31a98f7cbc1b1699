#pragma once

#include <QTableWidget>

// A heat grid of the race page: text cells, the header row and the lane rows in the fixed
// colour up to the timer's lane count, no grid lines, no selection, no scroll bars, columns past
// the shown ones kept for the texts that alternate into view.
class HeatGrid : public QTableWidget
{
    Q_OBJECT
public:
    HeatGrid(int columns, int shownColumns, QWidget* parent = nullptr);

    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    // Empties every cell; the grid keeps its header row and six lane rows.
    void clearCells();
    // Rows 0..fixedRows-1 take the fixed colour; the timer's lane count decides how many.
    void setFixedRows(int fixedRows);
    int fixedRows() const { return m_fixedRows; }
    // Swaps the texts of two columns in the given rows.
    void swapColumns(int a, int b, int firstRow, int lastRow);
    // Font and geometry as the page's size gives them.
    void layOut(const QFont& font, const QRect& geometry, int rowHeight, const QList<int>& columnWidths);

private:
    void paintRow(int row);

    int m_shownColumns;
    int m_fixedRows = 7;
};
