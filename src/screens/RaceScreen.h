#pragma once

#include "ScreenContext.h"
#include "operations/RaceHeat.h"
#include "racing/RaceState.h"
#include "standings/AverageRecord.h"

#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <array>

class HeatGrid;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

// The "Race" tab, the screen shown on the projector while racing: the band of counters,
// headings and buttons across the top, the heat about to run or its results in the middle,
// and the record / on-deck line along the bottom. The heat itself is a RaceHeat; this screen
// only shows it and carries the operator's clicks to it.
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

    // "Run Heat": shows the next heat and starts it on the timer; its results are shown when
    // they arrive.
    void btRunHeatClick();
    // "Click to Pause Heat": the heat stays scheduled.
    void btCancelRaceClick();
    // "Accept All", "Re-Race Some" and the re-race selection's "Done" and "Cancel".
    void btAcceptClick();
    void btReRaceClick();
    void bRROKClick();
    void bRRCancelClick();

    // The on-deck texts of a heat, shown in turn along the bottom every two seconds.
    void LoadOnDeckList(int deckHeat);
    void Timer1Timer();
    // Empties both grids; between heats the ready grid then shows the next heat, greyed.
    void ClearHeatGrid();
    // Between heats: the next scheduled heat in the ready grid, greyed under "Next: heat n", so
    // the pit crew can stage it; empty when nothing is scheduled. Nothing reaches the timer.
    void showNextHeat();
    bool readyGridIsPreview() const { return m_readyPreview; }
    static QString nextHeatCaption(int heat) { return "Next: heat " + QString::number(heat); }
    // The page is shown or left; leaving pauses a wait and offers shown results for acceptance.
    void RaceShow();
    void RaceHide();
    void RaceResize();
    // What leaving the page does to the heat, for commands that change or switch the race:
    // a wait is paused; shown results are accepted or dropped as the operator says.
    void settleHeat();

    RaceHeat& heat() { return *m_heat; }
    // Lanes whose OK choice is selected, bit k-1 for lane k.
    int okLaneMask() const;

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
    HeatGrid* HGReady = nullptr;
    HeatGrid* HGResults = nullptr;

    QFrame* pReRaceSel = nullptr;
    std::array<QFrame*, 6> pRRLane{};
    std::array<QRadioButton*, 6> rbOK{};
    std::array<QRadioButton*, 6> rbRR{};
    std::array<QLabel*, 6> lLane{};
    std::array<QLabel*, 6> lCar{};
    std::array<QLabel*, 6> lName{};
    QPushButton* bRROK = nullptr;
    QPushButton* bRRCancel = nullptr;

    QStringList OnDeckTexts = QStringList(7);
    int OnDeckIndex = 0;

signals:
    // The schedule button of the Reports page follows the scheduling run.
    void scheduleButtonChanged(const QString& caption, bool enabled);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Every slot and event handler of the page goes through this: an error is reported here
    // and never crosses Qt's event delivery.
    template <class Work> void guarded(Work&& work);
    void buildBand();
    void buildGrids();
    void buildReRaceSelection();
    void showResults();
    // The accept pass and what follows it on the page; false when it did not store.
    bool acceptResults();
    // When the OK choices would store only non-finishes, the operator says so first.
    bool nonFinishesConfirmed();
    void showReadyButtons();
    void showFixedRows();
    // Fills the ready grid with a heat's cars as "Run Heat" shows them; a preview is greyed and
    // captioned in place of the header.
    void showLineup(const RaceHeat::Lineup& lineup, bool preview);
    void greyPreviewRows();
    // The band's picture, headings and counter spacing as the page's width allows.
    void fitBand();
    // The record / on-deck line along the bottom, in a font that fits the page's width.
    void showRecordLine(const QString& text);
    QPushButton* addButton(const char* name, const QString& caption, const QString& hint);
    QLabel* addCounter(QWidget* parent, const char* labelName, const char* valueName, const QString& caption,
                       QLabel** label);

    const ScreenContext m_ctx;
    RaceHeat* m_heat = nullptr;
    QString m_recordText;
    RaceState m_raceState;
    // Where the two-second alternation stands: misc texts in place of names in the ready grid,
    // differences in place of times in the results grid.
    bool m_readyAlternated = false;
    bool m_resultsAlternated = false;
    // The racers the ready grid shows, and whether they are only the next heat's preview.
    QList<RacerRow> m_readyRacers;
    bool m_readyPreview = false;
    QGridLayout* m_counters = nullptr;
    QPixmap m_picture; // the band's picture at its full size
};
