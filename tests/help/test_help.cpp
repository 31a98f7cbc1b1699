/*
 * Qt Test suite checking the program's help against its actual window and files. It covers the tab
 * Help buttons and their exact text, the Getting Started menu item, installing the shipped
 * document into the data folder, the About splash, and whether the built-in guide's statements
 * match the window. One Rig, built in initTestCase, is shared by most test functions.
 * aboutShowsTheSplash builds its own Rig(true) and is skipped when no simulator is available.
 * cleanup clears the DocumentOpener hook after every function, and the guide's own text is read
 * from resources and matched with regular expressions.
 */
#include "app/CommandLine.h"
#include "app/DocumentOpener.h"
#include "app/GuideWindow.h"
#include "app/TSplashScreen.h"
#include "screens/EntriesScreen.h"
#include "store/DataFolder.h"
#include "support/RaceRig.h"
#include "timer/PortMap.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// Exact text expected from the Setup Help button. helpButtons compares the whole string with
// QCOMPARE, so any change of wording, spacing or line break in the program's notice must be copied
// here character for character.
const QString kSetupHelp = "Announcement Style sets the type of message made\n"
                           "  by Korvex II. It and the other selections below\n"
                           "  (except Lanes Used) may be changed at any time.\n"
                           "\n"
                           "Click on any Team name to change it to a\n"
                           "  name that makes sense for your organization. The\n"
                           "  new name will appear on all screens and reports.\n"
                           "\n"
                           "Tie Time affects only announcements and ranking.\n"
                           "  All times are maintained to full precision.\n"
                           "\n"
                           "End Time avoids waiting for a car that jumped the\n"
                           "  track. Cars that don't finish are given this time.\n"
                           "\n"
                           "Lanes Used allows a bad lane to be disabled. It\n"
                           "  must be selected before racing begins.";

// The trailing spaces that pad the first six key lines are part of the expected notice; trimming
// them would break the comparison.
const QString kEntriesHelp = "ENTER or TAB - Next Field.        \n"
                             "SHIFT/TAB - Previous Field.       \n"
                             "PageUp - Prior Record.            \n"
                             "PageDown - Next Record.           \n"
                             "CTRL/PageUp - First Record.       \n"
                             "CTRL/PageDown - Last Record.      \n"
                             "\n"
                             "To enter a New Racer:\n"
                             "   1. Click on the Add button OR\n"
                             "   2. Hit DownArrow from any Team or Misc. OR\n"
                             "   3. Hit Enter or Tab from Miscellaneous (with ?).\n"
                             "\n"
                             "The next higher car number will be automatically \n"
                             "entered; Groups and Running automatically copied.\n"
                             "\n"
                             "Changing a car number will go to that record if it \n"
                             "exists or change the current car number if it does not.\n"
                             "\n"
                             "\".\" (a period) before the first name runs, can win a \n"
                             "heat but will not appear in any speed listing report.\n"
                             "Useful for an illegal car not the fault of the racer.\n"
                             "\n"
                             "Car #, First Name and Running (bold) required to run.\n"
                             "All other fields are optional. Category names can be\n"
                             "changed to the names for your organization in Setup.\n"
                             "\n"
                             "For easy autofill typing pick Team names with a\n"
                             "unique first letter e.g. 1Web,2Web not Web1,Web2.\n"
                             "\n"
                             "DoubleClick either \"Running\" label for a dialog to \n"
                             "set ALL cars as Running or Not Running.";

// The leading spaces on the first line belong to the expected text, just as the trailing padding
// does in kEntriesHelp.
const QString kReportsHelp = "         Click any Button to see a report.\n"
                             "\n"
                             "Re-sizing, Saving and Printing are done from the\n"
                             "  report using standard Windows icons.\n"
                             "\n"
                             "Car Number and Name Reports show All racers.\n"
                             "-# moved left means the Racer is not Running.\n"
                             "Other Reports show only Running racers.\n"
                             "\n"
                             "Printer Style:\n"
                             "  Fast Printer uses colors and shading.\n"
                             "  Slow Printer uses plain black print only.\n"
                             "\n"
                             "TeamPerPage:\n"
                             "  Yes starts each team on a new page.\n"
                             "  No saves paper for small teams.";

