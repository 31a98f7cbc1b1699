#include "app/SingleInstance.h"
#include "operations/RaceSession.h"
#include "reports/ZipReader.h"
#include "standings/Standings.h"
#include "store/DataFolder.h"
#include "store/RaceFiles.h"
#include "support/ScriptedDialogs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QtTest>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace {

struct Run
{
    int exitCode = -1;
    QString err;
    QByteArray out;
};

// A data folder with the race "Spring", left open as the running program would have it.
class Rig
{
    QTemporaryDir m_dir;

public:
    ScriptedDialogs dialogs;
    std::unique_ptr<RaceSession> session;

    // `results`: Ann and Cy have run two heats each and Bo, no longer running, one.
    explicit Rig(bool results = true)
    {
        DataFolder folder(m_dir.path());
        folder.ensureInstalled();
        RaceFiles(folder).createRace("Spring");
        session = std::make_unique<RaceSession>(folder, dialogs);
        session->OpenDataFiles("Spring");
        RaceStore& store = session->store();
        GroupTable group = store.group();
        group.setName(1, "Den");
        group.setName(2, "Pack");
        group.setName(3, "Rank");
        // Ann and Cy race in heat 1, Bo is not running.
        store.insertRacer(racer(12, "Ann", "Lee", true, "Blue Bolt", 1, 2));
        store.insertRacer(racer(7, "Bo", "Ray", false, "", 0, 0));
        store.insertRacer(racer(3, "Cy", "Abe", true, "", 1, 1));
        if (results) {
            for (const auto& [car, lane, time] : std::vector<std::tuple<int, int, double>>{
                     {12, 1, 3.1}, {3, 2, 2.9}, {12, 2, 3.3}, {3, 1, 3.0}, {7, 1, 2.5}})
                store.insertHeat(car, lane, time);
        }
        Standings::FixTeamNames(store);
        Standings::CalcRacerAverages(store);
        Standings::CalcTeamAverages(store);
        Standings::CalcPlaces(store, 1.0);
        session->settings().fastPrinter = false;
        session->StoreUserSettings();
    }

    static RacerRow racer(int car, const QString& first, const QString& last, bool running,
                          const QString& misc, int heat, int lane)
    {
        RacerRow r;
        r.CAR_NUM = car;
        r.FIRST = first;
        r.LAST = last;
        r.GROUP1 = "Wolf";
        r.MISC = misc;
        r.RUNNING = running;
        if (heat > 0) {
            r.HEAT = heat;
            r.LANE = lane;
            r.NOT_ASSIGNED = false;
        }
        return r;
    }

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Every file of the data folder with a digest of its bytes.
    std::map<QString, QByteArray> contents() const
    {
        std::map<QString, QByteArray> out;
        for (const QFileInfo& info : QDir(m_dir.path()).entryInfoList(QDir::Files)) {
            QFile f(info.filePath());
            out[info.fileName()] = f.open(QIODevice::ReadOnly)
                                       ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray("unreadable");
        }
        return out;
    }

    Run heatkeeper(const QStringList& args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HEATKEEPER_DATA_DIR", m_dir.path());
        env.remove("QT_QPA_PLATFORM"); // the command needs no display of its own
        env.remove("DISPLAY");
        p.setProcessEnvironment(env);
        p.start(HEATKEEPER_BIN, args);
        if (!p.waitForFinished(60000))
            return {};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAllStandardError()), p.readAllStandardOutput()};
    }
};

QStringList reportArgs(const QString& report, const QString& race, const QString& format,
                       const QString& output)
{
    return {"--report", report, "--race", race, "--format", format, "--output", output};
}

QString tool(const QString& name, const QStringList& args)
{
    const QString exe = QStandardPaths::findExecutable(name);
    if (exe.isEmpty())
        return "MISSING " + name;
    QProcess p;
    p.start(exe, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What a reader of the file shows, as plain text.
QString readBack(const QString& path, const QString& format)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    if (format == "pdf") // a PDF reader sets out spaces by position, not by count
        return tool("pdftotext", {"-layout", path, "-"}).simplified();
    if (format == "html")
        return QTextDocumentFragment::fromHtml(QString::fromUtf8(bytes)).toPlainText();
    if (format == "xlsx") {
        QString error;
        return QString::fromUtf8(ZipReader::read(path, "xl/sharedStrings.xml", &error));
    }
    if (format == "rtf")
        return QString::fromLatin1(bytes).remove(QRegularExpression("\\\\[a-z]+-?\\d* ?|[{}]"));
    return QString::fromUtf8(bytes);
}

} // namespace

