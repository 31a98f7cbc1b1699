/*
 * Holds the table of start-up tooltips and applies it to a widget tree. Each entry names a control
 * by object name and either gives its hint text or names another control whose tooltip is copied.
 * applyStartupHints walks the table in order, so a copy takes whatever its source has at that
 * moment.
 */
#include "StartupHints.h"

#include <QWidget>

const QList<StartupHint>& startupHints()
{
    // A function-local static, built on the first call and shared by every later one. {} in the
    // hint column marks a copying entry, and {} in the last column a direct hint. A copying entry
    // must come after its source to find that hint already set; Label1 follows EditCAR_NUM, for
    // example.
    static const QList<StartupHint> hints = {
        {"bNewRun", "Delete the previous result and add\nthis car number-lane to a new heat.", {}},
        {"EditCAR_NUM",
         "New record auto-numbers from last record. \nChanging a car number will go to that record if it \n"
         "exists or change the current car number if it does not.",
         {}},
        {"Label1", {}, "EditCAR_NUM"},
        {"EditFIRST",
         "The racer's first name.\n\".\" (a period) before the first name runs, can win a \n"
         "heat but will not appear in any speed listing report.\nUseful for an illegal car not the fault of the racer.",
         {}},
        {"Label2", {}, "EditFIRST"},
        {"EditMISC", "Used for Car Name or Sponsor\nDownArrow for quick new Racer.", {}},
        {"Label11", {}, "EditMISC"},
        {"lEntries", "Shows the total number of entries,\nmay not include this record if just being added.", {}},
        {"LRunVal", "Shows the total number of entries Running,\nmay not include this record if just being added.", {}},
        {"UDTieTime",
         "Racers finishing within this time difference are shown as\n"
         "tied for position. The full timing precision is still stored.",
         {}},
        {"LTieTime", {}, "UDTieTime"},
        {"Label25", {}, "UDTieTime"},
        {"UDEndTime",
         "Time to end heat if a car doesn't finish. Also the time given\n"
         "to a DNF car. Set to 0 to cancel time out for very long races.",
         {}},
        {"LEndTime", {}, "UDEndTime"},
        {"Label26", {}, "UDEndTime"},
        {"RLLanes", "Selection disabled when racing has started\nor if Korvex II is not connected.", {}},
        {"PanelLanesUsed", {}, "RLLanes"},
        {"PanelNames",
         "Click on any name to change it to your Team's names.\nThis change appears on all screens and reports.\n"
         "8 character limit due to available printing space.\nThe first Team's names appear on the Race Screen.",
         {}},
        {"Label23", {}, "PanelNames"},
        {"BtPrinter",
         "Slow Printer - Eliminates row shading to speed printing.\nFast Printer - Prints row shading for easier reading.",
         {}},
        {"Label8", {}, "BtPrinter"},
        {"btTeamPage", "Yes - Forces a new page for each team.\nNo - Use for Teams with only a few members.", {}},
        {"Label35", {}, "btTeamPage"},
        {"bRRClearResult", "Removes result without creating new heat.\nCan be used to kill a bad lane for many cars.", {}},
        {"ComboGroup1",
         "For easy autofill typing pick Team Names with a\nunique first letter e.g. 1Web,2Web not Web1,Web2.", {}},
        {"LabelGroup1", {}, "ComboGroup1"},
        {"LabelGroup2", {}, "ComboGroup1"},
        {"LabelGroup3", {}, "ComboGroup1"},
        {"ComboGroup2", "Down Arrow in any Group for quick new Racer.", {}},
        {"ComboGroup3", "Change Team names in Setup Screen.", {}},
    };
    return hints;
}

void applyStartupHints(QWidget* root)
{
    for (const StartupHint& h : startupHints()) {
        // findChild searches all descendants, so a control nested anywhere under root is found;
        // with duplicate names the first match is used.
        auto* target = root->findChild<QWidget*>(h.control);
        if (!target)
            continue;
        // A direct hint replaces any tooltip set earlier. A copy whose source control is missing
        // leaves the target untouched.
        if (h.copyFrom.isEmpty()) {
            target->setToolTip(h.hint);
        } else if (auto* source = root->findChild<QWidget*>(h.copyFrom)) {
            target->setToolTip(source->toolTip());
        }
    }
}
