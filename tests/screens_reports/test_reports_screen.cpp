/*
 * Exercises the Reports tab and its report preview from end to end. Each screen test builds a Rig,
 * which points the program at a new temporary data folder, starts it, switches to the Reports tab
 * and replaces the preview viewer with a lambda that records each document's title, offered save
 * format and pages. Tests put racers and heats straight into the race store, click the screen's
 * buttons, and then check the recorded pages through partTexts and bandColor, the notices caught
 * by the dialog double, and the choices stored with the race. The save and preview-window tests
 * run without a Rig: they build a racer list report directly and script the file and confirm
 * answers on ScriptedDialogs.
 */
#include "app/Heatkeeper.h"
#include "app/TForm1.h"
#include "operations/RaceRecalculation.h"
#include "operations/RaceSession.h"
#include "reports/RacerListReport.h"
#include "screens/ReportPreview.h"
#include "screens/ReportPreviewWindow.h"
#include "screens/ReportsScreen.h"
#include "store/RaceFiles.h"
#include "support/NoTimerDialogs.h"
#include "support/RaceStoreSql.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <memory>

namespace {

// One recorded preview. It holds its own copy of the page vector, so it stays valid after the
// document passed to the viewer is gone.
struct Shown
{
    QString title;
    // The format the preview would offer first when saving. Tests expect Pdf for most reports and
    // Html for the team reports.
    ReportFormat saveFormat;
    std::vector<ReportPage> pages;
};

// The program on a data folder of its own, on the Reports tab, with the preview window
// replaced by a recorder of what it would have shown.
struct Rig
{
    // Declared first, so it is destroyed last, after every other member. The data folder therefore
    // outlives the program that uses it.
    QTemporaryDir dir;
    NoTimerDialogs dialogs; // the program starts without a timer
    // The destructor resets this explicitly before anything else. The program shuts down while the
    // viewer hook, the environment variables and the data folder are still in place.
    std::unique_ptr<Heatkeeper> hk;
    // Both stay null when start() fails. Every test checks rig.reports first and stops at that
    // check.
    TForm1* form = nullptr;
    ReportsScreen* reports = nullptr;
    // The viewer lambda appends here in the order reports are shown, so index 0 is the first
    // report shown in a test.
    QList<Shown> previews;

    Rig()
    {
        // Set before the program is created and started, so both variables are already in place
        // whenever it reads them.
        qputenv("HEATKEEPER_DATA_DIR", dir.path().toLocal8Bit());
        qputenv("HEATKEEPER_PORTS", dir.filePath("no-timer").toLocal8Bit());
        // The lambda captures this. The destructor puts back an empty viewer so the global hook
        // never calls into a destroyed Rig.
        ReportPreview::setViewer([this](const ScreenContext&, const ReportDocument& d, ReportFormat f) {
            previews.append({d.title, f, d.pages});
        });
        hk = std::make_unique<Heatkeeper>(dialogs, dir.path());
        // On failure the constructor returns early and leaves form and reports null.
        if (!hk->start())
            return;
        form = hk->form();
        reports = form->Reports;
        form->Z->setCurrentWidget(reports);
        // Discards whatever start-up showed, so each test sees only the dialogs its own actions
        // cause.
        dialogs.clear();
    }
    ~Rig()
    {
        hk.reset();
        ReportPreview::setViewer({});
        qunsetenv("HEATKEEPER_PORTS");
        qunsetenv("HEATKEEPER_DATA_DIR");
    }

    RaceSession& session() { return hk->session(); }
    RaceStore& store() { return session().store(); }

    // Writes one row straight to the store and inserts no heat rows. With avg above zero the racer
    // counts as one heat run: addRacer(1, "Ann", "Lee", true, 3.1) gives HEATS_RUN 1 and R_AVG
    // 3.1. A heat of 0 leaves NOT_ASSIGNED at the RacerRow default, with no heat or lane set.
    void addRacer(int car, const QString& first, const QString& last, bool running, double avg = 0,
                  int heat = 0, int lane = 0)
    {
        RacerRow r;
        r.CAR_NUM = car;
        r.FIRST = first;
        r.LAST = last;
        r.RUNNING = running;
        r.R_AVG = avg;
        r.HEATS_RUN = avg > 0 ? 1 : 0;
        if (heat > 0) {
            r.HEAT = heat;
            r.LANE = lane;
            r.NOT_ASSIGNED = false;
        }
        store().insertRacer(r);
    }

