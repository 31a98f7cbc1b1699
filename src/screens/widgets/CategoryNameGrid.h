#pragma once

#include <QTableWidget>

class QLineEdit;

// The three grouping names, one per row, edited in place. The operator is kept on those three
// rows: no scroll bars, no wheel, no key that adds a row or moves past the third.
class CategoryNameGrid : public QTableWidget
{
    Q_OBJECT
public:
    static constexpr int kRows = 3;
    static constexpr int kMaxLength = 8;

    explicit CategoryNameGrid(QWidget* parent = nullptr);
    ~CategoryNameGrid() override;

    // Shows the names without reporting them as edited.
    void setNames(const QStringList& names);
    QStringList names() const;

    void hideScrollBars();
    // The editor of the name being typed, if any.
    QLineEdit* activeEditor() const;
    // Ends the typing in progress, keeping what was typed.
    void commitEditing();
    // Ends the typing in progress, dropping what was typed.
    void cancelEditing();

signals:
    // A name was typed: row 1..3 and its new text (at most 8 characters).
    void nameEdited(int row, const QString& name);
    // The focus has left the grid (and its editor).
    void exited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class CategoryNameDelegate;
    // The key rules, for keys typed on the grid and in its editor. True when the key was dealt with.
    bool CategoryNameGridKeyDown(QKeyEvent* event, QLineEdit* editor);
    void moveToRow(int row);

    bool m_loading = false;
    QMetaObject::Connection m_focusWatch;
};
