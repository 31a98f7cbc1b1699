#include "core/Dialogs.h"
#include "operations/RaceHeat.h"
#include "screens/widgets/HeatGrid.h"
#include "support/HeldPort.h"
#include "support/RaceRig.h"
#include "support/RaceStoreSql.h"
#include "support/ResultBlock.h"
#include "support/ScheduleText.h"
#include "timer/TimerProtocol.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <bit>

namespace {

using Button = Dialogs::Button;

// What an operator does and sees on the race page.
template <class Base> struct OnTheRacePage : Base
{
    using Base::Base;
    using Base::race;
    using Base::store;

    // "Run Heat": the heat is on the track, waiting for its results.
    void startHeat()
    {
        race->btRunHeat->click();
        QCOMPARE(race->heat().state(), RaceHeat::State::Waiting);
        QVERIFY(race->btCancelRace->isVisible() && !race->btRunHeat->isVisible());
    }

    // "Run Heat" and the timer's results on the page.
    void runHeat()
    {
        race->btRunHeat->click();
        QTRY_COMPARE_WITH_TIMEOUT(race->heat().state(), RaceHeat::State::ResultsShown, 10000);
    }

    QStringList heatRows() { return resultText(store()); }

    // The car scheduled in each lane of the lowest heat, lane order.
    QMap<int, int> carsByLane()
    {
        QMap<int, int> out;
        for (const RacerRow& r : race->heat().loadLineup().racers)
            out.insert(*r.LANE, *r.CAR_NUM);
        return out;
    }

    QStringList resultCells(int row)
    {
        QStringList out;
        for (int c : {0, 1, 2, 3, 4, 6})
            out << race->HGResults->cell(row, c);
        return out;
    }
};

// The race of most tests: korvex-sim as the timer.
struct LoopRig : OnTheRacePage<ScheduledRig>
{
    using OnTheRacePage::OnTheRacePage;
    int timesSent(const QByteArray& line) { return int(sim->received().count(line + "\r")); }
};

struct HeldRig : OnTheRacePage<Rig>
{
    // lanesUsedMask 0 keeps the lanes the timer gave.
    explicit HeldRig(int cars, int lanesUsedMask = 0) : OnTheRacePage(false)
    {
        if (!race)
            return;
        form->timer().setPortFactory([] { return std::make_unique<HeldPort>(); });
        form->timer().CheckForSerial();
        if (lanesUsedMask) {
            form->timer().settings().TimerLaneMask = lanesUsedMask;
            form->timer().settings().TimerLaneCount = std::popcount(unsigned(lanesUsedMask));
            hk->session().settings().LanesUsedMask = lanesUsedMask;
            form->CaptionCalculate();
        }
        addRacers(cars, true);
        hk->session().refreshEntryCounts();
        race->btCreateRuns->click();
        dialogs.clear();
    }
    HeldPort& port() { return static_cast<HeldPort&>(form->timer().port()); }
    int timesSent(const QByteArray& line) { return int(port().written.count(line + "\r")); }
};

// Racers as wide as their fields let them be, six lanes of them per heat.
void addWidestRacers(RaceStore& store, int count)
{
    const QStringList first{QString(15, 'W'), QString::fromUtf8("ＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷ"),
                            QString::fromUtf8("Björn"), QString(15, 'M'), "Maximilian-Jose"};
    const QStringList last{QString(15, 'W'), QString::fromUtf8("ＭＭＭＭＭＭＭＭＭＭＭＭＭＭＭ"),
                           QString::fromUtf8("Ødegård"), QString(15, 'M'), "Vanderbilt-Smit"};
    for (int i = 0; i < count; ++i) {
        RacerRow r;
        r.CAR_NUM = 99999 - i;
        r.FIRST = first[i % first.size()];
        r.LAST = last[i % last.size()];
        r.MISC = i % 2 ? QString(35, 'W') : QString();
        r.GROUP1 = "WWWWW";
        r.RUNNING = true;
        store.insertRacer(r);
    }
}

// Where a cell's text lacks room in the grid as it is on screen: cut by the cell's edge (the
// view then elides it) or by the page, or a row too low for its line. Empty when it fits.
QString cellCut(const QWidget* page, const HeatGrid* grid, int row, int column)
{
    const QString text = grid->cell(row, column);
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    // The margin the item view keeps on either side of a cell's text.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const QFontMetrics fm(grid->font());
    const QString where = QString("row %1 column %2 \"%3\": ").arg(row).arg(column).arg(text);
    if (fm.horizontalAdvance(text) + 2 * margin > cell.width())
        return where +
               QString("%1 px of text in a %2 px cell").arg(fm.horizontalAdvance(text)).arg(cell.width());
    if (fm.height() > cell.height())
        return where + "too low";
    const QRect onPage(grid->viewport()->mapTo(page, cell.topLeft()), cell.size());
    if (!grid->viewport()->rect().contains(cell) || !page->rect().contains(onPage))
        return where + QString("off the page at %1,%2").arg(onPage.x()).arg(onPage.y());
    return {};
}

// Where the ready grid differs from the heat given in lane order, shown greyed under "Next:
// heat n" as the next heat between heats, or as "Run Heat" shows it. Empty when it matches.
QString readyGridDiff(const RaceScreen& race, int heat, const std::vector<RacerRow>& cars, bool preview)
{
    const HeatGrid* grid = race.HGReady;
    QStringList diffs;
    if (!grid->isVisibleTo(&race) || race.HGResults->isVisibleTo(&race))
        diffs << "ready grid not the one shown";
    if (race.readyGridIsPreview() != preview)
        diffs << "preview flag";
    if (preview) {
        if (grid->cell(0, 0) != RaceScreen::nextHeatCaption(heat) || grid->columnSpan(0, 0) != 4)
            diffs << "caption " + grid->cell(0, 0);
    } else if (grid->cell(0, 0) != "Ln" || grid->cell(0, 2) != "Name" || grid->columnSpan(0, 0) != 1) {
        diffs << "header " + grid->cell(0, 0);
    }
    QMap<int, RacerRow> byLane;
    for (const RacerRow& r : cars)
        byLane.insert(*r.LANE, r);
    for (int lane = 1; lane <= 6; ++lane) {
        const bool used = byLane.contains(lane);
        const QStringList want{" " + QString::number(lane),
                               used ? QString::asprintf("%4d", *byLane[lane].CAR_NUM) : QString(),
                               used ? byLane[lane].FIRST + " " + byLane[lane].LAST : QString("None")};
        const QStringList got{grid->cell(lane, 0), grid->cell(lane, 1), grid->cell(lane, 2)};
        if (got != want)
            diffs << QString("lane %1: %2").arg(lane).arg(got.join('|'));
        const QColor ink = grid->item(lane, 2)->foreground().color();
        if ((ink == QColor(Qt::black)) == preview)
            diffs << QString("lane %1 in %2").arg(lane).arg(ink.name());
    }
    return diffs.join("; ");
}

// What of the race page's band is cut: every counter and shown button whole, inside the band
// and clear of the others; a heading or the picture whole or given way entirely.
QString bandCut(const RaceScreen& race)
{
    QStringList cuts;
    QList<const QWidget*> shown;
    const QRect band = race.Panel6->contentsRect();
    for (const QWidget* w : race.Panel6->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&race))
            continue;
        const bool mayGiveWay = w == race.Label17 || w == race.Label18 || w == race.Image3;
        if (mayGiveWay && w->width() == 0)
            continue;
        const QString name = w->objectName();
        // A label's hint keeps its least width: its text is what must fit.
        const auto* label = qobject_cast<const QLabel*>(w);
        const int need = !label                    ? w->minimumSizeHint().width()
                         : label->text().isEmpty() ? label->pixmap().width()
                                                   : label->fontMetrics().horizontalAdvance(label->text()) +
                                                         w->width() - label->contentsRect().width();
        if (w->width() < need)
            cuts << QString("%1 %2 px of %3").arg(name).arg(w->width()).arg(need);
        if (!band.contains(w->geometry()))
            cuts << name + " outside the band";
        for (const QWidget* other : shown)
            if (other->geometry().intersects(w->geometry()))
                cuts << name + " over " + other->objectName();
        shown << w;
    }
    return cuts.join("; ");
}

