#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The timer's values that live in the open race's settings, as the settings reply carries them.
struct TimerValues
{
    double TieTime = 1.0; // milliseconds
    int EndTime = 7;      // whole seconds
    int AnnounceStyle = 1;
};

// What only the timer knows about itself. Its tie time, end time and announcement style
// live once, in the open race's settings, and are read back into those.
struct TimerSettings
{
    int TimerLaneMask = 63;  // lanes the timer is set for, bit k-1 = lane k
    int TimerLaneCount = 6;  // 1 .. 6
    QString firmwareVersion; // "2.16"; empty until a reply carried one

    // Reads the answer to "00" into these values and the race's TieTime, EndTime and
    // AnnounceStyle. A reply of fewer than 4 bytes carries nothing, and a field outside its
    // range keeps the value already held. Returns whether the reply was long enough.
    bool applySettingsReply(const QByteArray& reply, TimerValues& race);
    // The same for any settings that hold these three values under these names.
    template <class Settings> bool applySettingsReply(const QByteArray& reply, Settings& race)
    {
        TimerValues v{race.TieTime, race.EndTime, race.AnnounceStyle};
        const bool carried = applySettingsReply(reply, v);
        race.TieTime = v.TieTime;
        race.EndTime = v.EndTime;
        race.AnnounceStyle = v.AnnounceStyle;
        return carried;
    }

    // One line for each value the timer's reply changed, old value first:
    // "Tie time 2.0 → 1.0 mS", "End time 7 → 5 S", "Announcement style 1 → 2".
    static QStringList describeReplaced(const TimerValues& race, const TimerValues& timer);

    // Lane count for a lane mask the timer reports (an unusual mask counts as 4 lanes).
    static int laneCountForMask(int timerLaneMask);
    // Fixed (header-coloured) rows of the race screen's grids for that mask.
    static int fixedRowsForMask(int timerLaneMask);
    // "KX " + version for the splash window; empty when no version was read.
    QString versionCaption() const;
};
