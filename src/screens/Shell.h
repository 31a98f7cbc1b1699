#pragma once

#include "core/BusyIndicator.h"
#include "operations/Page.h"

#include <QString>

class QWidget;

// What a screen may ask of the main window: which page is shown, the busy indicator and
// progress bar, the window itself (palette, parent of its own windows), the race recount.
class Shell : public BusyIndicator
{
public:
    // Shows a page; `focus` names a control of it that takes the keyboard focus.
    virtual void showPage(Page page, const QString& focus = QString()) = 0;
    virtual Page currentPage() const = 0;
    virtual bool isPageShown(Page page) const = 0;
    virtual void setPageShown(Page page, bool shown) = 0;
    virtual QWidget* window() = 0;
    // Works out where the race stands again and shows it everywhere, record line included.
    virtual void CaptionCalculate() = 0;
    // Shows or hides pop-up hints program-wide, as the race's settings say.
    virtual void applyHints() = 0;
};
