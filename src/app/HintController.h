#pragma once

#include <QObject>

// Pop-up hints: shown 200 ms after the pointer rests, for 5000 ms, and only while switched on.
class HintController : public QObject
{
    Q_OBJECT
public:
    explicit HintController(QObject* parent = nullptr);

    static constexpr int kDelayMs = 200;
    static constexpr int kShownMs = 5000;

    void install();
    void setShown(bool shown) { m_shown = shown; }
    bool shown() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_shown = false;
};
