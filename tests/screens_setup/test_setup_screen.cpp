/*
 * Exercises the Setup tab through a SetupFixture, with no timer anywhere. The tests cover the
 * timer search on showing the tab, the three-row category-name grid with its key rules and
 * eight-character limit, the hints switch, the end-time and tie-time up-downs, and the hidden-tab
 * toggle. startWithoutTimer queues one Ignore for the not-found question asked at start-up and
 * fails if that answer goes unused. Several tests read the stored group table through the fixture
 * to show that each change is written at once, and start the program again to show that it
 * survives a restart.
 */
#include "app/HintController.h"
#include "app/HkApplication.h"
#include "screens/EntriesScreen.h"
#include "screens/widgets/UpDown.h"
#include "store/DataFolder.h"
#include "store/RaceStore.h"
#include "support/SetupFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using Button = Dialogs::Button;

namespace {
// Without a timer anywhere the search at start-up asks once; Ignore goes on for data entry.
bool startWithoutTimer(SetupFixture& f)
{
    // Queued before start because the question is asked during start.
    f.dialogs.answer(Button::Ignore);
    return f.start() && f.dialogs.scriptDone();
}

// Opens the first-column editor of a row the way a user would and selects its text, so typed keys
// replace the old name; returns null if no editor opened.
QLineEdit* editRow(CategoryNameGrid* grid, int row)
{
    grid->setFocus();
    grid->setCurrentCell(row, 0);
    grid->editItem(grid->item(row, 0));
    QLineEdit* editor = grid->activeEditor();
    if (editor) {
        editor->setFocus();
        editor->selectAll();
    }
    return editor;
}
} // namespace

class TestSetupScreen : public QObject
{
    Q_OBJECT
private slots:
    void showingSetupLooksForTheTimer();
    void renamedGroupingReachesTheScreens();
    void anotherRaceBringsItsOwnNames();
    void gridKeysStayOnThreeRows_data();
    void gridKeysStayOnThreeRows();
    void typingKeepsToEightCharactersAndEscapeKeepsIt();
    void hintsSwitchIsStoredWithTheRace();
    void endTimeWarningOnLeaving_data();
    void endTimeWarningOnLeaving();
    void tieTimeStepsAndPlaces();
    void hiddenTabToggles();
    void helpShowsTheSetupText();
    void hintsOfTheSetupControls();
};

void TestSetupScreen::showingSetupLooksForTheTimer()
{
    SetupFixture f;
    QVERIFY(startWithoutTimer(f));
    // Start-up asked exactly once: the search ran once, not once per "show the Setup tab".
    QCOMPARE(f.dialogs.texts("confirm"), QStringList{notFoundQuestion()});

    // With no timer the connection label says so, and every lane box is disabled and sits at y 10.
    SetupScreen* s = f.setup();
    QVERIFY(s->LblConnection->isVisibleTo(s));
    QCOMPARE(s->LblConnection->text(), QString("Korvex II connection not found."));
    for (QCheckBox* box : s->XLane) {
        QVERIFY(!box->isEnabled());
        QCOMPARE(box->y(), 10);
    }
    // The grid and the session must hold the same three names.
    QCOMPARE(f.grid()->names(), (QStringList{"GroupA", "GroupB", "GroupC"}));
    QCOMPARE(f.hk->session().categoryNames(), (QStringList{"GroupA", "GroupB", "GroupC"}));

    // Leaving the tab searches nothing; every return to it searches again.
    f.dialogs.clear();
    f.showTab("Entries");
    QVERIFY(f.dialogs.shown.isEmpty());
    f.dialogs.answer(Button::Ignore);
    f.showTab("Setup");
    QCOMPARE(f.dialogs.texts("confirm"), QStringList{notFoundQuestion()});
}

void TestSetupScreen::renamedGroupingReachesTheScreens()
{
    SetupFixture f;
    QVERIFY(startWithoutTimer(f));
    QSignalSpy spy(&f.hk->session(), &RaceSession::categoryNamesChanged);

    QLineEdit* editor = editRow(f.grid(), 1);
    QVERIFY(editor);
    QTest::keyClicks(editor, "Lions");
    // Not yet: the names travel when the grid is left.
    QCOMPARE(spy.count(), 0);
    // Moving focus off the grid is what commits the edit and sends the names.
    f.setup()->cbShowHint->setFocus();

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().first().toStringList(), (QStringList{"GroupA", "Lions", "GroupC"}));
    QCOMPARE(f.hk->session().categoryNames(), (QStringList{"GroupA", "Lions", "GroupC"}));
    QCOMPARE(f.form()->Entries->LabelGroup2->text(), QString("Lions"));
    // Grid row 1 is stored in table row 2, and the table keeps all five of its rows.
    QCOMPARE(f.group().row(2).G_NAME, QString("Lions"));
    QCOMPARE(f.group().rowCount(), 5);

    // Stored: the next start shows it.
    f.dialogs.answer(Button::Ignore);
    QVERIFY(f.start());
    QCOMPARE(f.hk->session().categoryNames().value(1), QString("Lions"));
}

