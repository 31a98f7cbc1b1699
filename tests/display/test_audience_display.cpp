#include "operations/RaceHeat.h"
#include "screens/AudienceDisplay.h"
#include "screens/widgets/HeatGrid.h"
#include "screens/widgets/QrCodeView.h"
#include "support/RaceRig.h"
#include "support/RacerRows.h"
#include "support/RunWhen.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTcpServer>

namespace {

using DisplayRig = ScheduledRig;

// The display's rows of a panel that hold something.
QList<QStringList> filledRows(const AudienceDisplay& d, const QString& panel, int rows)
{
    QList<QStringList> out;
    for (int r = 1; r <= rows; ++r) {
        const QStringList cells = d.rowTexts(panel, r);
        if (!cells.join(QString()).isEmpty())
            out << cells;
    }
    return out;
}

} // namespace

class TestAudienceDisplay : public QObject
{
    Q_OBJECT
private slots:
    // Through a whole period against the simulator the display shows what the race page shows:
    // the heat on the track, its results with their marks, and the cars on deck.
    void followsTheRacePageThroughAPeriod()
    {
        if (!haveSim())
            QSKIP("korvex-sim needs pseudo-terminals");
        DisplayRig rig(8, {"3:2.5000 1:2.6000 2:2.6005", "2:2.7000 1:2.8000 3:2.9500 4:3.1000"});
        QVERIFY(rig.race);
        rig.form->activateWindow();
        rig.form->AudienceDisplay1->trigger();
        QVERIFY(rig.form->AudienceDisplay1->isChecked());
        AudienceDisplay* display = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AudienceDisplay*>(w))
                display = d;
        QVERIFY(display && display->isVisible());
        QVERIFY(display->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        QVERIFY(display->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(!display->isActiveWindow());

        const auto carOf = [](const QString& cell) { return cell.trimmed(); };
        for (int heat = 1; heat <= 2; ++heat) {
            QStringList onTrack, onDeckShown;
            rig.race->btRunHeat->click();
            // While the heat is on the track, waiting for its results.
            QCOMPARE(rig.race->heat().state(), RaceHeat::State::Waiting);
            QTRY_COMPARE(display->lTrackTitle->text(), "Heat " + QString::number(heat) + " on the track");
            for (const QStringList& row : filledRows(*display, "track", AudienceDisplay::LaneRows))
                onTrack << row.mid(0, 3).join('|');
            onTrack.prepend(display->lTrackTitle->text());
            for (const QStringList& row : filledRows(*display, "deck", AudienceDisplay::LaneRows))
                onDeckShown << row.mid(0, 3).join('|');
            QTRY_COMPARE_WITH_TIMEOUT(rig.race->heat().state(), RaceHeat::State::ResultsShown, 10000);

            // The heat as the race page had it in its ready grid.
            QStringList expectedTrack{"Heat " + QString::number(heat) + " on the track"};
            for (int lane = 1; lane <= 6; ++lane)
                if (!rig.race->HGReady->cell(lane, 1).trimmed().isEmpty())
                    expectedTrack << QString::number(lane) + "|" + carOf(rig.race->HGReady->cell(lane, 1)) +
                                         "|" + rig.race->HGReady->cell(lane, 2);
            QCOMPARE(onTrack, expectedTrack);

            // The cars on deck as the race page rotates them along its bottom line.
            QStringList expectedDeck;
            for (int lane = 1; lane <= 6; ++lane) {
                const QString t = rig.race->OnDeckTexts.value(lane);
                if (t.startsWith("Last Heat of Period "))
                    expectedDeck << "||" + t;
                if (!t.startsWith("On Deck - Lane "))
                    continue;
                const QString car = t.section(" - ", 2, 2).mid(4);
                expectedDeck << QString::number(lane) + "|" + car + "|" + t.section(" - ", 3);
            }
            QCOMPARE(onDeckShown, expectedDeck);

            // The results, row by row, with their marks.
            QTRY_COMPARE(display->lResultsTitle->text(), "Results of heat " + QString::number(heat));
            int row = 1;
            for (; !rig.race->HGResults->cell(row, 0).isEmpty(); ++row) {
                QStringList page;
                for (int c : {0, 1, 2, 3, 4, 6})
                    page << rig.race->HGResults->cell(row, c).trimmed();
                QCOMPARE(display->rowTexts("results", row), page);
            }
            QVERIFY(row > 4);
            rig.race->btAccept->click();
        }
        // After the last heat the period is over: the last results stay up, nothing is on deck.
        QTRY_COMPARE(display->lTrackTitle->text(), QString("No heat scheduled"));
        QCOMPARE(display->lResultsTitle->text(), QString("Results of heat 2"));
        QCOMPARE(display->rowTexts("results", 1).value(0), QString("1"));
        QCOMPARE(display->rowTexts("results", 4).value(0), QString("4"));
        QCOMPARE(filledRows(*display, "standings", AudienceDisplay::StandingRows).size(), 8);

        // Closing it changes nothing of the race.
        const int heats = int(rig.store().heats().size());
        rig.form->AudienceDisplay1->trigger();
        QVERIFY(!rig.form->AudienceDisplay1->isChecked());
        QCOMPARE(int(rig.store().heats().size()), heats);
        QCOMPARE(rig.race->heat().state(), RaceHeat::State::Ready);
    }

    void stagesTheNextTwoHeats_data()
    {
        QTest::addColumn<QStringList>("schedule"); // "heat:car,car,..." with the cars by lane from 1
        QTest::addColumn<QStringList>("deck");     // the title, then "lane|car|name" by row
        QTest::addColumn<QStringList>("hole");
        QTest::newRow("six lanes") << QStringList{"1:1,2,3,4,5,6", "2:7,8,9,10,11,12", "3:13,14,15,16,17,18",
                                                  "4:19,20"}
                                   << QStringList{"On deck: heat 2", "1|7|Racer 7",   "2|8|Racer 8",
                                                  "3|9|Racer 9",     "4|10|Racer 10", "5|11|Racer 11",
                                                  "6|12|Racer 12"}
                                   << QStringList{"In the hole: heat 3", "1|13|Racer 13", "2|14|Racer 14",
                                                  "3|15|Racer 15",       "4|16|Racer 16", "5|17|Racer 17",
                                                  "6|18|Racer 18"};
        // A re-race put in a heat of its own after the period's last.
        QTest::newRow("a gap before the next")
            << QStringList{"1:1,2", "2:3", "5:4,5"} << QStringList{"On deck: heat 2", "1|3|Racer 3"}
            << QStringList{"In the hole: heat 5", "1|4|Racer 4", "2|5|Racer 5"};
        QTest::newRow("deck heat the last")
            << QStringList{"1:1,2", "2:3,4"} << QStringList{"On deck: heat 2", "1|3|Racer 3", "2|4|Racer 4"}
            << QStringList{"In the hole"};
        QTest::newRow("track heat the last")
            << QStringList{"1:1,2"} << QStringList{"On deck", "||Last Heat of Period %1"}
            << QStringList{"In the hole"};
    }
    // Between heats a pit crew stages the whole next heat and the one after it from the display.
    void stagesTheNextTwoHeats()
    {
        QFETCH(QStringList, schedule);
        QFETCH(QStringList, deck);
        QFETCH(QStringList, hole);
        Rig rig(false);
        QVERIFY(rig.form);
        for (const QString& heat : schedule) {
            int lane = 0;
            for (const QString& car : heat.section(':', 1).split(',')) {
                RacerRow r;
                r.CAR_NUM = car.toInt();
                r.FIRST = "Racer";
                r.LAST = car;
                r.RUNNING = true;
                r.NOT_ASSIGNED = false;
                r.HEAT = heat.section(':', 0, 0).toInt();
                r.LANE = ++lane;
                rig.store().insertRacer(r);
            }
        }
        rig.form->CaptionCalculate();
        ScreenContext context{rig.hk->session(), rig.form->recalc(), rig.form->timer(), rig.dialogs,
                              *rig.form};
        AudienceDisplay display(context, rig.race->heat());

        QCOMPARE(display.lTrackTitle->text(), QString("Up next: Heat 1"));
        const QString period = QString::number(rig.hk->session().progress().CurrentPeriod);
        const auto shown = [&](QLabel* title, const QString& panel) {
            QStringList out{title->text()};
            for (const QStringList& row : filledRows(display, panel, AudienceDisplay::LaneRows))
                out << row.join('|');
            return out;
        };
        QCOMPARE(shown(display.lDeckTitle, "deck"), deck.replaceInStrings("%1", period));
        QCOMPARE(shown(display.lHoleTitle, "hole"), hole);
    }

    // While the live page runs its QR code sits in the display's corner, unless the operator
    // hides it; stopping the page takes it away.
    void qrCodeOfTheLivePage()
    {
        Rig rig(false);
        QVERIFY(rig.form);
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        rig.dialogs.answerInput(QString::number(port));
        rig.form->LiveResultsPort1->trigger();
        rig.form->AudienceDisplay1->trigger();
        AudienceDisplay* display = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AudienceDisplay*>(w))
                display = d;
        QVERIFY(display);
        QVERIFY(!display->cornerWidget() || !display->cornerWidget()->isVisible());

        rig.form->LiveResults1->trigger();
        QVERIFY(rig.form->LiveResults1->isChecked());
        auto* code = qobject_cast<QrCodeView*>(display->cornerWidget());
        QVERIFY(code);
        QTRY_VERIFY(code->isVisible());
        QVERIFY(code->text().endsWith(":" + QString::number(port) + "/"));
        QVERIFY(rig.form->lLiveResults->text().endsWith(code->text()));
        QVERIFY(!code->code().isEmpty());

        rig.form->AudienceQrCode1->trigger();
        QVERIFY(!code->isVisible());
        rig.form->AudienceQrCode1->trigger();
        QVERIFY(code->isVisible());
        rig.form->LiveResults1->trigger();
        QVERIFY(!code->isVisible());
    }

