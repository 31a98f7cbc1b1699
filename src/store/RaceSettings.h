#pragma once

#include <QString>

// The settings of the open race: what its settings code and hints flag hold.
struct RaceSettings
{
    int AnnounceStyle = 1;   // 0 none .. 4 lanes and differences; 5..9 kept as read
    double TieTime = 1.0;    // milliseconds, 0.0 .. 2.0 in steps of 0.1
    int EndTime = 7;         // whole seconds, 0 .. 60
    int LanesUsedMask = 63;  // bit k-1 = lane k
    bool fastPrinter = true; // row shading in reports ("Fast Printer")
    bool teamPerPage = true; // a new report page for each team
    bool textLogs = false;   // write the text logs after each heat and recalculation
    bool showHints = false;  // pop-up hints
};

// The race's award choices. They are kept apart from the settings code, in a keyed table of
// their own beside the group rows, so the code and the rows stay as older programs read them.
struct AwardSettings
{
    static constexpr int kMaxPlaces = 20;

    int places = 3;                // overall and team places 1..places
    int grouping = 1;              // the category whose teams get places: 1..3, 0 for none
    bool oneAwardPerRacer = false; // an overall award holder takes no team award

    bool operator==(const AwardSettings&) const = default;
};

// The 8-character settings code and its reading rules.
namespace SettingsCode {

QString encode(const RaceSettings& s);

struct Decoded
{
    RaceSettings settings; // every value read, with out-of-range ones at their defaults
    int laneBits = 0;      // bits 0..5 of the stored lanes character
};

// Reads a code; `current` supplies the lanes mask, which the code alone does not decide.
Decoded decode(const QString& code, const QString& gNum, const RaceSettings& current);

} // namespace SettingsCode
