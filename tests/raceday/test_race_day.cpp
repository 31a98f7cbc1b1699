#include "app/HkApplication.h"
#include "operations/RaceHeat.h"
#include "screens/EntriesScreen.h"
#include "screens/ReRaceScreen.h"
#include "screens/ReportPreviewWindow.h"
#include "screens/ReportsScreen.h"
#include "screens/SetupScreen.h"
#include "screens/widgets/HeatGrid.h"
#include "support/RaceRig.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <algorithm>
#include <map>

// A whole race day on the simulator, stage by stage as the operator works through it: racers
// typed at the registration desk, the track set to four lanes, four periods scheduled and run
// with one heat partly re-raced, a result voided later, every report exported to PDF. Then
// what the program stored and printed is held against what the timer sent.

namespace {

using Button = Dialogs::Button;

constexpr int kRacers = 30;
constexpr int kLanes = 4;
constexpr int kPeriods = 4;        // a set: every car once in every lane
constexpr qint64 kEndTime = 70000; // 7 s, the simulator's end time: what a non-finisher gets

const QStringList kFirst = {"Ava", "Ben",  "Cleo", "Dan",  "Eve",  "Finn", "Gus",  "Hana", "Ivan", "Jade",
                            "Kai", "Lena", "Milo", "Nora", "Otto", "Pia",  "Quin", "Rosa", "Sam",  "Tara",
                            "Uma", "Vic",  "Wes",  "Xena", "Yuri", "Zoe",  "Abel", "Bree", "Cruz", "Dina"};
const QStringList kLast = {"Abbott", "Baker", "Carter", "Dixon", "Ellis",
                           "Flores", "Grant", "Hayes",  "Irwin", "Jones"};
const QStringList kDens = {"WOLF", "BEAR", "LION"};
const QStringList kPacks = {"RED", "GOLD"};
const QStringList kRanks = {"ACE", "OAK", "ELM"};

QString nameOf(int car)
{
    return kFirst[car - 1] + " " + kLast[(car - 1) % kLast.size()];
}

// The car's team in grouping 1, 2 or 3.
QString teamOf(int car, int grouping)
{
    const QStringList& teams = grouping == 1 ? kDens : grouping == 2 ? kPacks : kRanks;
    return teams[(car - 1) % teams.size()];
}

// Keys as a keyboard sends them: the release goes to whichever control has the focus by then.
QWidget* focus()
{
    return QApplication::focusWidget();
}
void key(Qt::Key k)
{
    QTest::keyPress(focus(), k);
    QTest::keyRelease(focus(), k);
}
void typeOver(const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(focus()))
        edit->selectAll();
    QTest::keyClicks(focus(), text);
}

// One heat as it went: the cars the operator saw in each lane and the lanes accepted. The
// simulator's log has a block for every heat run, in the same order.
struct HeatRun
{
    QMap<int, int> carByLane;
    int acceptedLanes = 0;
    bool recordShown = false; // the winner's time marked as a new record
};

// One lane result, the time in whole ten-thousandths so that nothing is lost to binary fractions.
struct Result
{
    int car = 0;
    int lane = 0;
    qint64 time = 0;

    QString text() const { return QString("%1@%2=%3").arg(car).arg(lane).arg(seconds(time)); }
    static QString seconds(qint64 tenThousandths)
    {
        return QString("%1.%2").arg(tenThousandths / 10000).arg(tenThousandths % 10000, 4, 10, QChar('0'));
    }
};

QStringList texts(const QList<Result>& results)
{
    QStringList out;
    for (const Result& r : results)
        out << r.text();
    out.sort();
    return out;
}

qint64 tenThousandths(const QString& seconds)
{
    return seconds.section('.', 0, 0).toLongLong() * 10000 + seconds.section('.', 1).toLongLong();
}

// A figure as printed to four places is the exact one, rounded.
bool printedAs(const QString& printed, qint64 sum, int count)
{
    return qAbs(printed.toDouble() - double(sum) / count / 10000) <= 0.00005 + 1e-9;
}

// A racer's results added up.
struct Total
{
    int car = 0;
    int heats = 0;
    qint64 sum = 0;
};

