/*
 * Checks how awards are computed from racers' averages and heat counts. rowsOf turns compact spec
 * strings into the racer and team-report rows that Awards::compute reads, and options supplies the
 * places, category grouping and one-award-per-racer choice. compute then flattens each result with
 * listed and compares it to the expected text, including how many racers are still behind on
 * heats. Further tests cover ordinal suffixes, the order awards are revealed in, rows read from a
 * race store after the Standings calculations, and stored choices that fall back to defaults.
 */
#include "support/StandingsFixture.h"

#include "standings/Awards.h"
#include "standings/Standings.h"
#include "store/RaceOrder.h"

#include <QTest>
#include <algorithm>
#include <map>

namespace {

// "car:first:team:avg/heats", ":out" at the end for a racer not running. Teams are of category 1.
Awards::Rows rowsOf(const QStringList& racers)
{
    Awards::Rows rows;
    qint64 id = 0;
    for (const QString& spec : racers) {
        const QStringList p = spec.split(':');
        RacerRow r;
        // Record ids run from 1 in spec order.
        r.RecordID = ++id;
        // An empty team field, as in "1:Ann::3.2/4", leaves GROUP1 empty, so that racer is in no
        // team.
        r.CAR_NUM = p[0].toInt();
        r.FIRST = p[1];
        r.LAST = "L" + p[0];
        r.GROUP1 = p[2];
        // "3.2/4" gives R_AVG 3.2 and HEATS_RUN 4; "0/0" gives a racer with nothing run.
        r.R_AVG = p[3].section('/', 0, 0).toDouble();
        r.HEATS_RUN = p[3].section('/', 1, 1).toInt();
        // p.value(4) yields an empty string when there is no fifth field, so a racer runs unless
        // the spec ends in ":out".
        r.RUNNING = p.value(4) != "out";
        rows.racers.push_back(r);
    }
    // The team report's rows of category 1: running, competing members by heats and average, each
    // team with the figures of all its competing members.
    std::map<QString, TeamRow> teams;
    for (const RacerRow& r : rows.racers)
        if (!r.GROUP1.isEmpty() && r.isCompeting() && r.HEATS_RUN > 0) {
            TeamRow& t = teams[r.GROUP1];
            t.GroupN = "1";
            t.Team = r.GROUP1;
            // Running average weighted by heats: WOLF with Ann 3.0/4 gives (0*0 + 3.0*4)/4 = 3.0,
            // then Bob 3.2/4 gives (3.0*4 + 3.2*4)/8 = 3.1.
            t.T_Avg = (t.T_Avg * t.Runs + r.R_AVG * r.HEATS_RUN) / (t.Runs + r.HEATS_RUN);
            t.Runs += r.HEATS_RUN;
        }
    // stable_sort keeps spec order among racers RaceOrder::resultBefore does not separate.
    std::vector<RacerRow> members = rows.racers;
    std::stable_sort(members.begin(), members.end(),
                     [](const RacerRow& a, const RacerRow& b) { return RaceOrder::resultBefore(a, b); });
    // teams[r.GROUP1] inserts a default TeamRow for a member whose team had no counted heats, so
    // every listed member has a team entry.
    for (const RacerRow& r : members)
        if (!r.GROUP1.isEmpty() && r.RUNNING && r.isCompeting())
            rows.teams[0].push_back({teams[r.GROUP1], r});
    // Grouping by team name while stable keeps each team's members in result order.
    std::stable_sort(
        rows.teams[0].begin(), rows.teams[0].end(),
        [](const TeamReportRow& a, const TeamReportRow& b) { return a.team.Team < b.team.Team; });
    return rows;
}

// "title|place|car" per award; a teamwork award shows its team where the car would be.
QStringList listed(const QList<Award>& awards)
{
    QStringList out;
    for (const Award& a : awards)
        out << QString("%1|%2|%3")
                   .arg(a.title, a.placeText,
                        a.isForRacer() ? QString::number(a.racer.CAR_NUM.value_or(0)) : a.team);
    return out;
}

Awards::Options options(int places, int grouping = 0, bool onePerRacer = false)
{
    Awards::Options o;
    o.settings.places = places;
    o.settings.grouping = grouping;
    o.settings.oneAwardPerRacer = onePerRacer;
    // The rows below expect averages up to 1.0 of this apart (0.001 s, e.g. 3.1 and 3.101) to
    // share a place.
    o.TieTime = 1.0;
    // With grouping 1 the expected titles read "Den ...", e.g. "Den WOLF".
    o.categoryNames = {"Den", "Rank", "Pack"};
    return o;
}

} // namespace

