/*
 * Checks ReportCatalog against a real race store. Each test builds the race "Spring" in a
 * temporary data folder, adds racers and heat times, runs the standings calculations, and then
 * builds reports. It reads back the text of named items within named bands. The tests cover report
 * names and save formats, which racers each report lists, how names sort and averages round, when
 * a report is refused with a notice through scripted dialogs, and how report options change
 * places, tie labels and page breaks.
 */
#include "reports/ReportCatalog.h"
#include "standings/Standings.h"
#include "store/DataFolder.h"
#include "store/RaceFiles.h"
#include "store/RaceStore.h"
#include "support/ScriptedDialogs.h"

#include <QTemporaryDir>
#include <QTest>
#include <tuple>

namespace {

// The race "Spring" in a data folder of its own, with racers and results as the program stores
// them and the standings worked out from them.
struct Race
{
    // Declared before store, so it is built first and destroyed last: the store's files live
    // inside this folder until the Race goes out of scope.
    QTemporaryDir dir;
    RaceStore store;

    Race()
    {
        DataFolder folder(dir.path());
        // The folder is installed, then the race is created in it, then the store opens it; each
        // step works on what the one before it set up.
        folder.ensureInstalled();
        RaceFiles(folder).createRace("Spring");
        store.open(folder, "Spring");
    }

    // Adds one racer with the last name "Lee", putting the team in the first category, then one
    // heat per time, numbered from 1 in the order given; an empty vector leaves the racer with no
    // heats.
    void add(int car, const QString& first, bool running, const QString& den,
             const std::vector<double>& times)
    {
        RacerRow r;
        r.CAR_NUM = car;
        r.FIRST = first;
        r.LAST = "Lee";
        r.RUNNING = running;
        r.GROUP1 = den;
        store.insertRacer(r);
        for (size_t i = 0; i < times.size(); ++i)
            store.insertHeat(car, int(i) + 1, times[i]);
    }

    // Call only after every racer and heat is added, because the reports read what these calls
    // store; CalcPlaces runs last and is given 1.0.
    void standings()
    {
        Standings::FixTeamNames(store);
        Standings::CalcRacerAverages(store);
        Standings::CalcTeamAverages(store);
        Standings::CalcPlaces(store, 1.0);
    }

    ReportDocument build(ReportKind kind, const ReportOptions& options = {})
    {
        // Every report in these tests is built with the same fixed captions; options default to a
        // value-initialised ReportOptions.
        return ReportCatalog::build(kind, store, captions(), options);
    }

    static ReportCaptions captions()
    {
        // Shared with the availability test: its notices "No Pack teams exist." and "No Rank teams
        // exist." take the second and third of these category names.
        return ReportCatalog::captions("Spring", 1, 2, {"Den", "Pack", "Rank"}, PrinterStyle::Fast);
    }
};

// Walks every page and band in order, taking the text of the item named part from each band named
// band. A band without that item still adds an empty string, so the list's length counts the
// bands.
QStringList partTexts(const ReportDocument& doc, const QString& band, const QString& part)
{
    QStringList out;
    for (const ReportPage& page : doc.pages)
        for (const PrintedBand& b : page.bands)
            if (b.name == band)
                out << (b.item(part) ? b.item(part)->text : QString());
    return out;
}

} // namespace

class TestReportCatalog : public QObject
{
    Q_OBJECT

private slots:
    void namesAndSaveFormats()
    {
        const QStringList names{"carnum", "name",  "schedule", "speed",  "detail",
                                "team1",  "team2", "team3",    "awards", "certificates"};
        QCOMPARE(ReportCatalog::names(), names);
        for (const QString& n : names) {
            // Looking up the upper-case name still finds the kind, so fromName ignores letter
            // case.
            const std::optional<ReportKind> kind = ReportCatalog::fromName(n.toUpper());
            QVERIFY(kind);
            QCOMPARE(ReportCatalog::name(*kind), n);
            // Team results go on a web page; everything else is printed.
            QCOMPARE(ReportCatalog::saveFormat(*kind),
                     n.startsWith("team") ? ReportFormat::Html : ReportFormat::Pdf);
        }
        // Neither a fourth team number nor the bare prefix names a report.
        QVERIFY(!ReportCatalog::fromName("team4"));
        QVERIFY(!ReportCatalog::fromName("team"));
    }

