#include "operations/GroupTablePortMemory.h"
#include "operations/RaceBoard.h"
#include "operations/RaceHeat.h"
#include "operations/RaceRecalculation.h"
#include "operations/RaceSession.h"
#include "operations/ReRacing.h"
#include "support/HeldPort.h"
#include "support/RaceStoreSql.h"
#include "support/ResultBlock.h"
#include "support/StandingsFixture.h"
#include "timer/TimerLink.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// The race loop of one program run on the fixture's data folder: a session, its recalculation,
// a heat link that never reaches a port, and a board that follows them.
struct Run
{
    std::unique_ptr<RaceSession> session;
    std::unique_ptr<RaceRecalculation> recalc;
    std::unique_ptr<GroupTablePortMemory> memory;
    std::unique_ptr<TimerLink> timer;
    std::unique_ptr<RaceHeat> heat;
    std::unique_ptr<ReRacing> reRacing;
    std::unique_ptr<RaceBoard> board;

    Run(const QString& folder, Dialogs& dialogs, std::unique_ptr<RaceSession> open = nullptr)
    {
        session = open ? std::move(open) : std::make_unique<RaceSession>(DataFolder(folder), dialogs);
        if (session->RaceName().isEmpty())
            session->OpenDataFiles("Pinewood");
        session->settings().TieTime = 1.0;
        session->settings().EndTime = 7;
        recalc = std::make_unique<RaceRecalculation>(*session);
        memory = std::make_unique<GroupTablePortMemory>(folder);
        timer = std::make_unique<TimerLink>(dialogs, *memory, [] { return std::make_unique<HeldPort>(); });
        heat = std::make_unique<RaceHeat>(*session, *timer);
        reRacing = std::make_unique<ReRacing>(*recalc);
        recalc->refreshRecord();
        board = std::make_unique<RaceBoard>(*session, *recalc, *heat);
    }

    // The display pass over "lane:seconds" finishers of the lowest scheduled heat: the board's
    // results while the race page shows them.
    QStringList show(const QStringList& finishes)
    {
        heat->loadLineup();
        timer->TimerReply() = resultBlock(finishes);
        heat->showResults();
        heat->resultsShown();
        const auto s = board->snapshot();
        return QStringList{QString::number(s->resultsHeat)} + rows(*s);
    }

    // The accept pass, then what the program does after every heat.
    void accept(int okLaneMask = 63)
    {
        heat->accept(okLaneMask);
        recalc->refreshRecord();
        session->CaptionCalculate(TimerLaneFacts{});
    }

    static QStringList rows(const RaceBoard::Snapshot& s)
    {
        QStringList out;
        for (const RaceBoard::Result& r : s.results)
            out << QStringList{r.position, r.lane, r.car, r.name, r.time, r.diff}.join('|');
        return out;
    }

    // The heat number and its rows as the board has them now.
    QStringList results()
    {
        const auto s = board->snapshot();
        return QStringList{QString::number(s->resultsHeat)} + rows(*s);
    }
};

// Six lanes with the widest names the fields hold: "car|first|last".
const QStringList Racers{
    "11|WWWWWWWWWWWWWWW|WWWWWWWWWWWWWWW",
    "12|Björn|Ødegård",
    "13|ＷＷＷ|ＷＷＷ",
    "14|.Pace|Car",
    "15|Sophia|Andersen",
    "99999|Mia|Lee",
    "21|Ann|One",
    "22|Bob|Two",
    "23|Cy|Three",
    "24|Di|Four",
};

struct BoardRig : StandingsFixture
{
    std::unique_ptr<Run> run;

    BoardRig()
    {
        for (const QString& r : Racers)
            addRacer(r);
        session->settings().LanesUsedMask = 0b111111;
        session->StoreUserSettings();
        run = std::make_unique<Run>(dir.path(), dialogs, std::move(session));
    }

    RaceStore& store() { return run->session->store(); }

    // "car|heat|lane": the racer waits in that heat and lane.
    void schedule(const QStringList& entries)
    {
        RaceStoreSql::seat(store(), entries);
        run->session->CaptionCalculate(TimerLaneFacts{});
    }

