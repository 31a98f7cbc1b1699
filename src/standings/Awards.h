#pragma once

#include "store/RaceRows.h"
#include "store/RaceSettings.h"

#include <QList>
#include <QString>
#include <array>
#include <vector>

class RaceStore;

// One award: an overall place, a place inside a team of the chosen category, or a category's
// teamwork award (which goes to a team, not to a racer).
struct Award
{
    enum class Kind { Overall, Team, Teamwork };

    Kind kind = Kind::Overall;
    int grouping = 0;  // the category of a team or teamwork award, 1..3; 0 for an overall one
    QString team;      // the team the award is for (team and teamwork awards), else the racer's team
    QString title;     // "Overall", "Den WOLF", "Den Teamwork"
    int place = 0;     // 1.. ; 0 for a teamwork award
    QString placeText; // "1st", "2nd", ...; empty for a teamwork award
    bool tied = false; // shared with another racer at the same place
    RacerRow racer;    // the winner; empty (RecordID 0) for a teamwork award
    // The winner's average over its heats; a teamwork award's is the team's average over its runs.
    double average = 0;
    int heats = 0;

    bool isForRacer() const { return kind != Kind::Teamwork; }
    // The racer's name, or the team for a teamwork award.
    QString winnerName() const;
};

// Every award of a race, worked out from its standings.
class Awards
{
public:
    // What the awards are worked out from, read in one go: every racer, and the team report's
    // rows of each category (teams with their running, competing members).
    struct Rows
    {
        std::vector<RacerRow> racers;
        std::array<std::vector<TeamReportRow>, 3> teams;

        static Rows read(const RaceStore& store);
    };

    struct Options
    {
        AwardSettings settings;
        double TieTime = 1.0;                 // milliseconds, as the places use it
        std::array<QString, 3> categoryNames; // for the titles
    };

    struct Result
    {
        // Overall places first, then the places in each team of the chosen category (teams by
        // name), then each category's teamwork award; each award's places from the first.
        QList<Award> awards;
        // Running, competing racers who have run fewer heats than the most: while there are any,
        // the awards may still change.
        int racersBehind = 0;

        bool provisional() const { return racersBehind > 0; }
        // "PROVISIONAL — 2 racers behind"; empty when the awards are final.
        QString provisionalText() const;
    };

    static Result compute(const Rows& rows, const Options& options);
    // The awards of the open race with its own award settings.
    static Result forRace(const RaceStore& store, const std::array<QString, 3>& categoryNames,
                          double TieTime);

    // The awards in the order they are presented: the team awards team by team, then the
    // teamwork awards, then the overall places; inside each award the lowest place first, so
    // the overall winner comes last.
    static QList<Award> revealOrder(const QList<Award>& awards);

    // 1 → "1st", 2 → "2nd", 3 → "3rd", 11 → "11th", 22 → "22nd".
    static QString ordinal(int place);

    // Places of racers given in race order: a racer whose average is within the tie window of
    // the one before, over as many heats, shares its place; the next place is then skipped.
    // Returns each racer's place and whether it is shared.
    static std::vector<std::pair<int, bool>> places(const std::vector<const RacerRow*>& inRaceOrder,
                                                    double TieTime);
};
