/*
 * Qt Test cases for the main window and the start of Heatkeeper, each run on a fresh temporary
 * data folder with ScriptedDialogs answering every question. Each start gets Ignore for the single
 * dialog the timer search raises, since main points HEATKEEPER_PORTS into an empty temporary
 * directory. The cases cover the files a first start creates, tabs, menus, captions and
 * accelerators, the icon, centring, file-menu commands, settings written on close and read back,
 * label hints, and an HkError thrown from an event being shown while the event loop goes on.
 */
#include "app/CommandLine.h"
#include "app/Heatkeeper.h"
#include "app/HintController.h"
#include "app/HkApplication.h"
#include "app/TForm1.h"
#include "app/TSplashScreen.h"
#include "core/HkError.h"
#include "screens/RaceScreen.h"
#include "store/GroupTable.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void startOnEmptyDataFolder()
    {
        QTemporaryDir dir;
        // A subfolder that does not exist yet, so the start must create it along with every file
        // checked below.
        const QString folder = dir.path() + "/Korvex II";
        ScriptedDialogs dialogs;
        Heatkeeper hk(dialogs, folder);
        // The answer is queued before start, because the timer search asks its question during it.
        dialogs.answer(Dialogs::Button::Ignore); // no timer: the remembered port is silent
        QVERIFY(hk.start());
        for (const QString f : {"racers.dat", "heats.idx", "group.dat", "pinewood.hk2", "Pinewood racers.dat",
                                "Pinewood group.dat", "Pinewood teams.idx", "Pinewood heats.dat"})
            QVERIFY2(QFile::exists(folder + "/" + f), qPrintable(f));
        TForm1* form = hk.form();
        QCOMPARE(form->windowTitle(), QString("Korvex II - Heatkeeper - Pinewood"));
        QCOMPARE(hk.session().RaceName(), QString("Pinewood"));
        // The race name also lands in row 4 of the shared group.dat, not only in the race's own
        // files.
        QCOMPARE(GroupTable(folder + "/group.dat").row(4).G_NAME, QString("Pinewood"));
        // the only question of the start is the timer search's
        QCOMPARE(dialogs.shown.size(), 1);
        QVERIFY(dialogs.shown[0].text.startsWith("Expected Com Port 1 not found"));
        dialogs.clear();

        // the page control, its tabs and the hidden one
        QTabWidget* z = form->findChild<QTabWidget*>("Z");
        QVERIFY(z);
        QStringList captions, names;
        for (int i = 0; i < z->count(); ++i) {
            captions << z->tabText(i);
            names << z->widget(i)->objectName();
        }
        // Six tabs with the last one hidden; captions and object names differ only for ReRace.
        QCOMPARE(captions, (QStringList{"Setup", "Entries", "Race", "Reports", "Re-Race", "Hidden"}));
        QCOMPARE(names, (QStringList{"Setup", "Entries", "Race", "Reports", "ReRace", "Hidden"}));
        QVERIFY(!z->isTabVisible(5));
        QCOMPARE(z->currentWidget()->objectName(), QString("Setup"));
        QCOMPARE(z->tabBar()->font().pixelSize(), 19);

        // the menu, caption for caption
        QMenu* file = form->findChild<QMenu*>("File1");
        QVERIFY(file);
        QCOMPARE(file->title(), QString("  &File - Misc  "));
        QStringList items;
        for (QAction* a : file->actions())
            items << (a->isSeparator() ? "-" + a->objectName() : a->objectName() + "=" + a->text());
        QCOMPARE(items, (QStringList{
                            "FileOpen=Open existing or Create new race.",
                            "ImportRacerData1=Import racer data (.txt) to this race.",
                            "SaveCurrentData1=Save Current Data.",
                            "FileSaveAs=Save as (make a second copy).",
                            "-N3",
                            "FileClearHeatData=&Start Over - clear ALL heats - leave racers.",
                            "FileClearThisPeriodOnly=Clear this Period only.",
                            "-N1",
                            "FileRepairData=Repair/Recalculate current data.",
                            "JoinData1=Join two sets of race data.",
                            "FileDelete=Delete old races.",
                            "CreateTextLog1=Create text logs (racers/heats).",
                            "-N2",
                            "Exit1=Exit Heatkeeper.",
                        }));
        // Both clear commands start disabled on a fresh race.
        QVERIFY(!form->FileClearHeatData->isEnabled());
        QVERIFY(!form->FileClearThisPeriodOnly->isEnabled());
        QVERIFY(form->CreateTextLog1->isCheckable());
        QVERIFY(!form->Help1->isVisible());
        QCOMPARE(form->Help1->text(), QString("  &Help  "));
        QCOMPARE(form->About->text(), QString("  &About  "));
        QCOMPARE(form->GettingStarted->text(), QString("&Getting Started"));
        form->SaveCurrentData1->trigger(); // does nothing, asks nothing
        QVERIFY(dialogs.shown.isEmpty());

        QCOMPARE(form->Race->Timer1->interval(), 2000);
        QVERIFY(!form->Race->Timer1->isActive());
        QVERIFY(!form->ProgressBar->isVisible());
        QCOMPARE(form->ProgressBar->maximum(), 1);
        QCOMPARE(form->minimumSize(), QSize(640, 480));

        TSplashScreen* splash = hk.splash();
        // The version label is checked twice, as a literal here and against CommandLine::version()
        // below, so the two must agree.
        QCOMPARE(splash->Label1->text(), QString("HK 2.16"));
        QCOMPARE(splash->Label15->text(), QString("Korvex II"));
        QCOMPARE(splash->Label12->text(), QString("Heatkeeper"));
        QVERIFY(splash->Label4->text().trimmed().isEmpty());
        QCOMPARE(splash->Label5->text(), QString("COM fail")); // the silent remembered port
        // A splash made apart from any start shows no timer status, so Label5's text on the
        // started one comes from the start's own search.
        TSplashScreen fresh;
        QVERIFY(fresh.Label4->text().trimmed().isEmpty());
        QVERIFY(fresh.Label5->text().trimmed().isEmpty());
        // The program's own facts, no address of a page that is not there.
        QCOMPARE(splash->Label1->text(), "HK " + CommandLine::version());
        QCOMPARE(splash->Label2->text(), QString("Races are kept in"));
        QCOMPARE(splash->Label3->text(), QDir::toNativeSeparators(folder));
        // Where the timer is stays in sight after the search has put the race name in the title.
        QCOMPARE(form->lTimerPort->text(), QString("Korvex II not connected"));
        QVERIFY(form->lTimerPort->isVisible());
        QCOMPARE(splash->size(), QSize(500, 300));
    }

    // The desktop entry's icon on the window; one Alt+letter for one thing in every menu.
    void iconAndAccelerators()
    {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        Heatkeeper hk(dialogs, dir.path());
        dialogs.answer(Dialogs::Button::Ignore);
        QVERIFY(hk.start());
        TForm1* form = hk.form();

        // HK_SOURCE_DIR expands to a string literal joined to the path. The desktop entry must
        // name the icon heatkeeper on a line of its own.
        QFile desktop(HK_SOURCE_DIR "/packaging/heatkeeper.desktop");
        QVERIFY(desktop.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(desktop.readAll()).split('\n').contains("Icon=heatkeeper"));
        // Both images are converted to one format so QCOMPARE compares pixels, not pixel formats.
        const QImage shipped = QImage(HK_SOURCE_DIR "/packaging/heatkeeper-48.png")
                                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!shipped.isNull());
        // The main window and the splash must both carry the shipped 48-pixel image exactly.
        for (QWidget* w : {static_cast<QWidget*>(form), static_cast<QWidget*>(hk.splash())}) {
            const QImage shown =
                w->windowIcon().pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(shown.size(), shipped.size());
            QCOMPARE(shown, shipped);
        }

        // The letter after a single "&", lower case; none for a caption without one.
        auto accelerator = [](const QString& caption) {
            // "&&" is a literal ampersand and is skipped: for "Save && &Quit" the key is 'q'. A
            // trailing "&" yields no key.
            for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
                if (caption[i] != '&')
                    continue;
                if (caption[i + 1] != '&')
                    return caption[i + 1].toLower();
                ++i;
            }
            return QChar();
        };
        // The bar's own actions form one group and each menu's actions another, so a letter may
        // repeat across menus but not within one.
        QList<QList<QAction*>> menus{form->menuBar()->actions()};
        for (QMenu* menu : form->menuBar()->findChildren<QMenu*>())
            menus << menu->actions();
        int checked = 0;
        for (const QList<QAction*>& actions : menus) {
            QMap<QChar, QString> taken;
            for (QAction* a : actions) {
                const QChar key = accelerator(a->text());
                // Hidden actions, such as Help1, and captions without a key are left out of the
                // check.
                if (!a->isVisible() || key.isNull())
                    continue;
                QVERIFY2(
                    !taken.contains(key),
                    qPrintable(QString("Alt+%1: \"%2\" and \"%3\"").arg(key, taken.value(key), a->text())));
                taken.insert(key, a->text());
                ++checked;
            }
        }
        QVERIFY(checked >= 5); // the bar's four and the file menu's own
        QCOMPARE(form->Audience1->title(), QString("  A&udience  "));
    }

    void opensCentredOnTheScreen()
    {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        Heatkeeper hk(dialogs, dir.path());
        dialogs.answer(Dialogs::Button::Ignore);
        QVERIFY(hk.start());
        // availableGeometry leaves out the task bars and frameGeometry includes the frame, so the
        // whole window must fit the area and its centre lie within one pixel of the area's.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect shown = hk.form()->frameGeometry();
        QVERIFY2(
            area.contains(shown),
            qPrintable(
                QString("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
        QVERIFY(qAbs(shown.center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(shown.center().y() - area.center().y()) <= 1);
    }

    // The file menu reaches the race operations, with their messages.
    void fileMenuCommands()
    {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        Heatkeeper hk(dialogs, dir.path());
        dialogs.answer(Dialogs::Button::Ignore);
        QVERIFY(hk.start());
        // Clearing after the start leaves only the messages of the commands below.
        dialogs.clear();
        hk.form()->FileRepairData->trigger();
        // texts("notice") gives the notice dialogs in the order shown: the explanation first, then
        // the completion.
        QCOMPARE(dialogs.texts("notice"),
                 (QStringList{
                     "Repair Data is intrinsically safe. It uses only the\nbasic entry information and the "
                     "raw heat data to\nreconstruct all individual and team results.",
                     "Repair Data Complete"}));
        dialogs.clear();
        hk.form()->CreateTextLog1->trigger();
        // The checkable action and the session's textLogs setting move together.
        QVERIFY(hk.form()->CreateTextLog1->isChecked());
        QVERIFY(hk.session().settings().textLogs);
        hk.form()->CreateTextLog1->trigger();
        QVERIFY(!hk.form()->CreateTextLog1->isChecked());
        QCOMPARE(dialogs.texts("notice").last(), QString("Text log files have been turned off."));
    }

    void closingStoresTheSettings()
    {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        {
            Heatkeeper hk(dialogs, dir.path());
            dialogs.answer(Dialogs::Button::Ignore);
            QVERIFY(hk.start());
            hk.session().settings().EndTime = 12;
            hk.session().settings().showHints = true;
            hk.form()->Exit1->trigger();
        }
        GroupRow row5 = GroupTable(dir.path() + "/Pinewood group.dat").row(5);
        // The exact text of row 5 is pinned after each close; between the two closes only EndTime
        // changed, from 12 to 20.
        QCOMPARE(row5.G_NAME, QString("1JLoFYN "));
        QCOMPARE(row5.G_NUM, QString("Y"));
        {
            Heatkeeper hk(dialogs, dir.path());
            dialogs.answer(Dialogs::Button::Ignore);
            QVERIFY(hk.start());
            QCOMPARE(hk.session().settings().EndTime, 12);
            // showHints set before the first exit comes back as hints shown on the second start.
            QVERIFY(hk.form()->hints()->shown());
            hk.session().settings().EndTime = 20;
            hk.form()->close(); // the window's close button does the same
        }
        QCOMPARE(GroupTable(dir.path() + "/Pinewood group.dat").row(5).G_NAME, QString("1JToFYN "));
    }

    // A label shares the hint of the control it names; the screens give both.
    void hintsOfLabelsFollowTheirControls()
    {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        Heatkeeper hk(dialogs, dir.path());
        dialogs.answer(Dialogs::Button::Ignore);
        QVERIFY(hk.start());
        auto hint = [&](const char* name) {
            auto* w = hk.form()->findChild<QWidget*>(name);
            // A missing widget gives a "<no name>" text, so a failed compare names the widget
            // instead of two empty hints matching.
            return w ? w->toolTip() : QString("<no %1>").arg(name);
        };
        const QString combo1 = "For easy autofill typing pick Team Names with a\nunique first letter e.g. "
                               "1Web,2Web not Web1,Web2.";
        // The combo and its three labels all share one hint.
        for (const char* label : {"ComboGroup1", "LabelGroup1", "LabelGroup2", "LabelGroup3"})
            QCOMPARE(hint(label), combo1);
        QCOMPARE(hint("Label1"), hint("EditCAR_NUM"));
        QVERIFY(hint("EditCAR_NUM").startsWith("New record auto-numbers"));
        QCOMPARE(
            hint("Label2"),
            QString(
                "The racer's first name.\n\".\" (a period) before the first name runs, can win a \nheat but "
                "will not appear in any speed listing report.\nUseful for an illegal car not the fault of "
                "the racer."));
        QCOMPARE(hint("Label2"), hint("EditFIRST"));
        QCOMPARE(hint("Label11"), hint("EditMISC"));
        for (const char* tie : {"LTieTime", "Label25"})
            QCOMPARE(hint(tie), hint("UDTieTime"));
        for (const char* end : {"LEndTime", "Label26"})
            QCOMPARE(hint(end), hint("UDEndTime"));
        QCOMPARE(hint("PanelLanesUsed"),
                 QString("Selection disabled when racing has started\nor if Korvex II is not connected."));
        QCOMPARE(hint("RLLanes"), hint("PanelLanesUsed"));
        QCOMPARE(hint("Label23"), hint("PanelNames"));
        QCOMPARE(hint("ComboGroup3"), QString("Change Team names in Setup Screen."));
        QCOMPARE(HintController::kDelayMs, 200);
        QCOMPARE(HintController::kShownMs, 5000);
        // The style's tooltip wake-up delay must equal the hint controller's 200 ms delay.
        QCOMPARE(qApp->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 200);
    }

    void errorsAreReportedAndTheProgramGoesOn()
    {
        ScriptedDialogs dialogs;
        // qApp is the HkApplication made in main; its dialogs are swapped for scripted ones so the
        // critical message is recorded.
        auto* app = static_cast<HkApplication*>(qApp);
        app->setDialogs(&dialogs);
        QObject target;
        int after = 0;
        // The throw escapes a timer's slot; the later timer firing shows that the event loop kept
        // running after the error was reported.
        QTimer::singleShot(0, &target, [] { throw HkError("The table file \"x racers.dat\" is missing."); });
        QTimer::singleShot(10, &target, [&] { ++after; });
        // QTRY_COMPARE spins the event loop until after reaches 1 or its timeout passes.
        QTRY_COMPARE(after, 1);
        // The dialogs are unset before the scripted ones go out of scope.
        app->setDialogs(nullptr);
        QCOMPARE(dialogs.texts("critical"), QStringList{"The table file \"x racers.dat\" is missing."});
    }

    void startupErrorMessage()
    {
        // The expected text holds this machine's default printer, or "(none)" without one, so the
        // case passes on any machine.
        QString printer = QPrinterInfo::defaultPrinterName();
        if (printer.isEmpty())
            printer = "(none)";
        QCOMPARE(
            Heatkeeper::startupErrorText("EOutOfResources", "Out of system resources"),
            "EOutOfResources error raised, with message : Out of system resources\nCurrent default printer "
            "is - \n" +
                printer +
                "\nNetwork printer needs network connected.\nChange default printer to local printer,\nthen "
                "restart Heatkeeper.");
    }
};

int main(int argc, char** argv)
{
    // No serial device of this machine may answer or hang a start.
    QTemporaryDir ports;
    // Set before the application and every start, naming a file that does not exist inside the
    // empty temporary directory.
    qputenv("HEATKEEPER_PORTS", ports.filePath("no-timer").toLocal8Bit());
    HkApplication app(argc, argv);
    TestMainWindow test;
    // qExec runs the private slots in the order they are declared and returns the count of
    // failures.
    return QTest::qExec(&test, argc, argv);
}
#include "test_main_window.moc"
