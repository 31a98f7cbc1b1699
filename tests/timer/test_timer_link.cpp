/*
 * Drives TimerLink against real simulator processes on pseudo-terminal links and checks the port
 * search, the command and result traffic, and the handling of a lost line. Each test builds a Rig
 * whose twenty port paths start out empty, starts simulators on chosen ports, and calls
 * CheckForSerial before anything that needs a connection. The Rig turns every signal of the link
 * and every busy-indicator call into a "kind:value" line in one list, so tests check both what was
 * shown and in what order. Dialog answers are queued before the call that will ask.
 */
#include "core/BusyIndicator.h"
#include "support/RunWhen.h"
#include "support/ScriptedDialogs.h"
#include "support/SimProcess.h"
#include "timer/PortMemory.h"
#include "timer/TimerLink.h"
#include "timer/TimerProtocol.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <vector>

using Button = Dialogs::Button;

namespace {

// The remembered port's name, kept where the test can read it.
struct NamePortMemory : PortMemory
{
    // Starts as the name given to the Rig and is overwritten when the link stores a found port, so
    // storedName shows whether a search changed it.
    QString name;
    QString loadName() override { return name; }
    void storeName(const QString& n) override { name = n; }
};

// Window captions begin with this text when they carry a found timer or the race name.
const QString Prefix = "Korvex II - Heatkeeper - ";

// One data folder, twenty port paths in it (none a device until a simulator links there),
// and a link on them whose every visible effect is written down in order.
struct Rig
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    NamePortMemory memory;
    std::unique_ptr<TimerLink> link;
    TimerValues race; // the open race's settings, which the timer's values are read into
    // Every recorded effect as "kind:value", in the order the link produced them; captions and
    // eventsOf filter this list.
    QStringList events;
    // The main window as the search sees it: closed to input, and the progress bar.
    struct Busy : BusyIndicator
    {
        Rig& rig;
        // Sum of the advances since the last progressStart, recorded after each step, so the log
        // shows the bar's position rather than the step size.
        int position = 0;
        explicit Busy(Rig& r) : rig(r) {}
        void beginBusy(bool cursor, bool window) override
        {
            if (cursor)
                rig.record("cursor", QString("wait"));
            if (window)
                rig.record("enabled", false);
        }
        void endBusy(bool cursor, bool window) override
        {
            if (cursor)
                rig.record("cursor", QString("normal"));
            if (window)
                rig.record("enabled", true);
        }
        void progressStart(int maximum) override
        {
            position = 0;
            rig.record("progressMax", maximum);
            rig.record("progressVisible", true);
        }
        void progressAdvance(int steps) override
        {
            position += steps;
            rig.record("progress", position);
        }
        void progressHide() override { rig.record("progressVisible", false); }
    } busy{*this};
    // Held here so each simulator lives no longer than the Rig and is ended by its destructor.
    std::vector<std::unique_ptr<SimProcess>> sims;

    explicit Rig(const QString& rememberedName)
    {
        memory.name = rememberedName;
        QStringList ports;
        for (int n = 1; n <= 20; ++n)
            ports << portPath(n);
        // TimerLink reads its candidate ports from this variable; with twenty paths listed, port n
        // is the nth path whether or not a simulator has linked there yet.
        qputenv("HEATKEEPER_PORTS", ports.join(';').toLocal8Bit());

        link = std::make_unique<TimerLink>(dialogs, memory);
        link->setRaceName("Pinewood");
        link->bindSettings(&race);
        TimerLink* l = link.get();
        // note(kind) builds a slot that records any value under kind, resolved to the record
        // overload for QString, bool or int.
        auto note = [this](const char* kind) { return [this, kind](auto v) { record(kind, v); }; };
        QObject::connect(l, &TimerLink::windowCaptionChanged, l, note("main"));
        QObject::connect(l, &TimerLink::searchCaptionChanged, l, note("splash"));
        QObject::connect(l, &TimerLink::searchShown, l, note("splashVisible"));
        QObject::connect(l, &TimerLink::firmwareVersionRead, l, note("label4"));
        QObject::connect(l, &TimerLink::portStatusChanged, l, note("label5"));
        // The search reports its busy state and progress through this object, which writes them
        // into the same event list.
        link->setBusyIndicator(&busy);
        QObject::connect(l, &TimerLink::connectedChanged, l, note("connected"));
    }

