#include "app/Heatkeeper.h"
#include "app/HkApplication.h"
#include "app/TForm1.h"
#include "operations/RaceRecalculation.h"
#include "operations/RaceSession.h"
#include "screens/EntriesScreen.h"
#include "screens/ReportsScreen.h"
#include "screens/SetupScreen.h"
#include "screens/widgets/GroupComboBox.h"
#include "store/DataFolder.h"
#include "support/NoTimerDialogs.h"
#include "support/RaceStoreSql.h"
#include "support/RacerRows.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using Button = Dialogs::Button;

// The registration desk: a started program with racers of our own, driven from the keyboard.
struct Desk
{
    QTemporaryDir dir;
    NoTimerDialogs dialogs; // the program starts without a timer
    std::unique_ptr<Heatkeeper> hk;
    TForm1* form = nullptr;
    EntriesScreen* e = nullptr;

    // racers "car|first|last|running|g1|g2|g3", results "car|lane|time"
    explicit Desk(const QStringList& racers = {}, const QStringList& heats = {})
    {
        qputenv("HEATKEEPER_DATA_DIR", dir.path().toUtf8());
        qputenv("HEATKEEPER_PORTS", (dir.path() + "/no-timer").toUtf8());
        static_cast<HkApplication*>(qApp)->setDialogs(&dialogs);
        hk = std::make_unique<Heatkeeper>(dialogs, dir.path());
        if (!hk->start())
            return;
        form = hk->form();
        e = form->Entries;
        RaceStore& s = hk->session().store();
        for (const QString& fields : racers)
            s.insertRacer(racerFromFields(fields));
        for (const QString& fields : heats) {
            const QStringList p = fields.split('|');
            s.insertHeat(p[0].toInt(), p[1].toInt(), p[2].toDouble());
        }
        form->activateWindow();
    }
    ~Desk()
    {
        static_cast<HkApplication*>(qApp)->setDialogs(nullptr);
        qunsetenv("HEATKEEPER_PORTS");
    }

    bool ready() { return form && QTest::qWaitForWindowActive(form); }
    void show(int currentCar = 0)
    {
        if (currentCar)
            hk->session().CurrentCarNumber = currentCar;
        form->Z->setCurrentWidget(e);
        // the timer search on the Setup tab may have put its window in front
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }
    void leave() { form->Z->setCurrentWidget(form->Setup); }
    static QWidget* focus() { return QApplication::focusWidget(); }
    static QString focusName()
    {
        QWidget* f = focus();
        // the edit inside a group box counts as the box
        if (f && f->parentWidget() && qobject_cast<GroupComboBox*>(f->parentWidget()))
            f = f->parentWidget();
        return f ? f->objectName() : QString();
    }
    // As a keyboard does it: the release goes to whichever control has the focus by then.
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyPress(focus(), k, mods);
        QTest::keyRelease(focus(), k, mods);
    }
    // a point on the box of a check box or radio button, where a click takes
    static QPoint onBox(QWidget* w) { return QPoint(6, w->height() / 2); }
    static void type(const QString& text) { QTest::keyClicks(focus(), text); }
    static void replace(const QString& text)
    {
        if (auto* le = qobject_cast<QLineEdit*>(focus()))
            le->selectAll();
        type(text);
    }

    // "car|first|last|running|g1|g2|g3" of every racer, by car number
    QStringList racers()
    {
        QStringList out;
        for (const RacerRow& r : hk->session().store().racers(RacerOrder::CarNumber))
            out << QString("%1|%2|%3|%4|%5|%6|%7")
                       .arg(r.CAR_NUM ? QString::number(*r.CAR_NUM) : QString())
                       .arg(r.FIRST, r.LAST)
                       .arg(r.RUNNING ? 1 : 0)
                       .arg(r.GROUP1, r.GROUP2, r.GROUP3);
        return out;
    }
    QList<int> heatCars()
    {
        QList<int> out;
        for (const HeatRow& h : hk->session().store().heats())
            out << h.CAR_NUM;
        return out;
    }
    QString current() { return e->EditCAR_NUM->text() + "|" + e->EditFIRST->text(); }
    QStringList criticals() { return dialogs.texts("critical"); }
};

