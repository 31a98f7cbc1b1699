/*
 * Tests the team report and the Teamwork award on rows built from a compact string: member places
 * under a tie window, which team wins the award and where its label prints, one team per page,
 * member shading, the headings for each grouping, the texts and sizes of the header and member
 * lines, blank figures, and the order of teams. teams turns the string into one TeamReportRow per
 * member, each carrying a copy of its team's row, with cars numbered from 1 across all teams in
 * the order given. Results are read back by band and item name through partTexts and bandsNamed.
 */
#include "reports/TeamReport.h"
#include "standings/Teamwork.h"

#include "support/ReportPages.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTest>

namespace {

// "TEAM:avg/heats,avg/heats,..." per team, teams separated by ";", in report order.
std::vector<TeamReportRow> teams(const QString& teamList, int grouping = 1)
{
    std::vector<TeamReportRow> out;
    int car = 1;
    for (const QString& team : teamList.split(';', Qt::SkipEmptyParts)) {
        const QString name = team.section(':', 0, 0);
        const QStringList members = team.section(':', 1).split(',', Qt::SkipEmptyParts);
        TeamReportRow row;
        row.team.GroupN = QString::number(grouping);
        row.team.Team = name;
        for (const QString& m : members) {
            // The same racer is reused for each member and every field below is set again before
            // the row is copied out.
            RacerRow& r = row.racer;
            r.RecordID = car;
            r.CAR_NUM = car;
            r.FIRST = "R" + QString::number(car);
            r.LAST = "Lee";
            r.RUNNING = true;
            r.R_AVG = m.section('/', 0, 0).toDouble();
            // A member given without a heat count runs 4 heats, so "3.0" means average 3.0 over 4
            // heats.
            r.HEATS_RUN = m.section('/', 1, 1).isEmpty() ? 4 : m.section('/', 1, 1).toInt();
            r.PLACE = QString::number(car);
            r.GROUP1 = r.GROUP2 = r.GROUP3 = QString();
            (grouping == 1 ? r.GROUP1 : grouping == 2 ? r.GROUP2 : r.GROUP3) = name;
            // Runs grows as members are added and the row is copied out each time, so in
            // "A:3.0/4,3.2/4" the first member carries 4 runs and the second 8.
            row.team.Runs += r.HEATS_RUN;
            out.push_back(row);
            ++car;
        }
    }
    return out;
}

} // namespace

class TestTeamReport : public QObject
{
    Q_OBJECT

private slots:
    void teamPlaces_data()
    {
        QTest::addColumn<QString>("teamList");
        QTest::addColumn<double>("tieTime");
        QTest::addColumn<QStringList>("places");

        // With a tie time of 1.0, equal heat counts and averages 0.0005 apart tie; the second
        // member prints "Tie" instead of a place.
        QTest::newRow("within the window, equal heats")
            << "A:3.0/4,3.0005/4" << 1.0 << QStringList{"1", "Tie"};
        // Different heat counts never tie, however close the averages.
        QTest::newRow("within the window, other heats") << "A:3.0/4,3.0005/3" << 1.0 << QStringList{"1", "2"};
        // The member after a tie gets 3, the place numbers counting the tied member.
        QTest::newRow("a tie uses up a number")
            << "A:3.0/4,3.0005/4,3.2/4" << 1.0 << QStringList{"1", "Tie", "3"};
        // A gap of exactly 0.001 is no tie while 0.0009 is, so the window excludes its edge.
        QTest::newRow("exactly the window is no tie") << "A:3.0/4,3.001/4" << 1.0 << QStringList{"1", "2"};
        QTest::newRow("just under the window") << "A:3.0/4,3.0009/4" << 1.0 << QStringList{"1", "Tie"};
        // Each member is compared with the one just above it: the third is 0.0016 from the first
        // but only 0.0008 from the second, so it ties too.
        QTest::newRow("a chain of ties")
            << "A:3.0/4,3.0008/4,3.0016/4" << 1.0 << QStringList{"1", "Tie", "Tie"};
        // Members with no results all tie, the first member included.
        QTest::newRow("members without results all tie")
            << "A:0/0,0/0,0/0" << 1.0 << QStringList{"Tie", "Tie", "Tie"};
        QTest::newRow("tie time 0 never ties") << "A:3.0/4,3.0/4" << 0.0 << QStringList{"1", "2"};
        QTest::newRow("every team counts afresh")
            << "A:3.0/4,3.1/4;B:3.1/4,3.1/4,3.5/4" << 1.0 << QStringList{"1", "2", "1", "Tie", "3"};
        QTest::newRow("a new team is not compared with the last team's member")
            << "A:3.1/4;B:3.1/4" << 1.0 << QStringList{"1", "1"};
    }