    ~Rig() { qunsetenv("HEATKEEPER_PORTS"); }

    // The overloads fix how each value looks in the log: booleans as true or false, integers in
    // decimal.
    void record(const char* kind, const QString& v) { events << QString(kind) + ":" + v; }
    void record(const char* kind, bool v) { events << QString(kind) + ":" + (v ? "true" : "false"); }
    void record(const char* kind, int v) { events << QString(kind) + ":" + QString::number(v); }

    QString portPath(int n) const { return dir.filePath(QString("com%1").arg(n)); }

    // A simulator that fails to start only logs a warning; the test then sees an empty device or
    // no connection.
    SimProcess* startSim(int port, const QStringList& args = {})
    {
        sims.push_back(
            std::make_unique<SimProcess>(portPath(port), dir.filePath(QString("sim%1.log").arg(port)), args));
        SimProcess* sim = sims.back().get();
        if (!sim->start())
            qWarning("%s", qPrintable(sim->error()));
        return sim;
    }

    QString storedName() const { return memory.name; }

    QStringList captions() const
    {
        QStringList out;
        for (const QString& e : events)
            if (e.startsWith("main:"))
                out << e.mid(5);
        return out;
    }
    // The colon in the match keeps one kind from catching a longer kind with the same start:
    // "progress" does not pick up "progressMax:20".
    QStringList eventsOf(const QString& kind) const
    {
        QStringList out;
        for (const QString& e : events)
            if (e.startsWith(kind + ":"))
                out << e.mid(kind.size() + 1);
        return out;
    }
};

// The put message differs from the get message in its last word and a trailing space, so a test
// can tell whether a read or a write found the line gone.
const QString LostGet = "Connection to Korvex II has been LOST!\n Will attempt automatic reconnect. (get)";
const QString LostPut = "Connection to Korvex II has been LOST!\n Will attempt automatic reconnect. (put) ";

// The question offering Retry or Ignore for a port that was expected to answer, with p filling in
// the port number.
QString notFoundQuestion(int p)
{
    return QString("Expected Com Port %1 not found.\n\nRetry to search all ports.\n\n"
                   "Ignore to continue for data entry\nwithout Korvex II connected.")
        .arg(p);
}

} // namespace

class TestTimerLink : public QObject
{
    Q_OBJECT

private slots:
    void waitTicksKeepsEventsFlowing();
    void rememberedPortAnswersSilently_data();
    void rememberedPortAnswersSilently();
    void silentRememberedPortLeadsToFullSearch();
    void missingRememberedPortIgnored();
    void portsAreTriedSideBySideAndTheLowestAnswerWins();
    void noTimerAnywhere();
    void replyWithoutLineEndEndsAfterTwentyEmptyPolls();
    void commandsAndResultBlockOverTheLine();
    void resultBlockWaitEndsForGood();
    void timerMemoryOutlivesARestartAndReplacementsAreTold();
    void lineLostDuringResultBlockWait();
    void simulatorGoneDuringQuery();
    void simulatorGoneBeforeSend();
    void lineFailingDuringSearchIsASilentPort();
    void closingDuringASearchAsksNothing();
};

void TestTimerLink::waitTicksKeepsEventsFlowing()
{
    Rig rig("1JGoFYNA");
    bool fired = false;
    // The check after WaitTicks shows that the event loop ran during the wait; a plain sleep would
    // leave this timer unfired.
    QTimer::singleShot(20, [&] { fired = true; });
    QElapsedTimer t;
    t.start();
    rig.link->WaitTicks(2);
    const qint64 ms = t.elapsed();
    QVERIFY(fired);
    // Between two and three ticks; the upper bound only leaves room for a busy machine.
    QVERIFY2(ms >= 2 * TimerLink::TickMs - 1 && ms < 1000, qPrintable(QString::number(ms)));

    t.restart();
    // Zero ticks must return without waiting; the 20 ms bound allows only for scheduling noise.
    rig.link->WaitTicks(0);
    QVERIFY(t.elapsed() < 20);
}