    // G_NAME of row 5 of the group table. In printerAndTeamPageChoices, character 4 follows the
    // printer button (F or S) and character 5 follows the team-page button (Y or N).
    QString storedCode() { return store().group().row(5).G_NAME; }
};

// The texts of one band part down every page, e.g. every name of the detail rows.
QStringList partTexts(const std::vector<ReportPage>& pages, const QString& part)
{
    // Pages are walked in order and bands in order within each page. A band that lacks the part
    // adds nothing, so the list holds one entry per band that has it.
    QStringList out;
    for (const ReportPage& p : pages)
        for (const PrintedBand& b : p.bands)
            if (const ReportItem* i = b.item(part))
                out << i->text;
    return out;
}

// Looks only at the first page and returns the colour of the first band with that name. If none
// matches it returns an invalid QColor, which equals no valid colour, so the comparison fails.
QColor bandColor(const std::vector<ReportPage>& pages, const QString& band)
{
    for (const PrintedBand& b : pages.front().bands)
        if (b.name == band)
            return b.color;
    return {};
}

} // namespace

// Each private slot is one QtTest case. A slot ending in _data supplies rows for the slot of the
// same name, which runs once per row and builds a new Rig each time.
class TestReportsScreen : public QObject
{
    Q_OBJECT
private slots:
    // Every control with its caption and hint, the four yellow panels, the title in blue.
    void controls()
    {
        Rig rig;
        QVERIFY(rig.reports);
        QCOMPARE(rig.reports->objectName(), QString("Reports"));
        QCOMPARE(rig.reports->toolTip(), QString("Display or Print reports."));
        QCOMPARE(rig.form->Z->tabText(rig.form->Z->indexOf(rig.reports)), QString("Reports"));
        // One expected control: its object name, its caption read from a QLabel or QPushButton,
        // and its tooltip. An empty string means none is expected.
        struct Control
        {
            const char* name;
            QString text;
            QString hint;
        };
        const QString printer = ReportsScreen::kPrinterHint;
        const QString teamPage = ReportsScreen::kTeamPageHint;
        const QList<Control> controls = {
            {"Label6", "Korvex II", ""},
            {"Label16", "Reports", ""},
            {"Image2", "", "Don't forget to have teams."},
            {"HelpReports", "Help", "Click for detailed help information.."},
            {"Label14", "Racers", "Display/Print the Racers or Print the Schedule"},
            {"BCarNum", "Car #", "Shows all racers by Car Number."},
            {"BName", "Name", "Shows all racers in alphabetical order."},
            {"bRePrint", "Schedule", "Creates and/or prints Heat Schedule"},
            {"Label22", "Race Results", "Display/Print the Race Results"},
            {"RepSpeed", "Speed", "Shows overall results in speed order."},
            {"RepDetail", "Detail", "Shows overall results with heat detail.   "},
            {"Label37", "Team Results", "Display/Print the Team Results."},
            {"Label36", "Printer", "Set some printer choices."},
            {"Label8", "Style", printer},
            {"BtPrinter", "Fast Printer", printer},
            {"Label35", "Team per Page", teamPage},
            {"btTeamPage", "Yes", teamPage},
            {"lRecord", "Record -   Car #   ", "Shows the current record time, car # and racer."},
            {"lLaneAvgA", "", ""},
            {"lLaneAvgB", "", ""},
        };
        // Each control is looked up by objectName anywhere under the screen, not only among its
        // direct children.
        for (const Control& c : controls) {
            QWidget* w = rig.reports->findChild<QWidget*>(c.name);
            QVERIFY2(w, c.name);
            // Reads the label's text when the widget is a QLabel, and the button's text otherwise.
            const QString text = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                          : qobject_cast<QPushButton*>(w)->text();
            QCOMPARE(text, c.text);
            QCOMPARE(w->toolTip(), c.hint);
        }
        // Each panel must have autoFillBackground on, or its yellow Window colour would never be
        // painted.
        for (const char* panel : {"Panel4", "Panel5", "Panel3", "Panel2"}) {
            auto* p = rig.reports->findChild<QFrame*>(panel);
            QVERIFY2(p && p->autoFillBackground(), panel);
            QCOMPARE(p->palette().color(QPalette::Window), QColor(Qt::yellow));
        }
        QCOMPARE(rig.reports->Label16->palette().color(QPalette::WindowText), QColor(Qt::blue));

        // The team buttons carry the grouping names, and follow a change of them.
        const QStringList names = rig.session().categoryNames();
        // RepTeam holds three buttons, indexed 0 to 2 to match the first three grouping names.
        for (int k = 0; k < 3; ++k)
            QCOMPARE(rig.reports->RepTeam[size_t(k)]->text(), names[k]);
        // The button caption changes without reopening the screen. Only the third button is
        // checked after the change.
        rig.session().setCategoryNames({"Den", "Pack", "Rank"});
        QCOMPARE(rig.reports->RepTeam[2]->text(), QString("Rank"));

        // The help text arrives as a single notice through the dialog double, with no other
        // notice.
        rig.reports->HelpReports->click();
        QCOMPARE(rig.dialogs.texts("notice"), QStringList{ReportsScreen::kHelpText});
    }