    // Only running, competing racers are in the result and team reports; a non-running racer's
    // heats still count in the team's figures.
    void whoIsListed()
    {
        Race race;
        race.add(12, "Ann", true, "WOLF", {3.0, 3.2});
        // Bo is not running, so he is in no list below, but his two heats still count for WOLF.
        race.add(7, "Bo", false, "WOLF", {2.0, 2.0});
        // ".Pace" runs but is listed nowhere and adds nothing to WOLF's runs, so a leading dot
        // keeps a racer out of both.
        race.add(9, ".Pace", true, "WOLF", {2.5, 2.5});
        race.add(3, "Cy", true, "WOLF", {3.3, 3.5});
        // Di has no team, so she is in the speed and detail lists but in no team report.
        race.add(4, "Di", true, "", {3.3, 3.3, 3.3});
        race.standings();

        const ReportDocument speed = race.build(ReportKind::Speed);
        QCOMPARE(partTexts(speed, "QRGroup1", "Name"), QStringList({"Di Lee", "Ann Lee", "Cy Lee"}));
        const ReportDocument detail = race.build(ReportKind::Detail);
        QCOMPARE(partTexts(detail, "QRDetailGroup", "Name"), QStringList({"Di Lee", "Ann Lee", "Cy Lee"}));
        // One QRMemo1 per listed racer.
        QCOMPARE(partTexts(detail, "QRDetailDetail", "QRMemo1").size(), 3);
        // Car #12 is named here even though Bo's 2.0 and .Pace's 2.5 are faster; Ann's 3.0 is the
        // fastest heat of a listed racer.
        QVERIFY(partTexts(detail, "QRBand13", "lSpdDetRecSpd").value(0).contains("Car #12"));

        const ReportDocument team = race.build(ReportKind::Team1);
        QCOMPARE(partTexts(team, "QRTeamDetail", "Name"), QStringList({"Ann Lee", "Cy Lee"}));
        // Ann, Bo and Cy: six runs averaging 2.8333.
        QCOMPARE(partTexts(team, "QRTeamGroup", "RUNS"), QStringList{"6"});
        // 3.0 + 3.2 + 2.0 + 2.0 + 3.3 + 3.5 = 17.0, and 17.0 / 6 = 2.8333.
        QCOMPARE(partTexts(team, "QRTeamGroup", "T_AVG"),
                 QStringList{QLocale::system().toString(2.8333, 'f', 4)});
    }

    // As a race official reads the stored race: names as people sort them, a team that has not
    // raced yet after the teams that have, and an average exactly halfway rounded up.
    void asAnOfficialReadsIt()
    {
        // Fixes the default locale that QLocale() below uses to format the halfway value.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Race race;
        int car = 1;
        for (const auto& [first, last, team] :
             std::vector<std::tuple<QString, QString, QString>>{{"Al", "Young", "BEAR"},
                                                                {"Bo", "de la Cruz", "WOLF"},
                                                                {"Cy", QString::fromUtf8("Ångström"), "WOLF"},
                                                                {"Di", "adams", "WOLF"}}) {
            RacerRow r;
            // Cars are numbered in list order: Al 1, Bo 2, Cy 3 and Di 4, so Al, BEAR's only
            // racer, gets no heat below.
            r.CAR_NUM = car++;
            r.FIRST = first;
            r.LAST = last;
            r.RUNNING = true;
            r.GROUP1 = team;
            race.store.insertRacer(r);
        }
        // Bo's two times add up to 8.4773 seconds: an average of exactly 4.23865.
        race.store.insertHeat(2, 1, 4.2386);
        race.store.insertHeat(2, 2, 4.2387);
        race.store.insertHeat(3, 1, 4.5);
        race.store.insertHeat(4, 2, 4.0);
        race.standings();

        // Sorting ignores letter case and places Å with A, so "adams" and "Ångström" come before
        // "de la Cruz".
        QCOMPARE(partTexts(race.build(ReportKind::Name), "DetailBand2", "Name"),
                 (QStringList{"Di adams", QString::fromUtf8("Cy Ångström"), "Bo de la Cruz", "Al Young"}));
        const ReportDocument team = race.build(ReportKind::Team1);
        // BEAR's only racer has no heat, so BEAR follows WOLF.
        QCOMPARE(partTexts(team, "QRTeamGroup", "TEAM"), (QStringList{"WOLF", "BEAR"}));
        QCOMPARE(partTexts(team, "QRTeamDetail", "Name").last(), QString("Al Young"));
        // Al, with no heat, gets an empty average text rather than a zero.
        QCOMPARE(partTexts(team, "QRTeamDetail", "R_AVG").last(), QString());
        // 4.23865 rounded up at the fourth place gives 4.2387; the speed, car-number and team
        // reports must all show that text.
        const QString halfway = QLocale().toString(4.2387, 'f', 4);
        QVERIFY(partTexts(race.build(ReportKind::Speed), "QRGroup1", "R_AVG").contains(halfway));
        QVERIFY(partTexts(race.build(ReportKind::CarNumber), "DetailBand2", "R_AVG").contains(halfway));
        QVERIFY(partTexts(team, "QRTeamDetail", "R_AVG").contains(halfway));
    }