    // Read from the laid-out member lines.
    void teamPlaces()
    {
        QFETCH(QString, teamList);
        QFETCH(double, tieTime);
        QFETCH(QStringList, places);
        const ReportDocument doc = TeamReport::build(teams(teamList), 1, tieTime, false, testCaptions());
        // QRLabel19 is the place column of each member line.
        QCOMPARE(partTexts(doc, "QRTeamDetail", "QRLabel19"), places);
    }

    void award_data()
    {
        QTest::addColumn<QString>("teamList");
        QTest::addColumn<QString>("award");

        // Spreads run from the team's first member to its last: A's is 0.3 and B's is 0.05, so B,
        // with the smaller spread, wins.
        QTest::newRow("the closest averages win") << "A:3.0,3.3;B:3.1,3.15"
                                                  << "B";
        // A team of one has no spread and cannot win, leaving no award.
        QTest::newRow("single-member teams only") << "A:3.0;B:3.1;C:3.2"
                                                  << "";
        // A's spread of 0 is passed over, so B wins with 0.4.
        QTest::newRow("a spread of 0 never wins") << "A:3.0,3.0;B:3.1,3.5"
                                                  << "B";
        QTest::newRow("equal spreads: the first team keeps it") << "A:3.0,3.05;B:3.1,3.15;C:3.25,3.3"
                                                                << "A";
        // A's closest pair is 0.01 apart, but its spread from first to last is 0.5, against B's
        // 0.2.
        QTest::newRow("first to last member, not the closest pair") << "A:3.0,3.01,3.5;B:3.1,3.3"
                                                                    << "B";
        QTest::newRow("no team") << ""
                                 << "";
    }

    // The award's label prints in its team's header and no other.
    void award()
    {
        QFETCH(QString, teamList);
        QFETCH(QString, award);
        const auto rows = teams(teamList);
        // The award team's name, or an empty string when no team qualifies.
        QCOMPARE(Teamwork::awardTeam(rows), award);
        const ReportDocument doc = TeamReport::build(rows, 1, 1.0, false, testCaptions());
        QStringList marked;
        for (const PrintedBand* h : bandsNamed(doc, "QRTeamGroup"))
            if (const ReportItem* label = h->item("LTeamwork")) {
                QCOMPARE(label->text, "TEAMWORK AWARD");
                QCOMPARE(label->color, QColor(Qt::blue));
                marked << h->item("TEAM")->text;
            }
        QCOMPARE(marked, award.isEmpty() ? QStringList() : QStringList{award});
    }

    void awardInSlowStyleIsBlack()
    {
        const ReportDocument doc =
            TeamReport::build(teams("A:3.0,3.3;B:3.1,3.15"), 1, 1.0, false, testCaptions(PrinterStyle::Slow));
        // The second header is team B's, the winner for these rows.
        const ReportItem* label = bandsNamed(doc, "QRTeamGroup")[1]->item("LTeamwork");
        QVERIFY(label);
        QCOMPARE(label->color, QColor(Qt::black));
        for (const ReportPage& page : doc.pages)
            for (const PrintedBand& b : page.bands)
                QCOMPARE(b.color, QColor(Qt::white));
    }

    void teamPerPage_data()
    {
        QTest::addColumn<bool>("perPage");
        QTest::addColumn<QList<int>>("teamsOnPages");
        QTest::newRow("Yes") << true << QList<int>{1, 1, 1};
        QTest::newRow("No") << false << QList<int>{3};
    }

    void teamPerPage()
    {
        QFETCH(bool, perPage);
        QFETCH(QList<int>, teamsOnPages);
        const ReportDocument doc =
            TeamReport::build(teams("A:3.0,3.1;B:3.2,3.3;C:3.4"), 1, 1.0, perPage, testCaptions());
        QList<int> counted;
        for (const ReportPage& page : doc.pages) {
            counted << int(std::count_if(page.bands.begin(), page.bands.end(),
                                         [](const PrintedBand& b) { return b.name == "QRTeamGroup"; }));
            // Every page, whether it holds one team or all three, ends with the QRBand9 band.
            QCOMPARE(page.bands.back().name, QString("QRBand9"));
        }
        QCOMPARE(counted, teamsOnPages);
    }

