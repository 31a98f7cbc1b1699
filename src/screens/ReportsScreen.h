#pragma once

#include "ScreenContext.h"

#include <QWidget>

// The "Reports" tab of the main window.
class ReportsScreen : public QWidget
{
    Q_OBJECT
public:
    ReportsScreen(const ScreenContext& context, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Reports";
    // The hints of the printer and team-page buttons, each shared with its label.
    static constexpr const char* kPrinterHint =
        "Slow Printer - Eliminates row shading to speed printing.\nFast Printer - Prints row shading for "
        "easier reading.";
    static constexpr const char* kTeamPageHint =
        "Yes - Forces a new page for each team.\nNo - Use for Teams with only a few members.";

private:
    const ScreenContext m_ctx;
};
