#include "RaceFiles.h"

#include "FieldText.h"
#include "core/Dialogs.h"
#include "core/HkError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QStringList RaceFiles::raceFiles(const QString& raceName)
{
    QStringList out;
    for (const QString& t : DataFolder::templateTableFiles())
        out << raceName + " " + t;
    out << marker(raceName);
    return out;
}

std::optional<QString> RaceFiles::createRace(const QString& raceName, QStringList* createdOut) const
{
    QStringList sources = DataFolder::templateTableFiles();
    sources << DataFolder::templateMarker();
    const QStringList targets = raceFiles(raceName);
    for (const QString& s : sources)
        if (!m_folder.exists(s))
            return QString("The race %1 cannot be created: the template file \"%2\" is missing from %3.")
                .arg(raceName, s, QDir::toNativeSeparators(m_folder.path()));

    QStringList created;
    auto undo = [&] {
        // Pinewood's tables copied so far stay: they are what the next start would copy again.
        if (!isTemplateRace(raceName))
            removeRaceFiles(raceName, created);
    };
    for (int i = 0; i < sources.size(); ++i) {
        const QString target = m_folder.resolve(targets[i]);
        if (QFileInfo::exists(target))
            continue; // an existing file is never overwritten
        if (!QFile::copy(m_folder.resolve(sources[i]), target)) {
            undo();
            return QString("The race %1 cannot be created: copying \"%2\" to \"%3\" failed.")
                .arg(raceName, sources[i], targets[i]);
        }
        QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
        created << QFileInfo(target).fileName();
    }
    if (createdOut)
        *createdOut = created;
    return std::nullopt;
}

bool RaceFiles::renameFile(const QString& from, const QString& to) const
{
    return QFile::rename(from, to);
}

std::optional<QString> RaceFiles::copyRace(const QString& from, const QString& to) const
{
    if (from.compare(to, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    const QStringList sources = raceFiles(from);
    QStringList targets;
    for (const QString& t : raceFiles(to))
        targets << m_folder.resolve(t);

    // Every new file is complete beside its target before any target is touched.
    QStringList temps;
    auto removeTemps = [&] {
        for (const QString& t : temps)
            QFile::remove(t);
    };
    for (int i = 0; i < sources.size(); ++i) {
        const QString temp = targets[i] + ".copying";
        QFile::remove(temp);
        if (!QFile::copy(m_folder.resolve(sources[i]), temp)) {
            removeTemps();
            return QString("Save As failed: \"%1\" could not be copied to \"%2\". Nothing was changed.")
                .arg(sources[i], QFileInfo(targets[i]).fileName());
        }
        temps << temp;
    }

    // The old files go aside, the new ones take their places; any failure puts the old ones back.
    QList<int> movedAside;
    QList<int> movedIn;
    auto asidePath = [&](int i) { return targets[i] + ".replaced"; };
    auto rollBack = [&](const QString& failedFile) {
        QStringList lost;
        for (int i : movedIn)
            QFile::remove(targets[i]);
        for (int i : movedAside)
            if (!renameFile(asidePath(i), targets[i]))
                lost << QFileInfo(asidePath(i)).fileName();
        removeTemps();
        QString text = QString("Save As failed: \"%1\" could not be replaced.").arg(failedFile);
        if (lost.isEmpty())
            return text + " Nothing was changed.";
        return text +
               QString(" These files of %1 could not be put back; rename them without \".replaced\":\n%2")
                   .arg(to, lost.join("\n"));
    };
    for (int i = 0; i < targets.size(); ++i) {
        if (!QFileInfo::exists(targets[i]))
            continue;
        QFile::remove(asidePath(i));
        if (!renameFile(targets[i], asidePath(i)))
            return rollBack(QFileInfo(targets[i]).fileName());
        movedAside << i;
    }
    for (int i = 0; i < targets.size(); ++i) {
        if (!renameFile(temps[i], targets[i]))
            return rollBack(QFileInfo(targets[i]).fileName());
        movedIn << i;
    }
    for (int i : movedAside)
        QFile::remove(asidePath(i));
    return std::nullopt;
}

QStringList RaceFiles::deleteRace(const QString& raceName) const
{
    QStringList files = DataFolder::templateTableFiles();
    for (QString& f : files)
        f = raceName + " " + f;
    files << raceName + " racers.txt" << raceName + " heats.txt" << marker(raceName);
    return removeRaceFiles(raceName, files);
}

bool RaceFiles::isTemplateRace(const QString& raceName) const
{
    return raceName.compare(DataFolder::defaultRace(), Qt::CaseInsensitive) == 0 ||
           m_folder.resolve(marker(raceName)) == m_folder.resolve(DataFolder::templateMarker());
}

QStringList RaceFiles::removeRaceFiles(const QString& raceName, const QStringList& fileNames) const
{
    const QString refused = "Deleting " + DataFolder::defaultRace().toUpper() +
                            " is not allowed: its files are the template of every new race.";
    if (isTemplateRace(raceName))
        throw HkError(refused);
    QStringList kept = DataFolder::templateTableFiles();
    kept << raceFiles(DataFolder::defaultRace());
    for (QString& k : kept)
        k = m_folder.resolve(k);
    for (const QString& f : fileNames)
        if (kept.contains(m_folder.resolve(f)))
            throw HkError(refused);
    QStringList failed;
    for (const QString& f : fileNames) {
        const QString path = m_folder.resolve(f);
        if (QFileInfo::exists(path) && !QFile::remove(path))
            failed << f;
    }
    return failed;
}

std::optional<QString> NormalizeRaceName(const QString& text, Dialogs& dialogs, const DataFolder& folder,
                                         bool pickedInDialog)
{
    const QString dataFolder = QDir::toNativeSeparators(folder.path());
    QString name = text;
    const int sep = std::max(name.lastIndexOf('\\'), name.lastIndexOf('/'));
    if (sep >= 0) {
        if (pickedInDialog && !folder.contains(QString(text).replace('\\', '/')))
            dialogs.notice(QString("Folders other than %1 not allowed.\nOnly files in %1 will be used.")
                               .arg(dataFolder));
        name = name.mid(sep + 1);
    }
    const int dot = name.indexOf('.');
    if (dot >= 0)
        name = name.left(dot);
    while (name.contains(' ')) {
        name.remove(name.indexOf(' '), 1);
        dialogs.notice("Spaces in name not allowed. Removed.");
    }
    if (FieldText::length(name) > 8) {
        name = FieldText::cut(name, 8);
        dialogs.notice("The name you use is limited to 8 characters.\n\n   The name that will be used is " +
                       name);
    }
    if (name.isEmpty()) {
        dialogs.notice("A race needs a name. Nothing was changed.");
        return std::nullopt;
    }
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // Half of a surrogate pair is no character at all: no file name can carry it.
        const bool paired = (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) ||
                            (c.isLowSurrogate() && i > 0 && name.at(i - 1).isHighSurrogate());
        const bool unpaired = c.isSurrogate() && !paired;
        if (c.unicode() < 32 || unpaired || QString(":*?\"<>|").contains(c)) {
            dialogs.notice(QString("The name %1 cannot be used: a race name may not hold the character %2.\n"
                                   "Nothing was changed.")
                               .arg(name, c.unicode() < 32 || unpaired
                                              ? QString("with code %1").arg(c.unicode())
                                              : QString(c)));
            return std::nullopt;
        }
    }
    return name;
}
