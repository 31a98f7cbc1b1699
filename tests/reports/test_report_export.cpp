/*
 * Writes reports to every export format and reads the files back as a reader of each format would.
 * PDF goes through the pdftotext and pdffonts tools; spreadsheets are read by unzipping the sheet
 * and shared-string XML; HTML is read through Qt's own parser; text and RTF are read as raw bytes.
 * A two-page racer list from smallRace must show the expected texts in order in each format. The
 * rows from threeRacers and threeRacersResults feed every report builder to check that each
 * spreadsheet column sits under its header label, with numbers stored as numbers. Further tests
 * check that plain text wraps long names under their own column, that a failed write names its
 * path and a rewrite replaces the earlier file whole, and that format names map to suffixes.
 */
#include "WidestRace.h"
#include "ZipReader.h"
#include "core/HkError.h"
#include "reports/AwardsReport.h"
#include "reports/DetailReport.h"
#include "reports/HeatScheduleReport.h"
#include "reports/RacerListReport.h"
#include "reports/ReportExporter.h"
#include "reports/ReportTypeface.h"
#include "reports/SpeedReport.h"
#include "reports/TeamReport.h"
#include "reports/TextExporter.h"
#include "support/RacerRows.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QXmlStreamReader>
#include <map>

namespace {

// Three racers worth reading back, then enough others for a second page.
ReportDocument smallRace()
{
    // Bo is not running, with no average or place, and is expected to print as "--7"; Zoë's name
    // mixes a non-ASCII letter with "&", which HTML, XML and RTF must each escape.
    std::vector<RacerRow> rows{racerWithResult(12, "Ann", "Lee", true, 3.1234, "1"),
                               racerWithResult(7, "Bo", "Ray", false, 0, ""),
                               racerWithResult(8, QString::fromUtf8("Zoë"), "Orr & Co", true, 3.5, "2")};
    // Forty more racers, cars 100 to 139, push the list onto the second page that the read-back
    // checks expect.
    for (int i = 0; i < 40; ++i)
        rows.push_back(racerWithResult(100 + i, "Fill", QString::number(i), true, 4, "3"));
    ReportCaptions c;
    c.raceName = "Spring";
    c.QRLSetPeriod = "Set 1  Period 1";
    c.categoryNames = {"Den", "Pack", "Rank"};
    // A fixed print time keeps the output the same on every run.
    c.printedAt = QDateTime(QDate(2024, 3, 9), QTime(14, 5));
    return RacerListReport::build(rows, RacerListOrder::ByCarNumber, c);
}

QString average(double v)
{
    // Uses the system locale with four decimals, so the expected text carries the same decimal
    // sign the printed reports use on this machine.
    return QLocale::system().toString(v, 'f', 4);
}

// The texts a reader should find, in this order.
QStringList expectedTexts()
{
    // "Car #" appears again after "Page 1" because the column header is repeated at the top of
    // page two; Bo's line carries no average between his name and Zoë's car number.
    return {"Korvex II",
            "Spring",
            "Racers by Car Number",
            "Car #",
            "Average",
            "12",
            "Ann Lee",
            average(3.1234),
            "--7",
            "Bo Ray",
            "8",
            QString::fromUtf8("Zoë Orr & Co"),
            average(3.5),
            "Page 1",
            "Car #",
            "Page 2"};
}

// Empty when every text is found after the one before it; otherwise the first one missing.
QString missingInOrder(const QString& haystack, const QStringList& texts)
{
    // Each search starts just past the end of the previous match, so the texts must appear in
    // order without overlapping; for "12" and then "Ann Lee" in "12 Ann Lee", the second search
    // starts at index 2.
    qsizetype at = 0;
    for (const QString& t : texts) {
        const qsizetype found = haystack.indexOf(t, at);
        if (found < 0)
            return t;
        at = found + t.size();
    }
    return {};
}

QString runTool(const QString& tool, const QStringList& args)
{
    // A tool missing from PATH yields the output "MISSING <tool>", which then fails the checks
    // made on it. Otherwise the tool is given up to 60 seconds, and only its standard output is
    // returned.
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return "MISSING " + tool;
    QProcess p;
    p.start(exe, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One spreadsheet cell: number holds when the cell has no t attribute, value is its number text or
// its resolved string, and style is its s attribute, 0 when absent.
struct Cell
{
    bool number = false;
    QString value;
    int style = 0;
};

// Cells of the first sheet by reference ("A5"), shared strings resolved.
std::map<QString, Cell> sheetCells(const QString& path)
{
    QString error;
    std::vector<QString> strings;
    // Gathers every t element of the shared strings in order, so a string cell's v, an index, can
    // be looked up by position.
    QXmlStreamReader shared(ZipReader::read(path, "xl/sharedStrings.xml", &error));
    while (!shared.atEnd())
        if (shared.readNext() == QXmlStreamReader::StartElement && shared.name() == u"t")
            strings.push_back(shared.readElementText());

    std::map<QString, Cell> cells;
    QXmlStreamReader sheet(ZipReader::read(path, "xl/worksheets/sheet1.xml", &error));
    QString ref;
    Cell cell;
    while (!sheet.atEnd()) {
        sheet.readNext();
        // A c element starts a new cell and records its reference, type and style; the value
        // arrives in the v element that follows, so a cell without a v is never stored.
        if (sheet.isStartElement() && sheet.name() == u"c") {
            ref = sheet.attributes().value("r").toString();
            cell = Cell{};
            cell.number = sheet.attributes().value("t").isEmpty();
            cell.style = sheet.attributes().value("s").toInt();
        } else if (sheet.isStartElement() && sheet.name() == u"v") {
            const QString v = sheet.readElementText();
            cell.value = cell.number ? v : strings.at(size_t(v.toInt()));
            cells[ref] = cell;
        }
    }
    return cells;
}

// The reference of the first cell holding `value`.
QString find(const std::map<QString, Cell>& cells, const QString& value)
{
    // The map orders references as strings, so "A10" is visited before "A2"; "first" means first
    // in that order.
    for (const auto& [ref, cell] : cells)
        if (cell.value == value)
            return ref;
    return {};
}

QString rowOf(const QString& ref)
{
    // Strips the leading column letters: "B17" gives "17".
    return QString(ref).remove(QRegularExpression("^[A-Z]+"));
}

// Three racers with two results each: Cy fastest, then Ann, then Bo; Ann and Cy race for Wolf.
std::vector<RacerRow> threeRacers()
{
    const auto racer = [](qint64 id, int car, const QString& first, const QString& last, const QString& team,
                          double avg, const QString& place, const QString& misc) {
        // Each racer also gets a Pack value of "P" plus the car number, two heats run, and the
        // given misc text.
        RacerRow r = racerWithResult(car, first, last, true, avg, place);
        r.RecordID = id;
        r.GROUP1 = team;
        r.GROUP2 = "P" + QString::number(car);
        r.HEATS_RUN = 2;
        r.MISC = misc;
        r.NOT_ASSIGNED = false;
        return r;
    };
    return {racer(1, 12, "Ann", "Lee", "Wolf", 3.1, "2", "Blue Bolt"),
            racer(2, 7, "Bo", "Ray", "Bear", 3.3, "3", ""), racer(3, 5, "Cy", "Abe", "Wolf", 2.95, "1", "")};
}

std::vector<DetailRow> threeRacersResults()
{
    std::vector<DetailRow> out;
    for (const RacerRow& r : threeRacers())
        for (int lane = 1; lane <= 2; ++lane)
            out.push_back(
                {r, HeatRow{qint64(out.size() + 1), *r.CAR_NUM, lane, r.R_AVG + (lane == 1 ? -0.05 : 0.05)}});
    return out;
}

ReportCaptions sheetCaptions()
{
    ReportCaptions c;
    c.raceName = "Spring";
    c.QRLSet = "1";
    c.QRLPeriod = "2";
    c.QRLSetPeriod = "Set 1  Period 2";
    c.categoryNames = {"Den", "Pack", "Rank"};
    return c;
}

QString columnName(int index)
{
    // Covers columns A to Z only: 0 gives "A", and 25 gives "Z".
    return QString(QChar('A' + index));
}

// Column label -> its values from the row under the header down, in order ("" for an empty cell).
using Columns = std::map<QString, QStringList>;

} // namespace

class TestReportExport : public QObject
{
    Q_OBJECT

private slots:
    void readBack_data()
    {
        QTest::addColumn<ReportFormat>("format");
        QTest::newRow("pdf") << ReportFormat::Pdf;
        QTest::newRow("xlsx") << ReportFormat::Xlsx;
        QTest::newRow("html") << ReportFormat::Html;
        QTest::newRow("txt") << ReportFormat::Text;
        QTest::newRow("rtf") << ReportFormat::Rtf;
    }

    void readBack()
    {
        QFETCH(ReportFormat, format);
        QTemporaryDir dir;
        // The file's suffix comes from its format, as a user's saved file would.
        const QString path = dir.filePath("report." + ReportFormats::suffix(format));
        const ReportDocument doc = smallRace();
        // The read-back checks below count page breaks, which assume exactly two pages.
        QCOMPARE(doc.pages.size(), size_t(2));
        ReportExporter::write(doc, format, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QStringList texts = expectedTexts();

        QString text; // what a reader of the format shows
        switch (format) {
        case ReportFormat::Pdf: {
            text = runTool("pdftotext", {"-layout", path, "-"});
            QCOMPARE(text.count('\f'), 2); // one after each page
            // The typeface travels with the file.
            const QString fonts = runTool("pdffonts", {path});
            // The font family is compared with its spaces removed, and some line of the listing
            // must carry " yes ".
            const QString family = ReportTypeface::family().remove(' ');
            QVERIFY2(fonts.contains(family) && fonts.contains(" yes "), qPrintable(fonts));
            break;
        }
        case ReportFormat::Xlsx: {
            const std::map<QString, Cell> cells = sheetCells(path);
            QVERIFY(!cells.empty());
            const QString ann = find(cells, "Ann Lee");
            // Ann's name sits in column B, with her car number in A of the same row, her place as
            // a number in F, and her average as a number in G.
            QCOMPARE(ann.left(1), "B");
            const QString row = rowOf(ann);
            QVERIFY(cells.at("A" + row).number);
            QCOMPARE(cells.at("A" + row).value, "12");
            QVERIFY(cells.at("G" + row).number);
            QCOMPARE(cells.at("G" + row).value.toDouble(), 3.1234);
            QVERIFY(cells.at("F" + row).number); // the place
            const QString bo = find(cells, "--7");
            QCOMPARE(bo.left(1), "A");
            QVERIFY(!cells.at(bo).number);
            QVERIFY(!cells.count("G" + rowOf(bo))); // no average printed, no cell
            QCOMPARE(cells.at("B" + rowOf(find(cells, "8"))).value, QString::fromUtf8("Zoë Orr & Co"));
            QString error;
            const QByteArray styles = ZipReader::read(path, "xl/styles.xml", &error);
            // The error from reading the styles is shown only if the check fails.
            QVERIFY2(styles.contains("formatCode=\"#0.0000\""), qPrintable(error));
            QVERIFY(styles.contains("FFFFFF00")); // the yellow header
            // Texts in row order, each row left to right.
            std::map<std::pair<int, QString>, QString> ordered;
            for (const auto& [ref, cell] : cells)
                ordered[{rowOf(ref).toInt(), QString(ref).remove(rowOf(ref)).rightJustified(3)}] = cell.value;
            for (const auto& [key, value] : ordered)
                text += value + '\n';
            // Cells keep the raw numbers, not locale text, so the expected averages become the
            // stored values.
            texts.replace(texts.indexOf(average(3.1234)), "3.1234");
            texts.replace(texts.indexOf(average(3.5)), "3.5");
            // One table: one header row, no page footers, no header repeated for a page.
            texts.removeAll("Page 1");
            texts.removeAll("Page 2");
            // After the page footers are gone, the last text left is the second "Car #", the
            // header repeated on page two, which a single table does not have.
            texts.removeLast();
            break;
        }
        case ReportFormat::Html:
            // The page declares UTF-8, keeps the yellow header, and carries no src attribute, so
            // it refers to no other file.
            QVERIFY(bytes.contains("<meta charset=\"utf-8\">"));
            QVERIFY(bytes.contains("background:#ffff00"));
            QVERIFY(!bytes.contains("src="));
            // Qt's HTML parser gives the plain text a browser reader would see, decoding the
            // escaped "&".
            text = QTextDocumentFragment::fromHtml(QString::fromUtf8(bytes)).toPlainText();
            break;
        case ReportFormat::Text: {
            text = QString::fromUtf8(bytes);
            QCOMPARE(text.count('\f'), 1); // between the pages
            const QStringList lines = text.split('\n');
            const auto annLine = std::find_if(lines.begin(), lines.end(),
                                              [](const QString& l) { return l.contains("Ann Lee"); });
            QVERIFY(annLine != lines.end());
            // On Ann's line alone, her car, name, place and average must come in that order, so
            // one racer's columns share one line.
            QCOMPARE(missingInOrder(*annLine, {"12", "Ann Lee", "1", average(3.1234)}), QString());
            break;
        }
        case ReportFormat::Rtf:
            // RTF escapes letters outside ASCII, so reading the bytes as Latin-1 loses nothing
            // that is checked.
            text = QString::fromLatin1(bytes);
            QVERIFY(text.startsWith("{\\rtf1\\ansi"));
            QVERIFY(text.trimmed().endsWith('}'));
            QCOMPARE(text.count('{'), text.count('}'));
            // Under the RTF standard these are twips: the page is 8.5 by 11 inches, the margins
            // are half an inch with 0.7 inch at the bottom, and \qr and \clcbpat give right
            // alignment and a cell background colour.
            for (const char* word : {"\\paperw12240", "\\paperh15840", "\\margl720", "\\margr720",
                                     "\\margt720", "\\margb1008", "\\qr", "\\clcbpat"})
                QVERIFY2(text.contains(word), word);
            // Two pages mean exactly one page break.
            QCOMPARE(text.count("\\page\\par"), 1);
            QVERIFY(text.contains("\\red255\\green255\\blue0;")); // yellow in the colour table
            texts.replace(texts.indexOf(QString::fromUtf8("Zoë Orr & Co")), "Zo\\u235?");
            break;
        }
        // Every format ends with the same in-order search over its texts, adjusted above as each
        // format requires.
        QCOMPARE(missingInOrder(text, texts), QString());
    }

    // A spreadsheet is one table: a single header row, frozen, with each label above its own
    // values, numbers as numbers, whatever the report's bands look like on paper.
    void everyColumnUnderItsLabel_data()
    {
        QTest::addColumn<ReportDocument>("doc");
        QTest::addColumn<Columns>("expected");
        QTest::addColumn<QStringList>("numbers"); // labels whose every value is a number

        const ReportCaptions c = sheetCaptions();
        // The racer list keeps the rows in the order given, with the car number, place and average
        // as number cells.
        QTest::newRow("racer list") << RacerListReport::build(threeRacers(), RacerListOrder::ByCarNumber, c)
                                    << Columns{{"Car #", {"12", "7", "5"}},
                                               {"Name", {"Ann Lee", "Bo Ray", "Cy Abe"}},
                                               {"Den", {"Wolf", "Bear", "Wolf"}},
                                               {"Pack", {"P12", "P7", "P5"}},
                                               {"Place", {"2", "3", "1"}},
                                               {"Average", {"3.1", "3.3", "2.95"}}}
                                    << QStringList{"Car #", "Place", "Average"};

        std::vector<RacerRow> scheduled = threeRacers();
        // Ann and Bo share heat 1 in lanes 1 and 2, and Cy runs heat 2 in lane 1.
        scheduled[0].HEAT = 1, scheduled[0].LANE = 1;
        scheduled[1].HEAT = 1, scheduled[1].LANE = 2;
        scheduled[2].HEAT = 2, scheduled[2].LANE = 1;
        // Name-Misc joins the name and the misc text with " - "; when misc is empty, only a
        // trailing space follows the name.
        QTest::newRow("schedule") << HeatScheduleReport::build(scheduled, 2, c)
                                  << Columns{{"Heat", {"1", "1", "2"}},
                                             {"Lane", {"1", "2", "1"}},
                                             {"Car #", {"12", "7", "5"}},
                                             {"Name-Misc", {"Ann Lee - Blue Bolt", "Bo Ray ", "Cy Abe "}},
                                             {"Den", {"Wolf", "Bear", "Wolf"}}}
                                  << QStringList{"Heat", "Lane", "Car #"};

        // The speed report orders fastest first: Cy 2.95, then Ann 3.1, then Bo 3.3.
        QTest::newRow("speed") << SpeedReport::build(threeRacersResults(), 7, c)
                               << Columns{{"Car #", {"5", "12", "7"}},
                                          {"Name", {"Cy Abe", "Ann Lee", "Bo Ray"}},
                                          {"Place", {"1", "2", "3"}},
                                          {"Average", {"2.95", "3.1", "3.3"}},
                                          {"Heats", {"2", "2", "2"}}}
                               << QStringList{"Car #", "Average", "Heats"};

        // Each Lane-Time cell must hold the first line that laneTimeLines makes from that racer's
        // two heats, for example Cy's 2.9 in lane 1 and 3.0 in lane 2.
        QTest::newRow("detail")
            << DetailReport::build(threeRacersResults(), AverageRecord{}, c)
            << Columns{{"Car #", {"5", "12", "7"}},
                       {"Name", {"Cy Abe", "Ann Lee", "Bo Ray"}},
                       {"Misc", {"", "Blue Bolt", ""}},
                       {"Average", {"2.95", "3.1", "3.3"}},
                       {"Lane-Time",
                        {DetailReport::laneTimeLines({{1, 5, 1, 2.9}, {2, 5, 2, 3.0}}, QLocale::system())
                             .first(),
                         DetailReport::laneTimeLines({{1, 12, 1, 3.05}, {2, 12, 2, 3.15}}, QLocale::system())
                             .first(),
                         DetailReport::laneTimeLines({{1, 7, 1, 3.25}, {2, 7, 2, 3.35}}, QLocale::system())
                             .first()}}}
            << QStringList{"Car #", "Average"};

        std::vector<TeamReportRow> teams;
        const std::vector<RacerRow> r = threeRacers();
        // Wolf, with Cy and Ann, has four runs averaging (2.95 + 3.1) / 2 = 3.025; Bear has Bo
        // alone. Only Wolf is expected to carry TEAMWORK AWARD.
        teams.push_back({TeamRow{"1", "Wolf", 4, 3.025}, r[2]});
        teams.push_back({TeamRow{"1", "Wolf", 4, 3.025}, r[0]});
        teams.push_back({TeamRow{"1", "Bear", 2, 3.3}, r[1]});
        QTest::newRow("team") << TeamReport::build(teams, 1, 1.0, false, c)
                              << Columns{{"Den", {"Wolf", "Wolf", "Bear"}},
                                         {"Award", {"TEAMWORK AWARD", "TEAMWORK AWARD", ""}},
                                         {"Team Avg", {"3.025", "3.025", "3.3"}},
                                         {"Team Runs", {"4", "4", "2"}},
                                         {"Car #", {"5", "12", "7"}},
                                         {"Name", {"Cy Abe", "Ann Lee", "Bo Ray"}},
                                         {"Pack", {"P5", "P12", "P7"}},
                                         {"Average", {"2.95", "3.1", "3.3"}},
                                         {"Overall Place", {"1", "2", "3"}},
                                         {"Team Place", {"1", "2", "1"}}}
                              << QStringList{"Team Avg", "Car #", "Average", "Team Place"};

        // Bo has a heat less, so the awards are provisional: the warning stays above the table.
        Awards::Rows awardRows;
        awardRows.racers = r;
        // Bo now has one heat, and the Bear team row shows one run to match.
        awardRows.racers[1].HEATS_RUN = 1;
        awardRows.teams[0] = {{TeamRow{"1", "Wolf", 4, 3.025}, r[2]},
                              {TeamRow{"1", "Wolf", 4, 3.025}, r[0]},
                              {TeamRow{"1", "Bear", 1, 3.3}, awardRows.racers[1]}};
        Awards::Options awardOptions;
        // Two places per award, with groups taken from the first category, give Overall, Den Bear
        // and Den Wolf rows, and the Den Teamwork row for Wolf at 3.025.
        awardOptions.settings.places = 2;
        awardOptions.settings.grouping = 1;
        awardOptions.categoryNames = c.categoryNames;
        const Awards::Result awards = Awards::compute(awardRows, awardOptions);
        QVERIFY(awards.provisional());
        QTest::newRow("awards")
            << AwardsReport::build(awards, c)
            << Columns{{"Award", {"Overall", "Overall", "Den Bear", "Den Wolf", "Den Wolf", "Den Teamwork"}},
                       {"Place", {"1st", "2nd", "1st", "1st", "2nd", ""}},
                       {"Car #", {"5", "12", "7", "5", "12", ""}},
                       {"Name", {"Cy Abe", "Ann Lee", "Bo Ray", "Cy Abe", "Ann Lee", ""}},
                       {"Team", {"Wolf", "Wolf", "Bear", "Wolf", "Wolf", "Wolf"}},
                       {"Average", {"2.95", "3.1", "3.3", "2.95", "3.1", "3.025"}}}
            << QStringList{"Car #", "Average"};
    }

    void everyColumnUnderItsLabel()
    {
        QFETCH(ReportDocument, doc);
        QFETCH(Columns, expected);
        QFETCH(QStringList, numbers);
        QTemporaryDir dir;
        const QString path = dir.filePath("report.xlsx");
        ReportExporter::write(doc, ReportFormat::Xlsx, path);
        const std::map<QString, Cell> cells = sheetCells(path);

        // The header is the second row, under the title; it stays in view as the rows scroll.
        QString error;
        const QByteArray sheet = ZipReader::read(path, "xl/worksheets/sheet1.xml", &error);
        // The sheet XML is printed if the frozen split under row 2 is missing.
        QVERIFY2(sheet.contains("ySplit=\"2\"") && sheet.contains("state=\"frozen\""), sheet.constData());
        QMap<QString, int> labels;
        // Reads the header row left to right until the first missing cell, mapping each label to
        // its column index; a repeated label keeps its rightmost column.
        for (int col = 0; cells.count(columnName(col) + "2"); ++col)
            labels[cells.at(columnName(col) + "2").value] = col;
        for (const auto& [label, values] : expected) {
            QVERIFY2(labels.contains(label), qPrintable(label + " not among " + labels.keys().join(", ")));
            const QString col = columnName(labels[label]);
            QStringList found;
            // Values start on row 3, under the title and the header; a missing cell counts as an
            // empty value.
            for (int row = 3; row < 3 + values.size(); ++row) {
                const auto cell = cells.find(col + QString::number(row));
                if (cell == cells.end()) {
                    found << QString();
                    continue;
                }
                // Number cells are compared through QString::number, so a stored value with extra
                // floating-point digits, such as one for 2.95, reads as "2.95".
                found << (cell->second.number ? QString::number(cell->second.value.toDouble())
                                              : cell->second.value);
                if (numbers.contains(label))
                    QVERIFY2(cell->second.number, qPrintable(label + ": " + cell->second.value));
            }
            QCOMPARE(found, values);
            // Nothing of the table below its last row.
            QVERIFY2(!cells.count(col + QString::number(3 + values.size())) ||
                         cells.at(col + QString::number(3 + values.size())).value.isEmpty(),
                     qPrintable(label));
        }
    }

    // Plain text has no smaller letters: a name and car name too long for their column go on
    // under themselves, whole, and the columns beside them stay in line.
    void plainTextKeepsItsColumns()
    {
        const std::vector<RacerRow> rows = WidestRace::scheduled(6, 2);
        const QStringList lines = QString::fromUtf8(TextExporter::toText(HeatScheduleReport::build(
                                                        rows, 6, WidestRace::captions(PrinterStyle::Fast))))
                                      .split('\n');
        // A lane from 1 to 6, then a five-digit car number, each after spaces, marks the first
        // line of a racer's entry.
        const QRegularExpression laneLine("^\\s+[1-6]\\s+\\d{5}\\s+");
        qsizetype length = -1;
        size_t racer = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = laneLine.match(lines[i]);
            if (!m.hasMatch())
                continue;
            if (length < 0)
                length = lines[i].size();
            QCOMPARE(lines[i].size(), length); // the three teams end every line at one column
            // The match ends where the name column begins, and continuation lines must start there
            // too.
            const qsizetype nameColumn = m.capturedLength();
            QStringList words = lines[i].mid(nameColumn).split(' ', Qt::SkipEmptyParts);
            // The last three words on the line are the team columns, dropped so that only the name
            // and misc words remain.
            words.resize(words.size() - 3);
            // What follows on lines of its own, indented, continues the name.
            for (++i; i < lines.size() && lines[i].startsWith(' ') && !laneLine.match(lines[i]).hasMatch();
                 ++i) {
                QCOMPARE(lines[i].indexOf(QRegularExpression("\\S")), nameColumn);
                words << lines[i].split(' ', Qt::SkipEmptyParts);
            }
            // Steps back so the outer loop's increment lands on the line that ended the
            // continuation.
            --i;
            // simplified makes the spacing of the full name-and-misc text match words joined by
            // single spaces after wrapping.
            QCOMPARE(words.join(' '), HeatScheduleReport::nameMisc(rows[racer++]).simplified());
        }
        // Every scheduled racer must be found, each exactly once and in order.
        QCOMPARE(racer, rows.size());
    }

    // Runs once for each export format.
    void failureNamesTheFileAndKeepsTheEarlierOne_data() { readBack_data(); }

    void failureNamesTheFileAndKeepsTheEarlierOne()
    {
        QFETCH(ReportFormat, format);
        QTemporaryDir dir;
        // The folder in this path does not exist, so the write must fail with an HkError.
        const QString missing = dir.filePath("no such folder/report." + ReportFormats::suffix(format));
        try {
            ReportExporter::write(smallRace(), format, missing);
            QFAIL("no error for a missing folder");
        } catch (const HkError& e) {
            // The message must show the path with the platform's own separators.
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(missing)), qPrintable(e.message()));
        }

        // Writing again over an earlier file replaces it whole, and leaves nothing else behind.
        const QString path = dir.filePath("report." + ReportFormats::suffix(format));
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // An earlier file of 100000 x's: any of it left behind by the new write would show up as a
        // run of x's.
        earlier.write(QByteArray(100000, 'x'));
        earlier.close();
        ReportExporter::write(smallRace(), format, path);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(!written.readAll().contains(QByteArray(100, 'x')));
        // Hidden files are listed too, so no temporary or backup file may stay beside the report.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"report." + ReportFormats::suffix(format)}));
    }

    void formatNames()
    {
        for (const char* name : {"pdf", "html", "txt", "rtf", "xlsx"})
            QCOMPARE(ReportFormats::suffix(ReportFormats::fromName(name).value()), QString(name));
        QVERIFY(!ReportFormats::fromName("doc"));
        // One file-dialog filter per export format.
        QCOMPARE(ReportFormats::filters().size(), 5);
    }
};

// Generates main, which runs each private slot, feeding the rows of a _data slot to the test of
// the same name.
QTEST_MAIN(TestReportExport)
#include "test_report_export.moc"
