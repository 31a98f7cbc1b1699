#pragma once

#include <QList>
#include <QWidget>

class QToolButton;

// A row of record buttons (first, prior, next, last, insert, delete, any subset) that is one tab
// stop: Left and Right pick a button, Space presses it. The buttons only report; the screen
// that owns the navigator moves its own cursor.
class RecordNavigator : public QWidget
{
    Q_OBJECT
public:
    enum class Button { First, Prior, Next, Last, Insert, Delete };

    // `hints` go with the buttons, in the same order.
    RecordNavigator(const QList<Button>& buttons, const QStringList& hints, QWidget* parent = nullptr);

    QToolButton* button(Button b) const;
    static const char* buttonName(Button b);

signals:
    // A button is about to act; then it has acted.
    void beforeAction(RecordNavigator::Button b);
    void clicked(RecordNavigator::Button b);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void press(int index);
    void showFocusedButton();

    QList<Button> m_kinds;
    QList<QToolButton*> m_buttons;
    int m_focused = 0;
};