    // The operator runs the ceremony from the main window: the display comes up on the awards,
    // F9 reveals one award at a time while the status bar says who comes next, and the menu item
    // again returns to the race. With no results there is nothing to present.
    void awardsFromTheMainWindow()
    {
        Rig rig(false);
        QVERIFY(rig.form);
        rig.form->AwardsPresentation1->trigger();
        QCOMPARE(rig.dialogs.texts("notice"),
                 QStringList{"There are no awards to present yet: no competing racer has a result."});
        QVERIFY(!rig.form->AwardsPresentation1->isChecked());
        QVERIFY(!rig.form->AudienceDisplay1->isChecked());

        for (int car = 1; car <= 3; ++car) {
            RacerRow r = racerWithResult(car, "Racer", QString::number(car), true, 3 + car / 10.0, QString());
            r.HEATS_RUN = 2;
            rig.store().insertRacer(r);
        }
        rig.form->AwardsPresentation1->trigger();
        QVERIFY(rig.form->AwardsPresentation1->isChecked());
        QVERIFY(rig.form->AudienceDisplay1->isChecked());
        AudienceDisplay* display = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AudienceDisplay*>(w))
                display = d;
        QVERIFY(display);
        QTRY_VERIFY(display->lAwardWinner->isVisible());
        QVERIFY(!display->lTrackTitle->isVisible());