void TestTimerLink::rememberedPortAnswersSilently_data()
{
    // The second row's --stale argument goes to the simulator as given; the test expects the same
    // connection, captions and received bytes as on a clean line.
    QTest::addColumn<QStringList>("simArgs");
    QTest::newRow("clean line") << QStringList();
    QTest::newRow("stale bytes before the answer") << QStringList{"--stale", "\\x07zz\\r\\x00KX2"};
}

void TestTimerLink::rememberedPortAnswersSilently()
{
    QFETCH(QStringList, simArgs);
    Rig rig("1JGoFYNC");
    // Tie 1.5 ms, end 10 s, lanes 1-3, style 3, firmware 2.16.
    SimProcess* sim = rig.startSim(3, simArgs + QStringList{"--tie", "15", "--end", "40", "--lanes", "7",
                                                            "--style", "3", "--firmware", "2,1,6"});
    QVERIFY(!sim->device().isEmpty());

    rig.link->CheckForSerial();

    QVERIFY(rig.link->TimerConnected());
    QCOMPARE(rig.link->portNumber(), 3);
    QVERIFY2(rig.dialogs.shown.isEmpty(), "the remembered port answering shows nothing");
    QCOMPARE(rig.captions(),
             QStringList({"Confirming Com 3.", Prefix + "  Korvex II found on COM 3", Prefix + "Pinewood"}));
    QCOMPARE(rig.eventsOf("splash"),
             QStringList({"Confirming Com 3.", Prefix + "  Korvex II found on COM 3"}));
    QCOMPARE(rig.eventsOf("splashVisible"), QStringList({"true", "false"}));
    // The window is closed to input for the confirmation and opened again, with no progress bar
    // because no full search ran.
    QCOMPARE(rig.eventsOf("enabled"), QStringList({"false", "true"}));
    QCOMPARE(rig.eventsOf("progressVisible"), QStringList());
    QCOMPARE(rig.eventsOf("cursor"), QStringList()); // questions are answered with the normal cursor
    QCOMPARE(rig.eventsOf("label4"), QStringList({"KX 2.16"}));
    QCOMPARE(rig.eventsOf("label5"), QStringList({"COM 3"}));
    QCOMPARE(rig.storedName(), QString("1JGoFYNC"));

    const TimerSettings& s = rig.link->settings();
    QCOMPARE(rig.race.TieTime, 1.5);
    QCOMPARE(rig.race.EndTime, 10);
    QCOMPARE(s.TimerLaneMask, 7);
    QCOMPARE(s.TimerLaneCount, 3);
    QCOMPARE(rig.race.AnnounceStyle, 3);
    QCOMPARE(TimerSettings::fixedRowsForMask(s.TimerLaneMask), 4);

    // Only the identity probe and one "00" query reached the simulator; any extra probe or write
    // would show here.
    QCOMPARE(sim->received(), TimerProtocol::IdentProbe + "\r00\r");
}

void TestTimerLink::silentRememberedPortLeadsToFullSearch()
{
    Rig rig("1JGoFYNC");
    // Port 3 is remembered, but its simulator never answers, which forces the full search that
    // finds port 7.
    rig.startSim(3, {"--silent"});
    rig.startSim(7);

    rig.link->CheckForSerial();

    QVERIFY(rig.link->TimerConnected());
    QCOMPARE(rig.link->portNumber(), 7);
    QCOMPARE(rig.dialogs.texts("notice"),
             QStringList(
                 {"Com Port 3 has failed connection\nto Korvex II. Check wiring,\nthen click OK to do a full "
                  "search.",
                  "Korvex II found on COM 7"}));
    QCOMPARE(rig.dialogs.texts("confirm"), QStringList());
    QCOMPARE(rig.storedName(), QString("1JGoFYNG"));

    // Port 3 reads "not available" rather than "not found", unlike the ports with no simulator
    // behind them.
    QCOMPARE(rig.captions(),
             QStringList({"Confirming Com 3.", "Trying Com 1.", "Com 1 not found.", "Trying Com 2.",
                          "Com 2 not found.", "Trying Com 3.", "Com 3 not available.", "Trying Com 4.",
                          "Com 4 not found.", "Trying Com 5.", "Com 5 not found.", "Trying Com 6.",
                          "Com 6 not found.", "Trying Com 7.", Prefix + "  Korvex II found on COM 7",
                          Prefix + "Pinewood"}));
    QCOMPARE(rig.eventsOf("label5"), QStringList({"COM fail", "COM 7"}));
    QCOMPARE(rig.eventsOf("progressMax"), QStringList({"20"}));
    // The bar moves one step per port tried and jumps to its maximum of 20 once the timer is
    // found, so the later ports are never counted.
    QCOMPARE(rig.eventsOf("progress"), QStringList({"1", "2", "3", "4", "5", "6", "7", "20"}));
    QCOMPARE(rig.eventsOf("progressVisible"), QStringList({"true", "false"}));
    // The notice comes while the splash window is still up.
    QVERIFY(rig.events.indexOf("splashVisible:false") > rig.events.indexOf("label5:COM 7"));
}