// Re-Race help text, compared whole, like the other three.
const QString kReRaceHelp = "This screen allows existing heat results to\n"
                            "  be voided and re-run. Only a Car that is Running\n"
                            "  and only a Lane run by that Car may be entered.\n"
                            "\n"
                            "New Heats will be added to the existing Heat\n"
                            "  Schedule or a Heat Schedule will be created.\n"
                            "\n"
                            "Racer information including Lanes Run is provided\n"
                            "  once the Car Number is known. Repeated Lane\n"
                            "  Numbers indicate multiple Sets in Set order.\n"
                            "\n"
                            "Click the ReRace Car button to erase the\n"
                            "  old result and create the new heat.\n"
                            "\n"
                            "Show All Heats will show any heats not yet run\n"
                            "  as well as any newly created heat or heats.\n"
                            "\n"
                            "Clear All Lane x Results will delete the result but\n"
                            "  not create new heats. It is intended to allow the\n"
                            "  elimination from the results of one faulty lane\n"
                            "  run by many but perhaps not all racers.";

// The guide inside the program: every heading of the guide, every picture loaded.
void checkGuide(GuideWindow* window)
{
    // The checks read the document as the browser rendered it, not the markdown source, so a
    // heading that fails to render also fails here.
    QTextDocument* doc = window->browser()->document();
    const QString text = doc->toPlainText();
    // Headings are looked for in the plain text; QVERIFY2 reports the missing heading by name.
    for (const char* heading : {"Getting started: your first race with Heatkeeper", "The Setup tab",
                                "The Race tab: heat order and heats", "After the race"})
        QVERIFY2(text.contains(heading), heading);
    // Every fragment with an image format is one inline picture; the inner loop walks the
    // fragments of each block to count them.
    int pictures = 0;
    for (QTextBlock b = doc->begin(); b != doc->end(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QUrl name(f.toImageFormat().name());
            // loadResource may hand back a QImage, a QPixmap or raw bytes, so a picture passes if
            // any of the three decodes to a non-null image; the failure message names the
            // picture's URL.
            const QVariant image = window->browser()->loadResource(QTextDocument::ImageResource, name);
            QVERIFY2(!qvariant_cast<QImage>(image).isNull() || !qvariant_cast<QPixmap>(image).isNull() ||
                         !QImage::fromData(image.toByteArray()).isNull(),
                     qPrintable(name.toString()));
            ++pictures;
        }
    // Every picture the guide names is shown, none missing.
    QFile source(":/guide/guide.md");
    QVERIFY(source.open(QIODevice::ReadOnly));
    // Counts the markdown image links in the source. Requiring at least 9 keeps the final
    // comparison from passing when both counts are zero, and the comparison then asks for exactly
    // one rendered picture per link.
    const int named = int(QString::fromUtf8(source.readAll()).count("](images/"));
    QVERIFY(named >= 9);
    QCOMPARE(pictures, named);
}

// The guide as the program carries it, its lines joined.
QString guideText()
{
    // mid(3) drops the first three characters of the source URL's text, turning a URL such as
    // "qrc:/guide/guide.md" into the resource path ":/guide/guide.md".
    QFile file(GuideWindow::source().toString().mid(3)); // ":/guide/guide.md"
    // simplified() collapses line breaks and runs of spaces into single spaces, so the regexes
    // below can match sentences the markdown wraps. A file that cannot be read gives an empty
    // string, which guideClaims rejects.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).simplified() : QString();
}

// What the guide says the status bar shows: 1 once the timer is found, 2 without it.
QRegularExpressionMatch portClaim()
{
    // Group 1 captures the quoted text for a found timer and group 2 the quoted text for no timer.
    // The single spaces in the pattern rely on guideText having simplified the text.
    static const QRegularExpression claim("the status bar at the bottom of the window tells you the port it "
                                          "was found on \\(\"([^\"]+)\"\\), or \"([^\"]+)\"");
    return claim.match(guideText());
}

// An unreadable file gives an empty array, so the comparisons that use it fail instead of stopping
// the test.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT
private slots:
    // Builds the one Rig shared by every test function except aboutShowsTheSplash. The form is
    // activated and awaited so later focus checks start from an active window.
    void initTestCase()
    {
        m_rig = std::make_unique<Rig>(false);
        QVERIFY(m_rig->form);
        m_rig->form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_rig->form));
    }
    void cleanupTestCase() { m_rig.reset(); }
    // Clears the opener after each function. The lambda set in gettingStarted captures that
    // function's locals by reference and must not be called once they are gone.
    void cleanup() { DocumentOpener::setOpener({}); }

    void helpButtons_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focusAfter"); // empty: the help leaves the focus alone
        QTest::newRow("Setup") << int(Page::Setup) << "HelpSetup" << kSetupHelp << "";
        // Only the Entries row expects the focus to move, here to the car number field.
        QTest::newRow("Entries") << int(Page::Entries) << "HelpEntry" << kEntriesHelp << "EditCAR_NUM";
        QTest::newRow("Reports") << int(Page::Reports) << "HelpReports" << kReportsHelp << "";
        QTest::newRow("Re-Race") << int(Page::ReRace) << "HelpReRace" << kReRaceHelp << "";
    }
    void helpButtons()
    {
        QFETCH(int, page);
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(QString, focusAfter);
        TForm1* form = m_rig->form;
        form->showPage(Page(page));
        // The button is found by object name within the tab just shown, so a Help button on
        // another tab cannot satisfy the row.
        auto* help = form->Z->currentWidget()->findChild<QPushButton*>(button);
        QVERIFY(help);
        QCOMPARE(help->text(), QString("Help"));
        QCOMPARE(help->toolTip(), QString("Click for detailed help information.."));
        if (!focusAfter.isEmpty()) {
            // The timer search of the Setup page may have left another window active.
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form));
            form->Entries->EditFIRST->setFocus(); // somewhere else, so the help has to move it
            QCOMPARE(QApplication::focusWidget(), form->Entries->EditFIRST);
        }
        // Earlier dialogs are cleared so that only what this click shows is compared.
        m_rig->dialogs.clear();

        QTest::mouseClick(help, Qt::LeftButton);
        QCOMPARE(m_rig->dialogs.plainNotices, QStringList{text});
        // Exactly one notice with the full text, and no other box or question.
        QCOMPARE(m_rig->dialogs.shown.size(), 1); // the one box, nothing asked besides
        if (!focusAfter.isEmpty()) {
            QVERIFY(QApplication::focusWidget());
            QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
        }
    }

    // What the menu item does with the document in the data folder: the file handed to the
    // desktop, the message that says it is missing, or the guide inside the program when no
    // program takes it.
    void gettingStarted_data()
    {
        QTest::addColumn<QString>("present"); // the document's name in the folder; empty: none
        QTest::addColumn<QString>("opener");  // "takes", "none" (no program for it), "fails" (later)
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("message"); // %1: the data folder
        QTest::addColumn<bool>("guide");
        QTest::newRow("installed") << "GettingStarted.rtf"
                                   << "takes"
                                   << "GettingStarted.rtf"
                                   << "" << false;
        // The document present under another letter case is still handed over, under the name it
        // actually has in the folder.
        QTest::newRow("other letter case") << "gettingstarted.RTF"
                                           << "takes"
                                           << "gettingstarted.RTF"
                                           << "" << false;
        // With no document present nothing is handed to the opener; the notice names the data
        // folder instead.
        QTest::newRow("missing") << ""
                                 << "takes"
                                 << ""
                                 << "GettingStarted.rtf does not exist in the \n%1 folder or drive." << false;
        // "none" calls the failure callback at once, inside the opener call, while "fails" calls
        // it 10 ms later. Both must end with the built-in guide shown.
        QTest::newRow("no word processor") << "GettingStarted.rtf"
                                           << "none"
                                           << "GettingStarted.rtf"
                                           << "" << true;
        QTest::newRow("word processor fails") << "GettingStarted.rtf"
                                              << "fails"
                                              << "GettingStarted.rtf"
                                              << "" << true;
    }
    void gettingStarted()
    {
        QFETCH(QString, present);
        QFETCH(QString, opener);
        QFETCH(QString, opened);
        QFETCH(QString, message);
        QFETCH(bool, guide);
        const QString folder = m_rig->dir.path();
        const QString installed = folder + "/GettingStarted.rtf";
        // The Rig's start placed the document in the folder. It is renamed aside so each row
        // decides what is present.
        QVERIFY(QFile::exists(installed)); // the start put it there
        const QString shelved = folder + "/shelved.rtf";
        QVERIFY(QFile::rename(installed, shelved));
        // The row's copy is removed before the shelved file is renamed back. In the "installed"
        // row both have the same name, and the rename would fail while the copy exists. The guide
        // is closed so the next row starts without a visible guide.
        auto putBack = qScopeGuard([&] {
            if (!present.isEmpty())
                QFile::remove(folder + "/" + present);
            QFile::rename(shelved, installed);
            if (m_rig->form->guide())
                m_rig->form->guide()->close();
        });
        if (!present.isEmpty())
            QVERIFY(QFile::copy(shelved, folder + "/" + present));

        QList<QUrl> requests;
        // The stub records every URL asked for and plays the row's failure mode. The delayed
        // failure uses the form as context, so it is dropped if the form goes away first.
        DocumentOpener::setOpener([&](const QUrl& url, const DocumentOpener::Failed& failed) {
            requests << url;
            if (opener == "none")
                failed();
            else if (opener == "fails")
                QTimer::singleShot(10, m_rig->form, failed);
        });
        m_rig->dialogs.clear();
        m_rig->form->GettingStarted->trigger();

        // The expected URL is built from the row's opened name; in the letter case row this shows
        // the program uses the file name as found.
        const QList<QUrl> expected =
            opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl::fromLocalFile(folder + "/" + opened)};
        QCOMPARE(requests, expected);
        if (guide) {
            QTRY_VERIFY(m_rig->form->guide() && m_rig->form->guide()->isVisible());
            checkGuide(m_rig->form->guide());
        } else {
            QVERIFY(!m_rig->form->guide() || !m_rig->form->guide()->isVisible());
        }
        const QStringList notices =
            message.isEmpty() ? QStringList{} : QStringList{message.arg(QDir::toNativeSeparators(folder))};
        QCOMPARE(m_rig->dialogs.texts("notice"), notices);
        // The number of dialogs shown equals the number of notices, so no other dialog appeared.
        QCOMPARE(m_rig->dialogs.shown.size(), notices.size());
    }

    // The desktop's own opener: its exit status says whether a program took the document.
    void desktopOpenerFailing_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::newRow("opened") << 0;
        QTest::newRow("no program for the document") << 3;
        QTest::newRow("the program failed") << 4;
    }
    void desktopOpenerFailing()
    {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
        QFETCH(int, exitCode);
        QTemporaryDir bin;
        // The fake xdg-open writes its first argument to "asked" and exits with the row's code.
        QFile script(bin.filePath("xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QString("#!/bin/sh\necho \"$1\" > \"%1/asked\"\nexit %2\n")
                         .arg(bin.path())
                         .arg(exitCode)
                         .toUtf8());
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // The temporary directory is put first on PATH so the fake is found before any system
        // xdg-open; the guard restores PATH even if a check returns early.
        qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
        auto restore = qScopeGuard([&] { qputenv("PATH", path); });

        bool failed = false;
        QObject context;
        // The opener runs asynchronously, so the test waits until the script has written its file
        // before reading it.
        DocumentOpener::open("/nowhere/GettingStarted.rtf", &context, [&] { failed = true; });
        QTRY_VERIFY(QFile::exists(bin.filePath("asked")));
        QFile asked(bin.filePath("asked"));
        QVERIFY(asked.open(QIODevice::ReadOnly));
        QCOMPARE(asked.readAll(), QByteArray("/nowhere/GettingStarted.rtf\n"));
        // The watch on the opener goes when the opener has ended.
        QTRY_VERIFY(context.findChildren<QProcess*>().isEmpty());
        // Exit codes 3 and 4 must both call the failure callback; exit code 0 must not.
        QCOMPARE(failed, exitCode != 0);
#else
        QSKIP("the desktop opener here reports its failure at once");
#endif
    }

    // Every start puts the shipped document into the folder unless one is there; the operator's
    // own copy stays.
    void documentInstalled()
    {
        // Uses a folder of its own, so the shared Rig's folder and its document are left alone.
        QTemporaryDir dir;
        const DataFolder folder(dir.path() + "/Korvex II");
        folder.ensureInstalled();
        const QString path = folder.path() + "/GettingStarted.rtf";
        const QByteArray shipped = readAll(DataFolder::shippedGettingStarted());
        // The shipped file must be RTF; the size check rules out an almost empty file.
        QVERIFY(shipped.startsWith("{\\rtf1"));
        QVERIFY(shipped.size() > 10000); // the guide with its pictures, not a stand-in
        QCOMPARE(readAll(path), shipped);
        QVERIFY(QFile::permissions(path) & QFileDevice::WriteOwner); // not read-only as in the resources

        // After the document is deleted, the next start installs it again.
        QVERIFY(QFile::remove(path));
        folder.ensureInstalled();
        QCOMPARE(readAll(path), shipped);

        // The operator's appended notes make the file differ from the shipped one; ensureInstalled
        // must leave it as it is.
        QFile own(path);
        QVERIFY(own.open(QIODevice::WriteOnly | QIODevice::Append));
        own.write("{\\par Our club's notes}");
        own.close();
        const QByteArray annotated = readAll(path);
        folder.ensureInstalled();
        QCOMPARE(readAll(path), annotated);

        // Renaming to upper case checks that the existing-file test ignores letter case: no
        // second, lower case copy is written beside it.
        QVERIFY(QFile::rename(path, folder.path() + "/GETTINGSTARTED.RTF"));
        folder.ensureInstalled();
        QVERIFY(!QFile::exists(path)); // the same document in another letter case
    }

    // About shows the splash as the last timer search left it, with the wait cursor, and takes it
    // away after its ticks.
    void aboutShowsTheSplash()
    {
        if (!haveSim())
            QSKIP("no simulator on this system");
        // A simulator-backed Rig of its own, which must report a connected timer on COM 1 before
        // About runs.
        Rig rig(true);
        QVERIFY(rig.form);
        QVERIFY(rig.form->timer().TimerConnected());
        TSplashScreen* splash = rig.hk->splash();
        QVERIFY(splash->Label4->text().startsWith("KX "));
        QCOMPARE(splash->Label5->text(), QString("COM 1"));
        QVERIFY(!splash->isVisible());

        QStringList during;
        // The zero-delay timer fires while About is still running its event loop, recording the
        // splash's visibility, the cursor and both labels as the user sees them.
        QTimer::singleShot(0, splash, [&] {
            const QCursor* cursor = QApplication::overrideCursor();
            during << (splash->isVisible() ? "shown" : "hidden")
                   << (cursor && cursor->shape() == Qt::WaitCursor ? "wait" : "normal")
                   << splash->Label4->text() << splash->Label5->text();
        });
        const QString firmware = splash->Label4->text();
        QElapsedTimer clock;
        clock.start();
        // The trigger returns only after the splash's wait, which the elapsed time below confirms.
        rig.form->About->trigger();
        // WaitTicks ends on the hundredth tick boundary after the start: 99 whole ticks at least.
        QVERIFY(clock.elapsed() >= 99 * TimerLink::TickMs);
        QCOMPARE(during, (QStringList{"shown", "wait", firmware, "COM 1"}));
        // The port text pairs the COM name with the device PortMap gives for port 1, in the About
        // facts and in the status bar alike.
        const QString port = "COM 1 (" + PortMap::deviceFor(1) + ")";
        QCOMPARE(rig.form->aboutFacts().value(2), "Timer: " + port);
        QCOMPARE(rig.form->lTimerPort->text(), "Korvex II on " + port);
        const QString claimed = portClaim().captured(1); // the guide's example of a found timer
        QVERIFY(!claimed.isEmpty());
        QVERIFY2(rig.form->lTimerPort->text().startsWith(claimed), qPrintable(claimed));
        QVERIFY(!splash->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(rig.dialogs.shown.isEmpty());
    }

    // What the guide says of the window holds: the tabs it names have a Help button and the
    // others none; the status bar says what the guide quotes when no timer is connected.
    void guideClaims()
    {
        const QString guide = guideText();
        QVERIFY(!guide.isEmpty());
        // Captures the tab list the guide names; splitting on ", " and " and " gives the names in
        // the guide's order.
        const QRegularExpression helpClaim("The ([^.]*) tabs each have a \\*\\*Help\\*\\* button");
        const QRegularExpressionMatch help = helpClaim.match(guide);
        QVERIFY(help.hasMatch());
        QStringList named = help.captured(1).split(QRegularExpression(", | and "));
        TForm1* form = m_rig->form;
        QStringList withHelp;
        // Hidden tabs are skipped. The comparison is order-sensitive, so the visible tabs with a
        // Help button must appear in the same order the guide lists them.
        for (int i = 0; i < form->Z->count(); ++i) {
            if (!form->Z->isTabVisible(i))
                continue;
            const auto buttons = form->Z->widget(i)->findChildren<QPushButton*>();
            if (std::any_of(buttons.begin(), buttons.end(),
                            [](QPushButton* b) { return b->text() == "Help"; }))
                withHelp << form->Z->tabText(i);
        }
        QCOMPARE(withHelp, named);

        // The shared Rig has no connected timer, so the status bar must show the guide's second
        // quoted text.
        const QRegularExpressionMatch port = portClaim();
        QVERIFY(port.hasMatch());
        QVERIFY(form->statusBar()->isVisible());
        QCOMPARE(form->lTimerPort->text(), port.captured(2));
        QVERIFY(form->lTimerPort->isVisible());
    }

    // About tells this program's own facts: its version, where the races are, the timer's port
    // or that there is none, and the live page while it runs. Afterwards the folder lines are back.
    void aboutTellsThisProgramsFacts_data()
    {
        QTest::addColumn<bool>("live");
        QTest::newRow("no timer") << false;
        QTest::newRow("live page running") << true;
    }
    void aboutTellsThisProgramsFacts()
    {
        QFETCH(bool, live);
        TForm1* form = m_rig->form;
        TSplashScreen* splash = m_rig->hk->splash();
        QString address;
        if (live) {
            // The test binds any free port, notes its number and releases it, so the live page can
            // listen on a port that was just free.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::Any));
            const quint16 port = probe.serverPort();
            probe.close();
            // The answer is queued before LiveResultsPort1 asks for the port number.
            m_rig->dialogs.answerInput(QString::number(port));
            form->LiveResultsPort1->trigger();
            form->LiveResults1->trigger();
            QVERIFY(form->LiveResults1->isChecked());
            // The address is the part of the label after ": ", and it must name the chosen port.
            address = form->lLiveResults->text().section(": ", 1);
            QVERIFY2(address.startsWith("http://") && address.endsWith(":" + QString::number(port) + "/"),
                     qPrintable(address));
        }
        // Live results are switched off afterwards, so the next row and later tests start without
        // the page running.
        auto stop = qScopeGuard([&] {
            if (form->LiveResults1->isChecked())
                form->LiveResults1->trigger();
        });
        const QString folder = QDir::toNativeSeparators(m_rig->dir.path());
        QStringList during;
        // The labels are captured while About shows the splash; afterwards they must be back to
        // the folder lines checked below.
        QTimer::singleShot(0, splash, [&] { during << splash->Label2->text() << splash->Label3->text(); });
        m_rig->dialogs.clear();
        form->About->trigger();
        QString facts = "Data folder: " + folder + "\nTimer: not connected";
        if (live)
            facts += "\nLive results: " + address;
        QCOMPARE(during, (QStringList{"Heatkeeper " + CommandLine::version(), facts}));
        // The facts must not contain example text, only this program's real values.
        QVERIFY(!during.join('\n').contains("example"));
        QCOMPARE(splash->Label2->text(), QString("Races are kept in"));
        QCOMPARE(splash->Label3->text(), folder);
        QVERIFY(m_rig->dialogs.shown.isEmpty());
    }

private:
    // The Rig shared between test functions; reset in cleanupTestCase.
    std::unique_ptr<Rig> m_rig;
};

QTEST_MAIN(TestHelp)
#include "test_help.moc"