    // Each click flips a choice and stores it with the race at once; reopening the race brings
    // it back; the racer list prints in the chosen style.
    void printerAndTeamPageChoices()
    {
        Rig rig;
        QVERIFY(rig.reports);
        rig.addRacer(1, "Ann", "Lee", true, 3.1);
        rig.addRacer(2, "Bo", "Ray", true, 3.2);
        // A new race starts with F and Y in these two places, matching the "Fast Printer" and
        // "Yes" captions.
        QCOMPARE(rig.storedCode().mid(4, 2), QString("FY"));

        rig.reports->BtPrinter->click();
        QCOMPARE(rig.reports->BtPrinter->text(), QString("Slow Printer"));
        QCOMPARE(rig.storedCode().mid(4, 1), QString("S"));
        // Showing a list between the printer flips records one preview under each style. The first
        // is shown under Slow, where band QRBand2 is white; the second under Fast, where it is
        // PrinterStyle::yellow().
        rig.reports->BCarNum->click();
        rig.reports->BtPrinter->click();
        QCOMPARE(rig.reports->BtPrinter->text(), QString("Fast Printer"));
        QCOMPARE(rig.storedCode().mid(4, 1), QString("F"));
        rig.reports->BCarNum->click();
        QCOMPARE(rig.previews.size(), 2);
        QCOMPARE(bandColor(rig.previews[0].pages, "QRBand2"), QColor(Qt::white));
        QCOMPARE(bandColor(rig.previews[1].pages, "QRBand2"), PrinterStyle::yellow());

        rig.reports->btTeamPage->click();
        QCOMPARE(rig.reports->btTeamPage->text(), QString("No"));
        QCOMPARE(rig.storedCode().mid(5, 1), QString("N"));
        // A third flip leaves this race on Slow Printer with no team page. Those are the values
        // expected after it is reopened.
        rig.reports->BtPrinter->click();

        // Another race starts with the program's settings; this one keeps its own.
        QVERIFY(!RaceFiles(rig.session().folder()).createRace("Other"));
        // Opening the new race shows the defaults, Fast and Yes. Reopening Pinewood, the race the
        // Rig starts on, brings back Slow and No.
        rig.session().OpenDataFiles("Other");
        QCOMPARE(rig.reports->BtPrinter->text(), QString("Fast Printer"));
        QCOMPARE(rig.reports->btTeamPage->text(), QString("Yes"));
        rig.session().OpenDataFiles("Pinewood");
        QCOMPARE(rig.reports->BtPrinter->text(), QString("Slow Printer"));
        QCOMPARE(rig.reports->btTeamPage->text(), QString("No"));
        // The session's own settings also follow the open race, not just the button captions.
        QVERIFY(!rig.session().settings().fastPrinter && !rig.session().settings().teamPerPage);
    }

    // The two racer lists, every racer in its order, in the preview with PDF offered first.
    void racerLists()
    {
        Rig rig;
        QVERIFY(rig.reports);
        rig.session().setCategoryNames({"Den", "Pack", "Rank"});
        // Car 7 is not running. Cars are added out of order, so the by-car list has to sort them.
        rig.addRacer(12, "Ann", "Lee", true, 3.1234);
        rig.addRacer(7, "Bo", "Ray", false);
        rig.addRacer(3, "Cy", "Abe", true);
        rig.reports->BCarNum->click();
        rig.reports->BName->click();
        QCOMPARE(rig.previews.size(), 2);
        const Shown& byCar = rig.previews[0];
        QCOMPARE(byCar.title, QString("Racers by Car Number"));
        QCOMPARE(byCar.saveFormat, ReportFormat::Pdf);
        // Sorted by car: 3, 7, 12, giving Cy, Bo, Ann.
        QCOMPARE(partTexts(byCar.pages, "Name"), (QStringList{"Cy Abe", "Bo Ray", "Ann Lee"}));
        // The non-running car 7 prints as "--7"; running cars print as their plain number.
        QCOMPARE(partTexts(byCar.pages, "QRLabel45"), (QStringList{"3", "--7", "12"}));
        // The second grouping name, "Pack", appears once in the whole document, as do the race
        // name and the set and period caption.
        QCOMPARE(partTexts(byCar.pages, "QRLGroup2"), QStringList{"Pack"});
        QCOMPARE(partTexts(byCar.pages, "lRaceName1"), QStringList{"Pinewood"});
        QCOMPARE(partTexts(byCar.pages, "QRLSetPeriod1"), QStringList{"Set 1  Period 1"});
        const Shown& byName = rig.previews[1];
        QCOMPARE(byName.title, QString("Racers by Racer Name"));
        // Sorted by last name: Abe, Lee, Ray, giving Cy, Ann, Bo.
        QCOMPARE(partTexts(byName.pages, "Name"), (QStringList{"Cy Abe", "Ann Lee", "Bo Ray"}));
    }

