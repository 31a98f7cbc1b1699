#pragma once

#include "ScreenContext.h"
#include "racing/RaceState.h"
#include "standings/AverageRecord.h"

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

// The "Race" tab, the screen shown on the projector while racing: the band of counters,
// headings and buttons across the top and the record / on-deck line along the bottom.
class RaceScreen : public QWidget
{
    Q_OBJECT
public:
    RaceScreen(const ScreenContext& context, QWidget* parent = nullptr);

    static constexpr const char* kCaption = "Race";

    // "Create Heat Order": schedules one period for the running cars.
    void btCreateRunsClick();
    // After a heat has been accepted: tells the operator when it closed a period or a set.
    void AnnouncePeriodEnd();

    // Counters and button states as the race progress decided them.
    void applyProgress(const RaceState& state);
    // The record line: shown along the bottom and the first of the on-deck texts.
    void showAverageRecord(const AverageRecord& record);
    const QString& recordText() const { return m_recordText; }

    QFrame* Panel6 = nullptr;
    QLabel* RLTotal = nullptr;
    QLabel* RVTotal = nullptr;
    QLabel* RLScheduled = nullptr;
    QLabel* RVScheduled = nullptr;
    QLabel* RLRaced = nullptr;
    QLabel* RVRaced = nullptr;
    QLabel* RLSet = nullptr;
    QLabel* RVSet = nullptr;
    QLabel* RLPeriod = nullptr;
    QLabel* RVPeriod = nullptr;
    QLabel* RLHeat = nullptr;
    QLabel* RVHeat = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Image3 = nullptr;
    QPushButton* btCreateRuns = nullptr;
    QPushButton* btRunHeat = nullptr;
    QPushButton* btCancelRace = nullptr;
    QPushButton* btAccept = nullptr;
    QPushButton* btReRace = nullptr;
    QLabel* lRecord2 = nullptr;
    QTimer* Timer1 = nullptr;

signals:
    // The schedule button of the Reports page follows the scheduling run.
    void scheduleButtonChanged(const QString& caption, bool enabled);

private:
    void buildBand();
    QPushButton* addButton(const char* name, const QString& caption, const QString& hint);
    QLabel* addCounter(QWidget* parent, const char* labelName, const char* valueName, const QString& caption,
                       QLabel** label);

    const ScreenContext m_ctx;
    QString m_recordText;
};