void TestTimerLink::missingRememberedPortIgnored()
{
    // "Z" is no port letter: port 1 is confirmed, and there is nothing on it.
    Rig rig("1JGoFYNZ");
    // Ignore is queued for the one question this search asks.
    rig.dialogs.answer(Button::Ignore);

    rig.link->CheckForSerial();

    QVERIFY(!rig.link->TimerConnected());
    QCOMPARE(rig.dialogs.texts("confirm"), QStringList({notFoundQuestion(1)}));
    QCOMPARE(rig.dialogs.buttonSets, QList<QList<Button>>({{Button::Retry, Button::Ignore}}));
    QCOMPARE(rig.dialogs.texts("notice"), QStringList());
    QCOMPARE(rig.link->portNumber(), 1); // still selected, not open
    QVERIFY(!rig.link->port().isOpen());
    QCOMPARE(rig.eventsOf("label5"), QStringList({"COM fail"}));
    // No progressMax event: Ignore skips the full search altogether.
    QCOMPARE(rig.eventsOf("progressMax"), QStringList());
    QCOMPARE(rig.captions(), QStringList({"Confirming Com 1.", Prefix + "Pinewood"}));
    QCOMPARE(rig.storedName(), QString("1JGoFYNZ"));
}

void TestTimerLink::portsAreTriedSideBySideAndTheLowestAnswerWins()
{
    Rig rig("1JGoFYNB");
    // Retry answers the question about the remembered port 2 and starts the full search.
    rig.dialogs.answer(Button::Retry);
    rig.startSim(3, {"--silent"});
    SimProcess* low = rig.startSim(5);
    SimProcess* high = rig.startSim(9);

    rig.link->CheckForSerial();

    QVERIFY(rig.link->TimerConnected());
    QCOMPARE(rig.link->portNumber(), 5);
    // Port 9 was asked alongside, and let go once port 5 had the lower number.
    QCOMPARE(high->received(), TimerProtocol::IdentProbe + "\r");
    // startsWith, because the winning port gets further traffic after the probe and the query.
    QVERIFY(low->received().startsWith(TimerProtocol::IdentProbe + "\r00\r"));
    // Told in port order all the same.
    QCOMPARE(rig.captions(),
             QStringList({"Confirming Com 2.", "Trying Com 1.", "Com 1 not found.", "Trying Com 2.",
                          "Com 2 not found.", "Trying Com 3.", "Com 3 not available.", "Trying Com 4.",
                          "Com 4 not found.", "Trying Com 5.", Prefix + "  Korvex II found on COM 5",
                          Prefix + "Pinewood"}));
    QCOMPARE(rig.eventsOf("progress"), QStringList({"1", "2", "3", "4", "5", "20"}));
    QCOMPARE(rig.storedName(), QString("1JGoFYNE"));

    // The port found is the one the link goes on with.
    rig.link->sendAudioTest();
    // QTRY_VERIFY polls because the command reaches the simulator's log after the call has
    // returned.
    QTRY_VERIFY(low->received().endsWith(TimerProtocol::audioTestCommand() + "\r"));
    // Port 9's log is unchanged: the command went only to port 5.
    QCOMPARE(high->received(), TimerProtocol::IdentProbe + "\r");
}