    // The result and team buttons: with nothing to show the operator is told why and no
    // preview opens; otherwise the report opens, the team report with HTML offered first.
    void resultAndTeamButtons_data()
    {
        // Whether one heat is inserted before the click.
        QTest::addColumn<bool>("results");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title"); // empty: no preview
        // The notice expected from the click; empty when none is expected.
        QTest::addColumn<QString>("told");
        QTest::addColumn<ReportFormat>("saveFormat");
        const QString noHeats = "No heats have been run, no report available.";
        QTest::newRow("speed before any heat") << false << "RepSpeed"
                                               << "" << noHeats << ReportFormat::Pdf;
        QTest::newRow("detail before any heat") << false << "RepDetail"
                                                << "" << noHeats << ReportFormat::Pdf;
        QTest::newRow("speed") << true << "RepSpeed"
                               << "Speed Report"
                               << "" << ReportFormat::Pdf;
        QTest::newRow("detail") << true << "RepDetail"
                                << "Speed-Detail Report"
                                << "" << ReportFormat::Pdf;
        QTest::newRow("team 1") << true << "RepTeam1"
                                << "Teams by Den"
                                << "" << ReportFormat::Html;
        QTest::newRow("team 2") << true << "RepTeam2"
                                << "Teams by Pack"
                                << "" << ReportFormat::Html;
        // Ann gets only GROUP1 and GROUP2, so the third grouping, Rank, has no teams. Team buttons
        // 1 and 2 find her under WOLF and P1.
        QTest::newRow("team 3 without teams") << true << "RepTeam3"
                                              << ""
                                              << "No Rank teams exist." << ReportFormat::Html;
    }

    void resultAndTeamButtons()
    {
        QFETCH(bool, results);
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(QString, told);
        QFETCH(ReportFormat, saveFormat);
        Rig rig;
        QVERIFY(rig.reports);
        rig.session().setCategoryNames({"Den", "Pack", "Rank"});
        RacerRow ann;
        ann.CAR_NUM = 12;
        ann.FIRST = "Ann";
        ann.LAST = "Lee";
        ann.RUNNING = true;
        ann.GROUP1 = "WOLF";
        ann.GROUP2 = "P1";
        rig.store().insertRacer(ann);
        // One run for car 12 in lane 1 with a time of 3.25.
        if (results)
            rig.store().insertHeat(12, 1, 3.25);
        // Recalculates so the racer's results reflect the inserted heat before the click. The
        // dialogs are then cleared so only the click's notices are counted.
        rig.form->recalc().recalculate(RaceRecalculation::Sender::Other);
        rig.dialogs.clear();

        // The button is found by object name. RepTeam1 to RepTeam3 are the three team buttons.
        rig.reports->findChild<QPushButton*>(button)->click();
        QCOMPARE(rig.dialogs.texts("notice"), told.isEmpty() ? QStringList() : QStringList{told});
        QCOMPARE(rig.previews.size(), title.isEmpty() ? 0 : 1);
        if (title.isEmpty())
            return;
        QCOMPARE(rig.previews[0].title, title);
        QCOMPARE(rig.previews[0].saveFormat, saveFormat);
        // Every report that is shown lists Ann under its Name part.
        QVERIFY(partTexts(rig.previews[0].pages, "Name").contains("Ann Lee"));
    }

