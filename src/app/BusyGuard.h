#pragma once

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>

// Shows the wait cursor (and optionally disables the window) for one operation and
// puts everything back however the operation ends, an error included.
class BusyGuard
{
public:
    explicit BusyGuard(QWidget* window = nullptr, QProgressBar* progress = nullptr)
        : m_window(window), m_progress(progress)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (m_window) {
            m_wasEnabled = m_window->isEnabled();
            m_window->setEnabled(false);
        }
    }
    ~BusyGuard()
    {
        if (m_progress)
            m_progress->hide();
        if (m_window)
            m_window->setEnabled(m_wasEnabled);
        QApplication::restoreOverrideCursor();
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QProgressBar> m_progress;
    bool m_wasEnabled = true;
};
