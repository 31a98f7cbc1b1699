#pragma once

#include "RaceRows.h"

#include <QStringList>

class DataFolder;
class RaceStore;

// The racer and heat text logs beside the race's tables, for other programs to read.
class TextLogs
{
public:
    static QString racerLogName(const QString& raceName) { return raceName + " racers.txt"; }
    static QString heatLogName(const QString& raceName) { return raceName + " heats.txt"; }

    // Rewrites both logs of the open race whole. Each file is written beside its final name and
    // renamed into place, so a reader never sees half a log.
    static void WriteTextLogs(const RaceStore& store, const DataFolder& folder);

    // The lines, without line ends.
    static QString racerHeader(const QStringList& groupNames);
    static QString racerLine(const RacerRow& r);
    static QString heatHeader();
    static QString heatLine(const HeatRow& h);
    // Seven characters, four decimals, always "." as the decimal point.
    static QString timeText(double seconds);
};