    // The award choices show the race's own and are stored with it as they change, and only
    // then; the two buttons show the awards as chosen.
    void awardsButtonsAndChoices()
    {
        Rig rig;
        QVERIFY(rig.reports);
        ReportsScreen* r = rig.reports;
        for (const char* name : {"PanelAwards", "RepAwards", "RepCertificates", "seAwardPlaces",
                                 "cbAwardGrouping", "cbOneAwardPerRacer"})
            QVERIFY2(r->findChild<QWidget*>(name), name);
        rig.session().setCategoryNames({"Den", "Pack", "Rank"});
        // Item 0 is "None" and the three grouping names follow, so index 3 is the third name,
        // Rank.
        QCOMPARE(r->cbAwardGrouping->itemText(0), QString("None"));
        QCOMPARE(r->cbAwardGrouping->itemText(3), QString("Rank"));

        // Before any heat there is nothing to award.
        r->RepCertificates->click();
        QCOMPARE(rig.dialogs.texts("notice"), QStringList{"No heats have been run, no report available."});
        QVERIFY(rig.previews.isEmpty());

        const auto racer = [&rig](int car, const QString& first, const QString& den) {
            RacerRow a;
            a.CAR_NUM = car;
            a.FIRST = first;
            a.LAST = "Lee";
            a.RUNNING = true;
            a.GROUP1 = den;
            rig.store().insertRacer(a);
        };
        racer(1, "Ann", "WOLF");
        racer(2, "Bo", "WOLF");
        racer(3, "Cy", "BEAR");
        // Times are Ann 3.0, Bo 3.2 and Cy 3.1, so the speed order is Ann, Cy, Bo.
        for (const auto& [car, time] : std::vector<std::pair<int, double>>{{1, 3.0}, {2, 3.2}, {3, 3.1}})
            rig.store().insertHeat(car, 1, time);
        rig.form->recalc().recalculate(RaceRecalculation::Sender::Other);

        // The defaults, shown without writing a byte to the race's files.
        QCOMPARE(r->seAwardPlaces->value(), 3);
        QCOMPARE(r->cbAwardGrouping->currentIndex(), 1);
        QVERIFY(!r->cbOneAwardPerRacer->isChecked());
        // No Awards table exists in the attached grp database, so showing the defaults wrote
        // nothing.
        QCOMPARE(
            RaceStoreSql::scalar(rig.store(), "SELECT count(*) FROM grp.sqlite_master WHERE name = 'Awards'")
                .toInt(),
            0);

        r->RepAwards->click();
        QCOMPARE(rig.previews.size(), 1);
        QCOMPARE(rig.previews[0].title, QString("Awards"));
        QCOMPARE(rig.previews[0].saveFormat, ReportFormat::Pdf);
        // Overall Ann, Cy, Bo; then the BEAR and WOLF dens; then WOLF's teamwork award.
        QCOMPARE(partTexts(rig.previews[0].pages, "Name"),
                 (QStringList{"Ann Lee", "Cy Lee", "Bo Lee", "Cy Lee", "Ann Lee", "Bo Lee", ""}));

        // Each change is stored at once. The stored settings equal one place, one award per racer,
        // and the default grouping.
        r->seAwardPlaces->setValue(1);
        r->cbOneAwardPerRacer->setChecked(true);
        AwardSettings chosen;
        chosen.places = 1;
        chosen.oneAwardPerRacer = true;
        QCOMPARE(rig.store().awardSettings(), chosen);
        // The group table still has its five rows, so the award choices do not add rows there.
        QCOMPARE(rig.store().group().rowCount(), 5);
        r->RepCertificates->click();
        QCOMPARE(rig.previews.size(), 2);
        QCOMPARE(rig.previews[1].title, QString("Certificates"));
        // Ann overall; Cy for BEAR; Bo for WOLF, as Ann has her award; WOLF's teamwork: a page each.
        QCOMPARE(partTexts(rig.previews[1].pages, "WinnerName"),
                 (QStringList{"Ann Lee", "Cy Lee", "Bo Lee", "WOLF"}));
        // One place: Ann wins overall. BEAR gives Cy. WOLF would give Ann, but she already has an
        // award, so it goes to Bo. Add WOLF's teamwork award for four certificates, one page each.
        QCOMPARE(rig.previews[1].pages.size(), size_t(4));

        // Index 0 is None. The new choice is stored straight away as grouping 0.
        r->cbAwardGrouping->setCurrentIndex(0);
        chosen.grouping = 0;
        QCOMPARE(rig.store().awardSettings(), chosen);

        // Another race shows its own choices; this one's come back with it.
        QVERIFY(!RaceFiles(rig.session().folder()).createRace("Other"));
        rig.session().OpenDataFiles("Other");
        // The new race has stored nothing, so it shows the defaults and its store reports a
        // default AwardSettings.
        QCOMPARE(r->seAwardPlaces->value(), 3);
        QCOMPARE(r->cbAwardGrouping->currentIndex(), 1);
        QCOMPARE(rig.store().awardSettings(), AwardSettings{});
        rig.session().OpenDataFiles("Pinewood");
        QCOMPARE(r->seAwardPlaces->value(), 1);
        QCOMPARE(r->cbAwardGrouping->currentIndex(), 0);
        QVERIFY(r->cbOneAwardPerRacer->isChecked());
    }

    // With nothing scheduled the operator is offered to create the heats: No leaves everything
    // as it was, Yes goes to the race page and asks for the heat order there.
    void scheduleWithNothingScheduled_data()
    {
        QTest::addColumn<Dialogs::Button>("answer");
        QTest::newRow("no") << Dialogs::Button::No;
        QTest::newRow("yes") << Dialogs::Button::Yes;
    }

