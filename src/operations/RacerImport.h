#pragma once

#include <QByteArray>
#include <QStringList>
#include <functional>

class RaceRecalculation;

// "Import racer data (.txt) to this race.": racers added from a comma-separated text file.
class RacerImport
{
public:
    struct Outcome
    {
        bool ran = false; // false when the operator cancelled or the file was refused
        int added = 0;
        int firstCarNumber = 1;
        int lastCarNumber = 0;
    };

    // The whole command. `entriesExit` is the entry screen's leave handler, run first so the
    // racer being edited is stored and incomplete racers are gone; `countHowMany` refreshes the
    // entry counters once the racers are in, before the totals are shown. The racers added, the
    // removal of a blank car 0 and the rebuild are one transaction.
    static Outcome importFile(RaceRecalculation& recalc, const std::function<void()>& entriesExit,
                              const std::function<void()>& countHowMany = {});

    // What a byte-order mark names (UTF-16 or UTF-32 either way round, UTF-8); without one,
    // UTF-8 when the bytes are valid UTF-8, otherwise the Western Windows code page.
    static QString decodeFile(const QByteArray& bytes);
    // The lines of the file: CR LF, LF and a lone CR each end a line.
    static QStringList splitLines(const QString& text);
    // The seven fields of one line: split at every comma, a leading and a trailing quote or
    // apostrophe dropped from each; fields past the seventh ignored, missing ones empty.
    static QStringList splitFields(const QString& line);

    static QString openingNotice();

    // A larger file is refused before it is read.
    static constexpr qint64 kMaxFileBytes = 10 * 1024 * 1024;
    static QString tooLargeText(const QString& filePath, qint64 size);
};
