#pragma once

#include "core/BusyIndicator.h"

#include <functional>

// Tells a test when the wait cursor is shown (true) and put back (false), after passing each
// request on to the indicator it stands in front of, if any.
class BusyRecorder : public BusyIndicator
{
public:
    explicit BusyRecorder(std::function<void(bool)> changed, BusyIndicator* inner = nullptr)
        : m_changed(std::move(changed)), m_inner(inner)
    {
    }

    void beginBusy(bool cursor, bool window) override
    {
        if (m_inner)
            m_inner->beginBusy(cursor, window);
        m_changed(true);
    }
    void endBusy(bool cursor, bool window) override
    {
        if (m_inner)
            m_inner->endBusy(cursor, window);
        m_changed(false);
    }
    void progressStart(int maximum) override
    {
        if (m_inner)
            m_inner->progressStart(maximum);
    }
    void progressAdvance(int steps) override
    {
        if (m_inner)
            m_inner->progressAdvance(steps);
    }
    void progressHide() override
    {
        if (m_inner)
            m_inner->progressHide();
    }

private:
    std::function<void(bool)> m_changed;
    BusyIndicator* m_inner;
};
