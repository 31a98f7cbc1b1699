#pragma once

#include "ScreenContext.h"
#include <QWidget>

// The "Re-Race" tab of the main window.
class ReRaceScreen : public QWidget
{
    Q_OBJECT
public:
    ReRaceScreen(const ScreenContext& context, QWidget* parent = nullptr);

    static constexpr const char* kNewRunHint =
        "Delete the previous result and add\nthis car number-lane to a new heat.";
    static constexpr const char* kClearResultHint =
        "Removes result without creating new heat.\nCan be used to kill a bad lane for many cars.";
    static constexpr const char* kCaption = "Re-Race";

private:
    const ScreenContext m_ctx;
};
