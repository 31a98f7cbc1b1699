#pragma once

#include <QString>

class RaceRecalculation;
class RaceStore;

// "Join two sets of race data.": the racers and results of several races copied into one target
// race, racers sharing a car number merged into one.
class RaceJoin
{
public:
    // The whole dialogue and the join. The copy, the merge and the rebuild are one transaction:
    // a failure leaves the target as it was. Source races are only read.
    static void join(RaceRecalculation& recalc);

    // Copies the racer and heat rows of the race stored in the given files into the open race,
    // without their row identities, in car-number order with each car's results in the order
    // recorded. The files are opened read-only.
    static void copyRace(RaceStore& target, const QString& racersPath, const QString& heatsPath);

    // Racers with one car number become the first of them in car-number order, carrying the other
    // first names (and differing last names) joined with "/"; the others are deleted.
    static void mergeRepeatedCarNumbers(RaceStore& store);
};
