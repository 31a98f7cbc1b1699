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
    // A first name starting with "." runs but takes no place, record or team figure.
    bool isCompeting() const { return !FIRST.startsWith('.'); }
};

struct HeatRow
{
    qint64 RecordID = 0;
    int CAR_NUM = 0;
    int LANE = 0;
    double TIME = 0;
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
