#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// One report of a race written to a file without the window, for publishing results from a
// script:
//   heatkeeper --report carnum|name|schedule|speed|detail|team1|team2|team3|awards|certificates
//     --race NAME --format pdf|html|txt|rtf|xlsx --output FILE
// "--output -" writes the report to standard output.
// The race is read from a snapshot taken through read-only connections, so its files stay exactly
// as they were, and a race open in the running program can be reported on.
class ReportCommand
{
public:
    // Nothing: the race has nothing for the report (no heat run, no team in the category).
    // Refused: the output is not a regular file, or is one of the race's or the program's files.
    enum Exit { Done = 0, Usage = 2, NoRace = 3, Failed = 4, Nothing = 5, Refused = 6 };

    // Whether the command line asks for a report rather than the program.
    static bool wanted(const QStringList& arguments);
    // Messages for the operator go to `err`; nothing is printed on success.
    static int run(const QStringList& arguments, const QString& dataFolder, QTextStream& err);

    static QString usage();
};
