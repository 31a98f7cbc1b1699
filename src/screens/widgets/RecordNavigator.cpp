/*
 * Builds a strip of tool buttons that acts as a single focus stop. The buttons take no focus
 * themselves. m_focused names the picked button; Left, Right and a mouse click move it, and
 * showFocusedButton bolds it only while the navigator has the focus. Both a click and Space go
 * through press, which emits beforeAction and then clicked with the button's kind.
 */
#include "RecordNavigator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

namespace {
QString glyph(RecordNavigator::Button b)
{
    switch (b) {
    case RecordNavigator::Button::First:
        return QStringLiteral("|<");
    case RecordNavigator::Button::Prior:
        return QStringLiteral("<");
    case RecordNavigator::Button::Next:
        return QStringLiteral(">");
    case RecordNavigator::Button::Last:
        return QStringLiteral(">|");
    case RecordNavigator::Button::Insert:
        return QStringLiteral("+");
    case RecordNavigator::Button::Delete:
        return QStringLiteral("-");
    }
    return {};
}
} // namespace

const char* RecordNavigator::buttonName(Button b)
{
    switch (b) {
    case Button::First:
        return "nbFirst";
    case Button::Prior:
        return "nbPrior";
    case Button::Next:
        return "nbNext";
    case Button::Last:
        return "nbLast";
    case Button::Insert:
        return "nbInsert";
    case Button::Delete:
        return "nbDelete";
    }
    return "";
}

RecordNavigator::RecordNavigator(const QList<Button>& buttons, const QStringList& hints, QWidget* parent)
    : QWidget(parent), m_kinds(buttons)
{
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < buttons.size(); ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(buttonName(buttons[i]));
        b->setText(glyph(buttons[i]));
        // hints.value(i) gives an empty hint when there are fewer hints than buttons.
        b->setToolTip(hints.value(i));
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(44);
        // Only the stepping buttons repeat while held, matching what Space does in keyPressEvent.
        b->setAutoRepeat(buttons[i] == Button::Prior || buttons[i] == Button::Next);
        layout->addWidget(b);
        m_buttons << b;
        connect(b, &QToolButton::clicked, this, [this, i] { press(i); });
    }
}

QToolButton* RecordNavigator::button(Button b) const
{
    const qsizetype i = m_kinds.indexOf(b);
    // A kind not in the strip gives nullptr; a kind listed twice gives its first button.
    return i < 0 ? nullptr : m_buttons[i];
}

void RecordNavigator::press(int index)
{
    m_focused = index;
    showFocusedButton();
    emit beforeAction(m_kinds[index]);
    emit clicked(m_kinds[index]);
}

void RecordNavigator::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        // Wraps around: with six buttons, Left from 0 gives (0 + 6 - 1) % 6 = 5, and Right from 5
        // gives 0.
        m_focused = (m_focused + m_buttons.size() - 1) % m_buttons.size();
        showFocusedButton();
        return;
    case Qt::Key_Right:
        m_focused = (m_focused + 1) % m_buttons.size();
        showFocusedButton();
        return;
    case Qt::Key_Space:
        // A held Space repeats only on Prior and Next; other buttons act once per press.
        if (!event->isAutoRepeat() || m_kinds[m_focused] == Button::Prior ||
            m_kinds[m_focused] == Button::Next)
            press(m_focused);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void RecordNavigator::focusInEvent(QFocusEvent* event)
{
    // Repainted on gaining and on losing focus, since the bold mark depends on hasFocus.
    showFocusedButton();
    QWidget::focusInEvent(event);
}

void RecordNavigator::focusOutEvent(QFocusEvent* event)
{
    showFocusedButton();
    QWidget::focusOutEvent(event);
}

void RecordNavigator::showFocusedButton()
{
    // The picked button shows in bold while the navigator has the focus.
    for (int i = 0; i < m_buttons.size(); ++i) {
        QFont f = m_buttons[i]->font();
        f.setBold(hasFocus() && i == m_focused);
        m_buttons[i]->setFont(f);
    }
}
