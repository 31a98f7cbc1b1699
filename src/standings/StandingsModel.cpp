#include "StandingsModel.h"

#include "ExactAverage.h"
#include "Standings.h"
#include "StandingsMath.h"
#include "TeamTally.h"
#include "core/HkError.h"
#include "store/FieldText.h"
#include "store/RaceOrder.h"
#include "store/RaceStore.h"
#include "store/TableSchema.h"

#include <QHash>
#include <algorithm>

void StandingsModel::loadRacers(const RaceStore& store)
{
    m_summed = false;
    m_racers = store.racers(RacerOrder::CarNumber);
    m_loaded.clear();
    m_removed.clear();
    m_loaded.reserve(m_racers.size());
    for (const RacerRow& r : m_racers)
        m_loaded[r.RecordID] = {r.R_AVG, r.HEATS_RUN, r.PLACE};
}

void StandingsModel::loadHeats(const RaceStore& store)
{
    m_summed = false;
    m_heats = store.heatsInOrderRecorded();
}

void StandingsModel::loadTeams(const RaceStore& store)
{
    m_teams = store.teamFigures();
}

TeamNameLists StandingsModel::fixTeamNames()
{
    TeamNameLists lists;
    QHash<QString, int> seen;
    m_teams.clear();
    for (const RacerRow& r : m_racers) {
        for (int k = 1; k <= 3; ++k) {
            const QString name = r.group(k);
            if (name.isEmpty())
                continue;
            const QString groupN = QString::number(k);
            const QString key = TeamFigures::key(groupN, name);
            if (seen.contains(key))
                continue;
            seen.insert(key, int(m_teams.size()));
            m_teams.push_back({groupN, name, std::nullopt, std::nullopt});
            lists[k - 1] << name;
        }
    }
    return lists;
}

int StandingsModel::racerAverages()
{
    // Blank records left behind by racer entry have no car number: they go.
    auto blank = [](const RacerRow& r) { return !r.CAR_NUM.has_value(); };
    for (const RacerRow& r : m_racers)
        if (blank(r))
            m_removed.push_back(r.RecordID);
    m_racers.erase(std::remove_if(m_racers.begin(), m_racers.end(), blank), m_racers.end());
    m_summed = false;

    const std::vector<ResultSum>& sums = resultSums();
    for (size_t i = 0; i < m_racers.size(); ++i) {
        RacerRow& r = m_racers[i];
        r.HEATS_RUN = sums[i].runs;
        r.R_AVG = ExactAverage::average(sums[i].tenThousandths, sums[i].runs);
        if (r.HEATS_RUN == 0)
            r.PLACE.clear();
    }
    return m_racers.empty() ? 0 : *m_racers.front().CAR_NUM;
}

const std::vector<StandingsModel::ResultSum>& StandingsModel::resultSums()
{
    if (m_summed)
        return m_sums;
    // Times are whole ten-thousandths, so the sum is exact and the average made from it is the
    // one the result-by-result figures reach.
    m_sums.assign(m_racers.size(), {});
    auto byCar = [](const RacerRow& r, int car) { return r.CAR_NUM.value_or(INT_MIN) < car; };
    for (const HeatRow& h : m_heats) {
        auto it = std::lower_bound(m_racers.begin(), m_racers.end(), h.CAR_NUM, byCar);
        for (; it != m_racers.end() && it->CAR_NUM == h.CAR_NUM; ++it) {
            ResultSum& s = m_sums[size_t(it - m_racers.begin())];
            s.tenThousandths += ExactAverage::toTenThousandths(h.TIME);
            ++s.runs;
        }
    }
    m_summed = true;
    return m_sums;
}

void StandingsModel::teamAverages()
{
    for (Team& t : m_teams) {
        t.Runs.reset();
        t.T_Avg.reset();
    }
    // Each counting racer's team rows, looked up once.
    TeamTally tally(m_teams);
    const std::vector<ResultSum>& sums = resultSums();
    for (size_t i = 0; i < m_racers.size(); ++i)
        for (int t : tally.teamsOf(m_racers[i], true))
            if (t >= 0 && sums[i].runs > 0)
                tally.add(t, sums[i].runs, sums[i].tenThousandths);
}