        // Overall 3rd, 2nd, 1st: the status bar names each before the hall sees it.
        for (int car = 3; car >= 1; --car) {
            const QString next = "Racer " + QString::number(car);
            QVERIFY2(rig.form->statusBar()->currentMessage().endsWith("- " + next),
                     qPrintable(rig.form->statusBar()->currentMessage()));
            QVERIFY(rig.form->RevealAward1->isEnabled());
            QTest::keyClick(rig.form, Qt::Key_F9);
            QTRY_COMPARE(display->lAwardWinner->text(), next);
        }
        QCOMPARE(display->lAwardTitle->text(), QString("Overall"));
        QCOMPARE(display->lAwardPlace->text(), QString("1st"));
        QVERIFY(!rig.form->RevealAward1->isEnabled());
        QCOMPARE(rig.form->statusBar()->currentMessage(), QString("Awards: all 3 presented."));

        rig.form->AwardsPresentation1->trigger();
        QVERIFY(!rig.form->AwardsPresentation1->isChecked());
        QTRY_VERIFY(display->lTrackTitle->isVisible());
        QVERIFY(!display->lAwardWinner->isVisible());
    }

    // The screen picked is remembered with the race.
    void screenRemembered()
    {
        Rig rig(false);
        QVERIFY(rig.form);
        rig.form->AudienceScreen1->aboutToShow();
        const QList<QAction*> screens = rig.form->AudienceScreen1->actions();
        QCOMPARE(screens.size(), QGuiApplication::screens().size());
        screens.first()->trigger();
        QVERIFY(rig.form->AudienceDisplay1->isChecked());
        QCOMPARE(rig.store().group().row(4).G_NUM, QString("1"));
        rig.form->AudienceScreen1->aboutToShow();
        QVERIFY(rig.form->AudienceScreen1->actions().first()->isChecked());
        rig.form->AudienceDisplay1->trigger();
        QVERIFY(!rig.form->AudienceDisplay1->isChecked());
    }
};

QTEST_MAIN(TestAudienceDisplay)
#include "test_audience_display.moc"
