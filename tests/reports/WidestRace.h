#pragma once

#include "reports/PrinterStyle.h"
#include "reports/ReportCaptions.h"
#include "standings/AverageRecord.h"
#include "standings/Awards.h"
#include "store/RaceRows.h"

#include <QDateTime>
#include <QStringList>
#include <vector>

// A race whose every text is as wide as its field lets it be: 15-letter first and last names,
// 35-letter car names, 5-letter teams, five-digit car numbers and tied places in the thousands,
// in wide letters of several alphabets beside names a pack really enters.
namespace WidestRace {

inline QString repeated(const QString& letter, int count)
{
    return letter.repeated(count);
}

inline const QStringList& firstNames()
{
    static const QStringList names{
        repeated("W", 15), QString::fromUtf8("ØØØØØØØØØØØØØØØ"), QString::fromUtf8("ßßßßßßßßßßßßßßß"),
        "Maximilian-Jose", QString::fromUtf8("Ångström"),        "Christopher",
        repeated("M", 15)};
    return names;
}

inline const QStringList& lastNames()
{
    static const QStringList names{repeated("W", 15), QString::fromUtf8("ÆØÅÆØÅÆØÅÆØÅÆØÅ"),
                                   "Vanderbilt-Smit", "de la Cruz",
                                   repeated("M", 15), QString::fromUtf8("Müller-Lüdensch")};
    return names;
}

inline const QStringList& carNames()
{
    static const QStringList names{repeated("W", 35),
                                   "The Purple People Eater Express II",
                                   QString::fromUtf8("ØØØØØØØØØØØØØØØØØØØØØØØØØØØØØØØØØØØ"),
                                   "",
                                   "Lightning McQueen Jr. Super Speedy",
                                   repeated("M", 35)};
    return names;
}

inline const QStringList& teams()
{
    static const QStringList names{"WWWWW", QString::fromUtf8("ØØØØØ"), QString::fromUtf8("ßßßßß"), "MMMMM"};
    return names;
}

inline RacerRow racer(int i)
{
    RacerRow r;
    r.RecordID = i + 1;
    r.CAR_NUM = 99999 - i;
    r.FIRST = firstNames()[i % firstNames().size()];
    r.LAST = lastNames()[i % lastNames().size()];
    r.MISC = carNames()[i % carNames().size()];
    r.GROUP1 = teams()[i % teams().size()];
    r.GROUP2 = teams()[(i + 1) % teams().size()];
    r.GROUP3 = teams()[(i + 2) % teams().size()];
    r.RUNNING = i % 7 != 3;
    r.HEATS_RUN = 99 - i / 10;
    r.R_AVG = 10.9999 - 0.0001 * i;
    r.PLACE = QString::number(1000 + i / 2) + (i % 2 ? "*" : "");
    r.NOT_ASSIGNED = false;
    return r;
}

inline std::vector<RacerRow> racers(int count = 40)
{
    std::vector<RacerRow> out;
    for (int i = 0; i < count; ++i)
        out.push_back(racer(i));
    return out;
}

// Heats 1..heats of `lanes` racers each, by heat, then lane.
inline std::vector<RacerRow> scheduled(int lanes, int heats = 12)
{
    std::vector<RacerRow> out;
    for (int h = 1; h <= heats; ++h)
        for (int lane = 1; lane <= lanes; ++lane) {
            RacerRow r = racer(int(out.size()));
            r.RUNNING = true;
            r.HEAT = h;
            r.LANE = lane;
            out.push_back(r);
        }
    return out;
}

// Eight results a racer, so every racer's lane times take two lines.
inline std::vector<DetailRow> detail(int count = 30)
{
    std::vector<DetailRow> out;
    for (int i = 0; i < count; ++i) {
        RacerRow r = racer(i);
        r.RUNNING = true;
        for (int k = 0; k < 8; ++k)
            out.push_back({r, HeatRow{qint64(out.size() + 1), *r.CAR_NUM, k % 6 + 1, 10.9999 - 0.0001 * k}});
    }
    return out;
}

inline std::vector<TeamReportRow> teamRows(int grouping, int count = 30)
{
    std::vector<TeamReportRow> out;
    std::vector<RacerRow> members = racers(count);
    for (const QString& team : teams())
        for (const RacerRow& r : members)
            if (r.group(grouping) == team)
                out.push_back({TeamRow{QString::number(grouping), team, 9999, 10.9999}, r});
    return out;
}

inline AverageRecord record()
{
    AverageRecord a;
    a.RecordTime = 10.9999;
    a.recordLine = "Record - 10.9999  Car #99999  " + firstNames()[0] + " " + lastNames()[0];
    a.laneHeading = "Lane / Runs : Avg";
    QStringList lanes;
    for (int lane = 1; lane <= 6; ++lane)
        lanes << QString::number(lane) + "/9999: 10.9999";
    a.laneLine = lanes.join("    ");
    return a;
}

// The awards of the widest racers: every award as wide as its parts let it be, and provisional,
// since racers differ in heats run.
inline Awards::Result awards(int places = 3)
{
    Awards::Rows rows;
    rows.racers = racers();
    for (int k = 1; k <= 3; ++k)
        rows.teams[size_t(k - 1)] = teamRows(k);
    // Team members whose averages lie apart, so each category has a teamwork award.
    for (auto& teamRows : rows.teams)
        for (size_t i = 0; i < teamRows.size(); ++i)
            teamRows[i].racer.R_AVG += 0.001 * double(i % 5);
    Awards::Options options;
    options.settings.places = places;
    options.settings.grouping = 2;
    options.categoryNames = {"WWWWWWWW", QString::fromUtf8("ØØØØØØØØ"), "MMMMMMMM"};
    return Awards::compute(rows, options);
}

inline ReportCaptions captions(PrinterStyle style)
{
    ReportCaptions c;
    c.raceName = "WWWWWWWW";
    c.QRLSet = "99";
    c.QRLPeriod = "99";
    c.QRLSetPeriod = "Set 99  Period 99";
    c.categoryNames = {"WWWWWWWW", QString::fromUtf8("ØØØØØØØØ"), "MMMMMMMM"};
    c.printedAt = QDateTime(QDate(2024, 12, 28), QTime(23, 59));
    c.printerStyle = style;
    return c;
}

} // namespace WidestRace
