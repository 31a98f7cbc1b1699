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

    // The eight table files of a race, in copy order, then its marker.
    static QStringList raceFiles(const QString& raceName);
    static QString marker(const QString& raceName) { return raceName + ".hk2"; }

    bool exists(const QString& raceName) const { return m_folder.exists(marker(raceName)); }

    // Creates the race from the templates; existing files are kept. The marker is written
    // last and only when every table is in place; a failed run removes what it created.
    // Returns the reason on failure.
    std::optional<QString> createRace(const QString& raceName) const;

    // Copies race `from` to `to`, replacing `to` only when all nine copies succeeded.
    // Names equal without regard to letter case are one race: nothing is copied.
    std::optional<QString> copyRace(const QString& from, const QString& to) const;

    // Deletes the race's files and text logs; returns the files that exist but could not be deleted.
    QStringList deleteRace(const QString& raceName) const;

private:
    const DataFolder& m_folder;
};

// Turns a picked file name or a typed name into a race name, with the operator's notices.
// A picked file outside the data folder is noticed and its bare name used. An empty name,
// or one no file may carry, is refused with a notice: nullopt.
std::optional<QString> NormalizeRaceName(const QString& text, Dialogs& dialogs, const DataFolder& folder,
                                         bool pickedInDialog);
