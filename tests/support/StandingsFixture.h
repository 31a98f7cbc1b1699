/*
 * Opens a real race session on a temporary data folder and offers string-based helpers to add
 * racers and heats and to read back the derived figures. The constructor points
 * HEATKEEPER_DATA_DIR at the folder before installing it and opening the race, and the session
 * answers its dialogs from the fixture's ScriptedDialogs. racerFigures reads through the store,
 * while exactFigures goes around it with raw SQL to compare values at full precision.
 */
#pragma once

#include "operations/RaceSession.h"
#include "store/DataFolder.h"
#include "store/RaceStore.h"
#include "support/RaceStoreSql.h"
#include "support/RacerRows.h"
#include "support/ScriptedDialogs.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A data folder of its own with the race "Pinewood" open, and short ways to fill it.
struct StandingsFixture
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<RaceSession> session;

    StandingsFixture()
    {
        qputenv("HEATKEEPER_DATA_DIR", dir.path().toUtf8());
        DataFolder(dir.path()).ensureInstalled();
        session = std::make_unique<RaceSession>(DataFolder(dir.path()), dialogs);
        session->OpenDataFiles("Pinewood");
    }

    RaceStore& store() { return session->store(); }

    // "car|first|last|running|g1|g2|g3" (missing parts empty; running "0" or "1", default 1).
    qint64 addRacer(const QString& fields) { return store().insertRacer(racerFromFields(fields)); }

    // "car|lane|time"
    void addHeat(const QString& fields)
    {
        const QStringList p = fields.split('|');
        // Missing or malformed parts become 0 through QStringList::value and the number
        // conversions; for example, "7|2" stores car 7, lane 2, time 0.
        store().insertHeat(p.value(0).toInt(), p.value(1).toInt(), p.value(2).toDouble());
    }

    // Every racer as "car|first|R_AVG (4 decimals)|HEATS_RUN|PLACE", by car number.
    QStringList racerFigures()
    {
        QStringList out;
        for (const RacerRow& r : store().racers(RacerOrder::CarNumber))
            out << QString("%1|%2|%3|%4|%5")
                       .arg(r.CAR_NUM ? QString::number(*r.CAR_NUM) : QString())
                       .arg(r.FIRST)
                       .arg(r.R_AVG, 0, 'f', 4)
                       .arg(r.HEATS_RUN)
                       .arg(r.PLACE);
        return out;
    }

    // The derived figures bit for bit, for comparing two ways of computing them.
    QStringList exactFigures()
    {
        QStringList out;
        auto exact = [](const QVariant& v) {
            // Seventeen significant digits round-trip any double, so two computations that differ
            // only in the last bit give different strings; NULL prints as a dash.
            return v.isNull() ? QString("-") : QString::number(v.toDouble(), 'g', 17);
        };
        QSqlQuery q =
            RaceStoreSql::exec(store(), "SELECT RecordID, CAR_NUM, R_AVG, HEATS_RUN, COALESCE(PLACE, '') "
                                        "FROM Racers ORDER BY RecordID");
        while (q.next())
            out << QString("R %1|%2|%3|%4|%5")
                       .arg(q.value(0).toString(), q.value(1).toString(), exact(q.value(2)),
                            q.value(3).toString(), q.value(4).toString());
        QSqlQuery t =
            RaceStoreSql::exec(store(), "SELECT GroupN, Team, Runs, T_Avg FROM Teams ORDER BY GroupN, Team");
        while (t.next())
            out << QString("T %1|%2|%3|%4")
                       .arg(t.value(0).toString(), t.value(1).toString(), exact(t.value(2)),
                            exact(t.value(3)));
        return out;
    }
};
