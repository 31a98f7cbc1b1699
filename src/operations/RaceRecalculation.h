#pragma once

#include "standings/AverageRecord.h"
#include "standings/StandingsModel.h"

#include <QObject>

class BusyGuard;
class RaceSession;

// The full rebuild of everything derived from the racers and the raw results: averages and
// heats counts, places, team rows and figures, record and lane averages. Also repairs the
// racer, heat and group tables first.
class RaceRecalculation : public QObject
{
    Q_OBJECT
public:
    // Who asked for the rebuild decides only what the operator sees around it.
    enum class Sender {
        MenuItem, // "Repair/Recalculate current data.": a message before and one after
        None,     // a race opened, racers imported, races joined, a period cleared, a lane's results
                  // removed: the Setup screen is shown afterwards
        Other     // any other control: nothing extra
    };

    struct Outcome
    {
        AverageRecord record;
        TeamNameLists teamNames;
        int CurrentCarNumber = 0;
    };

    explicit RaceRecalculation(RaceSession& session, QObject* parent = nullptr);

    RaceSession& session() const { return m_session; }

    // The menu command and every other occasion: the rebuild in one transaction, then the text
    // logs when they are switched on, the signals below and the messages for the sender.
    void recalculate(Sender sender);

    // The rebuild alone, inside the caller's transaction when one is open (an operation that
    // changes data and then rebuilds is one unit of work). No message, no signal.
    Outcome rebuild();
    // What follows a stored rebuild: the open race's record time and current car number, the
    // text logs, the signals, and the completion message when the sender is the menu item. A
    // wait cursor passed in is put back before that message.
    void publish(Sender sender, const Outcome& outcome, BusyGuard* busy = nullptr);

    // The record and lane lines for a recount of the captions: while a stored rebuild is being
    // published, the ones it has just worked out (nothing has changed since); otherwise worked
    // out afresh from the open race.
    AverageRecord currentRecord() const;
    // The record and lane lines of a recount (currentRecord): the open race's record time
    // follows them and the labels are told.
    void refreshRecord();
    // Start Over: there is no record, and recounts keep showing none until a result is stored.
    void clearRecord();
    // The empty record: no time, no holder, no lane averages.
    static AverageRecord noRecord();

    static QString explanationText();
    static QString completionText(bool textLogsWritten);

signals:
    // The pick lists of the three group boxes.
    void teamNamesRebuilt(const TeamNameLists& lists);
    // Record and lane lines for the labels, the on-deck display and the detail report.
    void averageRecordChanged(const AverageRecord& record);
    // Everything derived is new: where the race stands must be worked out again.
    void recalculated();
    // The per-lane entries 1 to 6 of the on-deck texts are stale.
    void onDeckLaneTextsCleared();

private:
    RaceSession& m_session;
    const AverageRecord* m_published = nullptr;
    bool m_recordCleared = false;
};