    void scheduleWithNothingScheduled()
    {
        QFETCH(Dialogs::Button, answer);
        Rig rig;
        QVERIFY(rig.reports);
        // The racer is left with no heat, so nothing is scheduled.
        rig.addRacer(1, "Ann", "Lee", true);
        QSignalSpy create(rig.reports, &ReportsScreen::createHeatOrderRequested);
        // The answer is scripted before the click, which shows the confirm.
        rig.dialogs.answer(answer);
        rig.reports->bRePrint->click();
        QCOMPARE(rig.dialogs.texts("confirm"), QStringList{ReportPreview::kNoHeatsText});
        // The confirm offers Yes then No, in that order.
        QCOMPARE(rig.dialogs.buttonSets.last(),
                 (QList<Dialogs::Button>{Dialogs::Button::Yes, Dialogs::Button::No}));
        QVERIFY(rig.previews.isEmpty());
        const bool yes = answer == Dialogs::Button::Yes;
        QCOMPARE(create.count(), yes ? 1 : 0);
        // Yes emits the request once and switches to the race page. No stays on Reports and emits
        // nothing.
        QCOMPARE(rig.form->currentPage(), yes ? Page::Race : Page::Reports);
    }

    // The heats waiting to run, with places worked out first; the schedule's own function gives
    // the same report, for the race page to call after scheduling.
    void scheduleOfHeatsWaiting()
    {
        Rig rig;
        QVERIFY(rig.reports);
        // Heats and lanes: Ann is heat 2 lane 1, Bo is heat 1 lane 2, Cy is heat 1 lane 1.
        rig.addRacer(1, "Ann", "Lee", true, 3.1, 2, 1);
        rig.addRacer(2, "Bo", "Ray", true, 3.2, 1, 2);
        rig.addRacer(3, "Cy", "Abe", true, 3.0, 1, 1);
        // PLACE is cleared for every racer, so a place shown afterwards must have been worked out
        // by the schedule button.
        RaceStoreSql::exec(rig.store(), "UPDATE Racers SET PLACE = ''");
        rig.reports->bRePrint->click();
        QVERIFY(rig.dialogs.shown.isEmpty());
        QCOMPARE(rig.previews.size(), 1);
        QCOMPARE(rig.previews[0].title, QString("Heat Schedule"));
        QCOMPARE(rig.previews[0].saveFormat, ReportFormat::Pdf);
        // Listed by heat, then lane: Cy (3) and Bo (2) in heat 1, then Ann (1) in heat 2.
        QCOMPARE(partTexts(rig.previews[0].pages, "CAR_NUM"), (QStringList{"3", "2", "1"}));
        // Cy has the fastest average, 3.0, so he is placed first.
        QCOMPARE(rig.store().racerByCar(3)->PLACE, QString("1"));

        // The context is built from the running program's parts, as a caller outside the Reports
        // screen would build it.
        ScreenContext context{rig.session(), rig.form->recalc(), rig.form->timer(), rig.dialogs, *rig.form};
        ReportPreview::previewHeatSchedule(context);
        QCOMPARE(rig.previews.size(), 2);
        QCOMPARE(rig.previews[1].pages.size(), rig.previews[0].pages.size());
        // The same page count and the same first ten texts on page 1 show that both paths build
        // the same schedule.
        QCOMPARE(rig.previews[1].pages.front().texts().mid(0, 10),
                 rig.previews[0].pages.front().texts().mid(0, 10));
    }

    // The schedule button follows a scheduling run.
    void scheduleButtonFollowsScheduling()
    {
        Rig rig;
        QVERIFY(rig.reports);
        // The caption and enabled state are set directly, as a scheduling run would set them.
        rig.reports->showScheduleButton("Working", false);
        QCOMPARE(rig.reports->bRePrint->text(), QString("Working"));
        QVERIFY(!rig.reports->bRePrint->isEnabled());
        rig.reports->showScheduleButton("Schedule", true);
        QVERIFY(rig.reports->bRePrint->isEnabled());
    }

