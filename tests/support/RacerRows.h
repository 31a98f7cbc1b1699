#pragma once

#include "store/RaceRows.h"

#include <QStringList>

// Racers as the tests write them.

// "car|first|last|running|g1|g2|g3": missing parts empty, running "0" or "1" (default 1), an
// empty car number left empty.
inline RacerRow racerFromFields(const QString& fields)
{
    const QStringList p = fields.split('|');
    RacerRow r;
    if (!p.value(0).isEmpty())
        r.CAR_NUM = p.value(0).toInt();
    r.FIRST = p.value(1);
    r.LAST = p.value(2);
    r.RUNNING = p.value(3, "1") != "0";
    r.GROUP1 = p.value(4);
    r.GROUP2 = p.value(5);
    r.GROUP3 = p.value(6);
    return r;
}

// A racer with its figures, as the standings left them.
inline RacerRow racerWithResult(int car, const QString& first, const QString& last, bool running, double avg,
                                const QString& place)
{
    RacerRow r;
    r.CAR_NUM = car;
    r.FIRST = first;
    r.LAST = last;
    r.RUNNING = running;
    r.R_AVG = avg;
    r.PLACE = place;
    return r;
}
