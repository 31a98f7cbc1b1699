/*
 * Makes two auto-repeating arrow buttons that step a clamped position and emit clicked only when
 * the position moves. Both arrow clicks go through click, which the owner can also call directly.
 */
#include "UpDown.h"

#include <QBoxLayout>
#include <QEvent>
#include <QToolButton>
#include <algorithm>

UpDown::UpDown(QWidget* parent, Qt::Orientation orientation) : QWidget(parent)
{
    const bool horizontal = orientation == Qt::Horizontal;
    m_down = new QToolButton(this);
    m_down->setObjectName("down");
    m_down->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
    m_up = new QToolButton(this);
    m_up->setObjectName("up");
    m_up->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
    for (QToolButton* b : {m_down, m_up}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    // BottomToTop puts the first-added down arrow below the up arrow; in the horizontal layout it
    // sits on the left.
    auto* layout = new QBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::BottomToTop, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_down);
    layout->addWidget(m_up);
    connect(m_up, &QToolButton::clicked, this, [this] { click(Button::Up); });
    connect(m_down, &QToolButton::clicked, this, [this] { click(Button::Down); });
}

void UpDown::setRange(int minimum, int maximum)
{
    m_min = minimum;
    // A maximum below the minimum is raised to it: setRange(5, 2) gives 5..5.
    m_max = std::max(minimum, maximum);
    m_position = std::clamp(m_position, m_min, m_max);
}

void UpDown::setPosition(int position)
{
    m_position = std::clamp(position, m_min, m_max);
}

void UpDown::click(Button button)
{
    // At the top of the range, say 10 of 0..10, Up clamps 11 back to 10, so nothing is emitted.
    const int next = std::clamp(m_position + (button == Button::Up ? 1 : -1), m_min, m_max);
    if (next == m_position)
        return;
    m_position = next;
    emit clicked(button);
}

bool UpDown::event(QEvent* event)
{
    // The pointer always rests on one of the arrows: they carry the control's hint.
    if (event->type() == QEvent::ToolTipChange) {
        m_up->setToolTip(toolTip());
        m_down->setToolTip(toolTip());
    }
    return QWidget::event(event);
}
