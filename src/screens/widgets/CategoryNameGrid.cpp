/*
 * Shows kRows grouping names in a one-column table, edited in place: a single click opens the
 * editor. Key presses in the editor or the grid go through CategoryNameGridKeyDown, which keeps
 * the cursor within the rows. Each edited cell is cut to kMaxLength and reported as nameEdited
 * with its row counted from 1; m_loading keeps text set by code from being reported. Moving the
 * focus to another control of the same window emits exited. commitEditing and cancelEditing close
 * an open editor with or without its text.
 */
#include "CategoryNameGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <algorithm>

// The editor: 8 characters, centred, and the grid's key rules ahead of the delegate's own
// (which would cancel the typing on Escape and leave the grid on Tab).
class CategoryNameDelegate : public QStyledItemDelegate
{
public:
    // The grid is the delegate's parent and is also kept to apply its key rules.
    explicit CategoryNameDelegate(CategoryNameGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        // The length limit and centring are set only when the default editor is a line edit; any
        // other editor is returned unchanged.
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setObjectName("CategoryNameEditor");
            edit->setMaxLength(CategoryNameGrid::kMaxLength);
            edit->setAlignment(Qt::AlignCenter);
        }
        return w;
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* edit = qobject_cast<QLineEdit*>(object);
            // A key the grid's rules handle is swallowed here, before the delegate's own Escape
            // and Tab handling can see it.
            if (edit && m_grid->CategoryNameGridKeyDown(static_cast<QKeyEvent*>(event), edit))
                return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    CategoryNameGrid* m_grid;
};

CategoryNameGrid::CategoryNameGrid(QWidget* parent) : QTableWidget(kRows, 1, parent)
{
    setObjectName("CategoryNameGrid");
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    // Tab does not move between cells through the view; CategoryNameGridKeyDown moves Tab row by
    // row instead.
    setTabKeyNavigation(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new CategoryNameDelegate(this));
    hideScrollBars();
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::yellow);
    setPalette(pal);
    // Exactly kRows rows plus the frame on both sides, so every name is visible without scrolling.
    // For example, 3 rows of 30 pixels and a 1-pixel frame give 92.
    setFixedHeight(kRows * verticalHeader()->defaultSectionSize() + 2 * frameWidth());

    // Set while the items are created, so nothing done to them here counts as an edit.
    m_loading = true;
    for (int r = 0; r < kRows; ++r) {
        auto* item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        setItem(r, 0, item);
    }
    m_loading = false;
    setCurrentCell(0, 0);

    // One click on a name starts changing it.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { edit(index); });
    // A longer text is cut to kMaxLength and set back under m_loading, so the shortening is not
    // reported a second time. Only the cut text is emitted.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_loading)
            return;
        const QString text = item->text().left(kMaxLength);
        if (text != item->text()) {
            m_loading = true;
            item->setText(text);
            m_loading = false;
        }
        emit nameEdited(item->row() + 1, text);
    });
    // The connection is kept so the destructor can drop it; it is made on the application and
    // would otherwise outlive the grid's own handling.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
        // Only a move to another control of this window leaves the grid; a window that goes
        // inactive, hides or closes keeps its focus where it was.
        if (inside(old) && now && !inside(now) && now->window() == window())
            emit exited();
    });
}

CategoryNameGrid::~CategoryNameGrid()
{
    // The focus moves while the window is taken down: that is no leaving of the grid.
    disconnect(m_focusWatch);
}

void CategoryNameGrid::setNames(const QStringList& names)
{
    m_loading = true;
    for (int r = 0; r < kRows; ++r)
        item(r, 0)->setText(names.value(r).left(kMaxLength));
    m_loading = false;
}

QStringList CategoryNameGrid::names() const
{
    QStringList out;
    for (int r = 0; r < kRows; ++r)
        out << item(r, 0)->text();
    return out;
}

void CategoryNameGrid::hideScrollBars()
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QLineEdit* CategoryNameGrid::activeEditor() const
{
    // An editor is returned only while the view is in the editing state, and only if it is a line
    // edit at the current index.
    if (state() != QAbstractItemView::EditingState)
        return nullptr;
    return qobject_cast<QLineEdit*>(indexWidget(currentIndex()));
}

void CategoryNameGrid::commitEditing()
{
    if (QLineEdit* editor = activeEditor()) {
        // The text is written to the item first, which fires itemChanged and so nameEdited; then
        // the editor is closed.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void CategoryNameGrid::cancelEditing()
{
    if (QLineEdit* editor = activeEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void CategoryNameGrid::moveToRow(int row)
{
    commitEditing();
    // The target row is clamped: for example, −1 from the first row stays on row 0, and 3 stays on
    // the last row.
    setCurrentCell(std::clamp(row, 0, kRows - 1), 0);
}

bool CategoryNameGrid::CategoryNameGridKeyDown(QKeyEvent* event, QLineEdit* editor)
{
    // Keys are first mapped onto a few moves. Insert never adds a row, PageDown and End step down,
    // Down on the last row goes nowhere, and Escape goes to the first row after committing, so
    // typed text is kept.
    int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key == Qt::Key_Insert)
        key = Qt::Key_Right; // never a new row
    // Enter on the last row commits and wraps to the first row before the switch below handles
    // Enter.
    if (enter && currentRow() == kRows - 1)
        moveToRow(0);
    // In the editor End first takes the caret to the end of the name.
    const bool endMovesCaret =
        editor && key == Qt::Key_End && editor->cursorPosition() < editor->text().size();
    if (key == Qt::Key_PageDown || (key == Qt::Key_End && !endMovesCaret))
        key = Qt::Key_Down;
    if (currentRow() == kRows - 1 && key == Qt::Key_Down)
        key = Qt::Key_Right; // never past the third row
    if (key == Qt::Key_Escape)
        key = Qt::Key_PageUp;

    switch (key) {
    case Qt::Key_Up:
        moveToRow(currentRow() - 1);
        return true;
    case Qt::Key_Down:
        moveToRow(currentRow() + 1);
        return true;
    case Qt::Key_PageUp:
        moveToRow(0);
        return true;
    case Qt::Key_Right:
        // In the editor, Right moves the caret one character; in the grid itself, the key is
        // swallowed.
        if (editor)
            editor->cursorForward(false);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (editor) {
            commitEditing();
            return true;
        }
        // Without an editor, Enter falls through to the table's own key handling.
        return false;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const bool back = key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        const int next = currentRow() + (back ? -1 : 1);
        if (next >= 0 && next < kRows) {
            moveToRow(next);
            return true;
        }
        // Past the first or the last name the focus moves on to the neighbouring control.
        commitEditing();
        // Past the first or the last row, the focus leaves the grid forward or backward, which can
        // emit exited.
        focusNextPrevChild(!back);
        return true;
    }
    default:
        return false;
    }
}

void CategoryNameGrid::keyPressEvent(QKeyEvent* event)
{
    // Called with no editor, so only the grid's row moves apply. Keys the rules do not take reach
    // the table, where any key can start editing.
    if (CategoryNameGridKeyDown(event, nullptr))
        return;
    QTableWidget::keyPressEvent(event);
}

void CategoryNameGrid::wheelEvent(QWheelEvent* event)
{
    event->accept(); // the wheel does nothing here
}
