#pragma once

#include <QTimer>
#include <functional>

// Runs an action once, from the event loop, as soon as a condition holds: for stepping in while
// the code under test waits in an event loop of its own, at the moment that matters rather
// than after a guessed delay. Stops watching when it goes out of scope; ran() tells whether
// the action came.
class RunWhen
{
public:
    RunWhen(std::function<bool()> condition, std::function<void()> action)
        : m_condition(std::move(condition)), m_action(std::move(action))
    {
        m_poll.setInterval(2);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (!m_condition())
                return;
            m_poll.stop();
            m_ran = true;
            m_action();
        });
        m_poll.start();
    }

    bool ran() const { return m_ran; }

private:
    std::function<bool()> m_condition;
    std::function<void()> m_action;
    QTimer m_poll;
    bool m_ran = false;
};