void TestSetupScreen::anotherRaceBringsItsOwnNames()
{
    SetupFixture f;
    QVERIFY(startWithoutTimer(f));
    QLineEdit* editor = editRow(f.grid(), 0);
    QVERIFY(editor);
    QTest::keyClicks(editor, "Typed");
    // Writes a name straight into the table file in the data folder, outside the running program.
    GroupTable(DataFolder(f.dir.path()).resolve("Group.dat")).setName(1, "Scouts");

    // A new race, opened while a name is being typed.
    f.dialogs.answerFile(f.dir.filePath("Spring.hk2"));
    f.form()->FileOpen->trigger();
    QCOMPARE(f.hk->session().RaceName(), QString("Spring"));
    QCOMPARE(f.hk->session().categoryNames(), (QStringList{"Scouts", "GroupB", "GroupC"}));
    QCOMPARE(f.grid()->names(), (QStringList{"Scouts", "GroupB", "GroupC"}));
    QCOMPARE(f.group().row(1).G_NAME, QString("Scouts"));
    // The half-typed name must not be written into the previous race's table.
    QCOMPARE(GroupTable(DataFolder(f.dir.path()).resolve("Pinewood group.dat")).row(1).G_NAME,
             QString("GroupA"));
}

void TestSetupScreen::gridKeysStayOnThreeRows_data()
{
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("toRow");
    // From row 0, PageDown, End and Down never pass the third row and Insert adds none. Escape and
    // Enter on the last row return to the first row.
    QTest::newRow("PageDown moves down") << 0 << int(Qt::Key_PageDown) << 1;
    QTest::newRow("PageDown stops on row 3") << 2 << int(Qt::Key_PageDown) << 2;
    QTest::newRow("End moves down") << 1 << int(Qt::Key_End) << 2;
    QTest::newRow("End stops on row 3") << 2 << int(Qt::Key_End) << 2;
    QTest::newRow("Down stops on row 3") << 2 << int(Qt::Key_Down) << 2;
    QTest::newRow("Insert adds no row") << 2 << int(Qt::Key_Insert) << 2;
    QTest::newRow("Escape moves up a page") << 2 << int(Qt::Key_Escape) << 0;
    QTest::newRow("Enter on row 3 goes to row 1") << 2 << int(Qt::Key_Return) << 0;
    QTest::newRow("Up moves up") << 1 << int(Qt::Key_Up) << 0;
}