void TestTimerLink::noTimerAnywhere()
{
    Rig rig("1JGoFYNB");
    // Retry on the remembered port's question starts the search; Ok then answers the no-timer
    // question and ends it.
    rig.dialogs.answer(Button::Retry).answer(Button::Ok);

    rig.link->CheckForSerial();

    QVERIFY(!rig.link->TimerConnected());
    // Port number 0 after a failed full search, unlike the Ignore case, where the remembered port
    // stays selected.
    QCOMPARE(rig.link->portNumber(), 0);
    const QString noTimer = " No available Serial Ports or Korvex II not found.\n"
                            "         OK - Continue for Racer data entry only.\n"
                            "    Retry - You MUST have a Serial Port for connection.\n"
                            "    Is Korvex II connected and its Red Led blinking?\n"
                            "          Help at ";
    const QStringList asked = rig.dialogs.texts("confirm");
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0], notFoundQuestion(2));
    // Only the start and end of the second question are fixed; the text between them is left
    // unchecked.
    QVERIFY2(asked[1].startsWith(noTimer) && asked[1].endsWith("/usb"), qPrintable(asked[1]));
    QCOMPARE(rig.dialogs.buttonSets[1], QList<Button>({Button::Retry, Button::Ok}));
    // Enter goes on without the timer; the missing-port question keeps Ignore as its default.
    QCOMPARE(rig.dialogs.defaultButtons, (QList<std::optional<Button>>{Button::Ignore, Button::Ok}));
    QCOMPARE(rig.dialogs.texts("notice"), QStringList());

    const QStringList captions = rig.captions();
    // One confirming caption, then a trying and a not-found caption for each of the twenty ports,
    // then the race caption: 1 + 40 + 1 = 42.
    QCOMPARE(captions.size(), 1 + 40 + 1);
    // Port n's pair of captions sits at indexes 2n-1 and 2n, so port 20's come at 39 and 40.
    QCOMPARE(captions[39], QString("Trying Com 20."));
    QCOMPARE(captions[40], QString("Com 20 not found."));
    QCOMPARE(captions.last(), Prefix + "Pinewood");
    QCOMPARE(rig.eventsOf("progress").last(), QString("20"));
    QCOMPARE(rig.eventsOf("progressVisible"), QStringList({"true", "false"}));
    QCOMPARE(rig.eventsOf("enabled"), QStringList({"false", "true"}));
    QCOMPARE(rig.storedName(), QString("1JGoFYNB"));
}

void TestTimerLink::replyWithoutLineEndEndsAfterTwentyEmptyPolls()
{
    Rig rig("1JGoFYND");
    // --no-lf makes the simulator end its replies without a line feed; --tie 12 then shows whether
    // the settings still came through.
    rig.startSim(4, {"--no-lf", "--tie", "12"});
    rig.link->CheckForSerial();
    QVERIFY(rig.link->TimerConnected()); // the answer counts without its LF
    QCOMPARE(rig.race.TieTime, 1.2);

    QElapsedTimer t;
    t.start();
    // With no line end to stop on, the query returns only after twenty polls bring nothing, hence
    // the lower time bound below.
    const QByteArray reply = rig.link->QueryTimer("00");
    const qint64 ms = t.elapsed();
    QCOMPARE(reply.size(), 7);
    QCOMPARE(reply.left(1), QByteArray("L"));
    QCOMPARE(rig.link->TimerReply(), reply);
    QVERIFY2(ms >= 20 * TimerLink::TickMs && ms < 6000, qPrintable(QString::number(ms)));
    QVERIFY(rig.link->TimerConnected());
    // A reply without its line end is not a lost line: no message or question comes up.
    QCOMPARE(rig.dialogs.shown.size(), 0);
}

