#pragma once

#include "DataFolder.h"
#include "RaceSettings.h"
#include "RaceStore.h"
#include "core/Dialogs.h"

#include <QObject>


// The open race: its name, tables and settings, and the file-menu operations on whole races.
// Exactly one race is open from start-up to exit.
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
    double RecordTime = 100.0; // the track record; 100 s means none yet

    // While the lane boxes can take the stored lanes they decide the mask; until then
    // the stored lanes are taken as they are.
    void setLaneBoxesAccept(bool accept) { m_laneBoxesAccept = accept; }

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
    void setupTabRequested();

private:
    QString programTablePath() const;

    DataFolder m_folder;
    Dialogs& m_dialogs;
    RaceStore m_store;
    QString m_raceName;
    RaceSettings m_settings;
    bool m_laneBoxesAccept = false;
};
