/*
 * Finds the data folder, matches file names in it without regard to case, and installs what a
 * fresh folder needs. ensureInstalled creates the folder, then any missing table file, then the
 * marker file. It then has RaceFiles settle interrupted work before creating the default race from
 * those templates, and finally restores the getting-started document. Every lookup here, in exists
 * and in the installers, goes through resolve.
 */
#include "DataFolder.h"

#include "GroupTable.h"
#include "RaceFiles.h"
#include "TableFile.h"
#include "core/HkError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// The shipped document lives in this static library's resources, which the linker would
// otherwise drop: nothing refers to them by name.
static void initDocuments()
{
    Q_INIT_RESOURCE(store_documents);
}

DataFolder::DataFolder(const QString& path) : m_path(QDir::cleanPath(path)) {}

QString DataFolder::defaultPath()
{
    const QString env = qEnvironmentVariable("HEATKEEPER_DATA_DIR");
    if (!env.isEmpty())
        return env;
#ifdef Q_OS_WIN
    return "C:\\Korvex II";
#else
    return QDir::homePath() + "/Korvex II";
#endif
}

QString DataFolder::resolve(const QString& fileName) const
{
    QDir dir(m_path);
    if (dir.exists(fileName))
        return dir.filePath(fileName);
    // When the exact name is missing, the listing is scanned without regard to case, so
    // "RACERS.DAT" answers "racers.dat" on a case-sensitive system. Hidden and system files are
    // included, and the first match in listing order wins.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return dir.filePath(fileName);
}

bool DataFolder::exists(const QString& fileName) const
{
    return QFileInfo::exists(resolve(fileName));
}

bool DataFolder::contains(const QString& filePath) const
{
    const QString folder = QFileInfo(filePath).absolutePath();
    const QString mine = QFileInfo(m_path).absoluteFilePath();
    // canonicalFilePath is empty for a path that does not exist, so the comparison falls back to
    // the cleaned absolute paths; either way case is ignored.
    const QString a = QFileInfo(folder).canonicalFilePath();
    const QString b = QFileInfo(mine).canonicalFilePath();
    if (!a.isEmpty() && !b.isEmpty())
        return a.compare(b, Qt::CaseInsensitive) == 0;
    return QDir::cleanPath(folder).compare(QDir::cleanPath(mine), Qt::CaseInsensitive) == 0;
}

const QStringList& DataFolder::templateTableFiles()
{
    static const QStringList files = {"racers.dat", "racers.idx", "group.dat", "group.idx",
                                      "teams.dat",  "teams.idx",  "heats.dat", "heats.idx"};
    return files;
}

void DataFolder::ensureInstalled() const
{
    if (!QDir().mkpath(m_path))
        throw HkError(QString("Cannot create the data folder \"%1\".").arg(m_path));

    // Only missing tables are created. The group table alone is seeded with the template rows,
    // which every new race starts with.
    for (const QString& table : {QString("racers"), QString("heats"), QString("teams"), QString("group")}) {
        const QString dat = table + ".dat";
        if (exists(dat))
            continue;
        const QString path = resolve(dat);
        QFile::remove(TableFile::descriptorPath(path));
        TableFile::create(path, *TableSchema::kindOfFile(dat));
        if (table == "group")
            GroupTable(path).writeTemplateRows();
    }
    if (!exists(templateMarker())) {
        QFile marker(resolve(templateMarker()));
        if (!marker.open(QIODevice::WriteOnly) || marker.write("Heatkeeper race\r\n") < 0)
            throw HkError(QString("Cannot write \"%1\".").arg(marker.fileName()));
    }
    // Leftovers of an interrupted copy or race creation are settled first, so createRace below
    // finds finished files.
    RaceFiles(*this).finishInterruptedWork();
    // "pinewood.hk2" is both the template marker and Pinewood's own: only its tables can be missing.
    if (auto error = RaceFiles(*this).createRace(defaultRace()))
        throw HkError(*error);
    installGettingStarted();
}

QString DataFolder::shippedGettingStarted()
{
    initDocuments();
    return ":/store/GettingStarted.rtf";
}

void DataFolder::installGettingStarted() const
{
    // An edited copy is the operator's: only a missing one is put back.
    if (exists(gettingStartedFile()))
        return;
    const QString target = resolve(gettingStartedFile());
    // A copy out of the resources is read-only; the operator may annotate it.
    if (!QFile::copy(shippedGettingStarted(), target) ||
        !QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner))
        throw HkError(QString("Cannot write \"%1\".").arg(target));
}