void TestTimerLink::commandsAndResultBlockOverTheLine()
{
    Rig rig("1JGoFYNE");
    const QString results = rig.dir.filePath("results.txt");
    {
        QFile f(results);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One heat in finishing order. The comment line yields no heat, and 2.6 and 12.0345 show
        // how times are padded and how a two-digit whole part reads back.
        f.write("// lane:seconds in finishing order\n3:2.5012 1:2.6 4:12.0345\n");
    }
    SimProcess* sim = rig.startSim(5, {"--delay", "50", "--results", results});
    rig.link->CheckForSerial();
    QVERIFY(rig.link->TimerConnected());

    rig.link->SendTimerCommand(TimerProtocol::tieTimeCommand(1.7));
    rig.link->SendTimerCommand(TimerProtocol::endTimeCommand(47));
    rig.link->sendResetLine();
    rig.link->SendTimerCommand(TimerProtocol::tieTimeCommand(0.4));
    rig.link->SendTimerCommand(TimerProtocol::heatStartLine(0b001101));

    // The spy is made before the wait starts, so a block that arrives at once is not missed.
    QSignalSpy received(rig.link.get(), &TimerLink::resultBlockReceived);
    rig.link->startResultBlockWait();
    QVERIFY(received.wait(5000));
    QVERIFY(!rig.link->waitingForResultBlock());
    QByteArray& reply = rig.link->TimerReply();
    QVERIFY(reply.endsWith('!'));
    QStringList lines;
    // Each NextResultLine call takes one line off the front of the reply, so the loop stops at the
    // closing '!' or when no full line is left.
    while (!reply.startsWith('!') && reply.contains('\r'))
        lines << rig.link->NextResultLine();
    // Times come back with four decimals, so 2.6 becomes "2.6000".
    QCOMPARE(lines, QStringList({"3", "2.5012", "1", "2.6000", "4", "12.0345"}));

    rig.link->ReadTimerSettings();
    QCOMPARE(rig.race.TieTime, 0.4); // the timer kept what it was sent last
    QCOMPARE(rig.race.EndTime, 7);   // from the reset line
    QCOMPARE(rig.race.AnnounceStyle, 2);

    // Everything the link wrote, in order: the probe and "00" query from the search, the five
    // lines sent above, and the "00" query from ReadTimerSettings.
    const QByteArray expected =
        TimerProtocol::IdentProbe + "\r00\r" + "1Q\r" + "2\xfc\r" + "1J2\\4B\r" + "1D\r" + "3M5A\r" + "00\r";
    QCOMPARE(sim->received(), expected);
}

// A race's tie time meets a timer that holds another: the timer's wins, the change is told
// once with the race's value kept for sending back, and what the timer was sent last is what a
// restarted timer answers with.
void TestTimerLink::timerMemoryOutlivesARestartAndReplacementsAreTold()
{
    // The state file lives outside both Rigs so the second simulator can read what the first one
    // kept.
    QTemporaryDir memory;
    const QString state = memory.filePath("timer.state");
    {
        Rig rig("1JGoFYNE");
        // The race holds tie time 2.0 while the simulator starts with --tie 10, which the link
        // reads as 1.0 below.
        rig.race = {2.0, 7, 2};
        QSignalSpy told(rig.link.get(), &TimerLink::raceValuesReplaced);
        rig.startSim(5, {"--state", state, "--tie", "10"});
        rig.link->CheckForSerial();
        QVERIFY(rig.link->TimerConnected());
        QCOMPARE(rig.race.TieTime, 1.0);
        QCOMPARE(told.size(), 1);
        // The message names the value and gives the race's figure and then the timer's.
        QCOMPARE(told[0][0].toStringList(), QStringList{QString::fromUtf8("Tie time 2.0 \u2192 1.0 mS")});
        QVERIFY(rig.link->replacedRaceValues());
        QCOMPARE(rig.link->replacedRaceValues()->TieTime, 2.0);

        // Read again unchanged: nothing new to tell, the race's old value is still on offer.
        rig.link->ReadTimerSettings();
        QCOMPARE(told.size(), 1);
        QVERIFY(rig.link->replacedRaceValues());

        // Sending the race's value back and forgetting the replacement clears the offer; the
        // signal fires again with an empty list to say so.
        rig.link->sendTieTime(2.0);
        rig.link->forgetReplacedValues();
        QCOMPARE(told.size(), 2);
        QVERIFY(told[1][0].toStringList().isEmpty());
        QVERIFY(!rig.link->replacedRaceValues());
        // The simulator writes its state file on its own schedule, so the test polls for up to
        // five seconds until the sent tie time shows up in it.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QFile f(state);
                return f.open(QIODevice::ReadOnly) && f.readAll().contains("tie=20");
            }(),
            5000);
    }
    // A new link and simulator on the same state file: the kept tie time now matches the race's,
    // so nothing is replaced or told.
    Rig rig("1JGoFYNE");
    rig.race = {2.0, 7, 2};
    QSignalSpy told(rig.link.get(), &TimerLink::raceValuesReplaced);
    // The start-up value of the command line yields to the kept memory.
    rig.startSim(5, {"--state", state, "--tie", "10"});
    rig.link->CheckForSerial();
    QVERIFY(rig.link->TimerConnected());
    QCOMPARE(rig.race.TieTime, 2.0);
    QCOMPARE(told.size(), 0);
    QVERIFY(!rig.link->replacedRaceValues());
}