// Where the line along the bottom is cut: its text wider than the line, or the line off the page.
QString recordLineCut(const RaceScreen& race)
{
    const QLabel* line = race.lRecord2;
    const int text = line->fontMetrics().horizontalAdvance(line->text());
    if (text > line->contentsRect().width())
        return QString("\"%1\": %2 px of text in %3")
            .arg(line->text())
            .arg(text)
            .arg(line->contentsRect().width());
    if (!race.rect().contains(line->geometry()))
        return "off the page";
    return {};
}
} // namespace

class TestRaceLoop : public QObject
{
    Q_OBJECT
private slots:
    // A whole period on the race page with the simulator as the timer: every heat run and
    // accepted, the results stored as the timer sent them, then the end of the period.
    void wholePeriodEndToEnd()
    {
        if (!haveSim())
            QSKIP("korvex-sim needs pseudo-terminals");
        LoopRig rig(8, {"3:2.5000 1:2.6000 2:2.6005 4:2.9000", "2:2.7000 1:2.8000 3:2.9500"});
        QVERIFY(rig.race);
        QCOMPARE(rig.hk->session().progress().ScheduledCount, 8);
        QCOMPARE(rig.schedulePreviews, 1); // the schedule is shown as soon as it is made

        QStringList expected;
        const QList<QStringList> sent = {{"3:2.5000", "1:2.6000", "2:2.6005", "4:2.9000"},
                                         {"2:2.7000", "1:2.8000", "3:2.9500", "4:7.0000"}};
        for (int heat = 1; heat <= 2; ++heat) {
            const QMap<int, int> cars = rig.carsByLane();
            QCOMPARE(cars.size(), 4);
            rig.runHeat();
            QCOMPARE(rig.race->heat().state(), RaceHeat::State::ResultsShown);
            QVERIFY(rig.race->HGResults->isVisibleTo(rig.race));
            QVERIFY(rig.race->btAccept->isVisibleTo(rig.race) && rig.race->btAccept->isEnabled());
            QVERIFY(!rig.race->btRunHeat->isVisibleTo(rig.race));
            QCOMPARE(rig.race->RVHeat->text(), QString::number(heat));
            for (const QString& f : sent[heat - 1]) {
                const int lane = f.section(':', 0, 0).toInt();
                expected << QString("%1@%2=%3").arg(cars[lane]).arg(lane).arg(f.section(':', 1));
            }
            rig.race->btAccept->click();
        }
        std::sort(expected.begin(), expected.end());
        QStringList stored = rig.heatRows();
        std::sort(stored.begin(), stored.end());
        QCOMPARE(stored, expected);
        QCOMPARE(rig.timesSent("3" + QByteArray(1, char(64 + 15)) + "5A"), 2);
        QCOMPARE(rig.timesSent(TimerProtocol::pauseLine()), 0);
        QCOMPARE(rig.hk->session().progress().ScheduledCount, 0);
        QCOMPARE(rig.dialogs.texts("notice"), QStringList{RaceProgress::periodEndText(1)});
        QCOMPARE(rig.form->currentPage(), Page::Reports);
    }

