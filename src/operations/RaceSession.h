#pragma once

#include "Page.h"
#include "core/Dialogs.h"
#include "racing/RaceProgress.h"
#include "racing/RaceState.h"
#include "store/DataFolder.h"
#include "store/RaceSettings.h"
#include "store/RaceStore.h"

#include <QObject>
#include <QStringList>
#include <optional>

class BusyIndicator;
struct EntryCounts;

// The open race: its name, tables and settings, where it stands, and the file-menu operations on
// whole races. Exactly one race is open from start-up to exit. It is the one owner of the
// settings, the lanes in use among them.
class RaceSession : public QObject
{
    Q_OBJECT
public:
    RaceSession(const DataFolder& folder, Dialogs& dialogs, QObject* parent = nullptr);

    const DataFolder& folder() const { return m_folder; }
    Dialogs& dialogs() const { return m_dialogs; }
    RaceStore& store() { return m_store; }
    const RaceStore& store() const { return m_store; }
    const QString& RaceName() const { return m_raceName; }
    RaceSettings& settings() { return m_settings; }
    const RaceSettings& settings() const { return m_settings; }

    int CurrentCarNumber = 0;
    // The groups the entry screen gives the next new racer: the last racer edited there, or the
    // last racer a heat stored.
    QStringList LastGroups{QString(), QString(), QString()}; // LastGroup1..LastGroup3
    std::optional<qint64> RecordTime; // the track record in ten-thousandths; empty while none

    RaceProgress& progress() { return m_progress; }
    const RaceProgress& progress() const { return m_progress; }

    // Shows the wait cursor, closes the window to input and drives the progress bar for long
    // operations; none until the main window sets it.
    BusyIndicator* busy() const { return m_busy; }
    void setBusyIndicator(BusyIndicator* busy) { m_busy = busy; }

    // Derives where the race stands again and tells everyone (raceStateChanged). The lanes can
    // be chosen only while the state says so.
    RaceState CaptionCalculate(const TimerLaneFacts& timer);
    // The same, worked out on a copy of the progress: a heat being processed keeps its own
    // count of the cars still to run. Nothing is told.
    RaceState probeState(const TimerLaneFacts& timer);

    // The lanes in use. While they can still be chosen (the timer is connected and racing has
    // not begun), the operator's choice among the timer's lanes decides.
    int lanesUsedMask() const { return m_settings.LanesUsedMask; }
    int lanesUsedCount() const;
    struct LanesChoice
    {
        int mask = 0;
        bool noneTicked = false; // every offered lane was taken instead
    };
    // The lanes `ticked` among those `offered` race; none ticked means all offered. A choice
    // counts only while lane 1 is offered, as it always has.
    static std::optional<LanesChoice> chooseLanes(int ticked, int offered);
    // From now on these lanes race.
    void useLanes(int mask);
    // Scheduling begins: whoever offers the choice of lanes applies it now (lanesChoiceDue),
    // and the lanes chosen are stored.
    void settleLanes(bool timerConnected);
    // The timer's lane count was set by hand: lanes 1..count race from now on.
    void setLanesForTimerCount(int count);
    // A lane found faulty is out of use for the rest of the race: it leaves the mask and the
    // stored settings, inside the caller's transaction. announceLanesUsed tells whoever offers
    // the choice once the change is stored.
    void takeLaneOutOfUse(int lane);
    // The lanes in use changed without the operator's choice: whoever offers it is told
    // (lanesUsedChanged).
    void announceLanesUsed();

    // The three category names as last applied: the entry labels, the race heading, the team
    // report buttons and the report headings take them from here.
    const QStringList& categoryNames() const { return m_categoryNames; }
    void setCategoryNames(const QStringList& names);

    // Flips the text-log switch and tells the operator what it means. Nothing is written now.
    bool toggleTextLogs();

    // The entry counters, worked out from the racers and told to whoever shows them.
    void refreshEntryCounts();

    // Opens the race named last in "Group.dat", or "Pinewood". When that fails the error is
    // reported and "Pinewood" is tried once; a second failure is thrown.
    void GetStartFileName();
    void OpenDataFiles(const QString& name);
    void CloseRaceTables();
    void GetUserSettings();
    void StoreUserSettings();

    // The file-menu operations, with every question and notice through the dialogs.
    void openOrCreateRace();
    void saveRaceAs();
    void deleteRace();

    static Dialogs::FileDialog raceFileDialog(const QString& title, const QString& filter);

signals:
    void raceNameChanged(const QString& raceName);
    // The settings code of the opened race has been read; laneBits are its stored lanes.
    void settingsApplied(int laneBits);
    // Everything is open: the full recalculation follows.
    void raceOpened();
    void splashRequested(bool shown);
    void showPageRequested(Page page);
    // Where the race stands changed (CaptionCalculate).
    void raceStateChanged(const RaceState& state);
    void categoryNamesChanged(const QStringList& names);
    void entryCountsChanged(const EntryCounts& counts);
    // A lane was taken out of use.
    void lanesUsedChanged(int mask);
    // The lanes chosen so far are to be used (useLanes) before racing is scheduled.
    void lanesChoiceDue(bool timerConnected);

private:
    QString programTablePath() const;
    // A race that failed to open is closed again and `previous` opened in its place, so that a
    // race stays open.
    void reopenAfterFailedOpen(const QString& previous);

    DataFolder m_folder;
    Dialogs& m_dialogs;
    RaceStore m_store;
    QString m_raceName;
    RaceSettings m_settings;
    RaceProgress m_progress;
    BusyIndicator* m_busy = nullptr;
    QStringList m_categoryNames{QString(), QString(), QString()};
    bool m_lanesChangeable = false;
    bool m_lanesChosen = false; // useLanes was called since settleLanes began
};
