/*
 * Fills SimOptions from the command line with QCommandLineParser and provides the escape decoding
 * shared by --stale and the raw: lines of the results file. Paths and flags are copied as given.
 * Numbers are only checked to parse, not against the ranges in the help text. On any failure,
 * parse returns false with a message in error.
 */
#include "SimOptions.h"

#include <QCommandLineParser>

// Adds each comma-separated number to out, and empty text gives an empty set and true. For
// example, "2,,5" gives {2,5}, but "0,3" fails because every number must be 1 or more.
static bool toSet(const QString& text, QSet<int>* out)
{
    for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok || n < 1)
            return false;
        out->insert(n);
    }
    return true;
}

QByteArray SimOptions::unescape(const QString& text)
{
    // \r, \n, \\ and \xHH, so stale bytes and odd answers can be given on a command line.
    const QByteArray in = text.toLatin1();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // A lone backslash at the very end is copied as is.
        if (in[i] != '\\' || i + 1 >= in.size()) {
            out.append(in[i]);
            continue;
        }
        const char c = in[++i];
        if (c == 'r')
            out.append('\r');
        else if (c == 'n')
            out.append('\n');
        else if (c == 'x' && i + 2 < in.size()) {
            out.append(static_cast<char>(in.mid(i + 1, 2).toInt(nullptr, 16)));
            i += 2;
        } else
            out.append(c);
    }
    return out;
}

bool SimOptions::parse(const QStringList& arguments, QString* error)
{
    QCommandLineParser p;
    p.addHelpOption();
    p.addOptions({
        {"link", "Symlink to the device.", "path"},
        {"log", "Append every received byte to this file.", "file"},
        {"sent", "Append every result block sent to this file, one heat a line.", "file"},
        {"results", "Fixed results, one heat per line.", "file"},
        {"state", "Keep the tie, end, lanes and style in this file across restarts.", "file"},
        {"seed", "Random seed.", "n"},
        {"delay", "Milliseconds from heat start to result block.", "ms"},
        {"tie-rate", "Share of cars that tie with the car ahead.", "p"},
        {"dnf-rate", "Share of cars that do not finish.", "p"},
        {"tie", "Tie window in tenths of a millisecond (0..20).", "n"},
        {"end", "End time in quarter seconds (0..191).", "n"},
        {"lanes", "Lane mask (1..63).", "mask"},
        {"style", "Announcement style (0..4).", "n"},
        {"firmware", "Firmware version as three numbers.", "a,b,c"},
        {"silent", "Never answer."},
        {"no-lf", "One-line answers without LF."},
        {"stale", "Bytes sent before every identification answer.", "bytes"},
        {"garbage", "Heat numbers answered with garbage.", "list"},
        {"truncate", "Heat numbers whose block stops halfway.", "list"},
        {"disconnect-after", "Hang up on receiving command line n.", "n"},
    });
    if (!p.parse(arguments)) {
        *error = p.errorText();
        return false;
    }
    // Help text comes back through error with false, so the caller prints it and stops.
    if (p.isSet("help")) {
        *error = p.helpText() + "\nSee README.md beside the sources for the results file format.";
        return false;
    }
    // Each numeric option is parsed as a double and cast to its field's type, so "--tie 3.7" sets
    // tie to 3 while "--tie-rate 0.2" keeps its fraction. Unset options keep their defaults.
    auto number = [&](const char* name, auto* target) {
        if (!p.isSet(name))
            return true;
        bool ok = false;
        const double v = p.value(name).toDouble(&ok);
        if (!ok) {
            *error = QString("--%1: not a number").arg(name);
            return false;
        }
        *target = static_cast<std::remove_pointer_t<decltype(target)>>(v);
        return true;
    };
    linkPath = p.value("link");
    logPath = p.value("log");
    sentPath = p.value("sent");
    resultsPath = p.value("results");
    statePath = p.value("state");
    // Stops at the first bad number; the fields before it are already set.
    if (!number("seed", &seed) || !number("delay", &delayMs) || !number("tie-rate", &tieRate) ||
        !number("dnf-rate", &dnfRate) || !number("tie", &tie) || !number("end", &end) ||
        !number("lanes", &laneMask) || !number("style", &style) ||
        !number("disconnect-after", &disconnectAfterLines))
        return false;
    if (p.isSet("firmware")) {
        const QStringList parts = p.value("firmware").split(',');
        if (parts.size() != 3) {
            *error = "--firmware: three numbers, e.g. 2,1,6";
            return false;
        }
        for (int i = 0; i < 3; ++i)
            firmware[i] = parts[i].toInt();
    }
    silent = p.isSet("silent");
    noLineEnd = p.isSet("no-lf");
    // An unset --stale gives an empty value, so no stale bytes are sent; unset lists likewise
    // leave the sets empty.
    stale = unescape(p.value("stale"));
    if (!toSet(p.value("garbage"), &garbageHeats) || !toSet(p.value("truncate"), &truncatedHeats)) {
        *error = "--garbage/--truncate: heat numbers from 1, separated by commas";
        return false;
    }
    return true;
}
