/*
 * Works out every award of a race from its racers and team reports. compute() ranks the running,
 * competing racers with at least one heat in race order and gives out the overall places. For a
 * grouping of 1 to 3 it then gives places inside each team of that grouping. Last comes one
 * teamwork award per category that has a winner. places() decides shared places from the tie
 * window and heat counts, and revealOrder() regroups the finished list for presentation.
 */
#include "Awards.h"

#include "NameOrder.h"
#include "StandingsMath.h"
#include "Teamwork.h"
#include "store/RaceOrder.h"
#include "store/RaceStore.h"

#include <QSet>
#include <algorithm>
#include <map>

namespace {

QString categoryTitle(const std::array<QString, 3>& names, int grouping)
{
    // grouping must be 1 to 3 to index the array; a blank or whitespace-only name falls back to
    // "Team".
    const QString name = names[size_t(grouping - 1)].trimmed();
    return name.isEmpty() ? QStringLiteral("Team") : name;
}

// Presentation rank for revealOrder(): team awards, then teamwork, then overall, so the overall
// winner is revealed last.
int kindRank(Award::Kind kind)
{
    switch (kind) {
    case Award::Kind::Team:
        return 0;
    case Award::Kind::Teamwork:
        return 1;
    case Award::Kind::Overall:
        return 2;
    }
    // A value outside the three enumerators ranks with Overall.
    return 2;
}

// The awards of `ranked` (race order) at places up to `places`.
// An overall award names the racer's team of `teamGrouping` (1..3).
void awardPlaces(QList<Award>& out, const std::vector<const RacerRow*>& ranked, const Award& kind, int places,
                 double TieTime, int teamGrouping = 1)
{
    const std::vector<std::pair<int, bool>> placed = Awards::places(ranked, TieTime);
    // Places never decrease along `ranked`, so the loop can stop at the first one past `places`.
    // Every racer tied at the cut-off still gets an award: with places = 3 and places 1, 2, 3, 3
    // there are four awards.
    for (size_t i = 0; i < ranked.size() && placed[i].first <= places; ++i) {
        Award a = kind;
        a.racer = *ranked[i];
        a.place = placed[i].first;
        a.placeText = Awards::ordinal(a.place);
        a.tied = placed[i].second;
        a.average = ranked[i]->R_AVG;
        a.heats = ranked[i]->HEATS_RUN;
        // A team award already carries its team from `kind`; only an overall award takes the
        // racer's team.
        if (a.kind == Award::Kind::Overall)
            a.team = ranked[i]->group(teamGrouping);
        out << a;
    }
}

} // namespace

QString Award::winnerName() const
{
    return isForRacer() ? racer.FIRST + ' ' + racer.LAST : team;
}

Awards::Rows Awards::Rows::read(const RaceStore& store)
{
    Rows rows;
    rows.racers = store.racers(RacerOrder::Result);
    // teams[0..2] hold the reports of categories 1 to 3.
    for (int k = 1; k <= 3; ++k)
        rows.teams[size_t(k - 1)] = store.teamReport(k);
    return rows;
}

QString Awards::Result::provisionalText() const
{
    if (racersBehind <= 0)
        return {};
    return QString("PROVISIONAL \u2014 %1 %2 behind")
        .arg(racersBehind)
        .arg(racersBehind == 1 ? "racer" : "racers");
}

