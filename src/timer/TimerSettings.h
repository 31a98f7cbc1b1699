#pragma once

#include <QByteArray>
#include <QString>

// The timer's own settings as the program mirrors them. The open race keeps its copies
// of TieTime, EndTime and AnnounceStyle; these are what the timer last reported or was sent.
struct TimerSettings
{
    double TieTime = 1.0;   // milliseconds, 0.0 .. 2.0 in steps of 0.1
    int EndTime = 7;        // whole seconds, 0 .. 60
    int AnnounceStyle = 1;  // 0 none, 1 lanes only, 2 + winner time, 3 + all times, 4 + differences
    int TimerLaneMask = 63; // lanes the timer is set for, bit k-1 = lane k
    int TimerLaneCount = 6; // 1 .. 6
    QString firmwareVersion; // "2.16"; empty until a reply carried one

    // Reads the answer to "00". A reply of fewer than 4 bytes carries nothing, and a field
    // outside its range keeps the value already held. Returns whether the reply was long enough.
    bool applySettingsReply(const QByteArray& reply);

    // Lane count for a lane mask the timer reports (an unusual mask counts as 4 lanes).
    static int laneCountForMask(int timerLaneMask);
    // Fixed (header-coloured) rows of the race screen's grids for that mask.
    static int fixedRowsForMask(int timerLaneMask);
    // "KX " + version for the splash window; empty when no version was read.
    QString versionCaption() const;
};
