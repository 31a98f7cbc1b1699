#pragma once

#include <QWidget>

class QToolButton;

// A pair of arrows stepping a position within a range. It reports which arrow was clicked
// only when the click moved the position, so at either end of the range a click does nothing.
class UpDown : public QWidget
{
    Q_OBJECT
public:
    enum class Button { Up, Down }; // Up increases the position, Down decreases it

    explicit UpDown(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);

    void setRange(int minimum, int maximum);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    // Sets the position (held within the range) without reporting a click.
    void setPosition(int position);
    int position() const { return m_position; }

    // What a click on that arrow does.
    void click(Button button);

    QToolButton* upArrow() const { return m_up; }
    QToolButton* downArrow() const { return m_down; }

signals:
    void clicked(UpDown::Button button);

protected:
    bool event(QEvent* event) override;

private:
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
};