// Once a wait has ended, the block on its way is never delivered, and the next wait starts
// without it: only the block of its own heat start is delivered.
void TestTimerLink::resultBlockWaitEndsForGood()
{
    Rig rig("1JGoFYNE");
    const QString results = rig.dir.filePath("results.txt");
    {
        QFile f(results);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Two heats: the first block is the one that must be dropped, the second the one that must
        // arrive.
        f.write("1:2.5 2:2.6\n2:3.1 1:3.2\n");
    }
    rig.startSim(5, {"--delay", "50", "--results", results});
    rig.link->CheckForSerial();
    QVERIFY(rig.link->TimerConnected());
    QSignalSpy received(rig.link.get(), &TimerLink::resultBlockReceived);
    QSignalSpy lost(rig.link.get(), &TimerLink::lineLost);

    rig.link->sendHeatStart(0b11);
    rig.link->startResultBlockWait();
    QVERIFY(rig.link->waitingForResultBlock());
    rig.link->endResultBlockWait();
    QVERIFY(!rig.link->waitingForResultBlock());
    // Long past the simulator's 50 ms: its block came and nobody took it.
    QVERIFY(!received.wait(20 * TimerLink::TickMs));

    rig.link->sendHeatStart(0b11);
    rig.link->startResultBlockWait();
    QVERIFY(received.wait(5000));
    // Exactly one delivery, so the first heat's block did not turn up late beside it.
    QCOMPARE(received.size(), 1);
    QByteArray& reply = rig.link->TimerReply();
    QStringList lines;
    while (!reply.startsWith('!') && reply.contains('\r'))
        lines << rig.link->NextResultLine();
    QCOMPARE(lines, QStringList({"2", "3.1000", "1", "3.2000"}));
    QCOMPARE(lost.size(), 0);
}

// The line going while a block is awaited is a lost connection as anywhere else; the wait
// then ends with lineLost and no block.
void TestTimerLink::lineLostDuringResultBlockWait()
{
    Rig rig("1JGoFYNF");
    // --delay 60000 keeps the result block away for the whole test, so only the lost line can end
    // the wait.
    SimProcess* sim = rig.startSim(6, {"--delay", "60000"});
    rig.link->CheckForSerial();
    QVERIFY(rig.link->TimerConnected());
    QSignalSpy received(rig.link.get(), &TimerLink::resultBlockReceived);
    QSignalSpy lost(rig.link.get(), &TimerLink::lineLost);
    rig.link->sendHeatStart(1);
    rig.link->startResultBlockWait();
    // Queued before the kill: the reconnect question will ask about port 6, and Ignore leaves the
    // link disconnected.
    rig.dialogs.answer(Button::Ignore);
    sim->kill();

    QVERIFY(lost.wait(5000));
    QCOMPARE(received.size(), 0);
    QVERIFY(!rig.link->waitingForResultBlock());
    QVERIFY(!rig.link->TimerConnected());
    QCOMPARE(rig.dialogs.texts("notice"), QStringList({LostGet}));
    QCOMPARE(rig.dialogs.texts("confirm"), QStringList({notFoundQuestion(6)}));
}

void TestTimerLink::simulatorGoneDuringQuery()
{
    Rig rig("1JGoFYNE");
    SimProcess* first = rig.startSim(5);
    // The second simulator, on port 9, is where the reconnect search lands once port 5 is gone.
    rig.startSim(9);
    rig.link->CheckForSerial();
    QVERIFY(rig.link->TimerConnected());
    QCOMPARE(rig.link->portNumber(), 5);
    rig.events.clear();

    // "5A" has no answer, so the query is still polling when the cable goes.
    RunWhen cableGoes([&] { return first->received().endsWith("5A\r"); }, [&] { first->kill(); });
    // Retry on the port-5 question starts the full search that finds port 9.
    rig.dialogs.answer(Button::Retry);
    const QByteArray reply = rig.link->QueryTimer("5A");
    QVERIFY(cableGoes.ran());

    // The query itself gets no reply; the reconnect happens inside it.
    QCOMPARE(reply, QByteArray());
    QCOMPARE(rig.dialogs.texts("notice"), QStringList({LostGet, "Korvex II found on COM 9"}));
    QCOMPARE(rig.dialogs.texts("confirm"), QStringList({notFoundQuestion(5)}));
    QCOMPARE(rig.captions().first(), Prefix + "    Connection to Korvex II has been LOST!");
    // connectedChanged reports the loss and then the new connection.
    QCOMPARE(rig.eventsOf("connected"), QStringList({"false", "true"}));
    QVERIFY(rig.link->TimerConnected());
    QCOMPARE(rig.link->portNumber(), 9);
    QCOMPARE(rig.storedName(), QString("1JGoFYNI"));
}

