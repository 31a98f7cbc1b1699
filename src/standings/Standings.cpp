#include "Standings.h"

#include "core/Dialogs.h"
#include "store/RaceStore.h"

#include <QSqlQuery>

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
    m.teamAverages();
    m.writeTeams(store);
    tx.commit();
}

QString Standings::timeText(double seconds, const QLocale& locale)
{
    QString s = QString::asprintf("%7.4f", seconds);
    const QString point = locale.decimalPoint();
    if (point != ".")
        s.replace('.', point);
    return s;
}

AverageRecord Standings::CalcAverageRecord(const RaceStore& store, const QLocale& locale)
{
    AverageRecord out;
    QString time, car, first, last;
    // The record holder: the fastest time; among equal times the first in the detail report's
    // order (most heats, best average), then order of entry.
    QSqlQuery q = store.exec("SELECT h.TIME, r.CAR_NUM, r.FIRST, r.LAST FROM Heats h "
                             "JOIN Racers r ON r.CAR_NUM = h.CAR_NUM "
                             "WHERE h.TIME > 0 AND h.LANE BETWEEN 1 AND 6 AND r.RUNNING AND substr(COALESCE(r.FIRST, ''), 1, 1) <> '.' "
                             "ORDER BY h.TIME, r.HEATS_RUN DESC, r.R_AVG, r.RecordID, h.RecordID LIMIT 1");
    if (q.next() && q.value(0).toDouble() <= 999.0) {
        out.RecordTime = q.value(0).toDouble();
        car = q.value(1).toString();
        first = q.value(2).toString();
        last = q.value(3).toString();
        if (out.RecordTime < 900.0)
            time = timeText(out.RecordTime, locale);
    }
    out.recordLine = "Record - " + time + "  Car #" + car + "  " + first + " " + last;

    QStringList lanes;
    QSqlQuery l = store.exec("SELECT LANE, count(*), sum(TIME) FROM Heats "
                             "WHERE LANE BETWEEN 1 AND 6 AND TIME > 0 GROUP BY LANE ORDER BY LANE");
    while (l.next()) {
        const int count = l.value(1).toInt();
        lanes << QString("%1/%2:%3").arg(l.value(0).toInt()).arg(count).arg(
                     timeText(l.value(2).toDouble() / count, locale));
    }
    out.laneLine = lanes.join("    ");
    out.laneHeading = out.laneLine.isEmpty() ? QString() : QString("Lane / Runs : Avg");
    return out;
}

bool Standings::HeatsExist(const RaceStore& store, Dialogs& dialogs)
{
    if (store.scalar("SELECT EXISTS (SELECT 1 FROM Heats)").toInt() != 0)
        return true;
    dialogs.notice("No heats have been run, no report available.");
    return false;
}