class TestAwards : public QObject
{
    Q_OBJECT

private slots:
    void compute_data()
    {
        QTest::addColumn<QStringList>("racers");
        QTest::addColumn<int>("places");
        QTest::addColumn<int>("grouping");
        QTest::addColumn<bool>("onePerRacer");
        QTest::addColumn<QStringList>("awards");
        QTest::addColumn<int>("behind");

        // By average: Bob 3.0, Cy 3.1, Ann 3.2, Di 3.3, so three places go to cars 2, 3, 1.
        const QStringList four{"1:Ann::3.2/4", "2:Bob::3.0/4", "3:Cy::3.1/4", "4:Di::3.3/4"};
        QTest::newRow("fastest three")
            << four << 3 << 0 << false << QStringList{"Overall|1st|2", "Overall|2nd|3", "Overall|3rd|1"} << 0;
        QTest::newRow("one place") << four << 1 << 0 << false << QStringList{"Overall|1st|2"} << 0;
        QTest::newRow("more places than racers")
            << four << 9 << 0 << false
            << QStringList{"Overall|1st|2", "Overall|2nd|3", "Overall|3rd|1", "Overall|4th|4"} << 0;
        // Bob 3.1 and Cy 3.101 share 2nd; 3rd is skipped, so Di is not awarded.
        QTest::newRow("a tie shares the place and skips the next")
            << QStringList{"1:Ann::3.0/4", "2:Bob::3.1/4", "3:Cy::3.101/4", "4:Di::3.2/4"} << 3 << 0 << false
            << QStringList{"Overall|1st|1", "Overall|2nd|2", "Overall|2nd|3"} << 0;
        // Cy 3.2 and Di 3.2005 share 3rd, giving four awards for three places.
        QTest::newRow("a tie at the last place gives one award more")
            << QStringList{"1:Ann::3.0/4", "2:Bob::3.1/4", "3:Cy::3.2/4", "4:Di::3.2005/4", "5:Ed::3.3/4"}
            << 3 << 0 << false
            << QStringList{"Overall|1st|1", "Overall|2nd|2", "Overall|3rd|3", "Overall|3rd|4"} << 0;
        // Each neighbour is within the tie time although 3.0 and 3.0016 are not, and all three
        // share 1st.
        QTest::newRow("a chain of ties shares the first place")
            << QStringList{"1:Ann::3.0/4", "2:Bob::3.0008/4", "3:Cy::3.0016/4", "4:Di::3.1/4"} << 2 << 0
            << false << QStringList{"Overall|1st|1", "Overall|1st|2", "Overall|1st|3"} << 0;
        // .Dad has the best average and Cy the next but one, yet only Bob and Di are listed.
        QTest::newRow("non-competing and absent racers never")
            << QStringList{"1:.Dad::2.5/4", "2:Bob::3.0/4", "3:Cy::3.1/4:out", "4:Di::3.2/4"} << 3 << 0
            << false << QStringList{"Overall|1st|2", "Overall|2nd|4"} << 0;
        // Ann's 2.9 over 3 heats ranks after Bob and Cy with 4; the two racers counted as behind
        // make the result provisional.
        QTest::newRow("provisional: fewer heats rank after and are counted")
            << QStringList{"1:Ann::2.9/3", "2:Bob::3.0/4", "3:Cy::3.1/4", "4:Di::0/0", "5:.Dad::2.0/1"} << 3
            << 0 << false << QStringList{"Overall|1st|2", "Overall|2nd|3", "Overall|3rd|1"} << 2;
        // Equal 3.0 averages over 4 and 3 heats get separate places, and Bob counts as behind.
        QTest::newRow("averages over different heats never tie")
            << QStringList{"1:Ann::3.0/4", "2:Bob::3.0/3"} << 3 << 0 << false
            << QStringList{"Overall|1st|1", "Overall|2nd|2"} << 1;

        // Team averages: WOLF (3.0+3.2+3.3)/3 ≈ 3.167, BEAR (3.1+3.15)/2 = 3.125, SOLO 3.4, so
        // BEAR wins teamwork.
        const QStringList dens{"1:Ann:WOLF:3.0/4", "2:Bob:WOLF:3.2/4", "3:Cy:BEAR:3.1/4",
                               "4:Di:WOLF:3.3/4",  "5:Ed:SOLO:3.4/4",  "6:Flo:BEAR:3.15/4"};
        QTest::newRow("team places, a team of one, the teamwork award")
            << dens << 2 << 1 << false
            << QStringList{"Overall|1st|1",  "Overall|2nd|3",  "Den BEAR|1st|3", "Den BEAR|2nd|6",
                           "Den SOLO|1st|5", "Den WOLF|1st|1", "Den WOLF|2nd|2", "Den Teamwork||BEAR"}
            << 0;
        // Ann and Cy already hold overall awards, so BEAR's 1st goes to Flo and WOLF's places go
        // to Bob and Di.
        QTest::newRow("one award per racer: the team award goes to the next")
            << dens << 2 << 1 << true
            << QStringList{"Overall|1st|1",  "Overall|2nd|3",  "Den BEAR|1st|6",    "Den SOLO|1st|5",
                           "Den WOLF|1st|2", "Den WOLF|2nd|4", "Den Teamwork||BEAR"}
            << 0;
        // Bob 3.2 and Cy 3.2009 share 2nd both overall and inside WOLF.
        QTest::newRow("team ties share inside the team")
            << QStringList{"1:Ann:WOLF:3.0/4", "2:Bob:WOLF:3.2/4", "3:Cy:WOLF:3.2009/4", "4:Di:WOLF:3.3/4"}
            << 2 << 1 << false
            << QStringList{"Overall|1st|1",  "Overall|2nd|2",  "Overall|2nd|3",     "Den WOLF|1st|1",
                           "Den WOLF|2nd|2", "Den WOLF|2nd|3", "Den Teamwork||WOLF"}
            << 0;
        // With grouping 0 no team places are given, though the teamwork award is still expected.
        QTest::newRow("no team awards without a chosen category")
            << dens << 1 << 0 << false << QStringList{"Overall|1st|1", "Den Teamwork||BEAR"} << 0;
        QTest::newRow("nothing run, nothing awarded")
            << QStringList{"1:Ann:WOLF:0/0", "2:Bob:WOLF:0/0"} << 3 << 1 << false << QStringList{} << 0;
    }

