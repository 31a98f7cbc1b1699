/*
 * Flattens the store's heat schedule and its stored results into short strings that tests compare
 * whole. scheduleText groups consecutive rows sharing a heat number; resultText lists each result
 * with four decimals.
 */
#include "ScheduleText.h"

#include "store/RaceStore.h"

#include <QStringList>

QString scheduleText(const RaceStore& store)
{
    QStringList heats, cars;
    int current = -1;
    for (const RacerRow& r : store.heatSchedule()) {
        // A heat ends where the heat number changes, so rows of one heat must come together; the
        // same number appearing again later starts a new group.
        if (*r.HEAT != current && !cars.isEmpty()) {
            heats << cars.join(' ');
            cars.clear();
        }
        current = *r.HEAT;
        cars << QString("%1@%2").arg(*r.CAR_NUM).arg(*r.LANE);
    }
    if (!cars.isEmpty())
        heats << cars.join(' ');
    return heats.join(" | ");
}

QStringList resultText(const RaceStore& store)
{
    QStringList out;
    for (const HeatRow& h : store.heats())
        out << QString("%1@%2=%3").arg(h.CAR_NUM).arg(h.LANE).arg(h.TIME, 0, 'f', 4);
    return out;
}