// Racers in race order: most heats first, then the lowest average, then the lower car number.
std::vector<Total> raceOrder(const QList<Result>& results)
{
    std::map<int, Total> totals;
    for (const Result& r : results) {
        Total& t = totals[r.car];
        t.car = r.car;
        ++t.heats;
        t.sum += r.time;
    }
    std::vector<Total> order;
    for (const auto& [car, t] : totals)
        order.push_back(t);
    std::sort(order.begin(), order.end(), [](const Total& a, const Total& b) {
        if (a.heats != b.heats)
            return a.heats > b.heats;
        // a.sum / a.heats < b.sum / b.heats, without a division
        if (a.sum * b.heats != b.sum * a.heats)
            return a.sum * b.heats < b.sum * a.heats;
        return a.car < b.car;
    });
    return order;
}

// The record: the fastest finish; of equal times, that of the racer first in race order.
std::optional<Result> recordOf(const QList<Result>& results)
{
    std::map<int, size_t> rank;
    const std::vector<Total> order = raceOrder(results);
    for (size_t i = 0; i < order.size(); ++i)
        rank[order[i].car] = i;
    std::optional<Result> best;
    for (const Result& r : results)
        if (r.time < kEndTime &&
            (!best || r.time < best->time || (r.time == best->time && rank[r.car] < rank[best->car])))
            best = r;
    return best;
}

QString recordLine(const Result& record)
{
    return QString("Record - %1 Car #%2 %3")
        .arg(Result::seconds(record.time))
        .arg(record.car)
        .arg(nameOf(record.car));
}

// The simulator's log of what it sent: per heat, lane -> time; a lane it left out did not finish.
QList<QMap<int, qint64>> sentBlocks(const QString& path)
{
    QList<QMap<int, qint64>> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    while (!f.atEnd()) {
        const QString line = QString::fromLatin1(f.readLine()).trimmed();
        QMap<int, qint64> heat;
        for (const QString& finisher : line.split(' ', Qt::SkipEmptyParts))
            heat.insert(finisher.section(':', 0, 0).toInt(), tenThousandths(finisher.section(':', 1)));
        out << heat;
    }
    return out;
}