    void availability_data()
    {
        QTest::addColumn<bool>("heats");
        QTest::addColumn<QString>("report");
        // Each row sets whether Ann has a heat, which report is asked for, and the one notice
        // expected.
        QTest::addColumn<QString>("told"); // empty: the report is made

        // Speed and detail are refused with the same notice when no heat has been run.
        for (const QString r : {"speed", "detail"}) {
            QTest::addRow("%s without heats", qPrintable(r))
                << false << r << "No heats have been run, no report available.";
            QTest::addRow("%s with heats", qPrintable(r)) << true << r << "";
        }
        QTest::addRow("team of a category with a team") << true << "team1"
                                                        << "";
        // No racer has a GROUP2 value, so the second category has no team.
        QTest::addRow("team of a category without one") << true << "team2"
                                                        << "No Pack teams exist.";
        // The team report is made even before any heat, unlike speed and detail.
        QTest::addRow("team before any heat") << false << "team1"
                                              << "";
        // Only a non-running or a non-competing member is no team of the report.
        QTest::addRow("team of others only") << true << "team3"
                                             << "No Rank teams exist.";
        QTest::addRow("racer list") << false << "carnum"
                                    << "";
    }

    void availability()
    {
        QFETCH(bool, heats);
        QFETCH(QString, report);
        QFETCH(QString, told);
        Race race;
        // Ann, the only WOLF racer, has one heat or none, depending on the row.
        race.add(12, "Ann", true, "WOLF", heats ? std::vector<double>{3.0} : std::vector<double>{});
        RacerRow bo;
        bo.CAR_NUM = 7;
        bo.FIRST = "Bo";
        bo.RUNNING = false;
        // Bo and .Pace below make up OWL in the third category and no other team.
        bo.GROUP3 = "OWL";
        race.store.insertRacer(bo);
        RacerRow pace;
        pace.CAR_NUM = 8;
        pace.FIRST = ".Pace";
        pace.RUNNING = true;
        pace.GROUP3 = "OWL";
        race.store.insertRacer(pace);
        race.standings();

        ScriptedDialogs dialogs;
        // Every report name in the data rows is valid, so the optional is dereferenced unchecked.
        const bool made =
            ReportCatalog::available(*ReportCatalog::fromName(report), race.store, Race::captions(), dialogs);
        // A report is made exactly when no notice is expected; otherwise the single notice text
        // must match.
        QCOMPARE(made, told.isEmpty());
        QCOMPARE(dialogs.texts("notice"), told.isEmpty() ? QStringList() : QStringList{told});
    }

    // The race's settings reach the reports that depend on them.
    void options()
    {
        Race race;
        race.add(1, "Ann", true, "A", {3.0, 3.0});
        // Bo's average is 3.00025, only 0.00025 behind Ann, while team B's Cy and Di are 1.6
        // apart.
        race.add(2, "Bo", true, "A", {3.0, 3.0005});
        race.add(3, "Cy", true, "B", {3.4, 3.4});
        race.add(4, "Di", true, "B", {5.0, 5.0});
        race.standings();

        ReportOptions o;
        o.TieTime = 1.0;
        o.EndTime = 5;
        o.teamPerPage = true;
        // With TieTime 1.0, Bo's gap to Ann is shown as "Tie", and Cy and Di keep places 1 and 2.
        QCOMPARE(partTexts(race.build(ReportKind::Team1, o), "QRTeamDetail", "QRLabel19"),
                 QStringList({"1", "Tie", "1", "2"}));
        // teamPerPage puts each of the two teams on a page of its own.
        QCOMPARE(race.build(ReportKind::Team1, o).pages.size(), size_t(2));
        // QRLDiffValue changes from 0.4 here to 2.0 below with nothing else changed but the
        // options, so it follows EndTime or TieTime.
        QCOMPARE(partTexts(race.build(ReportKind::Speed, o), "QRBand12", "QRLDiffValue"),
                 QStringList{QLocale::system().toString(0.4, 'f', 4)});

        o.TieTime = 0.2;
        o.EndTime = 7;
        o.teamPerPage = false;
        // With TieTime 0.2 the same 0.00025 gap is no longer a tie, and Bo is shown in second
        // place.
        QCOMPARE(partTexts(race.build(ReportKind::Team1, o), "QRTeamDetail", "QRLabel19"),
                 QStringList({"1", "2", "1", "2"}));
        QCOMPARE(race.build(ReportKind::Team1, o).pages.size(), size_t(1));
        QCOMPARE(partTexts(race.build(ReportKind::Speed, o), "QRBand12", "QRLDiffValue"),
                 QStringList{QLocale::system().toString(2.0, 'f', 4)});
    }
};

// Generates main, which runs each private slot, feeding the rows of a _data slot to the test of
// the same name.
QTEST_MAIN(TestReportCatalog)
#include "test_report_catalog.moc"