class TestReportCommand : public QObject
{
    Q_OBJECT
private slots:
    void eachReportToEachFormat_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("texts"); // in this order
        const QStringList formats = {"pdf", "html", "txt", "rtf", "xlsx"};
        for (const QString& format : formats) {
            QTest::addRow("carnum %s", qPrintable(format))
                << "carnum" << format
                << QStringList{"Spring", "Racers by Car Number", "Cy Abe", "--7", "Ann Lee"};
            QTest::addRow("name %s", qPrintable(format))
                << "name" << format << QStringList{"Racers by Racer Name", "Cy Abe", "Ann Lee", "Bo Ray"};
            QTest::addRow("schedule %s", qPrintable(format))
                << "schedule" << format
                << QStringList{"Spring", "Heat Schedule    Set 1", "Cy Abe", "Ann Lee - Blue Bolt"};
            // Bo is not running: he is in no result report. Ann averages 3.2, Cy 2.95.
            QTest::addRow("speed %s", qPrintable(format))
                << "speed" << format
                << QStringList{
                       "Spring", "Speed Report", "Cy Abe", "Ann Lee", "First to Last Time Difference = ",
                       "0.2500"};
            QTest::addRow("detail %s", qPrintable(format))
                << "detail" << format
                << QStringList{"Speed/Detail Report",
                               "Cy Abe",
                               "Lane-Time   2 - 2.9000        1 - 3.0000",
                               "Ann Lee",
                               "Blue Bolt",
                               "Lane-Time   1 - 3.1000        2 - 3.3000",
                               "Record -  2.9000  Car #3  Cy Abe",
                               "Lane / Runs : Avg"};
            QTest::addRow("team1 %s", qPrintable(format))
                << "team1" << format
                << QStringList{"Teams by Den", "Wolf", "TEAMWORK AWARD", "Team Avg", "Cy Abe", "Ann Lee"};
            // Cy is first overall and in the Wolf den, Ann second; Wolf's members raced closest.
            QTest::addRow("awards %s", qPrintable(format))
                << "awards" << format << QStringList{"Awards", "Overall", "1st",      "Cy Abe",
                                                     "2nd",    "Ann Lee", "Den Wolf", "Den Teamwork"};
            // A page each: Cy's, Ann's, their den's two, and the teamwork award's.
            QTest::addRow("certificates %s", qPrintable(format))
                << "certificates" << format
                << QStringList{"Cy Abe",    "1st Place",         "Car #3", "Ann Lee", "2nd Place",
                               "Blue Bolt", "Den Teamwork Award"};
        }
    }

    // Each report in each format holds the race's texts in order, and the race's files are
    // exactly as they were, even with the race open in another program.
    void eachReportToEachFormat()
    {
        QFETCH(QString, report);
        QFETCH(QString, format);
        QFETCH(QStringList, texts);
        Rig rig;
        const auto before = rig.contents();
        // The race's files and the program's own settings table are all looked at.
        QVERIFY(before.count("Spring racers.dat") && before.count("Spring group.dat") &&
                before.count("Spring.hk2") && before.size() >= 2 * 9);
        const QString out = rig.filePath("out/" + report + "." + format);
        QDir().mkpath(rig.filePath("out"));

        const Run run = rig.heatkeeper(reportArgs(report, "spring", format, out));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(rig.contents() == before);

        const QString text = readBack(out, format);
        if (report == "speed" || report == "detail" || report.startsWith("team"))
            QVERIFY2(!text.contains("Bo Ray"), qPrintable(text));
        qsizetype at = 0;
        for (const QString& t : texts) {
            if (format == "xlsx" && t.contains(" - ") && !t.startsWith("Lane-Time"))
                continue; // a spreadsheet cell holds the name-misc text whole
            if (format == "xlsx" && t == "0.2500")
                continue; // a number, not among the strings
            if (format == "xlsx" && t == "Team Avg")
                continue; // a column heading, above every row
            const qsizetype found = text.indexOf(format == "pdf" ? t.simplified() : t, at);
            QVERIFY2(found >= 0, qPrintable(QString("\"%1\" not found in order in:\n%2").arg(t, text)));
            at = found + 1;
        }
    }

    // The footer's set and period and the stored printer style travel with the report.
    void captionsFromTheRace()
    {
        Rig rig(false);
        const QString out = rig.filePath("list.html");
        QCOMPARE(rig.heatkeeper(reportArgs("carnum", "Spring", "html", out)).exitCode, 0);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        QVERIFY(html.contains("Set 1  Period 1"));
        QVERIFY(html.contains("Den") && html.contains("Pack") && html.contains("Rank"));
        // Slow printer style: nothing yellow, nothing grey.
        QVERIFY(!html.contains("#ffff00", Qt::CaseInsensitive));
    }

    // The race's award choices travel with it: one place, no team places.
    void awardChoicesFromTheRace()
    {
        Rig rig;
        AwardSettings choices;
        choices.places = 1;
        choices.grouping = 0;
        rig.session->store().storeAwardSettings(choices);
        const QString out = rig.filePath("awards.txt");
        const Run run = rig.heatkeeper(reportArgs("awards", "Spring", "txt", out));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString text = readBack(out, "txt");
        QVERIFY2(text.contains("Cy Abe") && text.contains("Den Teamwork"), qPrintable(text));
        QVERIFY2(!text.contains("Ann Lee") && !text.contains("2nd") && !text.contains("Den Wolf"),
                 qPrintable(text));
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("results");
        // The race has nothing for these: the message the Reports tab would show.
        QTest::addRow("speed before any heat") << reportArgs("speed", "Spring", "pdf", "out.pdf") << 5
                                               << "No heats have been run, no report available." << false;
        QTest::addRow("certificates before any heat")
            << reportArgs("certificates", "Spring", "pdf", "out.pdf") << 5
            << "No heats have been run, no report available." << false;
        QTest::addRow("detail before any heat") << reportArgs("detail", "Spring", "html", "out.html") << 5
                                                << "No heats have been run, no report available." << false;
        QTest::addRow("a category without teams")
            << reportArgs("team2", "Spring", "pdf", "out.pdf") << 5 << "No Pack teams exist." << true;
        QTest::addRow("unknown report")
            << reportArgs("teams", "Spring", "pdf", "out.pdf") << 2 << "Unknown report \"teams\"" << true;
        QTest::addRow("unknown format")
            << reportArgs("name", "Spring", "doc", "out.doc") << 2 << "Unknown format \"doc\"" << true;
        QTest::addRow("unknown race") << reportArgs("name", "Autumn", "pdf", "out.pdf") << 3
                                      << "There is no race named \"Autumn\"" << true;
        QTest::addRow("a path for a race") << reportArgs("name", "../Spring", "pdf", "out.pdf") << 3
                                           << "There is no race named \"../Spring\"" << true;
        QTest::addRow("no output") << QStringList{"--report", "name", "--race", "Spring", "--format", "pdf"}
                                   << 2 << "Missing --output" << true;
        QTest::addRow("unknown option") << (reportArgs("name", "Spring", "pdf", "out.pdf") << "--colour") << 2
                                        << "Unknown option" << true;
        // Only a regular file is replaced, and never one of the race's or the program's own.
        QTest::addRow("a device") << reportArgs("name", "Spring", "pdf", "/dev/null") << 6
                                  << "\"/dev/null\" is not a regular file" << true;
        QTest::addRow("a folder") << reportArgs("name", "Spring", "txt", ".") << 6 << "is not a regular file"
                                  << true;
        QTest::addRow("a race's table") << reportArgs("name", "Spring", "txt", "Spring racers.dat") << 6
                                        << "one of the race files" << true;
        QTest::addRow("a race's table, other case") << reportArgs("name", "Spring", "txt", "SPRING Heats.DAT")
                                                    << 6 << "one of the race files" << true;
        QTest::addRow("a race's marker")
            << reportArgs("name", "Spring", "txt", "Spring.hk2") << 6 << "one of the race files" << true;
        QTest::addRow("the program's settings")
            << reportArgs("name", "Spring", "txt", "Group.dat") << 6 << "one of the race files" << true;
        QTest::addRow("a race's log") << reportArgs("name", "Spring", "txt", "Spring heats.txt") << 6
                                      << "one of the race files" << true;
        QTest::addRow("unwritable output")
            << reportArgs("name", "Spring", "pdf", "Spring.hk2/out.pdf") << 4 << "out.pdf" << true;
    }

    // A clear message, a non-zero exit, no report file and the race untouched.
    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(bool, results);
        Rig rig(results);
        // Relative outputs land in the data folder, where a stray file would show.
        const int outAt = args.indexOf("--output") + 1;
        if (outAt > 0 && QDir::isRelativePath(args[outAt]))
            args[outAt] = rig.filePath(args[outAt]);
        const auto before = rig.contents();
        const Run run = rig.heatkeeper(args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(rig.contents() == before);
    }

    // "-" is standard output; a pipe standing where the file would go is left alone.
    void standardOutputAndPipes()
    {
        Rig rig;
        const auto before = rig.contents();
        const Run run = rig.heatkeeper(reportArgs("name", "Spring", "pdf", "-"));
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith("%PDF"));
        QVERIFY(rig.contents() == before);

        const QString fifo = rig.filePath("posted");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const Run refused = rig.heatkeeper(reportArgs("name", "Spring", "txt", fifo));
        QCOMPARE(refused.exitCode, 6);
        QVERIFY2(refused.err.contains("is not a regular file"), qPrintable(refused.err));
        QVERIFY(!QFileInfo(fifo).isFile() && QFileInfo::exists(fifo));
    }

    // The running program's guard on the data folder does not stop a report.
    void besideTheRunningProgram()
    {
        Rig rig;
        SingleInstance running(rig.path());
        QVERIFY(running.claim());
        const QString out = rig.filePath("schedule.txt");
        const Run run = rig.heatkeeper(reportArgs("schedule", "Spring", "txt", out));
        QCOMPARE(run.exitCode, 0);
        QVERIFY(QFile::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestReportCommand)
#include "test_report_command.moc"
