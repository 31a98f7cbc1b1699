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

private:
    const ScreenContext m_ctx;
};