    // The record and lane lines of every recount; a resize works them out again and fits the
    // lane line to the screen's width.
    void recordAndLaneLines()
    {
        Rig rig;
        QVERIFY(rig.reports);
        rig.addRacer(4, "Ann", "Lee", true, 3.25);
        // Six runs for car 4, one per lane, with times 3.26 to 3.31, so each lane has exactly one
        // run.
        for (int lane = 1; lane <= 6; ++lane)
            rig.store().insertHeat(4, lane, 3.25 + lane / 100.0);
        // Fills the record line and the two lane lines from the stored heats.
        rig.form->CaptionCalculate();
        QVERIFY2(rig.reports->lRecord->text().startsWith("Record - ") &&
                     rig.reports->lRecord->text().contains("Car #4  Ann Lee"),
                 qPrintable(rig.reports->lRecord->text()));
        QCOMPARE(rig.reports->lLaneAvgA->text(), QString("Lane / Runs : Avg"));
        // Lane 1 with its one run comes first.
        QVERIFY(rig.reports->lLaneAvgB->text().startsWith("1/1:"));
        // After a recount at the normal width the lane line uses the full kLaneLinePoints size.
        QCOMPARE(rig.reports->lLaneAvgB->font().pointSize(), ReportsScreen::kLaneLinePoints);

        // The spy is attached before the resize, so a recount started by the resize is counted.
        QSignalSpy recount(&rig.form->recalc(), &RaceRecalculation::averageRecordChanged);
        // Shrinks the form to its minimum and the screen to 200 pixels wide. QTRY_VERIFY waits for
        // the event loop to deliver the resize and the recount.
        rig.form->resize(rig.form->minimumSize());
        rig.reports->resize(200, rig.reports->height());
        QTRY_VERIFY(recount.count() > 0);
        // At this width the lane line's font drops below the normal size.
        QVERIFY(rig.reports->lLaneAvgB->font().pointSize() < ReportsScreen::kLaneLinePoints);
    }

    // The save dialog offers "<race> <report>.<ext>" and starts in the user's documents, then
    // wherever the operator saved last; the preview's status line says where the copy went.
    void saveDialogStartsWhereTheLastSaveWent()
    {
        ReportCaptions captions;
        captions.raceName = "Spring";
        // An empty racer list. Setting raceName on the document gives the suggested file name its
        // "Spring" prefix.
        ReportDocument doc = RacerListReport::build({}, RacerListOrder::ByCarNumber, captions);
        doc.raceName = "Spring";
        // No save has happened yet in this test, and the suggested folder is the user's documents
        // folder.
        const Dialogs::FileDialog first = ReportPreview::saveDialog(doc, ReportFormat::Html);
        QCOMPARE(first.folder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QCOMPARE(first.fileName, QString("Spring Racers by Car Number.html"));

        ScriptedDialogs dialogs;
        // A preview offering Pdf first, driven by the scripted dialogs.
        ReportPreviewWindow window(doc, ReportFormat::Pdf, dialogs);
        // Each folder is in its own temporary directory, so the second save shows the suggested
        // folder follows the latest save, not the first.
        for (const char* folder : {"posted", "web"}) {
            QTemporaryDir dir;
            QVERIFY(QDir(dir.path()).mkdir(folder));
            const QString path = QDir(dir.path()).filePath(QString(folder) + "/list.pdf");
            // Scripts the path the save dialog returns for the next save.
            dialogs.answerFile(path);
            window.saveAction()->trigger();
            QVERIFY(dialogs.scriptDone());
            QVERIFY(QFile::exists(path));
            // The status line is savedText(path), which shows the path with native separators.
            QCOMPARE(window.statusBar()->currentMessage(), ReportPreview::savedText(path));
            QVERIFY(window.statusBar()->currentMessage().contains(QDir::toNativeSeparators(path)));
            // The next suggested folder is the folder of the file just written.
            QCOMPARE(ReportPreview::saveDialog(doc, ReportFormat::Pdf).folder,
                     QFileInfo(path).absolutePath());
        }
    }

    // Saving from the preview: PDF offered first; the format follows the name; an existing
    // file is replaced only when the operator agrees; a failure is told with the file's name.
    void saveFromThePreview_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<Dialogs::Button>("replace");
        QTest::addColumn<QString>("written"); // empty: nothing written
        QTest::addColumn<QByteArray>("starts");
        QTest::newRow("pdf") << "list.pdf" << false << Dialogs::Button::Ok << "list.pdf"
                             << QByteArray("%PDF");
        QTest::newRow("html") << "list.html" << false << Dialogs::Button::Ok << "list.html"
                              << QByteArray("<");
        QTest::newRow("spreadsheet") << "list.xlsx" << false << Dialogs::Button::Ok << "list.xlsx"
                                     << QByteArray("PK");
        // An unrecognised suffix is written as PDF with ".pdf" appended, so list.doc becomes
        // list.doc.pdf.
        QTest::newRow("unknown suffix")
            << "list.doc" << false << Dialogs::Button::Ok << "list.doc.pdf" << QByteArray("%PDF");
        // The file already exists and the answer is No, so nothing is written and the old content
        // stays.
        QTest::newRow("keep") << "list.txt" << true << Dialogs::Button::No << "" << QByteArray();
        // Answering Yes overwrites list.txt; its new content no longer starts with "earlier".
        QTest::newRow("replace") << "list.txt" << true << Dialogs::Button::Yes << "list.txt"
                                 << QByteArray("Korvex");
    }