void StandingsModel::places(double tieTimeMs)
{
    const double w = StandingsMath::tieWindow(tieTimeMs);
    // Running, competing racers in speed order.
    // Non-competing racers take no part at all, so they can neither stop nor split the ranking.
    std::vector<RacerRow*> ranked;
    for (RacerRow& r : m_racers) {
        if (r.RUNNING && r.isCompeting()) {
            r.PLACE.clear();
            ranked.push_back(&r);
        }
    }
    std::sort(ranked.begin(), ranked.end(),
              [](const RacerRow* a, const RacerRow* b) { return RaceOrder::speedBefore(*a, *b); });
    if (ranked.empty())
        return;

    int h = 0;
    for (const RacerRow* r : ranked)
        h = std::max(h, r->HEATS_RUN);
    int next = 1;
    int placed = 0;
    double previous = 0.0;
    RacerRow* last = nullptr;
    // Racers with the most heats first; after the end of the order, those with one heat fewer.
    // Racers without a result get no place.
    for (; h > 0; --h) {
        auto start =
            std::find_if(ranked.begin(), ranked.end(), [h](const RacerRow* r) { return r->HEATS_RUN == h; });
        if (start == ranked.end())
            return;
        for (auto it = start; it != ranked.end(); ++it) {
            RacerRow* r = *it;
            if (r->HEATS_RUN != h)
                return;
            // Averages over different numbers of heats are not comparable: a racer ties only
            // one with as many heats, so the first of a lower count starts a new place.
            if (it == start || StandingsMath::beyondWindow(r->R_AVG, previous, w)) {
                placed = next;
                r->PLACE = QString::number(placed);
            } else {
                r->PLACE = QString::number(placed) + "*";
                last->PLACE = r->PLACE;
            }
            previous = r->R_AVG;
            ++next;
            last = r;
        }
    }
}

void StandingsModel::writeRacers(RaceStore& store) const
{
    store.deleteRacers(m_removed);
    // The place field keeps four characters ("1000*" is stored as "1000"): compared as it is
    // stored, or every ranking would write those racers again.
    static const int placeSize = [] {
        for (const ColumnDef& c : TableSchema::of(TableKind::Racers).columns)
            if (c.name == "PLACE")
                return c.size;
        return 0;
    }();
    std::vector<RacerFigures> changed;
    for (const RacerRow& r : m_racers) {
        auto it = m_loaded.find(r.RecordID);
        if (it != m_loaded.end() && it->second.R_AVG == r.R_AVG && it->second.HEATS_RUN == r.HEATS_RUN &&
            it->second.PLACE == (placeSize > 0 ? FieldText::cut(r.PLACE, placeSize) : r.PLACE))
            continue;
        changed.push_back({r.RecordID, r.R_AVG, r.HEATS_RUN, r.PLACE});
    }
    store.storeFigures(changed);
}

void StandingsModel::writeTeams(RaceStore& store) const
{
    store.replaceTeams(m_teams);
}

AverageRecord StandingsModel::averageRecord(const QLocale& locale) const
{
    // Racers that may hold the record, by car number (a number may be shared).
    std::unordered_multimap<int, const RacerRow*> holders;
    for (const RacerRow& r : m_racers)
        if (r.CAR_NUM && r.RUNNING && r.isCompeting())
            holders.emplace(*r.CAR_NUM, &r);

    // The record holder: the fastest time; among equal times the first in the detail report's
    // order (most heats, best average), then order of entry of racer and result.
    const RacerRow* best = nullptr;
    const HeatRow* bestHeat = nullptr;
    auto before = [](const HeatRow& h, const RacerRow& r, const HeatRow& bh, const RacerRow& br) {
        if (h.TIME != bh.TIME)
            return h.TIME < bh.TIME;
        if (r.HEATS_RUN != br.HEATS_RUN)
            return r.HEATS_RUN > br.HEATS_RUN;
        if (r.R_AVG != br.R_AVG)
            return r.R_AVG < br.R_AVG;
        if (r.RecordID != br.RecordID)
            return r.RecordID < br.RecordID;
        return h.RecordID < bh.RecordID;
    };
    std::array<qint64, 6> laneRuns{};
    std::array<qint64, 6> laneSums{}; // whole ten-thousandths: exact
    for (const HeatRow& h : m_heats) {
        if (h.TIME <= 0 || h.LANE < 1 || h.LANE > 6)
            continue;
        ++laneRuns[h.LANE - 1];
        laneSums[h.LANE - 1] += ExactAverage::toTenThousandths(h.TIME);
        auto [from, to] = holders.equal_range(h.CAR_NUM);
        for (auto it = from; it != to; ++it)
            if (!best || before(h, *it->second, *bestHeat, *best)) {
                best = it->second;
                bestHeat = &h;
            }
    }

    AverageRecord out;
    QString time, car, first, last;
    if (best) {
        out.RecordTime = ExactAverage::toTenThousandths(bestHeat->TIME);
        car = QString::number(*best->CAR_NUM);
        first = best->FIRST;
        last = best->LAST;
        time = Standings::timeText(bestHeat->TIME, locale);
    }
    out.recordLine = "Record - " + time + "  Car #" + car + "  " + first + " " + last;

    QStringList lanes;
    for (int lane = 1; lane <= 6; ++lane) {
        const qint64 count = laneRuns[lane - 1];
        if (count > 0)
            lanes << QString("%1/%2:%3")
                         .arg(lane)
                         .arg(count)
                         .arg(Standings::timeText(
                             ExactAverage::shown(ExactAverage::average(laneSums[lane - 1], int(count)),
                                                 int(count)),
                             locale));
    }
    out.laneLine = lanes.join("    ");
    out.laneHeading = out.laneLine.isEmpty() ? QString() : QString("Lane / Runs : Avg");
    return out;
}