QString pdfText(const QString& path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestRaceDay : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files; // the simulator's log and the exported reports
    bool m_stageFailed = false;
    std::unique_ptr<Rig> m_rig;
    QList<HeatRun> m_runs;
    QStringList m_exported; // every report file written, in order
    bool m_sawTie = false;
    bool m_sawDnf = false;
    bool m_reRacedSome = false;
    Result m_voided; // the result taken out on the Re-Race tab
    qsizetype m_voidedBeforeRun = -1;

    QString sentLog() const { return m_files.filePath("sent.txt"); }
    RaceSession& session() { return m_rig->hk->session(); }
    TForm1* form() { return m_rig->form; }
    ScriptedDialogs& dialogs() { return m_rig->dialogs; }

    void showTab(QWidget* page)
    {
        form()->Z->setCurrentWidget(page);
        form()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form()));
    }

    // Nothing went wrong behind the operator's back, and no question was left unanswered.
    void verifyNoErrors()
    {
        QCOMPARE(dialogs().texts("critical"), QStringList());
        QVERIFY(dialogs().scriptDone());
    }

    // Runs the heat on deck and accepts it; with `reRaceTwo` its last two lanes are sent back to be
    // raced again instead.
    void runAndAcceptHeat(bool reRaceTwo = false)
    {
        RaceScreen* race = m_rig->race;
        QVERIFY(race->btRunHeat->isVisible() && race->btRunHeat->isEnabled());
        race->btRunHeat->click();
        QTRY_COMPARE_WITH_TIMEOUT(race->heat().state(), RaceHeat::State::ResultsShown, 10000);

        HeatRun run;
        for (int lane = 1; lane <= 6; ++lane) {
            const QString car = race->HGReady->cell(lane, 1).trimmed();
            if (!car.isEmpty())
                run.carByLane.insert(lane, car.toInt());
        }
        QVERIFY(!run.carByLane.isEmpty());
        run.recordShown = race->HGResults->cell(1, 6) == "Record";
        QList<int> reRaceLanes;
        if (reRaceTwo) {
            QVERIFY(run.carByLane.size() >= 2);
            reRaceLanes = run.carByLane.keys().mid(run.carByLane.size() - 2);
        }
        bool anyFinisher = false;
        for (int row = 1; row <= 6; ++row) {
            const QString place = race->HGResults->cell(row, 0);
            m_sawTie = m_sawTie || place == "Tie";
            m_sawDnf = m_sawDnf || place.startsWith("dnf");
            anyFinisher = anyFinisher || (!place.isEmpty() && !place.startsWith("dnf"));
        }
        for (const int lane : run.carByLane.keys())
            if (!reRaceLanes.contains(lane))
                run.acceptedLanes |= 1 << (lane - 1);

        if (reRaceLanes.isEmpty()) {
            if (!anyFinisher) // a heat nobody finished is asked about first
                dialogs().answer(Button::Yes);
            race->btAccept->click();
        } else {
            race->btReRace->click();
            QVERIFY(race->pReRaceSel->isVisible());
            for (const int lane : reRaceLanes)
                race->rbRR[size_t(lane - 1)]->click();
            race->bRROK->click();
            QVERIFY(!race->pReRaceSel->isVisible());
        }
        QCOMPARE(race->heat().state(), RaceHeat::State::Ready);
        m_runs << run;
        verifyNoErrors();
    }

    // "Create Heat Order", then every heat of the period run and accepted.
    void runPeriod(int period)
    {
        RaceScreen* race = m_rig->race;
        showTab(race);
        QVERIFY(race->btCreateRuns->isEnabled());
        const qsizetype exportedBefore = m_exported.size();
        race->btCreateRuns->click();
        verifyNoErrors();
        QCOMPARE(m_exported.size(), exportedBefore + 1); // the schedule, shown and saved
        QCOMPARE(race->RVPeriod->text(), QString::number(period));
        QCOMPARE(session().progress().ScheduledCount, kRacers);

        dialogs().clear();
        for (int heat = 1; session().progress().ScheduledCount > 0; ++heat) {
            QVERIFY2(heat <= kRacers, "the period never ends");
            // In the second period the third heat has two lanes raced again.
            const bool reRace = period == 2 && heat == 3;
            runAndAcceptHeat(reRace);
            if (QTest::currentTestFailed())
                return;
            m_reRacedSome = m_reRacedSome || reRace;
        }
        const QString end = period % kLanes == 0 ? RaceProgress::setEndText(period / kLanes)
                                                 : RaceProgress::periodEndText(period);
        QCOMPARE(dialogs().texts("notice"), QStringList{end});
        QCOMPARE(form()->currentPage(), Page::Reports);
    }

    // Every stored result as "car@lane=time", sorted.
    QStringList storedResults()
    {
        QList<Result> out;
        for (const HeatRow& h : session().store().heats())
            out << Result{h.CAR_NUM, h.LANE, qRound64(h.TIME * 10000)};
        return texts(out);
    }

    // Everything a rebuild works out: racers' figures and places, the team rows, the results.
    QStringList derivedFigures()
    {
        QStringList out;
        for (const RacerRow& r : session().store().racers())
            out << QString("%1 %2 %3 %4 %5")
                       .arg(r.CAR_NUM.value_or(-1))
                       .arg(r.HEATS_RUN)
                       .arg(r.R_AVG, 0, 'g', 17)
                       .arg(r.PLACE)
                       .arg(r.NOT_ASSIGNED ? int(*r.NOT_ASSIGNED) : -1);
        for (const TeamRow& t : session().store().teams())
            out << QString("%1 %2 %3 %4").arg(t.GroupN, t.Team).arg(t.Runs).arg(t.T_Avg, 0, 'g', 17);
        return out + storedResults();
    }

    // What the timer sent, for the cars the operator saw in each lane and the lanes accepted, up
    // to the heat `runs`: a lane without a finisher is stored at the end time. Once voided, a
    // result is gone; it was the first the car ran in that lane, the re-run came later.
    QList<Result> expectedResults(qsizetype runs = -1)
    {
        if (runs < 0)
            runs = m_runs.size();
        const QList<QMap<int, qint64>> sent = sentBlocks(sentLog());
        if (sent.size() != m_runs.size()) {
            qWarning("%lld blocks logged for %lld heats run", qint64(sent.size()), qint64(m_runs.size()));
            return {};
        }
        QList<Result> out;
        bool voided = m_voidedBeforeRun < 0 || m_voidedBeforeRun > runs;
        for (qsizetype i = 0; i < runs; ++i)
            for (auto [lane, car] : m_runs[i].carByLane.asKeyValueRange()) {
                if (!(m_runs[i].acceptedLanes & (1 << (lane - 1))))
                    continue;
                if (!voided && m_voided.car == car && m_voided.lane == lane) {
                    voided = true;
                    continue;
                }
                out << Result{car, lane, sent[i].value(lane, kEndTime)};
            }
        return out;
    }

    QString exported(const QString& title) const
    {
        for (const QString& path : m_exported)
            if (QFileInfo(path).completeBaseName().section(' ', 1) == title)
                return path;
        return {};
    }

    // The report in front of the operator is saved from its preview window as PDF.
    void exportShown(const ScreenContext& context, const ReportDocument& document, ReportFormat saveFormat)
    {
        ReportPreviewWindow window(document, saveFormat, context.dialogs);
        const QString path = m_files.filePath(
            QString("%1 %2.pdf").arg(m_exported.size() + 1, 2, 10, QChar('0')).arg(document.title));
        dialogs().answerFile(path);
        window.saveAction()->trigger();
        m_exported << path;
    }