void TestSetupScreen::gridKeysStayOnThreeRows()
{
    QFETCH(int, fromRow);
    QFETCH(int, key);
    QFETCH(int, toRow);
    SetupFixture f;
    QVERIFY(startWithoutTimer(f));
    CategoryNameGrid* grid = f.grid();
    grid->setFocus();
    grid->setCurrentCell(fromRow, 0);
    // The key is sent with the grid focused, not an editor.
    QTest::keyClick(grid, Qt::Key(key));
    QCOMPARE(grid->currentRow(), toRow);
    // Whatever the key, the grid keeps three rows, the table keeps five, and its last row is
    // untouched.
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(f.group().rowCount(), 5);
    QCOMPARE(f.group().row(4).G_NAME, QString("Pinewood"));
    QCOMPARE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void TestSetupScreen::typingKeepsToEightCharactersAndEscapeKeepsIt()
{
    SetupFixture f;
    QVERIFY(startWithoutTimer(f));
    QLineEdit* editor = editRow(f.grid(), 2);
    QVERIFY(editor);
    QTest::keyClicks(editor, "Wolverines");
    // Ten typed characters are cut to eight.
    QCOMPARE(editor->text(), QString("Wolverin"));
    // Escape keeps what was typed and moves up instead of cancelling.
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(f.grid()->currentRow(), 0);
    QCOMPARE(f.group().row(3).G_NAME, QString("Wolverin"));

    // Down on the last row while typing neither moves nor ends the typing; leaving the grid
    // stores it.
    editor = editRow(f.grid(), 2);
    QVERIFY(editor);
    QTest::keyClicks(editor, "Owls");
    // Down on the last row while editing leaves both the row and the editor in place.
    QTest::keyClick(editor, Qt::Key_Down);
    QCOMPARE(f.grid()->currentRow(), 2);
    QCOMPARE(f.grid()->activeEditor(), editor);
    f.setup()->cbShowHint->setFocus();
    QCOMPARE(f.group().row(3).G_NAME, QString("Owls"));
    QCOMPARE(f.hk->session().categoryNames().value(2), QString("Owls"));
    QCOMPARE(f.group().rowCount(), 5);
}

void TestSetupScreen::hintsSwitchIsStoredWithTheRace()
{
    SetupFixture f;
    QVERIFY(startWithoutTimer(f));
    QCheckBox* box = f.setup()->cbShowHint;
    QVERIFY(!box->isChecked());
    QVERIFY(!f.form()->hints()->shown());
    // The switch takes effect at once and is stored as Y in table row 5; a restart brings it back
    // checked, and clicking it again stores N.
    box->click();
    QVERIFY(f.form()->hints()->shown());
    QCOMPARE(f.group().row(5).G_NUM, QString("Y"));

    f.dialogs.answer(Button::Ignore);
    QVERIFY(f.start());
    QVERIFY(f.setup()->cbShowHint->isChecked());
    QVERIFY(f.form()->hints()->shown());
    f.setup()->cbShowHint->click();
    QVERIFY(!f.form()->hints()->shown());
    QCOMPARE(f.group().row(5).G_NUM, QString("N"));
}

void TestSetupScreen::endTimeWarningOnLeaving_data()
{
    QTest::addColumn<int>("stepsDown");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("warned");
    // Each down step takes one second from the starting 7 s: three steps give 4 s with no warning,
    // four give 3 s with a warning, and nine steps stop at 0 s.
    QTest::newRow("4 s") << 3 << "4 S" << false;
    QTest::newRow("3 s") << 4 << "3 S" << true;
    QTest::newRow("held at 0 s") << 9 << "0 S" << true;
}

void TestSetupScreen::endTimeWarningOnLeaving()
{
    QFETCH(int, stepsDown);
    QFETCH(QString, label);
    QFETCH(bool, warned);
    SetupFixture f;
    QVERIFY(startWithoutTimer(f));
    QCOMPARE(f.setup()->LEndTime->text(), QString("7 S"));
    for (int i = 0; i < stepsDown; ++i)
        QTest::mouseClick(f.setup()->UDEndTime->downArrow(), Qt::LeftButton);
    QCOMPARE(f.setup()->LEndTime->text(), label);
    // The session value is the number at the front of the label.
    QCOMPARE(f.hk->session().settings().EndTime, label.section(' ', 0, 0).toInt());
    f.dialogs.clear();
    // The warning comes only when leaving the tab, here for Reports.
    f.showTab("Reports");
    QCOMPARE(f.dialogs.texts("notice"), warned ? QStringList{SetupScreen::kEndTimeWarning} : QStringList());
    // Stored with the race at once.
    QCOMPARE(f.group().row(5).G_NAME.at(2).unicode() - 64, f.hk->session().settings().EndTime);
}

// The tie time moves in 0.1 ms steps between 0.0 and 2.0 from a start of 1.0, and racer places are
// ranked again at each step.
void TestSetupScreen::tieTimeStepsAndPlaces()
{
    SetupFixture f;
    QVERIFY(startWithoutTimer(f));
    RaceStore& store = f.hk->session().store();
    // Two racers 1.4 ms apart: separate places in a 1.0 ms window, tied in a 1.5 ms one.
    for (auto [car, avg] : {std::pair{1, 3.0}, std::pair{2, 3.0014}}) {
        RacerRow r;
        r.CAR_NUM = car;
        r.FIRST = QString("R%1").arg(car);
        r.RUNNING = true;
        r.HEATS_RUN = 1;
        r.R_AVG = avg;
        store.insertRacer(r);
    }
    // Reads each stored racer's place in store order; a trailing star marks a tie.
    auto places = [&] {
        QStringList out;
        for (const RacerRow& r : store.racers())
            out << r.PLACE.trimmed();
        return out;
    };
    SetupScreen* s = f.setup();
    // Five steps up from 1.0 give 1.5, wide enough to tie the 1.4 ms gap.
    for (int i = 0; i < 5; ++i)
        s->UDTieTime->click(UpDown::Button::Up);
    QCOMPARE(s->LTieTime->text(), QString("1.5 mS"));
    QCOMPARE(places(), (QStringList{"1*", "1*"}));
    for (int i = 0; i < 5; ++i)
        s->UDTieTime->click(UpDown::Button::Up);
    QCOMPARE(s->LTieTime->text(), QString("2.0 mS"));
    // An eleventh step up would pass 2.0, so it is ignored.
    s->UDTieTime->click(UpDown::Button::Up); // at its end: nothing
    QCOMPARE(f.hk->session().settings().TieTime, 2.0);
    // Ten steps down from 2.0 return to 1.0, where the two racers separate again.
    for (int i = 0; i < 10; ++i)
        s->UDTieTime->click(UpDown::Button::Down);
    QCOMPARE(s->LTieTime->text(), QString("1.0 mS"));
    QCOMPARE(places(), (QStringList{"1", "2"}));
    // Fifteen steps down from 1.0 would reach -0.5, so the value stops at 0.0.
    for (int i = 0; i < 15; ++i)
        s->UDTieTime->click(UpDown::Button::Down);
    QCOMPARE(s->LTieTime->text(), QString("0.0 mS"));
    QCOMPARE(f.hk->session().settings().TieTime, 0.0);
}

void TestSetupScreen::hiddenTabToggles()
{
    SetupFixture f;
    QVERIFY(startWithoutTimer(f));
    f.dialogs.clear();
    QTabWidget* z = f.form()->Z;
    const int hidden = z->indexOf(f.form()->Hidden);
    // Each double-click on the label flips the hidden tab between shown and enabled, and hidden;
    // neither flip asks or tells anything.
    QTest::mouseDClick(f.setup()->lUnHide, Qt::LeftButton);
    QVERIFY(z->isTabVisible(hidden));
    QVERIFY(z->isTabEnabled(hidden));
    QTest::mouseDClick(f.setup()->lUnHide, Qt::LeftButton);
    QVERIFY(!z->isTabVisible(hidden));
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestSetupScreen::helpShowsTheSetupText()
{
    SetupFixture f;
    QVERIFY(startWithoutTimer(f));
    f.dialogs.clear();
    // Help shows its text as one plain notice.
    QTest::mouseClick(f.setup()->HelpSetup, Qt::LeftButton);
    QCOMPARE(
        f.dialogs.texts("notice"),
        QStringList{"Announcement Style sets the type of message made\n  by Korvex II. It and the other "
                    "selections below\n  (except Lanes Used) may be changed at any time.\n\nClick on any "
                    "Team name to change it to a\n  name that makes sense for your organization. The\n  new "
                    "name will appear on all screens and reports.\n\nTie Time affects only announcements "
                    "and ranking.\n  All times are maintained to full precision.\n\nEnd Time avoids "
                    "waiting for a car that jumped the\n  track. Cars that don't finish are given this "
                    "time.\n\nLanes Used allows a bad lane to be disabled. It\n  must be selected before "
                    "racing begins."});
}

void TestSetupScreen::hintsOfTheSetupControls()
{
    SetupFixture f;
    QVERIFY(startWithoutTimer(f));
    // Labels, panels and up-downs that belong together share one hint, so the table repeats each
    // text.
    const QString tie = "Racers finishing within this time difference are shown as\n"
                        "tied for position. The full timing precision is still stored.";
    const QString end = "Time to end heat if a car doesn't finish. Also the time given\n"
                        "to a DNF car. Set to 0 to cancel time out for very long races.";
    const QString lanes = "Selection disabled when racing has started\nor if Korvex II is not connected.";
    const QString names = "Click on any name to change it to your Team's names.\n"
                          "This change appears on all screens and reports.\n"
                          "8 character limit due to available printing space.\n"
                          "The first Team's names appear on the Race Screen.";
    const QString times = "Select the Tie Time and End of Race Time.";
    const QString announce = "Select Korvex II result announcement style.";
    const QList<QPair<QString, QString>> table = {
        {"UDTieTime", tie},
        {"LTieTime", tie},
        {"Label25", tie},
        {"UDEndTime", end},
        {"LEndTime", end},
        {"Label26", end},
        {"RLLanes", lanes},
        {"PanelLanesUsed", lanes},
        {"PanelNames", names},
        {"Label23", names},
        {"PanelTimes", times},
        {"Label24", times},
        {"PanelAnnounce", announce},
        {"Label21", announce},
        {"AudTest", "Play all possible words and phrases."},
        {"HelpSetup", "Click for detailed help information.."},
        {"Image4", "You are a wise and careful reader."},
    };
    for (const auto& [name, hint] : table) {
        // Looked up from the window, as the start-up hints are: a name taken twice would show.
        const QList<QWidget*> found = f.form()->findChildren<QWidget*>(name);
        // The name must be unique in the whole window and the widget must lie on the Setup page.
        QVERIFY2(found.size() == 1, qPrintable(name));
        QVERIFY2(f.setup()->isAncestorOf(found[0]), qPrintable(name));
        QCOMPARE(found[0]->toolTip(), hint);
    }
    // The pointer rests on an arrow, never on the up-down itself.
    QCOMPARE(f.setup()->UDTieTime->upArrow()->toolTip(), tie);
    QCOMPARE(f.setup()->UDEndTime->downArrow()->toolTip(), end);
}

int main(int argc, char** argv)
{
    // Built before any widget, as the fixture's program expects an HkApplication.
    HkApplication app(argc, argv);
    TestSetupScreen test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_setup_screen.moc"