class TestEntriesScreen : public QObject
{
    Q_OBJECT

private slots:
    // Every caption and hint of the screen as the operator sees it once the program has started.
    void captionsAndHints()
    {
        Desk d;
        QVERIFY(d.ready());
        const QString car =
            "New record auto-numbers from last record. \nChanging a car number will go to that "
            "record if it \nexists or change the current car number if it does not.";
        const QString first =
            "The racer's first name.\n\".\" (a period) before the first name runs, can win a \n"
            "heat but will not appear in any speed listing report.\nUseful for an illegal car "
            "not the fault of the racer.";
        const QString group1 = "For easy autofill typing pick Team Names with a\nunique first letter e.g. "
                               "1Web,2Web not Web1,Web2.";
        const QString misc = "Used for Car Name or Sponsor\nDownArrow for quick new Racer.";
        const QString browse = "Browse through the racer records.";
        const QString none;
        QStringList wrong;
        // caption null: the control has none
        const auto row = [&d, &wrong](const char* control, const QString& caption, const QString& hint) {
            auto* w = d.e->findChild<QWidget*>(control);
            if (!w)
                wrong << QString("%1 missing").arg(control);
            else if ((!caption.isNull() && w->property("text").toString() != caption) || w->toolTip() != hint)
                wrong << QString("%1: \"%2\" / \"%3\"")
                             .arg(control, w->property("text").toString(), w->toolTip());
        };
        row("Label15", "Korvex II", "");
        row("Label12", "Racer Entry", "");
        row("Label1", "*Car #", car);
        row("EditCAR_NUM", none, car);
        row("Label2", "*First Name", first);
        row("EditFIRST", none, first);
        row("Label3", "Last Name", "The racer's last name");
        row("EditLAST", none, "The racer's last name");
        row("LabelGroup1", "GroupA", group1);
        row("LabelGroup2", "GroupB", group1);
        row("LabelGroup3", "GroupC", group1);
        row("ComboGroup1", none, group1);
        row("ComboGroup2", none, "Down Arrow in any Group for quick new Racer.");
        row("ComboGroup3", none, "Change Team names in Setup Screen.");
        row("Label11", "Miscellaneous", misc);
        row("EditMISC", none, misc);
        row("LRunSel", "*Running", "Double click \"Running\" for set ALL dialog.");
        row("CBRunning", "No", "Click for racer present.\nEnter or Tab for Add new racer.");
        row("Label27", "Add", "Add a new Racer.");
        row("DBNavigatorAdd", none, "Add a new Racer.   ");
        row("Label5", "First       Prev       Next       Last      Delete", browse);
        row("DBNavigator", none, browse);
        row("lEntries", "Entries 0",
            "Shows the total number of entries,\nmay not include this record if just being added.");
        row("LRunVal", "Running 0",
            "Shows the total number of entries Running,\nmay not include this record if just being added.");
        row("Label9", "* required field for Entry to race.",
            "You must have a Car #, First Name and Running.");
        row("Label7", "Entry Display Order", "Sets the order that entries appear on this screen.");
        row("rbCar", "Car#", "From lowest car number to highest car number.");
        row("rbName", "Last Name", "Alphabetically by last name, then first name.");
        row("HelpEntry", "Help", "Click for detailed help information..");
        row("Image1", "", "Be sure you test each car on the track before the race begins.");
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    }