    void compute()
    {
        QFETCH(QStringList, racers);
        QFETCH(int, places);
        QFETCH(int, grouping);
        QFETCH(bool, onePerRacer);
        QFETCH(QStringList, awards);
        QFETCH(int, behind);
        const Awards::Result result = Awards::compute(rowsOf(racers), options(places, grouping, onePerRacer));
        QCOMPARE(listed(result.awards), awards);
        QCOMPARE(result.racersBehind, behind);
        // provisional() and provisionalText() must agree with the racersBehind count.
        QCOMPARE(result.provisional(), behind > 0);
        QCOMPARE(result.provisionalText().isEmpty(), behind == 0);
        if (behind > 0)
            QVERIFY(result.provisionalText().contains(QString::number(behind)));
        // Every racer award carries the racer's figures.
        for (const Award& a : result.awards)
            if (a.isForRacer()) {
                QCOMPARE(a.average, a.racer.R_AVG);
                QCOMPARE(a.heats, a.racer.HEATS_RUN);
                QVERIFY(a.racer.isCompeting() && a.racer.RUNNING);
            }
    }

    void ordinal_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("text");
        // Covers the 11–13 exceptions, including 111th, against 21st, 22nd and 101st.
        for (const auto& [n, t] : std::initializer_list<std::pair<int, const char*>>{{1, "1st"},
                                                                                     {2, "2nd"},
                                                                                     {3, "3rd"},
                                                                                     {4, "4th"},
                                                                                     {11, "11th"},
                                                                                     {12, "12th"},
                                                                                     {13, "13th"},
                                                                                     {21, "21st"},
                                                                                     {22, "22nd"},
                                                                                     {101, "101st"},
                                                                                     {111, "111th"}})
            QTest::newRow(t) << n << QString(t);
    }

    void ordinal()
    {
        QFETCH(int, place);
        QFETCH(QString, text);
        QCOMPARE(Awards::ordinal(place), text);
    }

    // Team by team, then teamwork, then overall; the lowest place first, the winner last.
    void revealOrder()
    {
        // Here Di's 3.2 equals Bob's, so WOLF's 2nd is shared; with 3 places Flo takes overall
        // 3rd.
        const QStringList dens{"1:Ann:WOLF:3.0/4", "2:Bob:WOLF:3.2/4", "3:Cy:BEAR:3.1/4",
                               "4:Di:WOLF:3.2/4",  "5:Ed:SOLO:3.4/4",  "6:Flo:BEAR:3.15/4"};
        const Awards::Result result = Awards::compute(rowsOf(dens), options(3, 1));
        const QList<Award> order = Awards::revealOrder(result.awards);
        // Reordering drops and adds no award.
        QCOMPARE(order.size(), result.awards.size());
        QCOMPARE(listed(order),
                 (QStringList{"Den BEAR|2nd|6", "Den BEAR|1st|3", "Den SOLO|1st|5", "Den WOLF|2nd|2",
                              "Den WOLF|2nd|4", "Den WOLF|1st|1", "Den Teamwork||BEAR", "Overall|3rd|6",
                              "Overall|2nd|3", "Overall|1st|1"}));
    }

    // From the race's own tables: the teams' figures as the standings keep them, and the choices
    // stored with the race.
    void fromTheStore()
    {
        StandingsFixture f;
        // Each racer spec ends with the team name, e.g. WOLF.
        f.addRacer("1|Ann|Lee|1|WOLF");
        f.addRacer("2|Bob|Kay|1|WOLF");
        f.addRacer("3|Cy|Fox|1|BEAR");
        f.addRacer("4|Di|Orr|1|BEAR");
        f.addRacer("5|.Dad|Lee|1|BEAR");
        // Averages: Ann 3.01, Bob 3.5, Cy 3.1, Di 3.2, .Dad 2.0.
        for (const char* heat : {"1|1|3.0000", "1|2|3.0200", "2|1|3.5000", "2|2|3.5000", "3|1|3.1000",
                                 "3|2|3.1000", "4|1|3.2000", "4|2|3.2000", "5|1|2.0000", "5|2|2.0000"})
            f.addHeat(heat);
        // Racer averages are calculated before the team averages the awards read.
        Standings::FixTeamNames(f.store());
        Standings::CalcRacerAverages(f.store());
        Standings::CalcTeamAverages(f.store());

        // A fresh race holds default choices.
        QCOMPARE(f.store().awardSettings(), AwardSettings{});
        AwardSettings chosen;
        chosen.places = 1;
        chosen.grouping = 1;
        chosen.oneAwardPerRacer = true;
        f.store().storeAwardSettings(chosen);
        QCOMPARE(f.store().group().rowCount(), 5); // the settings rows stay as older programs read them
        // Reopening the race reads the choices back from the store, proving they persist.
        f.session->OpenDataFiles("Pinewood");
        QCOMPARE(f.store().awardSettings(), chosen);

        // Only TieTime and the category names come from options; the choices are replaced by the
        // stored ones.
        Awards::Options o = options(0);
        o.settings = f.store().awardSettings();
        const Awards::Result result = Awards::compute(Awards::Rows::read(f.store()), o);
        // One place and one award per racer: Ann wins overall, so WOLF's 1st passes to Bob.
        QCOMPARE(listed(result.awards),
                 (QStringList{"Overall|1st|1", "Den BEAR|1st|3", "Den WOLF|1st|2", "Den Teamwork||BEAR"}));
        // BEAR without .Dad: Cy 3.1 and Di 3.2 over 2 heats each give 4 heats averaging 3.15.
        QCOMPARE(result.awards.last().heats, 4);
        QCOMPARE(result.awards.last().average, 3.15);
    }

    // A value out of range in the stored choices is read as its default.
    void storedChoicesOutOfRange()
    {
        StandingsFixture f;
        AwardSettings s;
        s.places = 5;
        s.grouping = 2;
        f.store().storeAwardSettings(s);
        // Writes values the store cannot accept, bypassing storeAwardSettings: places 99 and a
        // non-numeric grouping.
        RaceStoreSql::exec(f.store(), "UPDATE grp.Awards SET Value = '99' WHERE Setting = 'places'");
        RaceStoreSql::exec(f.store(), "UPDATE grp.Awards SET Value = 'x' WHERE Setting = 'grouping'");
        const AwardSettings read = f.store().awardSettings();
        QCOMPARE(read.places, AwardSettings{}.places);
        QCOMPARE(read.grouping, AwardSettings{}.grouping);
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestAwards)
#include "test_awards.moc"
