#include "RaceFiles.h"

#include "core/Dialogs.h"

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

std::optional<QString> RaceFiles::createRace(const QString& raceName) const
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
        for (const QString& c : created)
            QFile::remove(c);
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
        created << target;
    }
    return std::nullopt;
}

std::optional<QString> RaceFiles::copyRace(const QString& from, const QString& to) const
{
    if (from.compare(to, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    const QStringList sources = raceFiles(from);
    const QStringList targets = raceFiles(to);
    QStringList temps;
    auto undo = [&] {
        for (const QString& t : temps)
            QFile::remove(t);
    };
    for (int i = 0; i < sources.size(); ++i) {
        const QString temp = m_folder.resolve(targets[i]) + ".copying";
        QFile::remove(temp);
        if (!QFile::copy(m_folder.resolve(sources[i]), temp)) {
            undo();
            return QString("Save As failed: \"%1\" could not be copied to \"%2\". Nothing was changed.")
                .arg(sources[i], targets[i]);
        }
        temps << temp;
    }
    for (int i = 0; i < targets.size(); ++i) {
        const QString target = m_folder.resolve(targets[i]);
        QFile::remove(target);
        if (!QFile::rename(temps[i], target)) {
            undo();
            return QString("Save As failed: \"%1\" could not be written.").arg(targets[i]);
        }
    }
    return std::nullopt;
}

QStringList RaceFiles::deleteRace(const QString& raceName) const
{
    QStringList files = DataFolder::templateTableFiles();
    for (QString& f : files)
        f = raceName + " " + f;
    files << raceName + " racers.txt" << raceName + " heats.txt" << marker(raceName);
    QStringList failed;
    for (const QString& f : files) {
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
    if (name.size() > 8) {
        name = name.left(8);
        dialogs.notice("The name you use is limited to 8 characters.\n\n   The name that will be used is " + name);
    }
    if (name.isEmpty()) {
        dialogs.notice("A race needs a name. Nothing was changed.");
        return std::nullopt;
    }
    for (const QChar c : name) {
        if (c.unicode() < 32 || QString(":*?\"<>|").contains(c)) {
            dialogs.notice(QString("The name %1 cannot be used: a race name may not hold the character %2.\n"
                                   "Nothing was changed.")
                               .arg(name, c.unicode() < 32 ? QString("with code %1").arg(c.unicode())
                                                           : QString(c)));
            return std::nullopt;
        }
    }
    return name;
}