    // The results grid of one heat: positions, a tie, differences and a car without a time.
    void resultsGrid()
    {
        if (!haveSim())
            QSKIP("korvex-sim needs pseudo-terminals");
        LoopRig rig(4, {"2:2.9120 1:2.9125 3:3.1000"});
        QVERIFY(rig.race);
        const QMap<int, int> cars = rig.carsByLane();
        rig.runHeat();
        const auto carText = [&](int lane) { return QString::asprintf("%4d", cars[lane]); };
        const auto name = [&](int lane) { return "Racer " + QString::number(cars[lane]); };
        QCOMPARE(rig.resultCells(0), (QStringList{"Ps", " Ln", " Car", "Name", " Time", " Diff"}));
        QCOMPARE(rig.resultCells(1), (QStringList{" 1", "  2", carText(2), name(2), "2.9120", ""}));
        QCOMPARE(rig.resultCells(2), (QStringList{"Tie", "  1", carText(1), name(1), "2.9125", "0.0005"}));
        QCOMPARE(rig.resultCells(3), (QStringList{" 3", "  3", carText(3), name(3), "3.1000", "0.1875"}));
        QCOMPARE(rig.resultCells(4).mid(0, 4), (QStringList{"dnf", "  4", carText(4), name(4)}));
        // The display pass stores nothing but which cars the block named.
        QVERIFY(rig.heatRows().isEmpty());
    }

    // Pausing leaves the heat scheduled and tells the timer to stand down; running it again
    // sends the heat start again.
    void pauseAndRunAgain()
    {
        if (!haveSim())
            QSKIP("korvex-sim needs pseudo-terminals");
        LoopRig rig(4, {}, 2500);
        QVERIFY(rig.race);
        rig.startHeat();
        rig.race->btCancelRace->click();
        QCOMPARE(rig.race->heat().state(), RaceHeat::State::Ready);
        QVERIFY(rig.race->btRunHeat->isVisible() && rig.race->btRunHeat->isEnabled());
        QVERIFY(!rig.race->btCancelRace->isVisible());
        QCOMPARE(rig.hk->session().progress().ScheduledCount, 4);
        QTRY_COMPARE(rig.timesSent(TimerProtocol::pauseLine()), 1);

        rig.runHeat();
        QCOMPARE(rig.race->heat().state(), RaceHeat::State::ResultsShown);
        QCOMPARE(rig.timesSent(TimerProtocol::heatStartLine(15)), 2);
        QVERIFY(rig.heatRows().isEmpty());
    }

    // Another page while waiting pauses the heat.
    void leavingWhileWaitingPauses()
    {
        if (!haveSim())
            QSKIP("korvex-sim needs pseudo-terminals");
        LoopRig rig(4, {}, 2500);
        QVERIFY(rig.race);
        rig.startHeat();
        rig.form->showPage(Page::Entries);
        QCOMPARE(rig.form->currentPage(), Page::Entries);
        QCOMPARE(rig.race->heat().state(), RaceHeat::State::Ready);
        QCOMPARE(rig.hk->session().progress().ScheduledCount, 4);
        QTRY_COMPARE(rig.timesSent(TimerProtocol::pauseLine()), 1);
        QVERIFY(rig.heatRows().isEmpty());
    }