void TestTimerLink::simulatorGoneBeforeSend()
{
    Rig rig("1JGoFYNF");
    SimProcess* sim = rig.startSim(6);
    rig.link->CheckForSerial();
    QVERIFY(rig.link->TimerConnected());
    // Killed while idle, so the loss is first seen when the next command is written.
    sim->kill();
    rig.events.clear();

    rig.dialogs.answer(Button::Ignore);
    rig.link->SendTimerCommand(TimerProtocol::announceCommand(2));

    QVERIFY(!rig.link->TimerConnected());
    QCOMPARE(rig.dialogs.texts("notice"), QStringList({LostPut}));
    QCOMPARE(rig.dialogs.texts("confirm"), QStringList({notFoundQuestion(6)}));
    // After the loss message the link confirms port 6 again, and Ignore ends there with the race
    // caption.
    QCOMPARE(rig.captions(), QStringList({Prefix + "    Connection to Korvex II has been LOST!",
                                          "Confirming Com 6.", Prefix + "Pinewood"}));
    // Ignore keeps port 6 selected although it is disconnected, as in
    // missingRememberedPortIgnored.
    QCOMPARE(rig.link->portNumber(), 6);
}

void TestTimerLink::lineFailingDuringSearchIsASilentPort()
{
    Rig rig("1JGoFYNA");
    rig.startSim(1, {"--disconnect-after", "1"}); // hangs up on the probe
    rig.startSim(2);

    rig.link->CheckForSerial();

    // No "LOST" message and no search inside the search: port 1 just did not answer.
    QCOMPARE(rig.dialogs.texts("notice"),
             QStringList(
                 {"Com Port 1 has failed connection\nto Korvex II. Check wiring,\nthen click OK to do a full "
                  "search.",
                  "Korvex II found on COM 2"}));
    // Port 1 is confirmed once at the start; in the full search it only gets a not-found caption,
    // with no second confirmation.
    QCOMPARE(rig.captions().count("Confirming Com 1."), 1);
    QVERIFY(rig.captions().contains("Com 1 not found."));
    QVERIFY(rig.link->TimerConnected());
    QCOMPARE(rig.link->portNumber(), 2);
    QCOMPARE(rig.storedName(), QString("1JGoFYNB"));
}

void TestTimerLink::closingDuringASearchAsksNothing()
{
    // The program is being closed while the remembered port is confirmed: no question or
    // message may come up for a window that is going away.
    Rig rig("1JGoFYNC");
    SimProcess* sim = rig.startSim(3, {"--silent"});
    // Fires once the probe has reached the silent simulator, while the link waits for an answer,
    // and then calls stopWaiting.
    RunWhen closing([&] { return sim->received().startsWith(TimerProtocol::IdentProbe + "\r"); },
                    [&] { rig.link->stopWaiting(); });
    QElapsedTimer t;
    t.start();
    rig.link->CheckForSerial();
    QVERIFY(closing.ran());
    // Under a second: the wait ended at stopWaiting rather than running its course.
    QVERIFY(t.elapsed() < 1000);
    QCOMPARE(rig.dialogs.shown.size(), 0);
    QVERIFY(!rig.link->TimerConnected());
    QCOMPARE(rig.eventsOf("enabled"), QStringList({"false", "true"}));
    QCOMPARE(rig.eventsOf("splashVisible"), QStringList({"true", "false"}));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, which gives the timers and process events a loop
// without any widgets.
QTEST_GUILESS_MAIN(TestTimerLink)
#include "test_timer_link.moc"