    void controlsAndTabOrder()
    {
        Desk d;
        QVERIFY(d.ready());
        EntriesScreen* e = d.e;
        QCOMPARE(e->EditFIRST->maxLength(), 15);
        QCOMPARE(e->EditMISC->maxLength(), 35);
        QCOMPARE(e->HelpEntry->focusPolicy(), Qt::NoFocus);
        const QStringList buttonHints{"   First record   ", "   Previous record   ",
                                      "   Next record - Hold to scroll  ", "   Last record   ",
                                      "   Delete record   "};
        QStringList shownHints;
        for (const char* b : {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbDelete"})
            shownHints << e->DBNavigator->findChild<QToolButton*>(b)->toolTip();
        QCOMPARE(shownHints, buttonHints);
        QCOMPARE(e->DBNavigatorAdd->findChild<QToolButton*>("nbInsert")->toolTip(),
                 QString("Add a new Racer.   "));

        // the grouping names reach the labels
        d.form->session().setCategoryNames({"Den", "Pack", "Rank"});
        QCOMPARE(e->LabelGroup2->text(), QString("Pack"));

        // Enter follows the tab order and wraps from the last control to the first; of the two
        // order buttons only the checked one is a stop, as in any group of radio buttons.
        d.show();
        d.e->EditCAR_NUM->setFocus();
        QStringList order{d.focusName()};
        d.dialogs.answer(Button::No); // Enter released on the running box asks
        for (int i = 0; i < 11; ++i) {
            d.key(Qt::Key_Return);
            order << d.focusName();
        }
        QCOMPARE(order, (QStringList{"EditCAR_NUM", "EditFIRST", "EditLAST", "ComboGroup1", "ComboGroup2",
                                     "ComboGroup3", "EditMISC", "CBRunning", "DBNavigatorAdd", "DBNavigator",
                                     "rbCar", "EditCAR_NUM"}));
        QCOMPARE(d.dialogs.texts("confirm"), QStringList{"Enter another Racer?"});
        QVERIFY(d.dialogs.scriptDone());

        // the help leaves the operator in the car number field
        d.e->EditLAST->setFocus();
        d.e->HelpEntry->click();
        QVERIFY(d.dialogs.texts("notice").value(0).startsWith("ENTER or TAB - Next Field.        \n"));
        QCOMPARE(d.focusName(), QString("EditCAR_NUM"));
    }

    // Car 1 of an empty race runs, as the counter says, and the racers after it copy that.
    void emptyRaceMakesCarOne()
    {
        Desk d;
        QVERIFY(d.ready());
        d.show();
        QCOMPARE(d.racers(), QStringList{"1|||1|||"});
        QCOMPARE(d.e->lEntries->text(), QString("Entries: 1"));
        QCOMPARE(d.e->LRunVal->text(), QString("Running: 1"));
        QVERIFY(d.e->CBRunning->isChecked());
        QCOMPARE(d.e->CBRunning->text(), QString("Yes"));
        QCOMPARE(d.focusName(), QString("EditFIRST"));
        QCOMPARE(d.e->EditCAR_NUM->text(), QString("1"));
        d.leave(); // nothing typed: the blank racer goes
        QVERIFY(d.racers().isEmpty());
        QVERIFY(d.criticals().isEmpty());
    }

    // A name is stored without blanks around it, the new racer's placeholder blank included.
    void namesStoredWithoutBlanks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("clickFirst"); // a click puts the cursor after the placeholder
        QTest::addColumn<QString>("stored");  // "first|last"
        QTest::newRow("first name after a click on the placeholder") << "EditFIRST"
                                                                     << "Kira" << true << "Kira|";
        QTest::newRow("first name with blanks around") << "EditFIRST"
                                                       << "  Kira Lu " << false << "Kira Lu|";
        QTest::newRow("last name with blanks around") << "EditLAST"
                                                      << " Lee  " << false << " |Lee";
    }

    void namesStoredWithoutBlanks()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, clickFirst);
        QFETCH(QString, stored);
        Desk d({"1|Ann|A|1"});
        QVERIFY(d.ready());
        d.show(1);
        d.key(Qt::Key_Down);
        QCOMPARE(d.current(), QString("2| "));
        auto* edit = d.e->findChild<QLineEdit*>(field);
        if (clickFirst) {
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
            QVERIFY(!edit->hasSelectedText());
            QCOMPARE(edit->cursorPosition(), 1);
        } else {
            edit->setFocus();
            edit->selectAll();
        }
        d.type(typed);
        d.key(Qt::Key_Return);
        const RacerRow r = *d.hk->session().store().racerByCar(2);
        QCOMPARE(r.FIRST + "|" + r.LAST, stored);
        QCOMPARE(edit->text(), field == "EditFIRST" ? stored.section('|', 0, 0) : stored.section('|', 1));
        QVERIFY(d.criticals().isEmpty());
    }

    void newRacer_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("newRacer"); // empty: none made
        QTest::newRow("Down from racer 2") << 2 << "down"
                                           << "3| ||1|RED|B|";
        QTest::newRow("Add button from racer 4") << 4 << "add"
                                                 << "5| ||0|BLUE||";
        QTest::newRow("Enter from Misc, Yes") << 2 << "enterYes"
                                              << "3| ||1|RED|B|";
        QTest::newRow("Tab from Misc, Yes") << 4 << "tabYes"
                                            << "5| ||0|BLUE||";
        QTest::newRow("Enter from Misc, No") << 2 << "enterNo"
                                             << "";
        QTest::newRow("Down on the order buttons") << 2 << "downOrder"
                                                   << "3| ||1|RED|B|";
        QTest::newRow("Down in group 2") << 2 << "downGroup2"
                                         << "3| ||1|RED|B|";
        QTest::newRow("Down in group 2, list of group 1 open") << 2 << "downList1Open"
                                                               << "";
    }

    void newRacer()
    {
        QFETCH(int, from);
        QFETCH(QString, how);
        QFETCH(QString, newRacer);
        Desk d({"1|Ann|A|1", "2|Bob|B|1|RED|B", "4|Dee|D|0|BLUE"});
        QVERIFY(d.ready());
        d.show(from);
        QCOMPARE(d.current().section('|', 0, 0), QString::number(from));
        if (how == "down") {
            d.key(Qt::Key_Down);
        } else if (how == "add") {
            d.e->DBNavigatorAdd->findChild<QToolButton*>("nbInsert")->click();
        } else if (how == "downOrder") {
            d.e->rbCar->setFocus();
            d.key(Qt::Key_Down);
            QVERIFY(d.e->rbCar->isChecked());
        } else if (how == "downGroup2") {
            d.e->ComboGroup2->addTeam("C"); // Down must not step racer 2's team from B to C
            d.e->ComboGroup2->setFocus();
            d.key(Qt::Key_Down);
        } else if (how == "downList1Open") {
            d.e->ComboGroup2->setFocus();
            d.e->ComboGroup1->showPopup();
            QTest::keyPress(d.e->ComboGroup2, Qt::Key_Down);
            QTest::keyRelease(d.e->ComboGroup2, Qt::Key_Down);
            d.e->ComboGroup1->hidePopup();
        } else {
            d.e->EditMISC->setFocus();
            d.dialogs.answer(how.endsWith("Yes") ? Button::Yes : Button::No);
            d.key(how.startsWith("tab") ? Qt::Key_Tab : Qt::Key_Return);
            QCOMPARE(d.dialogs.texts("confirm"), QStringList{"Enter another Racer?"});
            QCOMPARE(d.dialogs.buttonSets.value(0), (QList<Button>{Button::Yes, Button::No}));
        }
        QStringList expected{"1|Ann|A|1|||", "2|Bob|B|1|RED|B|", "4|Dee|D|0|BLUE||"};
        if (!newRacer.isEmpty()) {
            expected << newRacer;
            expected.sort();
            QCOMPARE(d.current(), newRacer.section('|', 0, 1));
            QCOMPARE(d.focusName(), QString("EditFIRST"));
            QCOMPARE(d.hk->session().CurrentCarNumber, newRacer.section('|', 0, 0).toInt());
            QCOMPARE(d.e->lEntries->text(), QString("Entries: 4"));
        }
        QCOMPARE(d.racers(), expected);
        QVERIFY(d.criticals().isEmpty());
    }

    // A number longer than the field takes when typed is shown whole and kept.
    // The highest car number the field holds is shown whole; the racer after it takes the
    // lowest free number instead of one the field cannot hold.
    void highestCarNumberThenTheLowestFree()
    {
        Desk d({"99999|Zed"});
        QVERIFY(d.ready());
        d.show(99999);
        QCOMPARE(d.current(), QString("99999|Zed"));
        d.key(Qt::Key_Down);
        QCOMPARE(d.current(), QString("1| "));
        d.type("Amy");
        d.key(Qt::Key_Return);
        d.leave();
        QCOMPARE(d.racers(), (QStringList{"1|Amy||1|||", "99999|Zed||1|||"}));
    }

    void carNumberTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("current"); // car|first shown afterwards
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("cars");
        QTest::addColumn<QList<int>>("heats");
        QTest::newRow("existing: goes there")
            << "4"
            << "4|Dee"
            << "EditFIRST" << QStringList{"1", "2", "4", "7"} << QList<int>{4, 7, 7};
        QTest::newRow("free: renumbers with its heats")
            << "9"
            << "9|Gus"
            << "EditFIRST" << QStringList{"1", "2", "4", "9"} << QList<int>{4, 9, 9};
        QTest::newRow("0: lowest free")
            << "0"
            << "3|Gus"
            << "EditFIRST" << QStringList{"1", "2", "3", "4"} << QList<int>{3, 3, 4};
        QTest::newRow("not a number: refused")
            << "-"
            << "7|Gus"
            << "EditCAR_NUM" << QStringList{"1", "2", "4", "7"} << QList<int>{4, 7, 7};
    }

    void carNumberTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, current);
        QFETCH(QString, focus);
        QFETCH(QStringList, cars);
        QFETCH(QList<int>, heats);
        Desk d({"1|Ann", "2|Bob", "4|Dee", "7|Gus"}, {"7|1|3.1", "7|2|3.2", "4|1|3.3"});
        QVERIFY(d.ready());
        d.show(7);
        d.e->EditCAR_NUM->setFocus();
        d.replace(typed);
        d.key(Qt::Key_Return);
        QCOMPARE(d.current(), current);
        QCOMPARE(d.focusName(), focus);
        QCOMPARE(d.hk->session().CurrentCarNumber, current.section('|', 0, 0).toInt());
        QStringList got;
        for (const QString& r : d.racers())
            got << r.section('|', 0, 0);
        QCOMPARE(got, cars);
        if (focus == "EditCAR_NUM") {
            // refused again while the screen is left: the screen goes, the number stays
            d.replace("x");
            d.leave();
            QCOMPARE(d.form->Z->currentWidget(), static_cast<QWidget*>(d.form->Setup));
            QCOMPARE(d.hk->session().store().racer(d.e->currentRecordId())->CAR_NUM, 7);
            d.show(7);
        }
        QList<int> h = d.heatCars();
        std::sort(h.begin(), h.end());
        QCOMPARE(h, heats);
        // Typing into the racer now shown edits that racer, never the one left behind.
        d.e->EditFIRST->setFocus();
        d.replace("Zoe");
        d.key(Qt::Key_Return);
        QVERIFY(d.racers().contains(current.section('|', 0, 0) + "|Zoe||1|||"));
        QVERIFY(d.criticals().isEmpty());
    }

    // Ten racers from the keyboard alone, groups carried over, and leaving the tab.
    void quickKeyboardSession()
    {
        Desk d;
        QVERIFY(d.ready());
        d.show();
        QCOMPARE(d.focusName(), QString("EditFIRST"));
        d.type("Kid1");
        d.key(Qt::Key_Return);
        d.type("Fam1");
        d.key(Qt::Key_Return);
        d.type("CATS");
        d.key(Qt::Key_Return);
        d.type("RED");
        d.key(Qt::Key_Return);
        d.key(Qt::Key_Return); // no group 3
        d.type("Rocket");
        QCOMPARE(d.focusName(), QString("EditMISC"));
        d.dialogs.answer(Button::No);
        d.key(Qt::Key_Tab);
        QCOMPARE(d.focusName(), QString("CBRunning"));
        QCOMPARE(d.e->CBRunning->text(), QString("Yes")); // car 1 runs from the start
        d.key(Qt::Key_Down);                              // next racer
        for (int i = 2; i <= 10; ++i) {
            QCOMPARE(d.focusName(), QString("EditFIRST"));
            d.type(QString("Kid%1").arg(i));
            d.key(Qt::Key_Return);
            d.type(QString("Fam%1").arg(i));
            d.key(Qt::Key_Down);
        }
        // an eleventh started but never typed
        QCOMPARE(d.current(), QString("11| "));
        d.leave();
        QStringList expected{"1|Kid1|Fam1|1|CATS|RED|"};
        for (int i = 2; i <= 10; ++i)
            expected << QString("%1|Kid%1|Fam%1|1|CATS|RED|").arg(i);
        QCOMPARE(d.racers(), expected);
        QVERIFY(d.dialogs.scriptDone());
        QVERIFY(d.criticals().isEmpty());
    }

    void groupCompletion()
    {
        Desk d({"1|Ann|A|1|CATS", "2|Bob|B|1|DOGS"});
        QVERIFY(d.ready());
        d.show(2);
        GroupComboBox* g1 = d.e->ComboGroup1;
        QCOMPARE(g1->teams(), (QStringList{"CATS", "DOGS"}));
        g1->setFocus();
        g1->lineEdit()->selectAll();
        d.type("ca");
        QCOMPARE(g1->currentText(), QString("CATS"));
        QCOMPARE(g1->lineEdit()->selectedText(), QString("TS"));
        d.key(Qt::Key_Backspace);
        QCOMPARE(g1->currentText(), QString("CA")); // no completing again
        d.type("X");
        QCOMPARE(g1->currentText(), QString("CAX"));

        // a new team in grouping 2: its Teams row and list entry when the box is left
        d.key(Qt::Key_Return);
        d.type("newt");
        d.key(Qt::Key_Return);
        QVERIFY(d.e->ComboGroup2->teams().contains("NEWT"));
        QVERIFY(g1->teams().contains("CAX"));
        QStringList teams;
        for (const TeamRow& t : d.hk->session().store().teams())
            teams << t.GroupN + "|" + t.Team;
        QVERIFY(teams.contains("2|NEWT"));
        QVERIFY(teams.contains("1|CAX"));
        QCOMPARE(d.racers().value(1), QString("2|Bob|B|1|CAX|NEWT|"));
    }

    void runningBox()
    {
        Desk d({"1|Ann|A|1", "2|Bob|B|0", "3|Cy|C|0"}, {"1|1|3.0", "2|1|3.5"});
        QVERIFY(d.ready());
        d.show(2);
        QCOMPARE(d.e->LRunVal->text(), QString("Running: 1"));
        QCOMPARE(d.e->CBRunning->text(), QString("No"));
        d.e->CBRunning->setFocus();
        d.key(Qt::Key_Space);
        QCOMPARE(d.e->LRunVal->text(), QString("Running: 2"));
        QCOMPARE(d.e->CBRunning->text(), QString("Yes"));
        QCOMPARE(d.e->CBRunning->toolTip(),
                 QString("Unclick for racer absent.\nEnter or Tab for Add new racer."));
        QCOMPARE(d.racers().value(1), QString("2|Bob|B|1|||"));
        QTest::mouseClick(d.e->CBRunning, Qt::LeftButton, {}, Desk::onBox(d.e->CBRunning));
        QCOMPARE(d.e->LRunVal->text(), QString("Running: 1"));

        // a click on the label flips the flag and recalculates; the same racer stays
        QTest::mouseClick(d.e->LRunSel, Qt::LeftButton);
        QCOMPARE(d.current(), QString("2|Bob"));
        QCOMPARE(d.e->CBRunning->text(), QString("Yes"));
        QCOMPARE(d.hk->session().store().racer(d.e->currentRecordId())->PLACE, QString("2"));

        // the set-all dialog: Cancel, No, Yes
        d.dialogs.answer(Button::Cancel).answer(Button::No).answer(Button::Yes);
        QTest::mouseDClick(d.e->LRunVal, Qt::LeftButton);
        QCOMPARE(d.racers(), (QStringList{"1|Ann|A|1|||", "2|Bob|B|1|||", "3|Cy|C|0|||"}));
        QTest::mouseDClick(d.e->LRunVal, Qt::LeftButton);
        QCOMPARE(d.racers(), (QStringList{"1|Ann|A|0|||", "2|Bob|B|0|||", "3|Cy|C|0|||"}));
        QCOMPARE(d.e->LRunVal->text(), QString("Running: 0"));
        QTest::mouseDClick(d.e->LRunVal, Qt::LeftButton);
        QCOMPARE(d.racers(), (QStringList{"1|Ann|A|1|||", "2|Bob|B|1|||", "3|Cy|C|1|||"}));
        QCOMPARE(d.e->LRunVal->text(), QString("Running: 3"));
        QCOMPARE(d.current(), QString("2|Bob"));
        QCOMPARE(d.dialogs.texts("confirm").value(0), QString(EntriesScreen::kSetAllQuestion));
        QCOMPARE(d.dialogs.buttonSets.value(0), (QList<Button>{Button::Yes, Button::No, Button::Cancel}));
        QVERIFY(d.criticals().isEmpty());
    }

    void browsingAndOrder()
    {
        Desk d({"1|Amy|Young", "2|Bea|Moss", "3|Cal|Adams"});
        QVERIFY(d.ready());
        d.show(1);
        d.e->EditLAST->setFocus();
        d.replace("Young-Lee");
        d.key(Qt::Key_PageDown); // stores the edit, then the next racer
        QCOMPARE(d.current(), QString("2|Bea"));
        QCOMPARE(d.racers().value(0), QString("1|Amy|Young-Lee|1|||"));
        d.key(Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(d.current(), QString("3|Cal"));
        d.key(Qt::Key_PageUp);
        QCOMPARE(d.current(), QString("2|Bea"));
        d.key(Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(d.current(), QString("1|Amy"));
        QCOMPARE(d.hk->session().CurrentCarNumber, 1);

        QTest::mouseClick(d.e->rbName, Qt::LeftButton, {}, Desk::onBox(d.e->rbName));
        QCOMPARE(d.current(), QString("3|Cal")); // Adams
        d.e->DBNavigator->findChild<QToolButton*>("nbNext")->click();
        QCOMPARE(d.current(), QString("2|Bea"));
        // a new racer from here still takes the next free number above the racer shown
        d.e->DBNavigatorAdd->findChild<QToolButton*>("nbInsert")->click();
        QCOMPARE(d.current(), QString("4| "));
        QTest::mouseClick(d.e->rbCar, Qt::LeftButton, {}, Desk::onBox(d.e->rbCar));
        QCOMPARE(d.current(), QString("1|Amy"));

        // the navigator is one tab stop: arrows pick a button (Next was the last pressed),
        // Space presses it
        d.e->DBNavigator->setFocus();
        d.key(Qt::Key_Right);
        d.key(Qt::Key_Space); // Last
        QCOMPARE(d.current(), QString("4| "));
        for (int i = 0; i < 3; ++i)
            d.key(Qt::Key_Left);
        d.key(Qt::Key_Space); // First
        QCOMPARE(d.current(), QString("1|Amy"));
        QCOMPARE(d.focusName(), QString("DBNavigator"));
    }

    void deleteAndLeave()
    {
        Desk d({"1|Ann", "2|Bob", "3|   ", "4|"}, {"1|1|3.0", "2|1|3.1", "4|2|3.4"});
        QVERIFY(d.ready());
        d.show(1);
        QToolButton* del = d.e->DBNavigator->findChild<QToolButton*>("nbDelete");
        d.dialogs.answer(Button::Cancel).answer(Button::Ok);
        del->click();
        QCOMPARE(d.racers().size(), 4);
        del->click();
        QCOMPARE(d.dialogs.texts("confirm"), (QStringList{"Delete record?", "Delete record?"}));
        QCOMPARE(d.current(), QString("2|Bob"));
        QCOMPARE(d.heatCars(), (QList<int>{2, 4}));
        // A car number typed before the click goes to that racer, which is then not deleted.
        d.e->EditCAR_NUM->setFocus();
        d.replace("4");
        del->click();
        QCOMPARE(d.current(), QString("4|"));
        QCOMPARE(d.racers().size(), 3);
        QCOMPARE(d.dialogs.texts("confirm").size(), 2);
        // Leaving: racer 3 (spaces) goes; racer 4 has results and stays though its name is empty.
        d.leave();
        QCOMPARE(d.racers(), (QStringList{"2|Bob||1|||", "4|||1|||"}));
        QCOMPARE(d.heatCars(), (QList<int>{2, 4}));
        QVERIFY(d.criticals().isEmpty());
    }

    // Closing the program stores what is being typed; once the screen has been left its
    // fields are stale and never written over a racer another operation has changed since.
    void closingStoresOnlyWhatIsBeingEdited()
    {
        Desk d({"1|Ann|A", "2|Bob|B"});
        QVERIFY(d.ready());
        d.show(2);
        d.e->EditLAST->setFocus();
        d.replace("Brown");
        d.form->EntriesExit(); // as closing the window does, the field not left
        QCOMPARE(d.racers().value(1), QString("2|Bob|Brown|1|||"));

        d.show(2);
        d.form->Z->setCurrentWidget(d.form->Reports);
        RacerRow bob = *d.hk->session().store().racerByCar(2);
        bob.LAST = "Changed";
        bob.RUNNING = false;
        d.hk->session().store().updateRacer(bob);
        d.form->EntriesExit();
        QCOMPARE(d.racers().value(1), QString("2|Bob|Changed|0|||"));
    }

    // Closing stores what is typed before anything is torn down; from then on, and in a
    // teardown without closing, nothing the screen holds is written to the race.
    void teardownStoresNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("storedOnClose"); // empty: the window is not closed first
        QTest::newRow("close button") << "close"
                                      << "EditLAST"
                                      << "Brown"
                                      << "2|Bob|Brown|1|||";
        QTest::newRow("Exit menu") << "exit"
                                   << "EditLAST"
                                   << "Brown"
                                   << "2|Bob|Brown|1|||";
        QTest::newRow("window destroyed without closing") << "destroy"
                                                          << "EditLAST"
                                                          << "Brown"
                                                          << "";
        // leaving the field would recalculate the race
        QTest::newRow("window destroyed, a period typed before the first name") << "destroy"
                                                                                << "EditFIRST"
                                                                                << ".Bob"
                                                                                << "";
    }

    void teardownStoresNothing()
    {
        QFETCH(QString, how);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, storedOnClose);
        Desk d({"1|Ann|A", "2|Bob|B"});
        QVERIFY(d.ready());
        d.show(2);
        d.e->findChild<QLineEdit*>(field)->setFocus();
        d.replace(typed);
        if (how == "close")
            d.form->close();
        else if (how == "exit")
            d.form->Exit1->trigger();
        if (!storedOnClose.isEmpty())
            QCOMPARE(d.racers().value(1), storedOnClose);
        // Changed behind the screen: its fields are stale now and must never be written back.
        RacerRow bob = *d.hk->session().store().racerByCar(2);
        bob.FIRST = "Bobby";
        bob.LAST = "Changed";
        d.hk->session().store().updateRacer(bob);
        d.hk.reset();

        ScriptedDialogs dialogs;
        RaceSession session(DataFolder(d.dir.path()), dialogs);
        session.OpenDataFiles("Pinewood");
        QCOMPARE(session.store().racerByCar(2)->LAST, QString("Changed"));
        QCOMPARE(session.store().racerByCar(2)->FIRST, QString("Bobby"));
        QVERIFY(dialogs.shown.isEmpty());
    }

    // A leading "." changes the standing: recalculated on leaving the field, same racer kept.
    void periodBeforeTheFirstName()
    {
        Desk d({"1|Ann", "2|Bob"}, {"1|1|3.0", "2|1|2.5"});
        QVERIFY(d.ready());
        d.form->recalc().recalculate(RaceRecalculation::Sender::Other);
        d.show(2);
        RaceStore& s = d.hk->session().store();
        QCOMPARE(s.racerByCar(1)->PLACE, QString("2"));
        d.e->EditFIRST->setFocus();
        d.e->EditFIRST->setCursorPosition(0);
        d.type(".");
        d.key(Qt::Key_Return);
        QCOMPARE(s.racerByCar(1)->PLACE, QString("1")); // Bob no longer ranks
        QCOMPARE(d.current(), QString("2|.Bob"));
        QCOMPARE(d.focusName(), QString("EditLAST"));
        d.type("Banks");
        d.key(Qt::Key_Return);
        QCOMPARE(s.racerByCar(2)->LAST, QString("Banks"));
    }
    // A double-click on the running label is the set-all question only: the flip of its first
    // click is undone, whether or not the closing release reaches the label past the dialog.
    void doubleClickOnTheRunningLabel_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("releaseReachesLabel");
        QTest::addColumn<QString>("running"); // RUNNING of cars 1, 2, 3 afterwards
        QTest::newRow("Cancel, release taken by the dialog") << int(Button::Cancel) << false << "101";
        QTest::newRow("Cancel, release reaches the label") << int(Button::Cancel) << true << "101";
        QTest::newRow("Yes") << int(Button::Yes) << true << "111";
        QTest::newRow("No, release taken by the dialog") << int(Button::No) << false << "000";
    }

    void doubleClickOnTheRunningLabel()
    {
        QFETCH(int, answer);
        QFETCH(bool, releaseReachesLabel);
        QFETCH(QString, running);
        Desk d({"1|Ann|A|1", "2|Bob|B|0", "3|Cy|C|1"});
        QVERIFY(d.ready());
        d.show(2);
        const auto flags = [&d] {
            QString out;
            for (const QString& r : d.racers())
                out += r.section('|', 3, 3);
            return out;
        };
        d.dialogs.answer(Button(answer));
        QTest::mouseClick(d.e->LRunSel, Qt::LeftButton);
        QTest::mousePress(d.e->LRunSel, Qt::LeftButton);
        QTest::mouseDClick(d.e->LRunSel, Qt::LeftButton);
        if (releaseReachesLabel)
            QTest::mouseRelease(d.e->LRunSel, Qt::LeftButton);
        QCOMPARE(d.dialogs.texts("confirm"), QStringList{EntriesScreen::kSetAllQuestion});
        QCOMPARE(flags(), running);
        QCOMPARE(d.current(), QString("2|Bob"));
        QCOMPARE(d.e->CBRunning->isChecked(), running[1] == '1');
        // the next single click flips the racer shown, as always
        QTest::mouseClick(d.e->LRunSel, Qt::LeftButton);
        QCOMPARE(flags()[1], running[1] == '1' ? '0' : '1');
        QVERIFY(d.criticals().isEmpty());
    }

    // Opening another race from the entry screen leaves the screen first: the race left holds
    // no half-made racer (it would run in its heats), and the race opened shows in the fields.
    void openingAnotherRaceLeavesTheScreenFirst()
    {
        Desk d({"1|Ann|A|1", "2|Bob|B|1"});
        QVERIFY(d.ready());
        d.show(2);
        d.key(Qt::Key_Down);
        QCOMPARE(d.current(), QString("3| "));
        d.e->EditLAST->setFocus();
        d.replace("Moss"); // typed into the new racer, no first name yet
        d.dialogs.answerFile(d.dir.filePath("Fall.hk2"));
        d.form->FileOpenClick();
        QCOMPARE(d.hk->session().RaceName(), QString("Fall"));
        QVERIFY(d.racers().isEmpty());
        d.dialogs.answerFile(d.dir.filePath("Pinewood.hk2"));
        d.form->FileOpenClick();
        QCOMPARE(d.racers(), (QStringList{"1|Ann|A|1|||", "2|Bob|B|1|||"}));
        d.show();
        QCOMPARE(d.current(), QString("1|Ann"));
        QVERIFY(d.criticals().isEmpty());
    }

    // A store error part-way is reported and takes back only its own change: the racer shows
    // as stored, and what was typed is kept.
    void storeErrorsShowTheRacerAsStored()
    {
        Desk d({"1|Ann|A|1|CATS", "2|Bob|B|0|DOGS"});
        QVERIFY(d.ready());
        d.show(2);
        d.e->EditLAST->setFocus();
        d.replace("Brown");
        RaceStore& s = d.hk->session().store();
        RaceStoreSql::exec(s, "CREATE TEMP TRIGGER fail_teams BEFORE INSERT ON teams.Teams "
                              "BEGIN SELECT RAISE(ABORT, 'disk gone'); END");
        QTest::mouseClick(d.e->LRunSel, Qt::LeftButton);
        QCOMPARE(d.criticals().size(), 1);
        QCOMPARE(d.racers().value(1), QString("2|Bob|Brown|0|DOGS||"));
        QCOMPARE(d.e->CBRunning->text(), QString("No"));
        QCOMPARE(d.current(), QString("2|Bob"));
        RaceStoreSql::exec(s, "DROP TRIGGER fail_teams");
        QTest::mouseClick(d.e->LRunSel, Qt::LeftButton);
        QCOMPARE(d.racers().value(1), QString("2|Bob|Brown|1|DOGS||"));
        QCOMPARE(d.criticals().size(), 1);

        // a renumbering whose results cannot follow: the racer keeps its number, and shows it
        s.insertHeat(2, 1, 3.2);
        RaceStoreSql::exec(s, "CREATE TEMP TRIGGER fail_move BEFORE UPDATE ON heats.Heats "
                              "BEGIN SELECT RAISE(ABORT, 'disk gone'); END");
        d.e->EditCAR_NUM->setFocus();
        d.replace("9");
        d.key(Qt::Key_Return);
        QCOMPARE(d.criticals().size(), 2);
        QCOMPARE(d.current(), QString("2|Bob"));
        QCOMPARE(d.racers().value(1), QString("2|Bob|Brown|1|DOGS||"));
        QCOMPARE(d.heatCars(), QList<int>{2});
    }

    // An import cancelled from the entry screen has run its leave handler, which removed the
    // blank new racer: the screen goes on with a racer that exists.
    void cancelledImportKeepsTheScreenBound()
    {
        Desk d({"1|Ann|A|1", "2|Bob|B|1"});
        QVERIFY(d.ready());
        d.show(2);
        d.key(Qt::Key_Down);
        QCOMPARE(d.current(), QString("3| "));
        d.dialogs.answerFile(std::nullopt);
        d.form->ImportRacerData1Click();
        QCOMPARE(d.form->Z->currentWidget(), static_cast<QWidget*>(d.e));
        QCOMPARE(d.racers(), (QStringList{"1|Ann|A|1|||", "2|Bob|B|1|||"}));
        const std::optional<RacerRow> shown = d.hk->session().store().racer(d.e->currentRecordId());
        QVERIFY(shown);
        QCOMPARE(d.current(), QString("%1|%2").arg(*shown->CAR_NUM).arg(shown->FIRST));
        QCOMPARE(d.focusName(), QString("EditFIRST"));
        d.key(Qt::Key_Down);
        QCOMPARE(d.current(), QString("3| "));
        d.type("Cal");
        d.key(Qt::Key_Return);
        QCOMPARE(d.racers().value(2), QString("3|Cal||1|||"));
        QVERIFY(d.criticals().isEmpty());
    }

    // A store error while the screen is being shown is reported; afterwards the screen still
    // stores what is typed.
    void errorWhileShowingLeavesTheScreenWorking()
    {
        Desk d({"1|Ann|A|1|CATS"});
        QVERIFY(d.ready());
        RaceStore& s = d.hk->session().store();
        RaceStoreSql::exec(s, "CREATE TEMP TRIGGER fail_teams BEFORE INSERT ON teams.Teams "
                              "BEGIN SELECT RAISE(ABORT, 'disk gone'); END");
        d.show(1);
        QCOMPARE(d.criticals().size(), 1);
        QVERIFY(d.criticals().value(0).contains("disk gone"));
        RaceStoreSql::exec(s, "DROP TRIGGER fail_teams");
        d.e->EditLAST->setFocus();
        d.replace("Lee");
        d.key(Qt::Key_Return);
        QCOMPARE(d.racers(), QStringList{"1|Ann|Lee|1|CATS||"});
    }

    // A desk session with corrections: a car number changed, a number of another racer typed,
    // browsing back to edit an earlier racer, leaving the tab and coming back.
    void correctionsAndBrowsingBack()
    {
        Desk d;
        QVERIFY(d.ready());
        d.show();
        d.type("Ann");
        d.key(Qt::Key_Return);
        d.type("Lee");
        d.key(Qt::Key_Down);
        QCOMPARE(d.current(), QString("2| "));
        d.type("Bob");
        d.key(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(d.focusName(), QString("EditCAR_NUM"));
        d.replace("10");
        d.key(Qt::Key_Return);
        QCOMPARE(d.current(), QString("10|Bob"));
        d.key(Qt::Key_Down); // numbered from the corrected number
        QCOMPARE(d.current(), QString("11| "));
        d.type("Cy");
        d.key(Qt::Key_Return);
        d.type("Cox");
        d.key(Qt::Key_Tab, Qt::ShiftModifier);
        d.key(Qt::Key_Tab, Qt::ShiftModifier);
        d.replace("1"); // Ann's number: go to Ann, Cy keeps 11 and what was typed
        d.key(Qt::Key_Return);
        QCOMPARE(d.current(), QString("1|Ann"));
        d.key(Qt::Key_PageDown);
        d.key(Qt::Key_PageDown);
        QCOMPARE(d.current(), QString("11|Cy"));
        d.key(Qt::Key_PageUp);
        d.key(Qt::Key_PageUp);
        QCOMPARE(d.current(), QString("1|Ann"));
        d.key(Qt::Key_Return);
        QCOMPARE(d.focusName(), QString("EditLAST"));
        d.replace("Lee-Ray");
        d.key(Qt::Key_PageDown);
        QCOMPARE(d.current(), QString("10|Bob"));
        const QStringList expected{"1|Ann|Lee-Ray|1|||", "10|Bob||1|||", "11|Cy|Cox|1|||"};
        QCOMPARE(d.racers(), expected);

        d.leave();
        QCOMPARE(d.racers(), expected);
        d.show();
        d.e->EditFIRST->setFocus();
        const QString back = d.current();
        d.key(Qt::Key_Down);
        d.leave(); // the blank racer goes, the others stay as typed
        QCOMPARE(d.racers(), expected);
        d.show();
        QCOMPARE(d.current(), back);
        QVERIFY(d.criticals().isEmpty());
    }
};

int main(int argc, char** argv)
{
    HkApplication app(argc, argv);
    TestEntriesScreen test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_entries_screen.moc"
