#pragma once

#include "DataFolder.h"

#include <QStringList>
#include <optional>

class Dialogs;

// Whole-race file operations in the data folder: create from the templates, copy, delete.
class RaceFiles
{
public:
    explicit RaceFiles(const DataFolder& folder) : m_folder(folder) {}
    virtual ~RaceFiles() = default;

    // The eight table files of a race, in copy order, then its marker.
    static QStringList raceFiles(const QString& raceName);
    static QString marker(const QString& raceName) { return raceName + ".hk2"; }

    bool exists(const QString& raceName) const { return m_folder.exists(marker(raceName)); }

    // Creates the race from the templates; existing files are kept. The marker is written
    // last and only when every table is in place; a failed run removes what it created.
    // `created` receives the files this run made, the only ones a later undo may remove.
    // Returns the reason on failure.
    std::optional<QString> createRace(const QString& raceName, QStringList* created = nullptr) const;

    // Copies race `from` to `to`, replacing `to` only when all nine copies succeeded, and then
    // all at once: its old files are put back when any new one cannot take its place.
    // Names equal without regard to letter case are one race: nothing is copied.
    std::optional<QString> copyRace(const QString& from, const QString& to) const;

    // A race made for work that may not finish (a join into a new name): created as by
    // createRace, but until keepCreatedRace its files are taken away again by discardCreatedRace,
    // or at the next start when a crash came first.
    std::optional<QString> createProvisionalRace(const QString& raceName, QStringList* created) const;
    void keepCreatedRace(const QString& raceName) const;
    void discardCreatedRace(const QString& raceName) const;

    // Work on race files cut short by a crash, finished at the next start: a copy goes on to the
    // end once every new file was complete, otherwise the old race stays, and the files set aside
    // for it go; a provisional race goes.
    void finishInterruptedWork() const;

    // Deletes the race's files and text logs; returns the files that exist but could not be deleted.
    QStringList deleteRace(const QString& raceName) const;

    // Removes the named files (names in the data folder) of race `raceName`; returns those that
    // exist but could not be removed. Every deletion of race files comes here: Pinewood, whose
    // marker is the template marker, is refused with HkError.
    QStringList removeRaceFiles(const QString& raceName, const QStringList& fileNames) const;

protected:
    // Every rename of the replacement goes through here.
    virtual bool renameFile(const QString& from, const QString& to) const;

private:
    bool isTemplateRace(const QString& raceName) const;

    // The replacement of `to` by the copies complete beside it, from wherever an earlier run
    // stopped; on failure the old files are put back. Returns the failure text.
    std::optional<QString> replaceWithCopies(const QString& to, const QStringList& existedBefore) const;
    // The old files of `to` back in place of any new ones; returns those that could not be put back.
    QStringList putBackOldFiles(const QString& to, const QStringList& existedBefore) const;
    void finishInterruptedCopy(const QString& raceName) const;
    QStringList targetPaths(const QString& raceName) const;
    // Where a copy keeps what it has decided.
    QString decisionPath(const QString& raceName) const;
    // Where a provisional race lists the files made for it.
    QString provisionPath(const QString& raceName) const;

    const DataFolder& m_folder;
};

// Turns a picked file name or a typed name into a race name, with the operator's notices.
// A picked file outside the data folder is noticed and its bare name used; a typed name with a
// folder in it is refused. An empty name, or one no file may carry, is refused with a notice:
// nullopt.
std::optional<QString> NormalizeRaceName(const QString& text, Dialogs& dialogs, const DataFolder& folder,
                                         bool pickedInDialog);
