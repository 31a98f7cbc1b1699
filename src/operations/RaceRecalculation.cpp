/*
 * Rebuilds a race's derived figures from its racers and raw heats, and tells the rest of the
 * program. rebuild repairs three tables and works out averages, team figures, places and the
 * record in its own transaction, which nests inside a caller's. publish copies the record time and
 * current car number into the session, emits the signals, writes text logs and flushes the store.
 * currentRecord gives the record being published, then an empty record after clearRecord while no
 * heats exist, else one worked out from the store.
 */
#include "RaceRecalculation.h"

#include "core/BusyGuard.h"
#include "core/Dialogs.h"
#include "operations/RaceSession.h"
#include "standings/Standings.h"
#include "store/OpenRaceRepair.h"
#include "store/TextLogs.h"

RaceRecalculation::RaceRecalculation(RaceSession& session, QObject* parent)
    : QObject(parent), m_session(session)
{
}

AverageRecord RaceRecalculation::noRecord()
{
    AverageRecord none;
    none.recordLine = "Record -";
    return none;
}

AverageRecord RaceRecalculation::currentRecord() const
{
    // m_published is set only while recalculated() is emitted, so slots that ask then get the
    // outcome without reading the store again.
    if (m_published)
        return *m_published;
    // Worked out from no results, the record would read as a holder with empty values.
    if (m_recordCleared && !m_session.store().heatsExist())
        return noRecord();
    return Standings::CalcAverageRecord(m_session.store());
}

void RaceRecalculation::refreshRecord()
{
    const AverageRecord record = currentRecord();
    m_session.RecordTime = record.RecordTime;
    emit averageRecordChanged(record);
}

void RaceRecalculation::clearRecord()
{
    m_recordCleared = true;
    refreshRecord();
}

QString RaceRecalculation::explanationText()
{
    return "Repair Data is intrinsically safe. It uses only the\nbasic entry information and the raw heat "
           "data "
           "to\nreconstruct all individual and team results.";
}

QString RaceRecalculation::completionText(bool textLogsWritten)
{
    QString text = "Repair Data Complete";
    if (textLogsWritten)
        text += "\n  Text Files Created.";
    return text;
}

void RaceRecalculation::recalculate(Sender sender)
{
    if (sender == Sender::MenuItem)
        m_session.dialogs().notice(explanationText());
    BusyGuard busy(m_session.busy());
    Outcome outcome;
    {
        // publish runs after this commit, so its signals and text logs see stored data.
        RaceStore::Transaction tx(m_session.store());
        outcome = rebuild();
        tx.commit();
    }
    publish(sender, outcome, &busy);
}

RaceRecalculation::Outcome RaceRecalculation::rebuild()
{
    RaceStore& store = m_session.store();
    RaceStore::Transaction tx(store);
    // The team table is not repaired: it is emptied and rebuilt below.
    for (TableKind kind : {TableKind::Racers, TableKind::Heats, TableKind::Group})
        OpenRaceRepair::repairTable(store, kind);

    // One read of each table; the order of the steps matters: team rows before team figures,
    // fresh averages before team figures, places and the record.
    StandingsModel model;
    model.loadRacers(store);
    model.loadHeats(store);
    Outcome out;
    out.teamNames = model.fixTeamNames();
    out.CurrentCarNumber = model.racerAverages();
    model.teamAverages();
    model.places(m_session.settings().TieTime);
    model.writeRacers(store);
    model.writeTeams(store);
    out.record = model.averageRecord(QLocale::system());
    tx.commit();
    return out;
}

void RaceRecalculation::publish(Sender sender, const Outcome& outcome, BusyGuard* busy)
{
    // A publish ends any cleared state, since the outcome's record now holds.
    m_recordCleared = false;
    m_session.RecordTime = outcome.record.RecordTime;
    m_session.CurrentCarNumber = outcome.CurrentCarNumber;
    emit teamNamesRebuilt(outcome.teamNames);
    emit averageRecordChanged(outcome.record);
    const bool logs = m_session.settings().textLogs;
    if (logs)
        TextLogs::WriteTextLogs(m_session.store(), m_session.folder());
    m_session.store().FlushAllTables();
    {
        // The Unset guard resets the pointer when the block ends, even if a slot throws, so it
        // never outlives the outcome it points to.
        m_published = &outcome.record;
        struct Unset
        {
            const AverageRecord*& p;
            ~Unset() { p = nullptr; }
        } unset{m_published};
        emit recalculated();
    }
    emit onDeckLaneTextsCleared();
    // The wait is over once the operator is asked to read the outcome.
    if (busy)
        busy->restore();
    if (sender == Sender::MenuItem)
        m_session.dialogs().notice(completionText(logs));
    if (sender == Sender::None)
        emit m_session.showPageRequested(Page::Setup);
}
