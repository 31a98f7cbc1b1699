#pragma once

#include <QObject>

class QKeyEvent;
class QTabWidget;
class QWidget;

// Enter moves the focus to the next control in tab order (tab stops only) and goes no further,
// on every screen of one window; from the last control of a screen it wraps to the first.
// The focused control still handles the key first, as a control's own key-down came before the
// window's key-press rule: a grid that moves its row on Enter does so, then the focus moves on.
class EnterAsTab : public QObject
{
    Q_OBJECT
public:
    // `pages`: the screens of the window; a control outside them cycles through the whole window.
    EnterAsTab(QWidget* window, QTabWidget* pages);

    // The control Enter moves to from `from`, or nullptr when there is none.
    QWidget* nextControl(QWidget* from) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* scopeOf(QWidget* w) const;

    QWidget* m_window;
    QTabWidget* m_pages;
    bool m_forwarding = false;
};
