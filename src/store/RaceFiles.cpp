#include "RaceFiles.h"

#include "FieldText.h"
#include "core/Dialogs.h"
#include "core/HkError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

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

namespace {

// Beside each target file of a copy: the new file until it takes the target's place, and the old
// one set aside until the new race is complete.
QString copyPath(const QString& target)
{
    return target + ".copying";
}

QString asidePath(const QString& target)
{
    return target + ".replaced";
}

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// What a copy has decided, kept beside the race so that a start after a crash can finish it:
// "forward" once every new file is complete, "back" once the old files are to return; then the
// target files that existed before the copy.
struct CopyDecision
{
    bool forward = true;
    QStringList existedBefore;
};

bool writeDecision(const QString& path, const CopyDecision& d)
{
    QSaveFile f(path);
    const QString text = (d.forward ? "forward\n" : "back\n") + d.existedBefore.join('\n');
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0 && f.commit();
}

std::optional<CopyDecision> readDecision(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || (lines.front() != "forward" && lines.front() != "back"))
        return std::nullopt;
    CopyDecision d;
    d.forward = lines.takeFirst() == "forward";
    d.existedBefore = lines;
    return d;
}

} // namespace

QStringList RaceFiles::targetPaths(const QString& raceName) const
{
    QStringList out;
    for (const QString& t : raceFiles(raceName))
        out << m_folder.resolve(t);
    return out;
}

QString RaceFiles::decisionPath(const QString& raceName) const
{
    return m_folder.resolve(marker(raceName) + ".saving");
}