    // Another page while results are shown asks: Yes stores them, No drops them and the heat
    // runs again.
    void leavingWithResultsAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes accepts") << true;
        QTest::newRow("No drops") << false;
    }
    void leavingWithResultsAsks()
    {
        QFETCH(bool, yes);
        if (!haveSim())
            QSKIP("korvex-sim needs pseudo-terminals");
        LoopRig rig(4, {"1:2.5 2:2.6 3:2.7 4:2.8"});
        QVERIFY(rig.race);
        rig.runHeat();
        rig.dialogs.answer(yes ? Button::Yes : Button::No);
        rig.form->showPage(Page::Entries);
        QCOMPARE(
            rig.dialogs.texts("confirm"),
            QStringList{"Heat 1 Results are Available! \n\"Yes\" to Accept them before leaving this screen.\n"
                        "\"No\" will require re-running Heat 1."});
        QCOMPARE(rig.race->heat().state(), RaceHeat::State::Ready);
        QCOMPARE(rig.heatRows().size(), yes ? 4 : 0);
        QCOMPARE(rig.hk->session().progress().ScheduledCount, yes ? 0 : 4);
        if (!yes) {
            rig.form->showPage(Page::Race);
            QCOMPARE(rig.carsByLane().size(), 4);
        }
    }

    // Closing the program while results are shown offers them for acceptance, as leaving the
    // page does.
    void closingWithResultsAsks()
    {
        if (!haveSim())
            QSKIP("korvex-sim needs pseudo-terminals");
        LoopRig rig(4, {"1:2.5 2:2.6 3:2.7 4:2.8"});
        QVERIFY(rig.race);
        rig.runHeat();
        rig.dialogs.answer(Button::Yes);
        rig.form->close();
        QVERIFY(rig.dialogs.texts("confirm").value(0).startsWith("Heat 1 Results are Available! \n"));
        QCOMPARE(rig.heatRows().size(), 4);
    }

    // Re-racing lanes 2 and 4 stores lanes 1 and 3; the next heat runs only the other two.
    // Choices made and then cancelled still count for "Accept All".
    void reRaceSome()
    {
        if (!haveSim())
            QSKIP("korvex-sim needs pseudo-terminals");
        LoopRig rig(4, {"1:2.5 2:2.6 3:2.7 4:2.8", "4:2.9 2:3.0"});
        QVERIFY(rig.race);
        const QMap<int, int> cars = rig.carsByLane();
        rig.runHeat();
        rig.race->btReRace->click();
        QVERIFY(rig.race->pReRaceSel->isVisible());
        for (int k = 0; k < 4; ++k) {
            QVERIFY(rig.race->pRRLane[k]->isVisible());
            QCOMPARE(rig.race->lCar[k]->text().trimmed(), QString::number(cars[k + 1]));
            QVERIFY(rig.race->rbOK[k]->isChecked());
        }
        QVERIFY(!rig.race->pRRLane[4]->isVisible());
        rig.race->rbRR[1]->click();
        rig.race->rbRR[3]->click();
        rig.race->bRROK->click();
        QVERIFY(!rig.race->pReRaceSel->isVisible());
        QCOMPARE(rig.heatRows(),
                 (QStringList{QString("%1@1=2.5000").arg(cars[1]), QString("%1@3=2.7000").arg(cars[3])}));
        QCOMPARE(rig.hk->session().progress().ScheduledCount, 2);
        QVERIFY(rig.race->btRunHeat->isEnabled());

        rig.runHeat();
        QCOMPARE(rig.timesSent("3" + QByteArray(1, char(74)) + "5A"), 1);
        QCOMPARE(rig.race->HGReady->cell(1, 2), QString("None"));
        QCOMPARE(rig.race->HGReady->cell(2, 2), "Racer " + QString::number(cars[2]));
        QCOMPARE(rig.race->HGReady->cell(3, 2), QString("None"));
        QCOMPARE(rig.race->HGReady->cell(4, 2), "Racer " + QString::number(cars[4]));

        // Re-race chosen for lane 4, then Cancel: "Accept All" stores lane 2 only.
        rig.race->btReRace->click();
        rig.race->rbRR[3]->click();
        rig.race->bRRCancel->click();
        rig.race->btAccept->click();
        QCOMPARE(rig.heatRows().size(), 3);
        QVERIFY(rig.heatRows().contains(QString("%1@2=3.0000").arg(cars[2])));
        QCOMPARE(rig.hk->session().progress().ScheduledCount, 1);
    }

    // Every row of the results grid is on screen at the smallest window, however many rows a
    // malformed block makes: a row below the grid would be stored unseen.
    void everyResultRowIsOnScreen_data()
    {
        QTest::addColumn<QStringList>("finishes");
        QTest::addColumn<int>("rows");   // below the header
        QTest::addColumn<int>("stored"); // by Accept All, every one a time the timer sent
        QTest::newRow("six cars") << QStringList{"1:3.0", "2:3.1", "3:3.2", "4:3.3", "5:3.4", "6:3.5"} << 6
                                  << 6;
        QTest::newRow("lane 5 twice, lane 6 without a line")
            << QStringList{"1:3.0", "2:3.1", "3:3.2", "4:3.3", "5:3.4", "5:3.5"} << 7 << 4;
        QTest::newRow("no line readable")
            << QStringList{"7:3.0", "8:3.1", "9:3.2", "0:3.3", "x:3.4", "1:0"} << 12 << 0;
    }
    void everyResultRowIsOnScreen()
    {
        QFETCH(QStringList, finishes);
        QFETCH(int, rows);
        QFETCH(int, stored);
        HeldRig rig(6, 63);
        QVERIFY(rig.race);
        QCOMPARE(rig.carsByLane().size(), 6);
        rig.form->showPage(Page::Race);
        rig.form->show();
        rig.form->resize(rig.form->minimumSize());
        QTRY_COMPARE(rig.form->size(), rig.form->minimumSize());
        rig.startHeat();
        rig.port().deliver(resultBlock(finishes));
        QTRY_COMPARE(rig.race->heat().state(), RaceHeat::State::ResultsShown);

        const HeatGrid* grid = rig.race->HGResults;
        QCOMPARE(grid->rowCount(), std::max(7, 1 + rows));
        QCOMPARE(grid->cell(rows, 0).isEmpty(), false);
        // At the smallest window, then wider and taller, then back down while the rows are shown.
        for (const QSize size : {rig.form->minimumSize(), QSize(1280, 900), rig.form->minimumSize()}) {
            rig.form->resize(size);
            QTRY_COMPARE(rig.form->size(), size);
            const QString where = QString("%1x%2, row %3 of %4").arg(size.width()).arg(size.height());
            const QRect shown = grid->viewport()->rect();
            const int lineHeight = QFontMetrics(grid->font()).height();
            for (int r = 0; r <= rows; ++r) {
                const QRect cell = grid->visualRect(grid->model()->index(r, 0));
                QVERIFY2(shown.contains(cell), qPrintable(where.arg(r).arg(rows)));
                QVERIFY2(lineHeight <= grid->rowHeight(r), qPrintable(where.arg(r).arg(rows)));
            }
            // Nothing of the page lies over the grid.
            QVERIFY(grid->geometry().bottom() < rig.race->lRecord2->geometry().top());
            QVERIFY(grid->geometry().top() > rig.race->Panel6->geometry().bottom());
        }
        rig.race->btAccept->click();
        QCOMPARE(rig.heatRows().size(), stored);
        for (const QString& r : rig.heatRows())
            QVERIFY2(!r.endsWith("=7.0000"), qPrintable(r));
    }

    // Between heats the ready grid stages the next heat, greyed under its caption: after the
    // schedule is made, after a pause, after a heat is accepted and after a re-race. "Run
    // Heat" shows the heat itself as ever; the preview never reaches the timer; with nothing
    // scheduled the grid stays empty.
    void nextHeatStagedBetweenHeats()
    {
        HeldRig rig(0);
        QVERIFY(rig.race);
        rig.form->showPage(Page::Race);
        RaceScreen& race = *rig.race;
        const auto emptyGrid = [&] {
            for (int r = 0; r < race.HGReady->rowCount(); ++r)
                for (int c = 0; c < race.HGReady->columnCount(); ++c)
                    if (!race.HGReady->cell(r, c).isEmpty())
                        return false;
            return true;
        };
        QVERIFY(emptyGrid());

        rig.addRacers(7, true);
        rig.hk->session().refreshEntryCounts();
        race.btCreateRuns->click();
        QCOMPARE(rig.hk->session().progress().ScheduledCount, 7);
        const std::vector<RacerRow> heat1 = rig.store().scheduledInHeat(1);
        const std::vector<RacerRow> heat2 = rig.store().scheduledInHeat(2);
        QCOMPARE(int(heat1.size()), 4);
        QCOMPARE(int(heat2.size()), 3);
        QCOMPARE(readyGridDiff(race, 1, heat1, true), QString());
        QVERIFY(!rig.port().written.contains("5A\r"));

        rig.startHeat();
        QCOMPARE(readyGridDiff(race, 1, heat1, false), QString());
        QCOMPARE(race.RVHeat->text(), QString("1"));
        QCOMPARE(rig.timesSent(TimerProtocol::heatStartLine(15)), 1);
        race.btCancelRace->click();
        QCOMPARE(readyGridDiff(race, 1, heat1, true), QString());

        rig.startHeat();
        rig.port().deliver(resultBlock({"1:3.1", "2:3.2", "3:3.3", "4:3.4"}));
        QTRY_COMPARE(race.heat().state(), RaceHeat::State::ResultsShown);
        QVERIFY(!race.HGReady->isVisibleTo(&race));
        race.btAccept->click();
        QCOMPARE(readyGridDiff(race, 2, heat2, true), QString());
        QCOMPARE(rig.timesSent(TimerProtocol::heatStartLine(15)), 2);

        // Heat 2 comes back with one car to race again.
        rig.startHeat();
        QCOMPARE(readyGridDiff(race, 2, heat2, false), QString());
        QStringList finishes;
        for (const RacerRow& r : heat2)
            finishes << QString("%1:3.5").arg(*r.LANE);
        rig.port().deliver(resultBlock(finishes));
        QTRY_COMPARE(race.heat().state(), RaceHeat::State::ResultsShown);
        race.btReRace->click();
        const int again = *heat2.back().LANE;
        race.rbRR[again - 1]->click();
        race.bRROK->click();
        QCOMPARE(readyGridDiff(race, 2, {heat2.back()}, true), QString());

        // The last car runs: the period ends and nothing is left to stage.
        rig.startHeat();
        rig.port().deliver(resultBlock({QString("%1:3.6").arg(again)}));
        QTRY_COMPARE(race.heat().state(), RaceHeat::State::ResultsShown);
        race.btAccept->click();
        QCOMPARE(rig.hk->session().progress().ScheduledCount, 0);
        rig.form->showPage(Page::Race);
        QVERIFY(emptyGrid());
        QCOMPARE(race.HGReady->columnSpan(0, 0), 1);
    }

    // Positions, lanes, cars, times and differences are never cut, at the smallest window, the
    // default one and a common projector: the widest names on six lanes, five-digit cars, times
    // past ten seconds, a tie, a record and a car without a time. Names may elide. The band and
    // the line along the bottom fit as well.
    void resultsNeverCutATime_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("smallest") << QSize(640, 480);
        QTest::newRow("default") << QSize(1024, 700);
        QTest::newRow("1024x768") << QSize(1024, 768);
    }
    void resultsNeverCutATime()
    {
        QFETCH(QSize, window);
        HeldRig rig(0, 63);
        QVERIFY(rig.race);
        addWidestRacers(rig.store(), 12);
        rig.hk->session().refreshEntryCounts();
        rig.race->btCreateRuns->click();
        rig.form->showPage(Page::Race);
        rig.form->show();
        rig.form->resize(window);
        QTRY_COMPARE(rig.form->size(), window);

        // Heat 1 sets a record for heat 2 to beat.
        rig.startHeat();
        // The record and the cars of the heat after in turn along the bottom.
        QCOMPARE(rig.race->OnDeckTexts.mid(1).filter("On Deck - Lane ").size(), 6);
        for (int turn = 0; turn < 7; ++turn) {
            rig.race->Timer1Timer();
            QCOMPARE(recordLineCut(*rig.race), QString());
        }
        QStringList first;
        for (int lane : rig.carsByLane().keys())
            first << QString("%1:%2").arg(lane).arg(13.0 + lane / 10.0);
        rig.port().deliver(resultBlock(first));
        QTRY_COMPARE(rig.race->heat().state(), RaceHeat::State::ResultsShown);
        rig.race->btAccept->click();
        QCOMPARE(rig.carsByLane().size(), 6);
        // The record that heat set takes its turn too.
        QVERIFY(rig.race->recordText().contains("13.1000"));
        bool recordShown = false;
        for (int turn = 0; turn < 7; ++turn) {
            rig.race->Timer1Timer();
            recordShown = recordShown || rig.race->lRecord2->text() == rig.race->recordText();
            QCOMPARE(recordLineCut(*rig.race), QString());
        }
        QVERIFY(recordShown);

        QTRY_COMPARE(bandCut(*rig.race), QString());
        rig.startHeat();
        QTRY_COMPARE(bandCut(*rig.race), QString());
        for (int lane = 1; lane <= 6; ++lane)
            for (int column : {0, 1}) {
                const QString cut = cellCut(rig.race, rig.race->HGReady, lane, column);
                QVERIFY2(cut.isEmpty(), qPrintable("ready grid " + cut));
            }
        rig.port().deliver(resultBlock({"6:12.3456", "5:12.3459", "4:12.9999", "3:19.0001", "2:19.9999"}));
        QTRY_COMPARE(rig.race->heat().state(), RaceHeat::State::ResultsShown);
        const HeatGrid* grid = rig.race->HGResults;
        QCOMPARE(grid->cell(1, 6), QString("Record"));
        QTRY_COMPARE(bandCut(*rig.race), QString());
        QCOMPARE(grid->cell(2, 0), QString("Tie"));
        QCOMPARE(grid->cell(6, 0), QString("dnf"));
        QCOMPARE(grid->cell(6, 2).trimmed().size(), 5);
        // The times, then the differences alternated into their place.
        for (int turn = 0; turn < 2; ++turn) {
            QCOMPARE(grid->cell(0, 4), turn ? QString(" Diff") : QString(" Time"));
            for (int row = 0; row <= 6; ++row)
                for (int column : {0, 1, 2, 4}) {
                    const QString cut = cellCut(rig.race, grid, row, column);
                    QVERIFY2(cut.isEmpty(), qPrintable(cut));
                }
            // Names share what is left, but stay on the page.
            QVERIFY(rig.race->rect().contains(
                QRect(grid->viewport()->mapTo(rig.race, QPoint(0, 0)), grid->viewport()->size())));
            rig.race->Timer1Timer();
        }
    }

    // A block already at the port when Pause is clicked or the page is left, in the same tick,
    // is never shown and Accept All cannot store it; the heat runs again and shows only what
    // its new run brings.
    void blockInTheTickOfAPauseIsDiscarded_data()
    {
        QTest::addColumn<bool>("leavePage");
        QTest::newRow("Pause") << false;
        QTest::newRow("page change") << true;
    }
    void blockInTheTickOfAPauseIsDiscarded()
    {
        QFETCH(bool, leavePage);
        HeldRig rig(4);
        QVERIFY(rig.race);
        QVERIFY(rig.form->timer().TimerConnected());
        const QMap<int, int> cars = rig.carsByLane();
        QCOMPARE(cars.size(), 4);
        int shownStates = 0;
        QObject::connect(&rig.race->heat(), &RaceHeat::stateChanged, rig.race,
                         [&](RaceHeat::State s) { shownStates += s == RaceHeat::State::ResultsShown; });
        QSignalSpy received(&rig.race->heat(), &RaceHeat::resultsReceived);

        rig.startHeat();
        rig.port().deliver(resultBlock({"1:2.5", "2:2.6", "3:2.7", "4:2.8"}));
        if (leavePage)
            rig.form->showPage(Page::Entries);
        else
            rig.race->btCancelRace->click();
        QCOMPARE(rig.race->heat().state(), RaceHeat::State::Ready);
        QCOMPARE(rig.timesSent(TimerProtocol::pauseLine()), 1);
        // Ticks go by: the block is not picked up by any of them.
        QVERIFY(!received.wait(4 * TimerLink::TickMs));
        QVERIFY(!rig.race->btAccept->isVisible());
        QVERIFY(rig.race->HGResults->cell(1, 4).isEmpty());
        rig.race->btAcceptClick();
        QVERIFY(rig.heatRows().isEmpty());
        QCOMPARE(rig.hk->session().progress().ScheduledCount, 4);

        if (leavePage)
            rig.form->showPage(Page::Race);
        rig.startHeat();
        rig.port().deliver(resultBlock({"4:3.1", "3:3.2", "2:3.3", "1:3.4"}));
        QTRY_COMPARE(rig.race->heat().state(), RaceHeat::State::ResultsShown);
        QCOMPARE(received.size(), 1);
        QCOMPARE(shownStates, 1);
        QCOMPARE(rig.resultCells(1).mid(0, 5), (QStringList{" 1", "  4", QString::asprintf("%4d", cars[4]),
                                                            "Racer " + QString::number(cars[4]), "3.1000"}));
        rig.race->btAccept->click();
        QStringList stored = rig.heatRows();
        std::sort(stored.begin(), stored.end());
        QStringList expected;
        for (int lane = 1; lane <= 4; ++lane)
            expected << QString("%1@%2=%3").arg(cars[lane]).arg(lane).arg(3.5 - lane / 10.0, 0, 'f', 4);
        std::sort(expected.begin(), expected.end());
        QCOMPARE(stored, expected);
    }

    // A store that fails on "Accept All" is reported on the spot and stores nothing; the results
    // stay shown, and accepting again once the store works stores them once.
    void failedAcceptIsReportedAndKeepsTheResults()
    {
        if (!haveSim())
            QSKIP("korvex-sim needs pseudo-terminals");
        LoopRig rig(4, {"1:2.5 2:2.6 3:2.7 4:2.8"});
        QVERIFY(rig.race);
        rig.runHeat();
        RaceStoreSql::exec(rig.store(), "CREATE TEMP TRIGGER refuse BEFORE INSERT ON heats.Heats "
                                        "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        rig.race->btAccept->click();
        QCOMPARE(rig.dialogs.texts("critical").size(), 1);
        QCOMPARE(rig.race->heat().state(), RaceHeat::State::ResultsShown);
        QVERIFY(rig.race->btAccept->isVisible() && rig.race->btAccept->isEnabled());
        QVERIFY(rig.heatRows().isEmpty());

        RaceStoreSql::exec(rig.store(), "DROP TRIGGER temp.refuse");
        rig.race->btAccept->click();
        QCOMPARE(rig.heatRows().size(), 4);
        QCOMPARE(rig.race->heat().state(), RaceHeat::State::Ready);
    }

    // When the timer recorded no car at all, every way of accepting asks before storing a
    // non-finish for the cars (default No): "Accept All", "Done" of the re-race selection and
    // "Yes" on leaving the page. No stores nothing; only leaving then drops the results.
    void noFinisherAsksFirst_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("reRacedLanes"); // bits of the lanes set to re-race first
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("asked");
        QTest::newRow("Accept All, No") << "accept" << 0 << false << true;
        QTest::newRow("Accept All, Yes") << "accept" << 0 << true << true;
        QTest::newRow("Done, No") << "done" << 0 << false << true;
        QTest::newRow("Done, Yes") << "done" << 0 << true << true;
        QTest::newRow("Done, two lanes re-raced, Yes") << "done" << 0b0101 << true << true;
        QTest::newRow("Done, every lane re-raced: nothing to ask") << "done" << 0b1111 << true << false;
        QTest::newRow("leaving, No") << "leave" << 0 << false << true;
        QTest::newRow("leaving, Yes") << "leave" << 0 << true << true;
    }
    void noFinisherAsksFirst()
    {
        QFETCH(QString, path);
        QFETCH(int, reRacedLanes);
        QFETCH(bool, yes);
        QFETCH(bool, asked);
        if (!haveSim())
            QSKIP("korvex-sim needs pseudo-terminals");
        LoopRig rig(4, {"raw:!"});
        QVERIFY(rig.race);
        rig.runHeat();
        QCOMPARE(rig.race->HGResults->cell(1, 0), QString("dnf"));
        QStringList questions;
        if (path == "leave") {
            rig.dialogs.answer(Button::Yes);
            questions
                << "Heat 1 Results are Available! \n\"Yes\" to Accept them before leaving this screen.\n"
                   "\"No\" will require re-running Heat 1.";
        }
        if (asked) {
            rig.dialogs.answer(yes ? Button::Yes : Button::No);
            questions << RaceHeat::noFinisherText(1);
        }
        if (path == "accept") {
            rig.race->btAccept->click();
        } else if (path == "done") {
            rig.race->btReRace->click();
            for (int k = 0; k < 4; ++k)
                if (reRacedLanes & (1 << k))
                    rig.race->rbRR[k]->click();
            rig.race->bRROK->click();
        } else {
            rig.form->showPage(Page::Entries);
        }
        QCOMPARE(rig.dialogs.texts("confirm"), questions);
        QVERIFY(rig.dialogs.scriptDone());
        if (asked)
            QCOMPARE(rig.dialogs.defaultButtons.last(), std::optional<Button>(Button::No));

        const int stored = yes ? 4 - std::popcount(unsigned(reRacedLanes)) : 0;
        QCOMPARE(rig.heatRows().size(), stored);
        for (const QString& r : rig.heatRows())
            QVERIFY2(r.endsWith("=7.0000"), qPrintable(r));
        QCOMPARE(rig.hk->session().progress().ScheduledCount, 4 - stored);
        const bool stillShown = !yes && path != "leave";
        QCOMPARE(rig.race->heat().state(),
                 stillShown ? RaceHeat::State::ResultsShown : RaceHeat::State::Ready);
        // No on "Done" leaves the selection open to choose again.
        QCOMPARE(rig.race->pReRaceSel->isVisible(), stillShown && path == "done");
    }

    // A heat whose text log cannot be written is still stored: the operator is told so, naming
    // the file, and the race goes on as after any acceptance: the next heat runs, and the
    // period's end is announced. A faster winner is the record line of the rotation at once.
    void blockedTextLogAndNewRecord()
    {
        HeldRig rig(4);
        QVERIFY(rig.race);
        RaceSession& session = rig.hk->session();
        session.settings().textLogs = true;
        const QString blocked = session.RaceName() + " racers.txt";
        QVERIFY(QDir(rig.dir.path()).mkdir(blocked));
        const int scheduled = session.progress().ScheduledCount;
        QVERIFY(scheduled > 0);

        QString winner = "3.0000";
        for (int heat = 1; session.progress().ScheduledCount > 0; ++heat) {
            QVERIFY(heat <= scheduled);
            QVERIFY(rig.race->btRunHeat->isVisible() && rig.race->btRunHeat->isEnabled());
            const QList<int> lanes = rig.carsByLane().keys();
            rig.startHeat();
            QStringList finishes;
            for (int i = 0; i < lanes.size(); ++i)
                finishes << QString("%1:%2").arg(lanes[i]).arg(3.0 - heat / 10.0 + i / 10.0, 0, 'f', 4);
            winner = finishes[0].section(':', 1);
            rig.port().deliver(resultBlock(finishes));
            QTRY_COMPARE(rig.race->heat().state(), RaceHeat::State::ResultsShown);
            rig.dialogs.clear();
            rig.race->btAccept->click();

            QCOMPARE(rig.race->heat().state(), RaceHeat::State::Ready);
            const QStringList errors = rig.dialogs.texts("critical");
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors[0].startsWith("Heat " + QString::number(heat) + " is stored. "),
                     qPrintable(errors[0]));
            QVERIFY2(errors[0].contains(blocked), qPrintable(errors[0]));
            QVERIFY(rig.race->OnDeckTexts[0].contains(winner));
            QCOMPARE(rig.race->OnDeckTexts[0], rig.race->recordText());
        }
        QCOMPARE(rig.heatRows().size(), scheduled);
        QCOMPARE(rig.dialogs.texts("notice"), QStringList{RaceProgress::periodEndText(1)});
        QCOMPARE(rig.form->currentPage(), Page::Reports);
    }
};

QTEST_MAIN(TestRaceLoop)
#include "test_race_loop.moc"