private slots:
    void initTestCase()
    {
        if (!haveSim())
            QSKIP("korvex-sim needs pseudo-terminals");
        QVERIFY(m_files.isValid());
        // Six lanes on the track; now and then cars tie or do not finish.
        m_rig = std::make_unique<Rig>(true,
                                      QStringList{"--seed", "7", "--delay", "40", "--tie-rate", "0.12",
                                                  "--dnf-rate", "0.05", "--end", "28", "--sent", sentLog()});
        QVERIFY(m_rig->form);
        QVERIFY(m_rig->form->timer().TimerConnected());
        static_cast<HkApplication*>(qApp)->setDialogs(&m_rig->dialogs);
        ReportPreview::setViewer([this](const ScreenContext& c, const ReportDocument& d, ReportFormat f) {
            exportShown(c, d, f);
        });
    }

    void cleanupTestCase()
    {
        if (m_stageFailed) {
            m_files.setAutoRemove(false);
            qInfo("the simulator's log and the reports are kept in %s", qPrintable(m_files.path()));
        }
        static_cast<HkApplication*>(qApp)->setDialogs(nullptr);
        m_rig.reset();
    }

    // Each stage builds on the one before: once one has failed, the rest say so and stop.
    void init()
    {
        if (m_stageFailed)
            QSKIP("an earlier stage failed");
    }
    void cleanup() { m_stageFailed = m_stageFailed || QTest::currentTestFailed(); }

    void thirtyRacersTypedAtTheDesk()
    {
        EntriesScreen* e = form()->Entries;
        showTab(e);
        dialogs().clear();
        for (int car = 1; car <= kRacers; ++car) {
            QCOMPARE(focus(), e->EditFIRST);
            QCOMPARE(e->EditCAR_NUM->text(), QString::number(car));
            typeOver(kFirst[car - 1]);
            key(Qt::Key_Return);
            typeOver(kLast[(car - 1) % kLast.size()]);
            key(Qt::Key_Return);
            typeOver(teamOf(car, 1));
            key(Qt::Key_Return);
            typeOver(teamOf(car, 2));
            key(Qt::Key_Return);
            typeOver(teamOf(car, 3));
            if (car < kRacers)
                key(Qt::Key_Down); // the next racer, running like this one
        }
        showTab(form()->Setup); // leaving the tab stores the last racer

        QStringList expected, stored;
        for (int car = 1; car <= kRacers; ++car)
            expected << QString("%1|%2|%3|%4|%5|1")
                            .arg(car)
                            .arg(nameOf(car), teamOf(car, 1), teamOf(car, 2), teamOf(car, 3));
        for (const RacerRow& r : session().store().racers())
            stored << QString("%1|%2 %3|%4|%5|%6|%7")
                          .arg(r.CAR_NUM.value_or(-1))
                          .arg(r.FIRST, r.LAST, r.GROUP1, r.GROUP2, r.GROUP3)
                          .arg(int(r.RUNNING));
        QCOMPARE(stored, expected);
        verifyNoErrors();
    }

    void fourLanesOnTheSetupTab()
    {
        SetupScreen* s = form()->Setup;
        showTab(s);
        // The track's six lanes, the outer two taken out of use.
        for (QCheckBox* box : s->XLane)
            QVERIFY(box->isEnabled() && box->isChecked());
        for (size_t k = kLanes; k < s->XLane.size(); ++k)
            s->XLane[k]->click();
        QCOMPARE(session().lanesUsedMask(), (1 << kLanes) - 1);
        QCOMPARE(session().progress().LanesUsedCount, kLanes);
        QCOMPARE(session().settings().EndTime, int(kEndTime / 10000));
        verifyNoErrors();
    }

    // Four periods, a whole set: every car once in every lane.
    void fourPeriodsRunOnTheRaceTab()
    {
        for (int period = 1; period <= kPeriods; ++period) {
            runPeriod(period);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(m_reRacedSome);
        // The seed gives the day a tie and a car that did not finish.
        QVERIFY(m_sawTie);
        QVERIFY(m_sawDnf);
        for (const RacerRow& r : session().store().racers())
            QCOMPARE(r.HEATS_RUN, kPeriods);
    }

    // The fastest run of the day turns out to have had a faulty lane: it is voided on the Re-Race
    // tab and the car runs that lane again.
    void fastestRunVoidedOnTheReRaceTab()
    {
        const QList<Result> results = expectedResults();
        QVERIFY(!results.isEmpty());
        const Result fastest = *std::min_element(
            results.begin(), results.end(), [](const Result& a, const Result& b) { return a.time < b.time; });
        const QString car = QString::number(fastest.car);
        const QString lane = QString::number(fastest.lane);

        ReRaceScreen* r = form()->ReRace;
        showTab(r);
        dialogs().clear();
        QCOMPARE(focus(), r->eCarNum);
        typeOver(car);
        key(Qt::Key_Tab);
        QCOMPARE(focus(), r->eLaneNum);
        QCOMPARE(r->lReRaceName->text(), nameOf(fastest.car));
        typeOver(lane);
        dialogs().answer(Button::Yes);
        QTest::mouseClick(r->bNewRun, Qt::LeftButton);
        QCOMPARE(dialogs().texts("confirm"), QStringList{"Confirm erase previous results."});
        QVERIFY(dialogs().texts("notice").value(0).endsWith("for Car " + car + " in Lane " + lane + "."));
        verifyNoErrors();
        m_voided = fastest;
        m_voidedBeforeRun = m_runs.size();
        QCOMPARE(session().store().racerByCar(fastest.car)->HEATS_RUN, kPeriods - 1);
        // The record now is the best time left, wherever it is shown.
        const std::optional<Result> record = recordOf(expectedResults());
        QVERIFY(record);
        const QString line = recordLine(*record);
        QCOMPARE(form()->Reports->lRecord->text().simplified(), line);
        QCOMPARE(m_rig->race->recordText().simplified(), line);

        showTab(m_rig->race);
        runAndAcceptHeat();
        QCOMPARE(m_runs.last().carByLane, (QMap<int, int>{{fastest.lane, fastest.car}}));
        QCOMPARE(session().store().racerByCar(fastest.car)->HEATS_RUN, kPeriods);
        QCOMPARE(session().progress().ScheduledCount, 0);
    }

    void everyReportExportedToPdf()
    {
        ReportsScreen* reports = form()->Reports;
        showTab(reports);
        dialogs().clear();
        for (QPushButton* b : {reports->BCarNum, reports->BName, reports->RepSpeed, reports->RepDetail,
                               reports->RepTeam[0], reports->RepTeam[1], reports->RepTeam[2]})
            b->click();
        // Nothing is left to schedule: the schedules went out as each period was made.
        dialogs().answer(Button::No);
        reports->bRePrint->click();
        QCOMPARE(dialogs().texts("confirm"), QStringList{ReportPreview::kNoHeatsText});
        verifyNoErrors();

        QStringList titles;
        for (const QString& path : m_exported)
            titles << QFileInfo(path).completeBaseName().section(' ', 1);
        QCOMPARE(titles, (QStringList{"Heat Schedule", "Heat Schedule", "Heat Schedule", "Heat Schedule",
                                      "Racers by Car Number", "Racers by Racer Name", "Speed Report",
                                      "Speed-Detail Report", "Teams by GroupA", "Teams by GroupB",
                                      "Teams by GroupC"}));
        // Every racer ran every period and has a team in each grouping: each of them is in every
        // report, as a reader of the file shows it.
        for (const QString& path : m_exported) {
            const QString text = pdfText(path);
            QVERIFY2(!text.isEmpty(), qPrintable(path + " does not read as a PDF"));
            QStringList missing;
            for (int car = 1; car <= kRacers; ++car)
                if (!text.contains(nameOf(car)))
                    missing << nameOf(car);
            QVERIFY2(missing.isEmpty(), qPrintable(path + " leaves out " + missing.join(", ")));
        }
    }

    void storedResultsAreWhatTheTimerSent()
    {
        QCOMPARE(sentBlocks(sentLog()).size(), m_runs.size()); // a block for every heat run
        QCOMPARE(storedResults(), texts(expectedResults()));
    }

    void rebuildChangesNothing()
    {
        const QStringList before = derivedFigures();
        dialogs().clear();
        form()->FileRepairData->trigger();
        verifyNoErrors();
        QCOMPARE(derivedFigures(), before);
    }

    // The speed report lists every racer: most heats first, then the lowest average, then the
    // lower car number; worked out here from the times the simulator sent.
    void speedReportInOrderOfTheTimersTimes()
    {
        const std::vector<Total> order = raceOrder(expectedResults());
        std::map<int, Total> totals;
        for (const Total& t : order)
            totals[t.car] = t;
        QStringList expected;
        for (const Total& t : order)
            expected << QString("%1 %2 %3").arg(t.car).arg(nameOf(t.car)).arg(t.heats);
        QCOMPARE(expected.size(), kRacers);

        const QString speed = exported("Speed Report");
        QVERIFY(!speed.isEmpty());
        // A racer's line: car, name, three teams, place, average, heats.
        static const QRegularExpression line(
            R"(^\s*(\d+)\s+(\S+ \S+)\s+\S+\s+\S+\s+\S+\s+\S+\s+(\d+\.\d{4})\s+(\d+)\s*$)");
        QStringList printed;
        for (const QString& text : pdfText(speed).split('\n')) {
            const QRegularExpressionMatch m = line.match(text);
            if (!m.hasMatch())
                continue;
            printed << QString("%1 %2 %3").arg(m.captured(1), m.captured(2), m.captured(4));
            const Total& t = totals[m.captured(1).toInt()];
            QVERIFY2(printedAs(m.captured(3), t.sum, t.heats), qPrintable(text));
        }
        QCOMPARE(printed, expected);
    }

    // Each team report heads every team with its runs and average over its members' times; the
    // team whose members' averages lie closest together has the teamwork award.
    void teamReportsFromTheTimersTimes()
    {
        const QList<Result> results = expectedResults();
        QVERIFY(!results.isEmpty());
        std::map<int, Total> racers;
        for (const Total& t : raceOrder(results))
            racers[t.car] = t;
        static const QRegularExpression heading(
            R"((Group[ABC]) (\S+)\s+(TEAMWORK AWARD\s+)?Team Avg\s+(\d+\.\d{4})\s+Team Runs (\d+))");
        for (int grouping = 1; grouping <= 3; ++grouping) {
            const QString name = session().categoryNames().value(grouping - 1);
            struct Team
            {
                qint64 sum = 0;
                int runs = 0;
                double fastest = 1e9, slowest = 0; // member averages
            };
            std::map<QString, Team> teams;
            for (const auto& [car, racer] : racers) {
                Team& team = teams[teamOf(car, grouping)];
                team.sum += racer.sum;
                team.runs += racer.heats;
                const double average = double(racer.sum) / racer.heats;
                team.fastest = std::min(team.fastest, average);
                team.slowest = std::max(team.slowest, average);
            }
            QString closest;
            for (const auto& [team, figures] : teams)
                if (closest.isEmpty() ||
                    figures.slowest - figures.fastest < teams[closest].slowest - teams[closest].fastest)
                    closest = team;

            const QString report = exported("Teams by " + name);
            QVERIFY2(!report.isEmpty(), qPrintable(name));
            QStringList printed, expected;
            for (const QRegularExpressionMatch& m : heading.globalMatch(pdfText(report))) {
                QCOMPARE(m.captured(1), name);
                const Team& team = teams[m.captured(2)];
                QVERIFY2(printedAs(m.captured(4), team.sum, team.runs), qPrintable(m.captured(0)));
                printed << m.captured(2) + " " + m.captured(5) + (m.captured(3).isEmpty() ? "" : " award");
            }
            for (const auto& [team, figures] : teams)
                expected << team + " " + QString::number(figures.runs) + (team == closest ? " award" : "");
            printed.sort();
            QCOMPARE(printed, expected);
        }
    }

    // A heat's winner is shown as a new record when no stored time is as fast, from the race's
    // second heat on; a voided time no longer counts.
    void recordShownWhenBeaten()
    {
        const QList<QMap<int, qint64>> sent = sentBlocks(sentLog());
        QCOMPARE(sent.size(), m_runs.size());
        QStringList shown, expected;
        for (qsizetype i = 0; i < m_runs.size(); ++i) {
            std::optional<qint64> best, winner;
            for (const Result& r : expectedResults(i))
                if (r.time < kEndTime && (!best || r.time < *best))
                    best = r.time;
            for (auto [lane, time] : sent[i].asKeyValueRange())
                if (m_runs[i].carByLane.contains(lane) && (!winner || time < *winner))
                    winner = time;
            const QString heat =
                QString("heat %1 (%2 before)").arg(i + 1).arg(best ? Result::seconds(*best) : "none");
            shown << heat + (m_runs[i].recordShown ? " record" : "");
            expected << heat + (i > 0 && winner && (!best || *winner < *best) ? " record" : "");
        }
        QCOMPARE(shown, expected);
    }

    // The detail report: each racer's own lane times, the record and the lane averages, as the
    // simulator's times give them. The voided time is in none of them.
    void detailReportFromTheTimersTimes()
    {
        const QList<Result> results = expectedResults();
        QVERIFY(!results.isEmpty());
        std::map<int, QStringList> expectedTimes;
        std::map<int, std::pair<qint64, int>> lanes; // lane -> sum, runs
        for (const Result& r : results) {
            expectedTimes[r.car] << QString("%1 - %2").arg(r.lane).arg(Result::seconds(r.time));
            lanes[r.lane].first += r.time;
            ++lanes[r.lane].second;
        }
        const std::optional<Result> record = recordOf(results);
        QVERIFY(record);

        const QString detail = exported("Speed-Detail Report");
        QVERIFY(!detail.isEmpty());
        const QStringList text = pdfText(detail).split('\n');
        // car, three teams, place (a tie starred), average, heats
        static const QRegularExpression carLine(
            R"(^\s*(\d+)\s+\S+\s+\S+\s+\S+\s+\d+\*?\s+\d+\.\d{4}\s+\d+\s*$)");
        static const QRegularExpression laneTime(R"((\d) - (\d+\.\d{4}))");
        std::map<int, QStringList> printedTimes;
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            const QRegularExpressionMatch car = carLine.match(text[i]);
            if (!car.hasMatch() || !text[i + 1].contains("Lane-Time"))
                continue;
            QStringList& times = printedTimes[car.captured(1).toInt()];
            for (const QRegularExpressionMatch& m : laneTime.globalMatch(text[i + 1]))
                times << m.captured(1) + " - " + m.captured(2);
        }
        const auto byCar = [](const std::map<int, QStringList>& times) {
            QStringList out;
            for (auto [car, t] : times) {
                t.sort();
                out << QString("car %1: %2").arg(car).arg(t.join(", "));
            }
            return out;
        };
        QCOMPARE(byCar(printedTimes), byCar(expectedTimes));

        const QString all = text.join('\n');
        QVERIFY2(all.simplified().contains(recordLine(*record)), qPrintable(recordLine(*record)));
        static const QRegularExpression laneAverage(R"((\d)/(\d+): (\d+\.\d{4}))");
        int lanesPrinted = 0;
        for (const QRegularExpressionMatch& m : laneAverage.globalMatch(all)) {
            const auto& [sum, runs] = lanes[m.captured(1).toInt()];
            QCOMPARE(m.captured(2).toInt(), runs);
            QVERIFY2(printedAs(m.captured(3), sum, runs), qPrintable(m.captured(0)));
            ++lanesPrinted;
        }
        QCOMPARE(lanesPrinted, int(lanes.size()));
    }
};

int main(int argc, char** argv)
{
    HkApplication app(argc, argv);
    TestRaceDay test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_race_day.moc"
