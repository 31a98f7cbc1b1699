#pragma once

#include <QString>
#include <QStringList>

class DataFolder;
class RaceStore;

// The size and make-up of a generated race.
struct RaceShape
{
    int racers = 2000;
    int lanes = 6;
    int periods = 24;          // every running racer runs once per period
    int teams[3] = {12, 8, 4}; // teams in each of the three categories
    double notRunning = 0.02;  // share of racers marked absent (they have no results)
    double nonCompeting = 0.01;
    double didNotFinish = 0.005;
    int endTime = 7;
    quint32 seed = 1;
};

// Races of any size with realistic figures, for benchmarks and tests: each car has a speed of its
// own, each lane a small bias, each run some noise; times have four decimals, a few cars do not
// finish.
// Results are recorded heat by heat, and the derived figures are those the race would have.
class RaceGenerator
{
public:
    // Creates the race from the templates in the folder and fills it.
    static void createRace(const DataFolder& folder, const QString& name, const RaceShape& shape);
    // Fills an open, empty race.
    static void fill(RaceStore& store, const RaceShape& shape);
    static int resultCount(const RaceStore& store);
};