std::optional<QString> RaceFiles::copyRace(const QString& from, const QString& to) const
{
    if (from.compare(to, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    finishInterruptedCopy(to);
    const QStringList sources = raceFiles(from);
    const QStringList targets = targetPaths(to);

    // Every new file is complete beside its target before any target is touched.
    QStringList temps;
    auto removeTemps = [&] {
        for (const QString& t : temps)
            QFile::remove(t);
    };
    for (int i = 0; i < sources.size(); ++i) {
        const QString temp = copyPath(targets[i]);
        QFile::remove(temp);
        if (!QFile::copy(m_folder.resolve(sources[i]), temp)) {
            removeTemps();
            return QString("Save As failed: \"%1\" could not be copied to \"%2\". Nothing was changed.")
                .arg(sources[i], fileNameOf(targets[i]));
        }
        temps << temp;
    }
    CopyDecision decision;
    for (const QString& t : targets)
        if (QFileInfo::exists(t))
            decision.existedBefore << fileNameOf(t);
    if (!writeDecision(decisionPath(to), decision)) {
        removeTemps();
        return QString("Save As failed: \"%1\" could not be written. Nothing was changed.")
            .arg(fileNameOf(decisionPath(to)));
    }
    return replaceWithCopies(to, decision.existedBefore);
}

std::optional<QString> RaceFiles::replaceWithCopies(const QString& to, const QStringList& existedBefore) const
{
    const QStringList targets = targetPaths(to);
    auto failed = [&](const QString& file) {
        // From here on a crash, too, ends with the old race back.
        writeDecision(decisionPath(to), {false, existedBefore});
        const QStringList lost = putBackOldFiles(to, existedBefore);
        QString text = QString("Save As failed: \"%1\" could not be replaced.").arg(file);
        if (lost.isEmpty())
            return text + " Nothing was changed.";
        return text +
               QString(" These files of %1 could not be put back; rename them without \".replaced\":\n%2")
                   .arg(to, lost.join("\n"));
    };
    // The old files go aside, then the new ones take their places; a target whose copy has
    // already taken its place is left as it is.
    for (const QString& t : targets) {
        if (!QFileInfo::exists(copyPath(t)) || !QFileInfo::exists(t))
            continue;
        QFile::remove(asidePath(t));
        if (!renameFile(t, asidePath(t)))
            return failed(fileNameOf(t));
    }
    for (const QString& t : targets) {
        if (QFileInfo::exists(copyPath(t)) && !renameFile(copyPath(t), t))
            return failed(fileNameOf(t));
    }
    // The old files go before the decision does: without it they would be put back.
    for (const QString& t : targets)
        QFile::remove(asidePath(t));
    QFile::remove(decisionPath(to));
    return std::nullopt;
}

QStringList RaceFiles::putBackOldFiles(const QString& to, const QStringList& existedBefore) const
{
    QStringList lost;
    for (const QString& t : targetPaths(to)) {
        if (QFileInfo::exists(asidePath(t))) {
            QFile::remove(t);
            if (!renameFile(asidePath(t), t))
                lost << fileNameOf(asidePath(t));
        } else if (!existedBefore.contains(fileNameOf(t), Qt::CaseInsensitive)) {
            QFile::remove(t); // a new file where the race had none
        }
        QFile::remove(copyPath(t));
    }
    if (lost.isEmpty())
        QFile::remove(decisionPath(to));
    return lost;
}

void RaceFiles::finishInterruptedCopy(const QString& raceName) const
{
    const std::optional<CopyDecision> decision = readDecision(decisionPath(raceName));
    if (!decision) {
        // Cut short while copying: the race was never touched.
        for (const QString& t : targetPaths(raceName))
            QFile::remove(copyPath(t));
        return;
    }
    if (decision->forward)
        replaceWithCopies(raceName, decision->existedBefore);
    else
        putBackOldFiles(raceName, decision->existedBefore);
}

QString RaceFiles::provisionPath(const QString& raceName) const
{
    return m_folder.resolve(marker(raceName) + ".creating");
}

std::optional<QString> RaceFiles::createProvisionalRace(const QString& raceName, QStringList* created) const
{
    // The files about to be made are named before any is: those are the ones to take away.
    QStringList missing;
    for (const QString& f : raceFiles(raceName))
        if (!m_folder.exists(f))
            missing << f;
    QSaveFile list(provisionPath(raceName));
    if (!list.open(QIODevice::WriteOnly) || list.write(missing.join('\n').toUtf8()) < 0 || !list.commit())
        return QString("The race %1 cannot be created: \"%2\" could not be written.")
            .arg(raceName, fileNameOf(provisionPath(raceName)));
    auto error = createRace(raceName, created);
    if (error)
        QFile::remove(provisionPath(raceName));
    return error;
}

void RaceFiles::keepCreatedRace(const QString& raceName) const
{
    QFile::remove(provisionPath(raceName));
}

void RaceFiles::discardCreatedRace(const QString& raceName) const
{
    QFile list(provisionPath(raceName));
    if (!list.open(QIODevice::ReadOnly))
        return;
    const QStringList files = QString::fromUtf8(list.readAll()).split('\n', Qt::SkipEmptyParts);
    list.close();
    // The marker goes first: a race without it is no race, whatever else is left.
    QStringList ordered = files;
    if (ordered.removeAll(marker(raceName)) > 0)
        ordered.prepend(marker(raceName));
    if (removeRaceFiles(raceName, ordered).isEmpty())
        list.remove();
}

void RaceFiles::finishInterruptedWork() const
{
    static const QRegularExpression endOfRaceName("[ .]");
    const QStringList leftovers = {"*.saving", "*.copying", "*.replaced", "*.creating"};
    QStringList races;
    for (const QString& f : QDir(m_folder.path()).entryList(leftovers, QDir::Files)) {
        const QString race = f.left(f.indexOf(endOfRaceName));
        if (!race.isEmpty() && !races.contains(race, Qt::CaseInsensitive))
            races << race;
    }
    for (const QString& race : races) {
        finishInterruptedCopy(race);
        try {
            discardCreatedRace(race);
        } catch (const HkError&) {
            // A list naming Pinewood's files is refused; that must not stop the start.
        }
    }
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
    auto refuse = [&](const QString& character) {
        dialogs.notice(QString("The name %1 cannot be used: a race name may not hold the character %2.\n"
                               "Nothing was changed.")
                           .arg(name, character));
        return std::nullopt;
    };
    const int sep = std::max(name.lastIndexOf('\\'), name.lastIndexOf('/'));
    // A typed name with a folder in it is no name a race can have; only a picked file's folder
    // is taken off.
    if (sep >= 0 && !pickedInDialog)
        return refuse(name.at(sep));
    if (sep >= 0) {
        if (!folder.contains(QString(text).replace('\\', '/')))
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
        if (c.unicode() < 32 || unpaired || QString(":*?\"<>|").contains(c))
            return refuse(c.unicode() < 32 || unpaired ? QString("with code %1").arg(c.unicode())
                                                       : QString(c));
    }
    return name;
}
