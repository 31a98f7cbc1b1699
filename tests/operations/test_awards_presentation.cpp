#include "operations/AwardsPresentation.h"
#include "support/RaceFixture.h"
#include "support/RacerRows.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

QStringList shown(const QList<Award>& awards)
{
    QStringList out;
    for (const Award& a : awards)
        out << a.title + " " + a.placeText + " #" + QString::number(a.racer.CAR_NUM.value_or(0));
    return out;
}

} // namespace

// The ceremony reveals the race's awards one at a time and shows nothing ahead of the operator.
class TestAwardsPresentation : public QObject
{
    Q_OBJECT
private slots:
    void revealsOneAtATimeOverallWinnerLast()
    {
        RaceFixture race;
        // Team "Red": cars 1 and 3; team "Blue": cars 2 and 4; car 5 is on no team.
        const QStringList teams{"Red", "Blue", "Red", "Blue", ""};
        const double averages[] = {3.1, 3.2, 3.3, 3.4, 3.5};
        for (int car = 1; car <= 5; ++car) {
            RacerRow r =
                racerWithResult(car, "Racer", QString::number(car), true, averages[car - 1], QString());
            r.GROUP1 = teams[car - 1];
            r.HEATS_RUN = 2;
            race.store().insertRacer(r);
        }
        AwardSettings settings;
        settings.places = 2;
        settings.grouping = 1;
        race.store().storeAwardSettings(settings);

        AwardsPresentation show(*race.session);
        QSignalSpy changed(&show, &AwardsPresentation::changed);
        QVERIFY(!show.revealNext()); // nothing to reveal before the ceremony starts
        show.start();
        QVERIFY(show.isActive());
        QCOMPARE(show.revealedCount(), 0);
        QVERIFY(show.provisionalText().isEmpty());

        QStringList seen;
        while (show.revealNext())
            seen << shown(show.revealed()).last();
        const QString team = race.session->categoryNames().value(0).trimmed().isEmpty()
                                 ? QString("Team")
                                 : race.session->categoryNames().value(0).trimmed();
        QCOMPARE(seen, QStringList({team + " Blue 2nd #4", team + " Blue 1st #2", team + " Red 2nd #3",
                                    team + " Red 1st #1", "Overall 2nd #2", "Overall 1st #1"}));
        QCOMPARE(show.revealed().size(), show.order().size());
        QCOMPARE(changed.count(), 1 + 6);

        show.leave();
        QVERIFY(!show.isActive());
        QVERIFY(show.revealed().isEmpty());
    }

    // Started while heats are still to run, the ceremony says the awards may change.
    void provisionalWhileRacersAreBehind()
    {
        RaceFixture race;
        race.seed("1/3.1/12 2/3.2/12 3/3.3/1");
        AwardsPresentation show(*race.session);
        show.start();
        QCOMPARE(show.provisionalText(), QString("PROVISIONAL \u2014 1 racer behind"));
    }
};

QTEST_GUILESS_MAIN(TestAwardsPresentation)
#include "test_awards_presentation.moc"
