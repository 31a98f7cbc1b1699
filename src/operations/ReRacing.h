#pragma once

#include <QString>
#include <optional>

class RaceRecalculation;
class RaceSession;

// Correcting results already accepted: one car's result in one lane is voided and the car runs
// that lane again in a heat after those still scheduled, or every result of a faulty lane is
// erased and the lane is out of use for the rest of the race.
class ReRacing
{
public:
    // What the car and lane boxes name, as checked.
    struct Check
    {
        bool valid = false; // a car, a lane and a result of that car in that lane
        // The racer found for the car; otherwise every caption is back to its empty state.
        QString name;
        QString groups;
        QString lanes;
        QString newRunCaption = kNewRunCaption;
        // Refused boxes, emptied and given the focus in this order.
        bool emptyCar = false;
        bool emptyLane = false;
    };

    struct LaneRemoval
    {
        bool emptyBox = false; // the lane box is emptied
        bool removed = false;
        int deleted = 0;
    };

    static constexpr const char* kNewRunCaption = "ReRace Car";

    explicit ReRacing(RaceRecalculation& recalc);

    // The page is shown: the first heat tried for a re-raced car is the one after the schedule.
    // False, after telling the operator, when no result exists to re-run.
    bool ReRaceShow();
    int NextReRaceHeat() const { return m_nextReRaceHeat; }
    // The highest scheduled heat + 1; 1 when nothing is scheduled.
    int NextHeatAfterSchedule() const;

    // Tells the operator why an entry is refused; nothing is changed.
    Check SetRRCaption(const QString& carText, const QString& laneText);

    // Voids the car's earliest result in the lane and adds the car to a heat in that lane, then
    // rebuilds every figure without a word, all in one transaction. The added heat, or nothing
    // when the entry was refused or the operator declined.
    std::optional<int> reRace(const QString& carText, const QString& laneText);

    // Erases every result of the lane and takes it out of use, then rebuilds every figure and
    // shows the Setup page, all in one transaction.
    LaneRemoval removeLane(const QString& laneText);

    static QString noHeatsText();
    static QString removeLaneQuestion(const QString& lane);

private:
    bool heatsInLane(int lane) const;

    RaceRecalculation& m_recalc;
    RaceSession& m_session;
    int m_nextReRaceHeat = 0;
};
