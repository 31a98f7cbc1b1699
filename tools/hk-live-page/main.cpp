// Runs half a period of a made-up race through the race loop, opens the race again as a new
// start of the program would, and writes each live results page as it is then served into the
// folder given (live-now.html, live-standings.html, ...).
#include "core/Dialogs.h"
#include "operations/GroupTablePortMemory.h"
#include "operations/RaceBoard.h"
#include "operations/RaceHeat.h"
#include "operations/RaceRecalculation.h"
#include "operations/RaceSession.h"
#include "racing/TimerLaneFacts.h"
#include "store/DataFolder.h"
#include "store/RaceStore.h"
#include "timer/TimerLink.h"
#include "web/LiveResultsPages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <memory>

namespace {

// Nothing here asks the operator anything; a question would be a fault of the made-up race.
class NoQuestions : public Dialogs
{
public:
    void notice(const QString&) override {}
    void critical(const QString& text) override { QTextStream(stderr) << text << "\n"; }
    Button confirm(const QString& text, const QList<Button>& buttons) override
    {
        QTextStream(stderr) << "unexpected question: " << text << "\n";
        return buttons.value(0);
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> openFile(const FileDialog&) override { return {}; }
    QStringList openFiles(const FileDialog&) override { return {}; }
    std::optional<QString> saveFile(const FileDialog&) override { return {}; }
};

struct Entry
{
    int car;
    const char* first;
    const char* last;
    const char* den;
};

// Four heats of six, with the widest names the fields hold among them.
const Entry Racers[] = {
    {101, "Liam", "Walker", "Wolf"},
    {102, "Zoë", "Ångström", "Bear"},
    {103, "Björn", "Ødegård", "Lion"},
    {104, "Sophia", "Andersen", "Wolf"},
    {105, "Noah", "Kim", "Bear"},
    {99999, "Ava", "Martinez", "Lion"},
    {107, "Ethan", "Brooks", "Wolf"},
    {108, "Mia", "Johansson", "Bear"},
    {109, "WWWWWWWWWWWWWWW", "WWWWWWWWWWWWWWW", "Lion"},
    {110, "Lucas", "Nguyen", "Wolf"},
    {111, "Emma", "O'Brien", "Bear"},
    {112, "Oliver", "Schmidt", "Lion"},
    {113, "Isabella", "Rossi", "Wolf"},
    {114, "James", "Fischer", "Bear"},
    {115, "Charlotte", "Dubois", "Lion"},
    {116, "Henry", "Larsen", "Wolf"},
    {117, "Amelia", "Novak", "Bear"},
    {118, "Jack", "Murphy", "Lion"},
    {119, "Harper", "Silva", "Wolf"},
    {120, "Leo", "Svensson", "Bear"},
    {121, "Ella", "Kowalski", "Lion"},
    {122, "Mason", "Clark", "Wolf"},
    {123, "Zoe", "Becker", "Bear"},
    {124, "Owen", "Tanaka", "Lion"},
};

// A result block as the timer sends it: "#lane" and the time in ten-thousandths, by finish.
QByteArray block(const QList<QPair<int, int>>& finishes)
{
    QByteArray b;
    for (const auto& [lane, time] : finishes)
        b += "#" + QByteArray::number(lane) + " \r " + QByteArray::number(time) + " \r";
    return b + "!";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: hk-live-page <folder for the pages>\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir data;
    if (!out.exists() || !data.isValid())
        return 1;
    qputenv("HEATKEEPER_DATA_DIR", data.path().toUtf8());
    DataFolder(data.path()).ensureInstalled();
    NoQuestions dialogs;
    GroupTablePortMemory memory(data.path());

    {
        RaceSession session(DataFolder(data.path()), dialogs);
        session.OpenDataFiles("Pinewood");
        session.settings().LanesUsedMask = 0b111111;
        session.settings().AnnounceStyle = 1;
        session.StoreUserSettings();
        RaceStore& store = session.store();
        std::vector<ScheduleEntry> schedule;
        int i = 0;
        for (const Entry& e : Racers) {
            RacerRow r;
            r.CAR_NUM = e.car;
            r.FIRST = QString::fromUtf8(e.first);
            r.LAST = QString::fromUtf8(e.last);
            r.GROUP1 = e.den;
            r.RUNNING = true;
            schedule.push_back({store.insertRacer(r), i % 6 + 1, i / 6 + 1, false});
            ++i;
        }
        store.storeSchedule(schedule);
        RaceRecalculation recalc(session);
        recalc.publish(RaceRecalculation::Sender::Other, recalc.rebuild());
        session.CaptionCalculate(TimerLaneFacts{});

        TimerLink timer(dialogs, memory);
        RaceHeat heat(session, timer);
        const QList<QList<QPair<int, int>>> blocks{
            {{3, 28412}, {1, 28733}, {6, 28741}, {2, 29105}, {5, 30250}, {4, 31877}},
            {{2, 27954}, {5, 27958}, {1, 28390}, {6, 29012}, {4, 29847}, {3, 33120}},
        };
        for (const auto& finishes : blocks) {
            heat.loadLineup();
            timer.TimerReply() = block(finishes);
            heat.showResults();
            heat.resultsShown();
            heat.accept(63);
            recalc.refreshRecord();
            session.CaptionCalculate(TimerLaneFacts{});
        }
    }

    // The program started again: everything on the pages now comes from the store.
    RaceSession session(DataFolder(data.path()), dialogs);
    session.OpenDataFiles("Pinewood");
    // The grouping's name, which the program takes from the race's group rows as it opens it.
    session.setCategoryNames({"Dens", "", ""});
    RaceRecalculation recalc(session);
    recalc.refreshRecord();
    session.CaptionCalculate(TimerLaneFacts{});
    TimerLink timer(dialogs, memory);
    RaceHeat heat(session, timer);
    RaceBoard board(session, recalc, heat);
    const auto snapshot = board.snapshot();
    for (const QString& path : LiveResultsPages::paths()) {
        const QString name = path == "/" ? "now" : path.mid(1);
        QFile file(out.filePath("live-" + name + ".html"));
        if (!file.open(QIODevice::WriteOnly) || file.write(*LiveResultsPages::render(path, *snapshot)) < 0)
            return 1;
    }
    return 0;
}