QString Awards::ordinal(int place)
{
    // 11 to 13 of each hundred take "th": 112 gives "112th", but 121 gives "121st".
    const int tens = place % 100;
    const char* suffix = "th";
    if (tens < 11 || tens > 13) {
        switch (place % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return QString::number(place) + suffix;
}

std::vector<std::pair<int, bool>> Awards::places(const std::vector<const RacerRow*>& ranked, double TieTime)
{
    const double w = StandingsMath::tieWindow(TieTime);
    std::vector<std::pair<int, bool>> out(ranked.size());
    for (size_t i = 0; i < ranked.size(); ++i) {
        // Averages over different numbers of heats are not comparable, as in the overall places.
        const bool tie = i > 0 && ranked[i]->HEATS_RUN == ranked[i - 1]->HEATS_RUN &&
                         !StandingsMath::beyondWindow(ranked[i]->R_AVG, ranked[i - 1]->R_AVG, w);
        // Each racer is compared only with the one before, so ties chain. With a 1 ms window,
        // averages 2.0000, 2.0008 and 2.0016 all share 1st, though the first and last are 1.6 ms
        // apart.
        if (tie) {
            out[i] = {out[i - 1].first, true};
            out[i - 1].second = true;
        } else {
            // An untied racer takes its position, so after two racers sharing 1st the next is 3rd.
            out[i] = {int(i) + 1, false};
        }
    }
    return out;
}

Awards::Result Awards::compute(const Rows& rows, const Options& options)
{
    const AwardSettings& s = options.settings;
    Result result;

    // The running, competing racers; those with a result rank in race order.
    std::vector<const RacerRow*> ranked;
    // `most` also counts racers with no heats, and those racers are never ranked.
    int most = 0;
    for (const RacerRow& r : rows.racers)
        if (r.RUNNING && r.isCompeting()) {
            most = std::max(most, r.HEATS_RUN);
            if (r.HEATS_RUN > 0)
                ranked.push_back(&r);
        }
    // Every running, competing racer under `most` makes the result provisional, including those
    // with no heats.
    for (const RacerRow& r : rows.racers)
        if (r.RUNNING && r.isCompeting() && r.HEATS_RUN < most)
            ++result.racersBehind;
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const RacerRow* a, const RacerRow* b) { return RaceOrder::resultBefore(*a, *b); });

    Award overall;
    overall.kind = Award::Kind::Overall;
    overall.title = QStringLiteral("Overall");
    // An out-of-range grouping labels overall winners with their category-1 team.
    awardPlaces(result.awards, ranked, overall, s.places, options.TieTime,
                s.grouping >= 1 && s.grouping <= 3 ? s.grouping : 1);

    if (s.grouping >= 1 && s.grouping <= 3) {
        QSet<qint64> holders;
        // With one award per racer, overall winners are left out of the team places by RecordID.
        if (s.oneAwardPerRacer)
            for (const Award& a : result.awards)
                holders.insert(a.racer.RecordID);
        // Each team's members in race order, teams by name as people sort them.
        std::map<QString, std::vector<const RacerRow*>> members;
        // `ranked` is in race order, so each team's list stays in race order. Places are counted
        // afresh inside the team, so 5th overall can be 1st in a team.
        for (const RacerRow* r : ranked) {
            const QString team = r->group(s.grouping);
            if (!team.isEmpty() && !holders.contains(r->RecordID))
                members[team].push_back(r);
        }
        std::vector<QString> teams;
        for (const auto& entry : members)
            teams.push_back(entry.first);
        // std::map orders the keys by code point; the collator re-sorts them so "Den 2" comes
        // before "Den 10".
        const QCollator collator = NameOrder::collator();
        std::stable_sort(teams.begin(), teams.end(), [&collator](const QString& a, const QString& b) {
            return collator.compare(a, b) < 0;
        });
        for (const QString& team : teams) {
            Award a;
            a.kind = Award::Kind::Team;
            a.grouping = s.grouping;
            a.team = team;
            a.title = categoryTitle(options.categoryNames, s.grouping) + ' ' + team;
            awardPlaces(result.awards, members[team], a, s.places, options.TieTime);
        }
    }

    // Teamwork awards go to all three categories, whatever grouping the team places use.
    for (int k = 1; k <= 3; ++k) {
        const std::vector<TeamReportRow> teamRows = Teamwork::inReportOrder(rows.teams[size_t(k - 1)]);
        const QString winner = Teamwork::awardTeam(teamRows);
        if (winner.isEmpty())
            continue;
        Award a;
        a.kind = Award::Kind::Teamwork;
        a.grouping = k;
        a.team = winner;
        a.title = categoryTitle(options.categoryNames, k) + " Teamwork";
        // The figures come from the first report row with the winner's name; they stay 0 if none
        // matches.
        for (const TeamReportRow& row : teamRows)
            if (row.team.Team == winner) {
                a.average = row.team.T_Avg;
                a.heats = row.team.Runs;
                break;
            }
        result.awards << a;
    }
    return result;
}

Awards::Result Awards::forRace(const RaceStore& store, const std::array<QString, 3>& categoryNames,
                               double TieTime)
{
    Options options;
    options.settings = store.awardSettings();
    options.TieTime = TieTime;
    options.categoryNames = categoryNames;
    return compute(Rows::read(store), options);
}

QList<Award> Awards::revealOrder(const QList<Award>& awards)
{
    // The awards in runs of one award each (one kind, category and team), as compute() lists them.
    std::vector<QList<Award>> runs;
    // A new run starts when kind, grouping or, except for overall, team changes. Overall awards
    // all have grouping 0, so they form one run.
    for (const Award& a : awards) {
        if (runs.empty() || runs.back().front().kind != a.kind ||
            runs.back().front().grouping != a.grouping ||
            (a.kind != Award::Kind::Overall && runs.back().front().team != a.team))
            runs.emplace_back();
        runs.back() << a;
    }
    // The sort is stable, so team runs keep compute()'s by-name order.
    std::stable_sort(runs.begin(), runs.end(), [](const QList<Award>& a, const QList<Award>& b) {
        return kindRank(a.front().kind) < kindRank(b.front().kind);
    });
    QList<Award> out;
    for (const QList<Award>& run : runs) {
        // The lowest place first; racers sharing a place keep their order.
        QList<Award> sorted = run;
        // Places run high to low, so 1, 2, 3, 3 is revealed as 3, 3, 2, 1, and the two 3rds keep
        // their race order.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Award& a, const Award& b) { return a.place > b.place; });
        out << sorted;
    }
    return out;
}