    // The program started again on the same folder.
    Run restart()
    {
        run.reset();
        return Run(dir.path(), dialogs);
    }
};

// Heat 1: six cars; heat 2: three cars; heat 3: one car.
const QStringList Schedule{"11|1|1",    "12|1|2", "13|1|3", "14|1|4", "15|1|5",
                           "99999|1|6", "21|2|1", "22|2|2", "23|2|3", "24|3|1"};

} // namespace

class TestRaceBoard : public QObject
{
    Q_OBJECT
private slots:
    // What the race page showed of the last heat is what a board opened afterwards reads from
    // the store: after a restart, or a board started late, with ties, a record, a car without
    // a time and lanes run again at once.
    void lastHeatFromTheStore_data()
    {
        QTest::addColumn<QList<QStringList>>("blocks"); // heats run in turn, all lanes accepted
        QTest::addColumn<QStringList>("expected");      // what the board shows after the restart

        const QStringList heat1{"2:2.9120", "1:2.9125", "3:3.1000", "6:3.2", "4:3.3", "5:3.4"};
        QTest::newRow("the first heat: ties, no record")
            << QList<QStringList>{heat1}
            << QStringList{"1",
                           " 1|2|12|Björn Ødegård|2.9120|",
                           "Tie|1|11|WWWWWWWWWWWWWWW WWWWWWWWWWWWWWW|2.9125|0.0005",
                           " 3|3|13|ＷＷＷ ＷＷＷ|3.1000|0.1875",
                           " 4|6|99999|Mia Lee|3.2000|0.1000",
                           " 5|4|14|.Pace Car|3.3000|0.1000",
                           " 6|5|15|Sophia Andersen|3.4000|0.1000"};
        QTest::newRow("a record and a car without a time")
            << QList<QStringList>{heat1, {"3:2.9000", "1:3.0000"}}
            << QStringList{"2", " 1|3|23|Cy Three|2.9000|Record", " 2|1|21|Ann One|3.0000|0.1000",
                           "dnf|2|22|Bob Two||"};
        QTest::newRow("lanes run again at once")
            << QList<QStringList>{heat1, {"3:3.0000", "1:3.1000", "2:3.2000"}, {"2:2.9000"}}
            << QStringList{"2", " 1|2|22|Bob Two|2.9000|Record"};
    }
    void lastHeatFromTheStore()
    {
        QFETCH(QList<QStringList>, blocks);
        QFETCH(QStringList, expected);
        BoardRig rig;
        rig.schedule(Schedule);
        QStringList shown;
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            shown = rig.run->show(blocks[i]);
            // The second block of three: lane 2 runs again.
            rig.run->accept(blocks.size() == 3 && i == 1 ? 0b101 : 63);
        }
        QCOMPARE(shown, expected);
        // Accepted: the same, now read from the store.
        QCOMPARE(rig.run->results(), expected);