    // The first member of every team prints white, the rest alternate.
    void memberShading()
    {
        const ReportDocument doc =
            TeamReport::build(teams("A:3.0,3.1,3.2;B:3.3,3.4"), 1, 1.0, false, testCaptions());
        QList<QColor> colors;
        for (const PrintedBand* b : bandsNamed(doc, "QRTeamDetail"))
            colors << b->color;
        const QColor w(Qt::white), g = PrinterStyle::lightGrey();
        // Team A's three members print white, grey, white, and team B starts white again.
        QCOMPARE(colors, (QList<QColor>{w, g, w, w, g}));
        for (const PrintedBand* h : bandsNamed(doc, "QRTeamGroup"))
            QCOMPARE(h->color, PrinterStyle::yellow());
    }

    void otherCategories_data()
    {
        QTest::addColumn<int>("grouping");
        // The category the teams are grouped by heads the title and the label; the other two fill
        // the two extra columns in their fixed order.
        QTest::addColumn<QStringList>("header"); // title, category label, QRLGA, QRLGB
        QTest::addColumn<QStringList>("member"); // QRLGrpA, QRLGrpB
        QTest::newRow("1") << 1 << QStringList{"Teams by Den", "Den", "Pack", "Rank"}
                           << QStringList{"g2", "g3"};
        QTest::newRow("2") << 2 << QStringList{"Teams by Pack", "Pack", "Den", "Rank"}
                           << QStringList{"g1", "g3"};
        QTest::newRow("3") << 3 << QStringList{"Teams by Rank", "Rank", "Den", "Pack"}
                           << QStringList{"g1", "g2"};
    }

    void otherCategories()
    {
        QFETCH(int, grouping);
        QFETCH(QStringList, header);
        QFETCH(QStringList, member);
        auto rows = teams("T:3.0", grouping);
        RacerRow& r = rows[0].racer;
        // The two groups that are not the grouping get g and their number, so each column's value
        // can be told apart.
        for (int k = 1; k <= 3; ++k)
            if (k != grouping)
                (k == 1 ? r.GROUP1 : k == 2 ? r.GROUP2 : r.GROUP3) = "g" + QString::number(k);
        const ReportDocument doc = TeamReport::build(rows, grouping, 1.0, false, testCaptions());
        QCOMPARE(doc.title, header[0]);
        QCOMPARE(doc.pages[0].bands[0].item("QRLTeamTitle")->text, header[0]);
        const PrintedBand* h = bandsNamed(doc, "QRTeamGroup").front();
        QCOMPARE(h->item("QRLabel34")->text, header[1]);
        QCOMPARE(h->item("QRLGA")->text, header[2]);
        QCOMPARE(h->item("QRLGB")->text, header[3]);
        const PrintedBand* m = bandsNamed(doc, "QRTeamDetail").front();
        QCOMPARE(m->item("QRLGrpA")->text, member[0]);
        QCOMPARE(m->item("QRLGrpB")->text, member[1]);
    }

