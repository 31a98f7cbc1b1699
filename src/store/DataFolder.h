#pragma once

#include <QString>
#include <QStringList>

// The one folder that holds every race, the templates and the program-level "Group.dat".
// File names in it are matched without regard to letter case on every system.
class DataFolder
{
public:
    explicit DataFolder(const QString& path = defaultPath());

    // HEATKEEPER_DATA_DIR, else "C:\Korvex II" on Windows and "~/Korvex II" elsewhere.
    static QString defaultPath();

    const QString& path() const { return m_path; }
    // The full path of fileName in the folder: the existing file in whatever letter case,
    // or the name as given when no such file exists.
    QString resolve(const QString& fileName) const;
    bool exists(const QString& fileName) const;
    // Whether a full path lies in this folder.
    bool contains(const QString& filePath) const;

    // Creates the folder, any missing template file, the race "Pinewood" and the getting-started
    // document when they are missing.
    void ensureInstalled() const;

    static const QStringList& templateTableFiles(); // the eight template table files
    static QString templateMarker() { return "pinewood.hk2"; }
    static QString programSettingsFile() { return "Group.dat"; }
    static QString defaultRace() { return "Pinewood"; }
    static QString gettingStartedFile() { return "GettingStarted.rtf"; }
    // The document as the program ships it.
    static QString shippedGettingStarted();

private:
    void installGettingStarted() const;

    QString m_path;
};
