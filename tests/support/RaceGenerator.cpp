/*
 * Builds a synthetic race directly in the store through SQL. fill seeds a Mersenne Twister from
 * the shape and inserts one Racers row per car with random groups. It then logs a heat per running
 * car for each period, in shuffled order, and finally runs the standings calculations over the
 * committed log. createRace makes the race files first and then fills them, and resultCount counts
 * the Heats rows.
 */
#include "RaceGenerator.h"
#include "support/RaceStoreSql.h"

#include "core/HkError.h"
#include "standings/Standings.h"
#include "store/DataFolder.h"
#include "store/RaceFiles.h"
#include "store/RaceStore.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Turns a failed prepare into HkError carrying the driver's message.
void prepare(QSqlQuery& q, const QString& sql)
{
    if (!q.prepare(sql))
        throw HkError("Generator: " + q.lastError().text());
}

// Same as prepare, for execution.
void run(QSqlQuery& q)
{
    if (!q.exec())
        throw HkError("Generator: " + q.lastError().text());
}

} // namespace

void RaceGenerator::createRace(const DataFolder& folder, const QString& name, const RaceShape& shape)
{
    // A returned error text means the race could not be created.
    if (auto error = RaceFiles(folder).createRace(name))
        throw HkError(*error);
    RaceStore store;
    store.open(folder, name);
    fill(store, shape);
}

int RaceGenerator::resultCount(const RaceStore& store)
{
    return RaceStoreSql::scalar(store, "SELECT count(*) FROM Heats").toInt();
}

void RaceGenerator::fill(RaceStore& store, const RaceShape& shape)
{
    std::mt19937 rng(shape.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Car times in seconds have a mean of 3.2 and a spread of 0.22, clamped to 2.55 to 3.95 when
    // drawn.
    std::normal_distribution<double> carSpeed(3.2, 0.22);
    std::normal_distribution<double> noise(0.0, 0.015);
    const QString prefixes[3] = {"D", "P", "A"};

    struct Car
    {
        int number;
        double speed;
        bool running;
    };
    std::vector<Car> cars;
    std::vector<double> laneBias;
    // Each lane is 0.0008 s slower than the one before, so lane 6 adds 0.004 s.
    for (int l = 0; l < shape.lanes; ++l)
        laneBias.push_back(0.0008 * l);

    RaceStore::Transaction tx(store);
    QSqlQuery racer(RaceStoreSql::db(store));
    prepare(racer, "INSERT INTO Racers (CAR_NUM, FIRST, LAST, GROUP1, GROUP2, GROUP3, MISC, RUNNING, "
                   "HEATS_RUN, R_AVG, NOT_ASSIGNED) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 1)");
    for (int i = 0; i < shape.racers; ++i) {
        const int number = 100 + i;
        const bool running = unit(rng) >= shape.notRunning;
        // Non-competing racers are marked by a leading dot on the first name.
        const bool competing = unit(rng) >= shape.nonCompeting;
        cars.push_back({number, std::clamp(carSpeed(rng), 2.55, 3.95), running});
        racer.bindValue(0, number);
        racer.bindValue(1, QString(competing ? "First%1" : ".First%1").arg(i));
        racer.bindValue(2, QString("Last%1").arg(i));
        // With teams {12, 8, 4}, GROUP1 gets D1 to D12, GROUP2 P1 to P8 and GROUP3 A1 to A4.
        for (int k = 0; k < 3; ++k)
            racer.bindValue(3 + k, prefixes[k] + QString::number(int(rng() % unsigned(shape.teams[k])) + 1));
        racer.bindValue(6, QString("Car %1").arg(i));
        racer.bindValue(7, running ? 1 : 0);
        run(racer);
    }

    QSqlQuery heat(RaceStoreSql::db(store));
    prepare(heat, "INSERT INTO Heats (CAR_NUM, LANE, TIME) VALUES (?, ?, ?)");
    std::vector<size_t> order;
    for (size_t i = 0; i < cars.size(); ++i)
        if (cars[i].running)
            order.push_back(i);
    for (int period = 0; period < shape.periods; ++period) {
        std::shuffle(order.begin(), order.end(), rng);
        for (size_t slot = 0; slot < order.size(); ++slot) {
            const Car& car = cars[order[slot]];
            // The lane rotates with the period: with 6 lanes, slot 7 in period 2 gives (9 % 6) + 1
            // = lane 4.
            const int lane = int((slot + size_t(period)) % size_t(shape.lanes)) + 1;
            double time = car.speed + laneBias[size_t(lane - 1)] + noise(rng);
            // Clamps to 2.5 to 4.0 s, then rounds to four decimals, so 3.21456 becomes 3.2146.
            time = std::round(std::clamp(time, 2.5, 4.0) * 10000) / 10000;
            // A non-finisher gets the shape's end time in place of the drawn time.
            if (unit(rng) < shape.didNotFinish)
                time = shape.endTime;
            heat.bindValue(0, car.number);
            heat.bindValue(1, lane);
            heat.bindValue(2, time);
            run(heat);
        }
    }
    tx.commit();

    // The figures the race would have after its last heat.
    Standings::FixTeamNames(store);
    // Runs after the commit, so the averages and places are derived from the heats just logged.
    Standings::CalcRacerAverages(store);
    Standings::CalcTeamAverages(store);
    Standings::CalcPlaces(store, 1.0);
}
