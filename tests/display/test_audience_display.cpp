#include "operations/RaceHeat.h"
#include "screens/AudienceDisplay.h"
#include "screens/widgets/HeatGrid.h"
#include "support/RaceRig.h"
#include "support/RunWhen.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>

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
                // After the last heat of the period no heat is on deck: the display names none.
                const QString t = rig.race->OnDeckTexts.value(lane);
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
