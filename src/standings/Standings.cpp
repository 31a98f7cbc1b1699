/*
 * Each step that changes the race loads only what it needs into a StandingsModel inside one
 * RaceStore transaction. It then computes, writes the figures back and commits. CalcAverageRecord
 * only reads.
 */
#include "Standings.h"

#include "store/RaceStore.h"

int Standings::CalcRacerAverages(RaceStore& store)
{
    RaceStore::Transaction tx(store);
    StandingsModel m;
    m.loadRacers(store);
    m.loadHeats(store);
    const int first = m.racerAverages();
    m.writeRacers(store);
    tx.commit();
    return first;
}

void Standings::CalcPlaces(RaceStore& store, double tieTimeMs)
{
    RaceStore::Transaction tx(store);
    StandingsModel m;
    m.loadRacers(store);
    // No heats are loaded: places are ranked on the R_AVG and HEATS_RUN already stored.
    m.places(tieTimeMs);
    m.writeRacers(store);
    tx.commit();
}

TeamNameLists Standings::FixTeamNames(RaceStore& store)
{
    RaceStore::Transaction tx(store);
    StandingsModel m;
    m.loadRacers(store);
    TeamNameLists lists = m.fixTeamNames();
    m.writeTeams(store);
    tx.commit();
    return lists;
}

void Standings::CalcTeamAverages(RaceStore& store)
{
    RaceStore::Transaction tx(store);
    StandingsModel m;
    m.loadRacers(store);
    m.loadHeats(store);
    m.loadTeams(store);
    // Runs and T_Avg of every loaded team are reset before being summed again.
    m.teamAverages();
    m.writeTeams(store);
    tx.commit();
}

QString Standings::timeText(double seconds, const QLocale& locale)
{
    // Seven wide with four decimals, so 3.1234 becomes " 3.1234", and " 3,1234" under a comma
    // locale.
    QString s = QString::asprintf("%7.4f", seconds);
    const QString point = locale.decimalPoint();
    if (point != ".")
        s.replace('.', point);
    return s;
}

AverageRecord Standings::CalcAverageRecord(const RaceStore& store, const QLocale& locale)
{
    StandingsModel m;
    m.loadRacers(store);
    m.loadHeats(store);
    return m.averageRecord(locale);
}

bool Standings::HeatsExist(const RaceStore& store)
{
    return store.heatsExist();
}
