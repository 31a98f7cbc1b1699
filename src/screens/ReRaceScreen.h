#pragma once

#include "ScreenContext.h"
#include <QWidget>


// The "Re-Race" tab of the main window.
class ReRaceScreen : public QWidget
{
    Q_OBJECT
public:
    ReRaceScreen(const ScreenContext& context, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Re-Race";

private:
    const ScreenContext m_ctx;
};
