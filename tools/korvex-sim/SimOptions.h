#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

// How the simulated Korvex II behaves. Value fields hold the timer's own units (the n of a
// value byte): tie in tenths of a millisecond, end in quarter seconds.
struct SimOptions
{
    QString linkPath;    // symlink to the pseudo-terminal, made at start, removed at exit
    QString logPath;     // every byte received is appended here
    QString sentPath;    // every result block sent is appended here, one heat a line
    QString resultsPath; // fixed results, one heat per line (see README)
    QString statePath;   // the settings kept across restarts, as the timer's memory keeps them
    quint32 seed = 1;
    int delayMs = 3000; // from heat start to result block
    double tieRate = 0.05;
    double dnfRate = 0.02;

    int tie = 10;      // 1.0 ms
    int end = 28;      // 7 s
    int laneMask = 63; // six lanes
    int style = 2;
    int firmware[3] = {2, 1, 6};

    bool silent = false;          // reads and logs, never answers
    bool noLineEnd = false;       // one-line answers without their LF
    QByteArray stale;             // sent before every identification answer
    QSet<int> garbageHeats;       // heat numbers (from 1) answered with garbage
    QSet<int> truncatedHeats;     // heat numbers whose block stops halfway, without "!"
    int disconnectAfterLines = 0; // hang up on receiving this command line (0 = never)

    // Parses the command line; on error (or --help) returns false with the text to print.
    bool parse(const QStringList& arguments, QString* error);
    // \r, \n, \\ and \xHH in a command-line or file text, as raw bytes.
    static QByteArray unescape(const QString& text);
};
