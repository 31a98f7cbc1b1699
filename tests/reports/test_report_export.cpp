#include "ZipReader.h"
#include "core/HkError.h"
#include "reports/RacerListReport.h"
#include "reports/ReportExporter.h"
#include "reports/ReportTypeface.h"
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
    std::vector<RacerRow> rows{racerWithResult(12, "Ann", "Lee", true, 3.1234, "1"),
                               racerWithResult(7, "Bo", "Ray", false, 0, ""),
                               racerWithResult(8, QString::fromUtf8("Zoë"), "Orr & Co", true, 3.5, "2")};
    for (int i = 0; i < 40; ++i)
        rows.push_back(racerWithResult(100 + i, "Fill", QString::number(i), true, 4, "3"));
    ReportCaptions c;
    c.raceName = "Spring";
    c.QRLSetPeriod = "Set 1  Period 1";
    c.categoryNames = {"Den", "Pack", "Rank"};
    c.printedAt = QDateTime(QDate(2024, 3, 9), QTime(14, 5));
    return RacerListReport::build(rows, RacerListOrder::ByCarNumber, c);
}

QString average(double v)
{
    return QLocale::system().toString(v, 'f', 4);
}

// The texts a reader should find, in this order.
QStringList expectedTexts()
{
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
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return "MISSING " + tool;
    QProcess p;
    p.start(exe, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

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
    for (const auto& [ref, cell] : cells)
        if (cell.value == value)
            return ref;
    return {};
}

QString rowOf(const QString& ref)
{
    return QString(ref).remove(QRegularExpression("^[A-Z]+"));
}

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
        const QString path = dir.filePath("report." + ReportFormats::suffix(format));
        const ReportDocument doc = smallRace();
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
            const QString family = ReportTypeface::family().remove(' ');
            QVERIFY2(fonts.contains(family) && fonts.contains(" yes "), qPrintable(fonts));
            break;
        }
        case ReportFormat::Xlsx: {
            const std::map<QString, Cell> cells = sheetCells(path);
            QVERIFY(!cells.empty());
            const QString ann = find(cells, "Ann Lee");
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
            QVERIFY2(styles.contains("formatCode=\"#0.0000\""), qPrintable(error));
            QVERIFY(styles.contains("FFFFFF00")); // the yellow header
            // Texts in row order, each row left to right.
            std::map<std::pair<int, QString>, QString> ordered;
            for (const auto& [ref, cell] : cells)
                ordered[{rowOf(ref).toInt(), QString(ref).remove(rowOf(ref)).rightJustified(3)}] = cell.value;
            for (const auto& [key, value] : ordered)
                text += value + '\n';
            texts.replace(texts.indexOf(average(3.1234)), "3.1234");
            texts.replace(texts.indexOf(average(3.5)), "3.5");
            break;
        }
        case ReportFormat::Html:
            QVERIFY(bytes.contains("<meta charset=\"utf-8\">"));
            QVERIFY(bytes.contains("background:#ffff00"));
            QVERIFY(!bytes.contains("src="));
            text = QTextDocumentFragment::fromHtml(QString::fromUtf8(bytes)).toPlainText();
            break;
        case ReportFormat::Text: {
            text = QString::fromUtf8(bytes);
            QCOMPARE(text.count('\f'), 1); // between the pages
            const QStringList lines = text.split('\n');
            const auto annLine = std::find_if(lines.begin(), lines.end(),
                                              [](const QString& l) { return l.contains("Ann Lee"); });
            QVERIFY(annLine != lines.end());
            QCOMPARE(missingInOrder(*annLine, {"12", "Ann Lee", "1", average(3.1234)}), QString());
            break;
        }
        case ReportFormat::Rtf:
            text = QString::fromLatin1(bytes);
            QVERIFY(text.startsWith("{\\rtf1\\ansi"));
            QVERIFY(text.trimmed().endsWith('}'));
            QCOMPARE(text.count('{'), text.count('}'));
            for (const char* word : {"\\paperw12240", "\\paperh15840", "\\margl720", "\\margr720",
                                     "\\margt720", "\\margb1008", "\\qr", "\\clcbpat"})
                QVERIFY2(text.contains(word), word);
            QCOMPARE(text.count("\\page\\par"), 1);
            QVERIFY(text.contains("\\red255\\green255\\blue0;")); // yellow in the colour table
            texts.replace(texts.indexOf(QString::fromUtf8("Zoë Orr & Co")), "Zo\\u235?");
            break;
        }
        QCOMPARE(missingInOrder(text, texts), QString());
    }

    void failureNamesTheFileAndKeepsTheEarlierOne_data() { readBack_data(); }

    void failureNamesTheFileAndKeepsTheEarlierOne()
    {
        QFETCH(ReportFormat, format);
        QTemporaryDir dir;
        const QString missing = dir.filePath("no such folder/report." + ReportFormats::suffix(format));
        try {
            ReportExporter::write(smallRace(), format, missing);
            QFAIL("no error for a missing folder");
        } catch (const HkError& e) {
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(missing)), qPrintable(e.message()));
        }

        // Writing again over an earlier file replaces it whole, and leaves nothing else behind.
        const QString path = dir.filePath("report." + ReportFormats::suffix(format));
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(QByteArray(100000, 'x'));
        earlier.close();
        ReportExporter::write(smallRace(), format, path);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(!written.readAll().contains(QByteArray(100, 'x')));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"report." + ReportFormats::suffix(format)}));
    }

    void formatNames()
    {
        for (const char* name : {"pdf", "html", "txt", "rtf", "xlsx"})
            QCOMPARE(ReportFormats::suffix(ReportFormats::fromName(name).value()), QString(name));
        QVERIFY(!ReportFormats::fromName("doc"));
        QCOMPARE(ReportFormats::filters().size(), 5);
    }
};

QTEST_MAIN(TestReportExport)
#include "test_report_export.moc"