    void saveFromThePreview()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        QFETCH(Dialogs::Button, replace);
        QFETCH(QString, written);
        QFETCH(QByteArray, starts);
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        const QString path = dir.filePath(name);
        // The existing file is seeded with "earlier", so a kept file and a replaced one can be
        // told apart.
        if (exists) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier");
        }
        // Scripted answers are used in order: the file path first, then the replace confirm, which
        // is scripted only when the file exists.
        dialogs.answerFile(path);
        if (exists)
            dialogs.answer(replace);
        ReportCaptions captions;
        captions.raceName = "Spring";
        const ReportDocument doc = RacerListReport::build({}, RacerListOrder::ByCarNumber, captions);
        // Passing Pdf as the offered format puts PDF first in the filter and makes pdf the default
        // extension.
        ReportPreview::saveAs(dialogs, doc, ReportFormat::Pdf);

        // Every scripted answer was used, so the confirm was shown exactly when it was scripted.
        QVERIFY(dialogs.scriptDone());
        QVERIFY(dialogs.fileDialogs.last().filter.startsWith("PDF document (*.pdf)|*.pdf|"));
        QCOMPARE(dialogs.fileDialogs.last().defaultExt, QString("pdf"));
        if (exists)
            QCOMPARE(dialogs.texts("confirm"), QStringList{ReportPreview::replaceText(path)});
        // When nothing should be written, the original file is read back and must still hold
        // "earlier".
        QFile f(written.isEmpty() ? path : dir.filePath(written));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith(written.isEmpty() ? QByteArray("earlier") : starts));
    }

    void saveFailureIsTold()
    {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        // The "missing" subfolder is never created, so writing there fails. The one critical
        // message must name the file.
        const QString path = dir.filePath("missing/list.pdf");
        dialogs.answerFile(path);
        ReportPreview::saveAs(dialogs, RacerListReport::build({}, RacerListOrder::ByName, {}),
                              ReportFormat::Pdf);
        QCOMPARE(dialogs.texts("critical").size(), 1);
        QVERIFY(dialogs.texts("critical").first().contains("list.pdf"));
    }

    // The preview window itself: maximized at the page's width, every page there, and the save
    // button on its tool bar.
    void previewWindow()
    {
        ScriptedDialogs dialogs;
        std::vector<RacerRow> racers;
        // Sixty racers make the list run past one page, which is checked just below.
        for (int car = 1; car <= 60; ++car) {
            RacerRow r;
            r.CAR_NUM = car;
            r.FIRST = "Racer";
            r.LAST = QString::number(car);
            racers.push_back(r);
        }
        const ReportDocument doc = RacerListReport::build(racers, RacerListOrder::ByCarNumber, {});
        QVERIFY(doc.pages.size() > 1);
        ReportPreviewWindow window(doc, ReportFormat::Pdf, dialogs);
        window.show();
        // Showing the window maximizes it.
        QVERIFY(window.windowState() & Qt::WindowMaximized);
        QVERIFY(window.previewWidget());
        QCOMPARE(window.previewWidget()->zoomMode(), QPrintPreviewWidget::FitToWidth);
        // The preview lays out its pages after being shown, so the page count is polled until it
        // matches.
        QTRY_COMPARE(window.previewWidget()->pageCount(), int(doc.pages.size()));
        // At the top of page 1, also when the window's size settles only later, as a maximized
        // window's may: the page's top edge just under the view's top.
        auto* view = window.previewWidget()->findChild<QGraphicsView*>();
        QVERIFY(view);
        // Takes the topmost edge of all top-level scene items, that is the pages, and maps it into
        // view coordinates, so 0 is the view's top edge.
        const auto firstPageTop = [view] {
            qreal top = 1e9;
            for (const QGraphicsItem* item : view->scene()->items())
                if (!item->parentItem())
                    top = qMin(top, item->sceneBoundingRect().top());
            return view->mapFromScene(QPointF(0, top)).y();
        };
        // An invalid QSize skips the resize, so the first pass checks the size the window was
        // shown at; the other two resize it first.
        for (const QSize size : {QSize(), QSize(900, 700), QSize(1400, 1000)}) {
            if (size.isValid())
                window.resize(size);
            // The first page's top must settle within 20 pixels below the view's top edge.
            QTRY_VERIFY(firstPageTop() >= 0 && firstPageTop() <= 20);
        }
        // After the resizes the preview is still on page 1 and still fits to width.
        QCOMPARE(window.previewWidget()->currentPage(), 1);
        QCOMPARE(window.previewWidget()->zoomMode(), QPrintPreviewWidget::FitToWidth);
        QVERIFY(window.findChild<QToolBar*>()->actions().contains(window.saveAction()));
        QVERIFY(dialogs.shown.isEmpty());
        window.close();
    }
};

// Creates the application and runs every slot of TestReportsScreen. The moc include follows
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestReportsScreen)
#include "test_reports_screen.moc"