        Run later = rig.restart();
        QCOMPARE(later.results(), expected);
        const auto s = later.board->snapshot();
        QVERIFY(!s->standings.isEmpty());
        QVERIFY(s->standings.first().place.trimmed().startsWith(u'1'));
    }

    // Results taken away are gone from the board at once: a car re-raced, a lane cleared, a
    // heat whose every result is gone gives way to the heat before, and nothing is shown once
    // no result is left.
    void resultsRemoved()
    {
        BoardRig rig;
        rig.schedule(Schedule);
        rig.run->show({"1:3.0000", "2:3.1000", "3:3.2000", "4:3.3000", "5:3.4000", "6:3.5000"});
        rig.run->accept();
        rig.run->show({"3:2.9000", "1:3.0000", "2:3.1000"});
        rig.run->accept();
        RaceBoard& board = *rig.run->board;
        QCOMPARE(board.snapshot()->resultsHeat, 2);

        QSignalSpy changed(&board, &RaceBoard::changed);
        QVERIFY(rig.run->reRacing->begin());
        QVERIFY(rig.run->reRacing->reRace(23, 3));
        QTRY_VERIFY(!changed.isEmpty());
        QCOMPARE(rig.run->results(),
                 (QStringList{"2", " 1|1|21|Ann One|3.0000|", " 2|2|22|Bob Two|3.1000|0.1000"}));

        QCOMPARE(rig.run->reRacing->removeLane(2).refusal, ReRacing::LaneRefusal::None);
        QCOMPARE(rig.run->results(), (QStringList{"2", " 1|1|21|Ann One|3.0000|"}));

        QVERIFY(rig.run->reRacing->reRace(21, 1));
        // Heat 2 has no result left: heat 1 without its lane 2.
        QCOMPARE(rig.run->results(),
                 (QStringList{"1", " 1|1|11|WWWWWWWWWWWWWWW WWWWWWWWWWWWWWW|3.0000|",
                              " 2|3|13|ＷＷＷ ＷＷＷ|3.2000|0.2000", " 3|4|14|.Pace Car|3.3000|0.1000",
                              " 4|5|15|Sophia Andersen|3.4000|0.1000", " 5|6|99999|Mia Lee|3.5000|0.1000"}));

        RaceStoreSql::exec(rig.store(), "DELETE FROM Heats");
        rig.run->session->CaptionCalculate(TimerLaneFacts{});
        QCOMPARE(rig.run->results(), QStringList{"0"});
    }

    // The heat on deck is the next one scheduled after the heat on the track, never a number
    // past the last one or in a gap.
    void deckHeatExists_data()
    {
        QTest::addColumn<QStringList>("schedule");
        QTest::addColumn<bool>("resultsShown"); // the lowest heat has run and shows its results
        QTest::addColumn<int>("track");
        QTest::addColumn<int>("deck");
        QTest::addColumn<QList<int>>("deckCars");
        QTest::newRow("two heats") << QStringList{"11|1|1", "12|2|1", "13|2|2"} << false << 1 << 2
                                   << QList<int>{12, 13};
        QTest::newRow("one heat") << QStringList{"11|1|1", "12|1|2"} << false << 1 << 0 << QList<int>{};
        QTest::newRow("a gap") << QStringList{"11|4|1", "12|9|3"} << false << 4 << 9 << QList<int>{12};
        QTest::newRow("the last heat shows results")
            << QStringList{"11|3|1", "12|3|2"} << true << 3 << 0 << QList<int>{};
        QTest::newRow("results shown, one more heat")
            << QStringList{"11|3|1", "12|5|2"} << true << 3 << 5 << QList<int>{12};
        QTest::newRow("nothing scheduled") << QStringList{} << false << 0 << 0 << QList<int>{};
    }
    void deckHeatExists()
    {
        QFETCH(QStringList, schedule);
        QFETCH(bool, resultsShown);
        QFETCH(int, track);
        QFETCH(int, deck);
        QFETCH(QList<int>, deckCars);
        BoardRig rig;
        rig.schedule(schedule);
        if (resultsShown)
            rig.run->show({"1:3.0000"});
        const auto s = rig.run->board->snapshot();
        QCOMPARE(s->trackHeat, track);
        QCOMPARE(s->deckHeat, deck);
        QList<int> cars;
        for (const RaceBoard::Car& c : s->deckCars)
            cars << c.car;
        QCOMPARE(cars, deckCars);
        for (const RaceBoard::ScheduledHeat& h : s->schedule)
            QVERIFY(h.heat > 0 && !h.cars.isEmpty());
    }

    // A heat whose number a new period has given again is still shown, without the number.
    void heatNumberGivenAgain()
    {
        BoardRig rig;
        rig.schedule({"21|1|1", "22|1|2"});
        rig.run->show({"2:3.1000", "1:3.2000"});
        rig.run->accept();
        rig.schedule({"21|1|2", "22|1|1"});
        Run later = rig.restart();
        QCOMPARE(later.results(),
                 (QStringList{"0", " 1|2|22|Bob Two|3.1000|", " 2|1|21|Ann One|3.2000|0.1000"}));
    }
};

QTEST_GUILESS_MAIN(TestRaceBoard)
#include "test_race_board.moc"
