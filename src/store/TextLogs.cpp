/*
 * Builds the racer and heat text logs from the open race and writes each file whole. Lines are
 * plain text joined by commas, each ended with CR LF. They are encoded through Cp1252 on Windows
 * and as UTF-8 elsewhere. WriteTextLogs queries the store, formats each row with the line helpers,
 * and writes the racer log before the heat log.
 */
#include "TextLogs.h"

#include "Cp1252.h"
#include "DataFolder.h"
#include "RaceOrder.h"
#include "RaceSettings.h"
#include "RaceStore.h"
#include "core/HkError.h"

#include <QSaveFile>
#include <QSqlQuery>

namespace {

QByteArray encodeLine(const QString& line)
{
#ifdef Q_OS_WIN
    return Cp1252::encode(line) + "\r\n";
#else
    return line.toUtf8() + "\r\n";
#endif
}

// A short write counts as a failure, like a failed open or commit. Because QSaveFile renames on
// commit, the log already on disk stays as it was.
void writeWhole(const QString& path, const QByteArray& content)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.commit())
        throw HkError(QString("The text log \"%1\" could not be written (%2).\n"
                              "Close any program that has it open; it is written again after the next heat.")
                          .arg(path, f.errorString()));
}

} // namespace

QString TextLogs::timeText(double seconds)
{
    // The 7 is a minimum width: 1.5 gives " 1.5000", while 123.4 gives "123.4000", which is eight
    // characters.
    return QString::asprintf("%7.4f", seconds);
}

QString TextLogs::racerHeader(const QStringList& groupNames)
{
    // value() yields empty text for a missing name, so a race with fewer than three group rows
    // still gets every column.
    return "LastName, FirstName, CarNum," + groupNames.value(0) + ", " + groupNames.value(1) + ", " +
           groupNames.value(2) + ", Misc, AvgTime, HeatsRun";
}

QString TextLogs::racerLine(const RacerRow& r)
{
    const QString car = r.CAR_NUM ? QString::number(*r.CAR_NUM) : QString();
    return r.FIRST + "," + r.LAST + ", " + car + ", " + r.GROUP1 + ", " + r.GROUP2 + ", " + r.GROUP3 + ", " +
           r.MISC + timeText(r.R_AVG) + "," + QString::number(r.HEATS_RUN);
}

QString TextLogs::heatHeader()
{
    return "CarNum, Lane - in order run, Time";
}

QString TextLogs::heatLine(const HeatRow& h)
{
    return QString::number(h.CAR_NUM) + ",  " + QString::number(h.LANE) + "," + timeText(h.TIME);
}

void TextLogs::WriteTextLogs(const RaceStore& store, const DataFolder& folder)
{
    QStringList groupNames;
    // Only the first three group rows name the header columns, in the order rows() gives them.
    for (const GroupRow& row : store.group().rows().mid(0, 3))
        groupNames << row.G_NAME;

    QByteArray racers = encodeLine(racerHeader(groupNames));
    // Running racers in speed order: those with a heat waiting first, each part fastest first.
    QSqlQuery q = store.exec(QString("SELECT %1 FROM Racers WHERE RUNNING ORDER BY %2")
                                 .arg(RaceStore::racerColumns(), RaceOrder::speedSql()));
    while (q.next())
        racers += encodeLine(racerLine(RaceStore::readRacer(q)));

    QByteArray heats = encodeLine(heatHeader());
    // Within each car, rows follow RecordID, which is the order they were inserted.
    QSqlQuery h = store.exec("SELECT CAR_NUM, LANE, TIME FROM Heats ORDER BY CAR_NUM, RecordID");
    while (h.next())
        heats += encodeLine(heatLine({0, h.value(0).toInt(), h.value(1).toInt(), h.value(2).toDouble()}));

    // If the racer log cannot be written, the error is thrown before the heat log is touched.
    writeWhole(folder.resolve(racerLogName(store.raceName())), racers);
    writeWhole(folder.resolve(heatLogName(store.raceName())), heats);
}
