/*
 * Keeps one race open at a time. OpenDataFiles opens the store, records the name in row 4 of the
 * program's group table, loads the settings from row 5 of the race's own group table and then
 * signals raceOpened. CloseRaceTables stores the settings first, so switching races (open or
 * create, save as, delete) is a close followed by an open, and the failure paths open the previous
 * or default race again. The lane mask lives in the settings: the lane methods change it and write
 * the settings back while a store is open, and CaptionCalculate decides whether lanes may still be
 * chosen.
 */
#include "RaceSession.h"

#include "RacerEntryOps.h"
#include "core/Dialogs.h"
#include "core/HkError.h"
#include "store/GroupTable.h"
#include "store/RaceFiles.h"

#include <QDir>
#include <algorithm>
#include <bit>

namespace {
// Description and pattern joined by "|" as Dialogs::FileDialog takes them; Save As passes its own
// wording with the same pattern.
const QString kRaceFilter = "HK (*.hk2)|*.hk2";
}

RaceSession::RaceSession(const DataFolder& folder, Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_folder(folder), m_dialogs(dialogs)
{
}

// The program-wide group table, apart from any race's, whose row 4 names the race to open at the
// next start.
QString RaceSession::programTablePath() const
{
    return m_folder.resolve(DataFolder::programSettingsFile());
}

// Every race dialog starts in DataFolder::defaultPath() with "hk2" as default extension; only the
// title and filter differ.
Dialogs::FileDialog RaceSession::raceFileDialog(const QString& title, const QString& filter)
{
    Dialogs::FileDialog d;
    d.title = title;
    d.filter = filter;
    d.defaultExt = "hk2";
    d.folder = DataFolder::defaultPath();
    return d;
}

// A remembered name that is empty or whose files are gone falls back to the default race before
// any open is tried.
void RaceSession::GetStartFileName()
{
    QString name = GroupTable(programTablePath()).row(4).G_NAME;
    if (name.isEmpty() || !RaceFiles(m_folder).exists(name))
        name = DataFolder::defaultRace();
    try {
        OpenDataFiles(name);
    } catch (const HkError& e) {
        // Retrying the same race would fail the same way, so a failure of the default race, first
        // try or retry, reaches the caller unchanged.
        if (name == DataFolder::defaultRace())
            throw;
        m_dialogs.critical(e.message());
        OpenDataFiles(DataFolder::defaultRace());
    }
}

// The name and raceNameChanged come before the store opens, so after a throw m_raceName holds the
// failed name until a further OpenDataFiles. Settings are read before raceOpened, so its listeners
// see them.
void RaceSession::OpenDataFiles(const QString& name)
{
    m_raceName = name;
    emit raceNameChanged(m_raceName);

    m_store.open(m_folder, m_raceName);
    // Remembered only once its tables opened: a damaged race is not the next start's race.
    GroupTable(programTablePath()).setName(4, m_raceName);
    CurrentCarNumber = m_store.firstCarNumber();
    GetUserSettings();
    emit raceOpened();
}

// Settings are written only while a store is open: closing before any open, or twice, stores
// nothing.
void RaceSession::CloseRaceTables()
{
    if (m_store.isOpen())
        StoreUserSettings();
    m_store.close();
}

// Example: an empty table gets three blank rows, the name row and the settings row with "Y" or "N"
// for hints, five rows in all; a table of five rows has row 5 overwritten.
void RaceSession::StoreUserSettings()
{
    GroupTable group = m_store.group();
    int count = group.rowCount();
    // Rows 1-3 are the grouping names: the code never lands in one of them.
    for (; count < 3; ++count)
        group.appendRow(QString(), QString());
    // The name row is added only when the table had at most three rows; an existing row 4 is left
    // with whatever name it holds.
    if (count == 3) {
        group.appendRow(m_raceName, QString());
        ++count;
    }
    const QString code = SettingsCode::encode(m_settings);
    const QString hints = m_settings.showHints ? "Y" : "N";
    if (count == 4)
        group.appendRow(code, hints);
    else
        group.setRow(count, code, hints);
}

// Only a table of exactly five rows is read; any other shape is filled in by StoreUserSettings
// with the settings already in memory.
void RaceSession::GetUserSettings()
{
    GroupTable group = m_store.group();
    if (group.rowCount() != 5) {
        StoreUserSettings();
        return;
    }
    const GroupRow row = group.row(5);
    const SettingsCode::Decoded d = SettingsCode::decode(row.G_NAME, row.G_NUM, m_settings);
    // Every decoded setting replaces memory except the lane mask. Stored lanes win only when
    // non-zero and lanes are not changeable as last worked out by CaptionCalculate or probeState.
    // Example: laneBits 15 (lanes 1-4) while not changeable gives mask 15; while changeable the
    // mask in memory stays.
    const int keepMask = m_settings.LanesUsedMask;
    m_settings = d.settings;
    m_settings.LanesUsedMask = (!m_lanesChangeable && d.laneBits != 0) ? d.laneBits : keepMask;
    // Carries the raw stored lane bits even when they were not applied.
    emit settingsApplied(d.laneBits);
}

// Nothing is closed until a name is picked and normalised, so cancelling leaves the open race as
// it was.
void RaceSession::openOrCreateRace()
{
    auto picked = m_dialogs.openFile(raceFileDialog("Open or Start New Database", kRaceFilter));
    if (!picked)
        return;
    emit splashRequested(true);
    // The destructor hides the splash on every return and on any exception once it has been shown.
    struct HideSplash
    {
        RaceSession* s;
        ~HideSplash() { emit s->splashRequested(false); }
    } hide{this};

    const auto name = NormalizeRaceName(*picked, m_dialogs, m_folder, true);
    if (!name)
        return;
    const QString previous = m_raceName;
    CloseRaceTables();
    RaceFiles files(m_folder);
    // A name with no files is created first; if creation fails the notice is shown and the race
    // open before is opened again.
    if (!files.exists(*name)) {
        if (auto error = files.createRace(*name)) {
            m_dialogs.notice(*error);
            OpenDataFiles(previous);
            return;
        }
    }
    // The previous race is put back, then the original exception goes on to the caller.
    try {
        OpenDataFiles(*name);
    } catch (...) {
        reopenAfterFailedOpen(previous);
        throw;
    }
}

// OpenDataFiles also sets m_raceName back to `previous` and emits raceNameChanged.
void RaceSession::reopenAfterFailedOpen(const QString& previous)
{
    // Nothing is stored into the race that failed: its files stay as they were found.
    m_store.close();
    try {
        OpenDataFiles(previous);
    } catch (...) {
        // The error that ended the open is the one the operator needs to see. The previous race
        // stays open for reading when only storing failed (a read-only data folder).
    }
}

// Each cancel or refusal before the copy returns with the original race open and its settings not
// yet stored.
void RaceSession::saveRaceAs()
{
    const QString r = m_raceName;
    const QString text =
        "SAVE AS is ONLY used to save " + r + " under\na DIFFERENT name (e.g. use  " + r +
        " as a\ntemplate for a new race.) All " + r +
        " data is \nautomatically and frequently saved by Heatkeeper.\n\n\"Yes\" to Save " + r +
        " under a different name.\nand to make that name the current race.\n\n\"Cancel\" to return to " + r +
        ".";
    if (m_dialogs.confirm(text, {Dialogs::Button::Yes, Dialogs::Button::Cancel}) != Dialogs::Button::Yes)
        return;
    Dialogs::FileDialog dialog =
        raceFileDialog("Save As or Copy existing to new name.", "Korvex II Heatkeeper files|*.hk2");
    auto picked = m_dialogs.saveFile(dialog);
    if (!picked)
        return;
    const auto n = NormalizeRaceName(*picked, m_dialogs, m_folder, true);
    if (!n)
        return;
    // An exact comparison: a name differing only in letter case goes on to the exists check.
    if (*n == r) {
        m_dialogs.notice("Old file name and new file name are\n      the same. Save As ignored.");
        return;
    }
    RaceFiles files(m_folder);
    if (files.exists(*n)) {
        const QString ask = "File name " + *n +
                            " already exists!\nOK will overwrite the old file.\n"
                            "Cancel will exit with no change.";
        if (m_dialogs.confirm(ask, {Dialogs::Button::Ok, Dialogs::Button::Cancel}, Dialogs::Button::Cancel) !=
            Dialogs::Button::Ok)
            return;
    }
    // The copy carries the settings in effect, not those stored when the race was opened.
    StoreUserSettings();
    if (auto error = files.copyRace(r, *n)) {
        m_dialogs.notice(*error);
        return;
    }
    // Closing stores the settings into the old race too; the copy, which already holds them, is
    // then opened as the current race.
    m_raceName = *n;
    CloseRaceTables();
    OpenDataFiles(*n);
}

// The warning comes before the file dialog, so declining it shows no dialog at all.
void RaceSession::deleteRace()
{
    const Dialogs::FileDialog dialog = raceFileDialog("Delete previous files", kRaceFilter);
    if (m_dialogs.confirm(
            "YOU ARE ABOUT TO DELETE SELECTED FILES\n\nWITH NO HOPE OF RETRIEVAL, CONTINUE???\n",
            {Dialogs::Button::Ok, Dialogs::Button::Cancel}, Dialogs::Button::Cancel) != Dialogs::Button::Ok)
        return;
    auto picked = m_dialogs.openFile(dialog);
    if (!picked)
        return;
    const auto n = NormalizeRaceName(*picked, m_dialogs, m_folder, true);
    if (!n)
        return;
    // Compared in upper case, so any spelling of PINEWOOD is refused.
    if (n->toUpper() == "PINEWOOD") {
        m_dialogs.notice(
            "          Deleting PINEWOOD is not allowed.\n\nIf you wish to reuse it, choose Clear "
            "Heat Data\nand then delete the individual racers manually.");
        return;
    }
    const QString r = m_raceName;
    // The open race is matched regardless of letter case and closed before its files are deleted.
    const bool isOpenRace = n->compare(r, Qt::CaseInsensitive) == 0;
    if (isOpenRace) {
        if (m_dialogs.confirm("  You are about to delete the ACTIVE dataset.\r(Pinewood will become the new "
                              "active dataset.)\r\r          YES to delete, CANCEL to exit.",
                              {Dialogs::Button::Yes, Dialogs::Button::Cancel},
                              Dialogs::Button::Cancel) != Dialogs::Button::Yes)
            return;
        CloseRaceTables();
    }
    RaceFiles files(m_folder);
    // Reopens `r`, which is needed when it was closed above as the race to delete.
    if (!files.exists(*n)) {
        m_dialogs.notice("Database " + *n + " does not exist!!");
        OpenDataFiles(r);
        return;
    }
    // The returned list names the files left behind; empty means every file went.
    const QStringList failed = files.deleteRace(*n);
    if (failed.isEmpty())
        m_dialogs.notice("  " + *n + " - Dataset deleted.");
    else
        m_dialogs.notice("The race " + *n +
                         " was not deleted completely. These files could not be deleted:\n" +
                         failed.join("\n") + "\nClose any program that uses them and try again.");
    // Even a partial delete of the open race moves to the default race and the Setup page.
    if (isOpenRace) {
        OpenDataFiles(DataFolder::defaultRace());
        emit showPageRequested(Page::Setup);
    }
}

// m_lanesChangeable is cached for GetUserSettings, which keeps the lane mask in memory while it is
// true.
RaceState RaceSession::CaptionCalculate(const TimerLaneFacts& timer)
{
    const RaceState state = m_progress.CaptionCalculate(m_store, lanesUsedMask(), m_raceName, timer);
    m_lanesChangeable = state.lanesChangeable;
    emit raceStateChanged(state);
    return state;
}

// Only the copy advances, so m_progress is untouched, yet m_lanesChangeable is still updated.
RaceState RaceSession::probeState(const TimerLaneFacts& timer)
{
    RaceProgress probe = m_progress;
    const RaceState state = probe.CaptionCalculate(m_store, lanesUsedMask(), m_raceName, timer);
    m_lanesChangeable = state.lanesChangeable;
    return state;
}

// Only lanes 1 to 6 count: mask 77 masked with 63 is 13, bits 0, 2 and 3, so 3 lanes.
int RaceSession::lanesUsedCount() const
{
    return std::popcount(static_cast<unsigned>(lanesUsedMask() & 63));
}

// Example: ticked 6, offered 3 gives mask 2 (lane 2); ticked 4, offered 3 gives 0, so mask 3 with
// noneTicked; offered 6 gives nullopt.
std::optional<RaceSession::LanesChoice> RaceSession::chooseLanes(int ticked, int offered)
{
    if (!(offered & 1))
        return std::nullopt;
    LanesChoice choice;
    choice.mask = ticked & offered & 63;
    if (choice.mask == 0) {
        choice.noneTicked = true;
        choice.mask = offered & 63;
    }
    return choice;
}

// The progress's lane count takes every bit of the mask, not only lanes 1-6; nothing is stored
// here, settleLanes does that.
void RaceSession::useLanes(int mask)
{
    m_settings.LanesUsedMask = mask;
    m_progress.LanesUsedCount = std::popcount(static_cast<unsigned>(mask));
    m_lanesChosen = true;
}

// The check after the emit sees useLanes only from listeners that run within the emit, as direct
// connections do.
void RaceSession::settleLanes(bool timerConnected)
{
    m_lanesChosen = false;
    emit lanesChoiceDue(timerConnected);
    // Stored here, so that a failure ends the scheduling it belongs to.
    if (m_lanesChosen && m_store.isOpen())
        StoreUserSettings();
}

// Example: count 4 gives (1<<4)-1 = 15, lanes 1-4; the clamp makes 0 give no lanes and 9 give 63.
void RaceSession::setLanesForTimerCount(int count)
{
    m_settings.LanesUsedMask = (1 << std::clamp(count, 0, 6)) - 1;
    if (m_store.isOpen())
        StoreUserSettings();
}

// Lane 3 clears bit 2 (value 4); no signal is sent here.
void RaceSession::takeLaneOutOfUse(int lane)
{
    m_settings.LanesUsedMask &= ~(1 << (lane - 1));
    if (m_store.isOpen())
        StoreUserSettings();
}

void RaceSession::announceLanesUsed()
{
    emit lanesUsedChanged(lanesUsedMask());
}

// Always exactly three names: extras are dropped, missing ones empty.
void RaceSession::setCategoryNames(const QStringList& names)
{
    QStringList three = names.mid(0, 3);
    while (three.size() < 3)
        three << QString();
    m_categoryNames = three;
    emit categoryNamesChanged(m_categoryNames);
}

void RaceSession::refreshEntryCounts()
{
    if (!m_store.isOpen())
        return;
    emit entryCountsChanged(RacerEntryOps::entryCounts(m_store));
}

// Only the flag changes; it reaches the race's table at the next StoreUserSettings.
bool RaceSession::toggleTextLogs()
{
    m_settings.textLogs = !m_settings.textLogs;
    if (m_settings.textLogs)
        m_dialogs.notice(
            "Text logs of the Racer and Heat data will be created\nautomatically after each heat. "
            "This process can slow\nsome computers.");
    else
        m_dialogs.notice("Text log files have been turned off.");
    return m_settings.textLogs;
}