    void layout()
    {
        auto rows = teams("WOLF:3.0/4,3.2/4");
        for (TeamReportRow& r : rows) {
            // Set on every row, because teams leaves the average unset and gives earlier members
            // only part of the runs.
            r.team.Runs = 8;
            r.team.T_Avg = 3.1;
        }
        const ReportDocument doc = TeamReport::build(rows, 1, 1.0, false, testCaptions());
        QCOMPARE(doc.pages.size(), size_t(1));
        const auto lines = bandsNamed(doc, "QRTeamGroup").front()->lines();
        QCOMPARE(lines.size(), size_t(2));
        QStringList upper, lower;
        for (const ReportItem* i : lines[0])
            upper << i->text;
        for (const ReportItem* i : lines[1])
            lower << i->text;
        QCOMPARE(upper, QStringList({"Den", "WOLF", "TEAMWORK AWARD", "Team Avg", fixed4(3.1), "Team Runs",
                                     "8", "--Place--"}));
        QCOMPARE(lower, QStringList({"Car #", "Name", "Pack", "Rank", "Runs", "Average", "Overall", "Team"}));
        QStringList member;
        // The second member line: car 2, its Pack and Rank empty, 4 runs, its average, then
        // overall place 2 from PLACE and team place 2.
        const auto memberLines = bandsNamed(doc, "QRTeamDetail")[1]->lines();
        for (const ReportItem* i : memberLines[0])
            member << i->text;
        QCOMPARE(member, QStringList({"2", "R2 Lee", "", "", "4", fixed4(3.2), "2", "2"}));

        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        QPdfWriter points(&sink);
        points.setResolution(72);
        for (const ReportPage& page : doc.pages)
            for (const PrintedBand& b : page.bands)
                for (const ReportItem& i : b.items)
                    if (i.isText()) {
                        // The title band and QRBand9 may use other sizes; every other text prints
                        // at 10 points, and all texts must fit their rect's width.
                        if (b.name != "QRBand9" && b.kind != BandKind::Title)
                            QCOMPARE(i.font.pointSizeF(), 10.0);
                        const qreal width = QFontMetricsF(i.font, &points).horizontalAdvance(i.text);
                        QVERIFY2(width <= i.rect.width(), qPrintable(i.text));
                    }
    }

    // Figures not yet worked out show nothing rather than a zero.
    void teamWithoutFigures()
    {
        // The team's average is left unset and its runs are zeroed, so both figures stay blank.
        auto rows = teams("A:0/0");
        rows[0].team.Runs = 0;
        const ReportDocument doc = TeamReport::build(rows, 1, 1.0, false, testCaptions());
        const PrintedBand* h = bandsNamed(doc, "QRTeamGroup").front();
        QCOMPARE(h->item("T_AVG")->text, QString());
        QCOMPARE(h->item("RUNS")->text, QString());
    }

    // Fastest team first; a team with no run counted has no average at all, so it comes after
    // every team that has one, and its members' averages print nothing; equal averages go by
    // name as people sort names. Members stay in the order given.
    void teamOrder()
    {
        const auto team = [](const QString& name, int runs, double avg, const std::vector<double>& members) {
            std::vector<TeamReportRow> out;
            for (const double m : members) {
                TeamReportRow row;
                row.team = TeamRow{"1", name, runs, avg};
                // The car number is the average times 100, and the same value serves as the record
                // ID.
                row.racer.RecordID = row.racer.CAR_NUM.emplace(int(m * 100));
                row.racer.FIRST = name;
                row.racer.LAST = QString::number(m);
                row.racer.RUNNING = true;
                row.racer.R_AVG = m;
                // A member with a zero average has run no heats.
                row.racer.HEATS_RUN = m > 0 ? 2 : 0;
                row.racer.GROUP1 = name;
                out.push_back(row);
            }
            return out;
        };
        // As the store gives them: the empty average first, then by average and name in code order.
        std::vector<TeamReportRow> rows;
        for (auto&& t : {team("bear", 0, 0, {0, 0}), team("Cub", 4, 3.0, {2.9, 3.1}),
                         team("Wolf", 2, 3.1, {3.1}), team("ant", 2, 3.1, {3.1})})
            rows.insert(rows.end(), t.begin(), t.end());
        // A fixed default locale makes the name comparison predictable: "ant" sorts before "Wolf"
        // ignoring case, unlike code order.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const ReportDocument doc = TeamReport::build(rows, 1, 1.0, false, testCaptions());
        QCOMPARE(partTexts(doc, "QRTeamGroup", "TEAM"), (QStringList{"Cub", "ant", "Wolf", "bear"}));
        QCOMPARE(partTexts(doc, "QRTeamDetail", "Name"),
                 (QStringList{"Cub 2.9", "Cub 3.1", "ant 3.1", "Wolf 3.1", "bear 0", "bear 0"}));
        // Skipping the four members of teams with an average leaves bear's two members, whose
        // averages print blank.
        QCOMPARE(partTexts(doc, "QRTeamDetail", "R_AVG").mid(4), (QStringList{"", ""}));
        QCOMPARE(partTexts(doc, "QRTeamGroup", "T_AVG").last(), QString());
    }

    // The category's name is set into the sentence as given.
    void noTeamsText() { QCOMPARE(TeamReport::noTeamsText("Den"), "No Den teams exist."); }
};

QTEST_MAIN(TestTeamReport)
#include "test_team_report.moc"
