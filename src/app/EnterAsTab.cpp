/*
 * Makes Enter act as a move to the next tab stop within one window. An application-wide event
 * filter catches Enter presses aimed at that window. It first sends a copy to the focused control
 * so the control can act on the key itself, then moves the focus on from wherever the focus now
 * is. nextControl walks the focus chain and keeps the move inside the tab page that holds the
 * control, or inside the whole window when no page holds it.
 */
#include "EnterAsTab.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>
#include <QWidget>

// Parented to the window, so the filter lives and dies with it.
EnterAsTab::EnterAsTab(QWidget* window, QTabWidget* pages) : QObject(window), m_window(window), m_pages(pages)
{
    qApp->installEventFilter(this);
}

// Returns the first tab page that contains the widget, or the whole window when none does.
QWidget* EnterAsTab::scopeOf(QWidget* w) const
{
    if (m_pages) {
        for (int i = 0; i < m_pages->count(); ++i) {
            QWidget* page = m_pages->widget(i);
            if (page && page->isAncestorOf(w))
                return page;
        }
    }
    return m_window;
}

QWidget* EnterAsTab::nextControl(QWidget* from) const
{
    if (!from)
        return nullptr;
    // A control made of parts (an editable combo box, a spin box) is one stop.
    QWidget* start = from;
    // Climbs to the outermost parent tied to `from` by a focus proxy, so a spin box's inner line
    // edit counts as the spin box.
    for (QWidget* p = from->parentWidget(); p && p != m_window; p = p->parentWidget())
        if (p->focusProxy() == from || from->focusProxy() == p)
            start = p;
    QWidget* scope = scopeOf(start);
    // The focus chain is circular, so a walk from the last control reaches the first, which gives
    // the wrap. The walk stops on coming back to `start`, and returns nullptr when nothing
    // qualified.
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        // Skips widgets outside the page, widgets that hand their focus to a proxy, and widgets
        // inside or around `start`, since those are parts of the same control.
        if (!scope->isAncestorOf(w) || w->focusProxy() || w->isAncestorOf(start) || start->isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisibleTo(m_window) && w->isEnabled())
            return w;
    }
    return nullptr;
}

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event)
{
    // m_forwarding stops the copy sent below from being caught by this filter a second time.
    if (event->type() != QEvent::KeyPress || m_forwarding || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Only a plain Enter is handled; the keypad bit is ignored. Shift+Enter and Ctrl+Enter pass
    // through unchanged.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != m_window)
        return false;

    // The control's own handling first; then the move, from wherever the focus is now.
    m_forwarding = true;
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
    // Clears the flag even when a handler throws; otherwise the filter would ignore every later
    // Enter.
    try {
        QCoreApplication::sendEvent(target, &copy);
    } catch (...) {
        m_forwarding = false;
        throw;
    }
    m_forwarding = false;

    QWidget* focus = QApplication::focusWidget();
    // If the control's own handling moved the focus out of this window, or cleared it, the move
    // starts from the control that got the key.
    if (!focus || focus->window() != m_window)
        focus = target;
    if (QWidget* next = nextControl(focus))
        next->setFocus(Qt::TabFocusReason);
    // Returns true so the original event never reaches the control; the control already had the
    // copy.
    return true;
}
