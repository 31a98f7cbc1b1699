#pragma once

#include <QString>
#include <optional>

// One row of the racer table. Empty integer fields are nullopt.
struct RacerRow
{
    qint64 RecordID = 0;
    std::optional<int> CAR_NUM;
    QString FIRST;
    QString LAST;
    QString GROUP1;
    QString GROUP2;
    QString GROUP3;
    double R_AVG = 0;
    QString PLACE;
    QString MISC;
    bool RUNNING = false;
    int HEATS_RUN = 0;
    std::optional<bool> NOT_ASSIGNED = true;
    std::optional<int> LANE;
    std::optional<int> HEAT;
    bool Displayed = false;

    QString group(int k) const { return k == 1 ? GROUP1 : k == 2 ? GROUP2 : GROUP3; }
    // A first name starting with "." runs but takes no place, record, team figure or report
    // line. The one place this is decided: the store's queries filter with it too.
    static bool isCompeting(const QString& first) { return !first.startsWith('.'); }
    bool isCompeting() const { return isCompeting(FIRST); }
};

// Bit k-1 of a lane mask for lane k; 0 for anything outside lanes 1..6.
constexpr int laneBit(int lane)
{
    return lane >= 1 && lane <= 6 ? 1 << (lane - 1) : 0;
}

struct HeatRow
{
    qint64 RecordID = 0;
    int CAR_NUM = 0;
    int LANE = 0;
    double TIME = 0;
};

// A result with whether it is the last one recorded for its car.
struct RecentResult
{
    HeatRow result;
    bool latestOfCar = false;
};

struct TeamRow
{
    QString GroupN;
    QString Team;
    int Runs = 0;
    double T_Avg = 0;
};

// A racer joined with one of its results; the result's lane is `Lane_1`.
struct DetailRow
{
    RacerRow racer;
    HeatRow heat;
};

struct TeamReportRow
{
    TeamRow team;
    RacerRow racer;
};

enum class RacerListOrder { ByCarNumber, ByName };

// A team and its key. Runs and T_Avg are empty until a counting member has a result.
struct TeamFigures
{
    QString GroupN;
    QString Team;
    std::optional<int> Runs;
    std::optional<double> T_Avg;

    static QString key(const QString& groupN, const QString& team) { return groupN + QChar(0x1f) + team; }
    QString key() const { return key(GroupN, Team); }
};

// The figures the standings work out for one racer.
struct RacerFigures
{
    qint64 RecordID = 0;
    double R_AVG = 0;
    int HEATS_RUN = 0;
    QString PLACE; // empty is stored as an empty field
};

// One racer's place in the schedule.
struct ScheduleEntry
{
    qint64 RecordID = 0;
    std::optional<int> LANE;
    std::optional<int> HEAT;
    std::optional<bool> NOT_ASSIGNED;
};

// Counts of the racer table.
struct RacerCounts
{
    int all = 0;
    int running = 0;
    int free = 0;      // running, waiting to be scheduled
    int scheduled = 0; // running, in a heat of the period
};
