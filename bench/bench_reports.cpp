// P6: the racer list of a 2000-racer race to PDF (the query, the band layout and the painting),
// as a ratio to the floor measured beside it in the same run: the same text lines written to a
// QPdfWriter with no layout at all, one line under the other, in the same typeface and pages.

#include "BenchSupport.h"

#include "reports/PainterRenderer.h"
#include "reports/ReportCatalog.h"
#include "reports/ReportTypeface.h"
#include "store/RaceStore.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

namespace {

struct BenchRace : GeneratedRace
{
    BenchRace() : GeneratedRace(RaceShape{}) {}
    static BenchRace& get()
    {
        static BenchRace race;
        return race;
    }
};

ReportCaptions captions()
{
    return ReportCatalog::captions("Bench", 2, 1, {"Den", "Pack", "Rank"}, PrinterStyle::Fast);
}

ReportDocument racerList(const RaceStore& store)
{
    ReportOptions options;
    return ReportCatalog::build(ReportKind::CarNumber, store, captions(), options);
}

// Each page's texts, one string a printed line.
std::vector<QStringList> pageLines(const ReportDocument& doc)
{
    std::vector<QStringList> out;
    for (const ReportPage& page : doc.pages) {
        QStringList lines;
        for (const PrintedBand& band : page.bands)
            for (const auto& line : band.lines()) {
                QStringList texts;
                for (const ReportItem* item : line)
                    texts << item->text;
                lines << texts.join("  ");
            }
        out.push_back(lines);
    }
    return out;
}

// The floor: the lines drawn top-down, a page at a time, nothing measured or placed.
void writeLines(const std::vector<QStringList>& pages, QIODevice* device)
{
    QPdfWriter writer(device);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    QPainter painter(&writer);
    painter.setFont(QFont(ReportTypeface::font(12), &writer));
    const qreal scale = writer.logicalDpiY() / 72.0;
    const qreal step = 18 * scale;
    for (size_t p = 0; p < pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        qreal y = step;
        for (const QString& line : pages[p]) {
            painter.drawText(QPointF(0, y), line);
            y += step;
        }
    }
}

void BM_RacerListPdf(benchmark::State& state)
{
    RaceStore& store = BenchRace::get().store();
    const std::vector<QStringList> lines = pageLines(racerList(store));
    double floorTotal = 0, opTotal = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        QBuffer floorOut;
        floorOut.open(QIODevice::WriteOnly);
        floorTotal += timed([&] { writeLines(lines, &floorOut); });
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const double s = timed([&] { PainterRenderer::writePdf(racerList(store), &out); });
        opTotal += s;
        bytes = out.size();
        state.SetIterationTime(s);
    }
    reportAgainstFloor(state, opTotal, floorTotal);
    state.counters["racers"] = store.racerCount();
    state.counters["pages"] = double(lines.size());
    state.counters["pdf_kb"] = double(bytes) / 1024;
}

// The awards of the same race, every racer with places in its den: read from the store (one
// query a table) and worked out, then laid out as the awards sheet and as certificates.
void BM_Awards(benchmark::State& state)
{
    RaceStore& store = BenchRace::get().store();
    AwardSettings choices;
    choices.places = 3;
    choices.grouping = 1;
    store.storeAwardSettings(choices);
    const ReportKind kind = state.range(0) == 0 ? ReportKind::Awards : ReportKind::Certificates;
    ReportOptions options;
    size_t pages = 0;
    for (auto _ : state) {
        const ReportDocument doc = ReportCatalog::build(kind, store, captions(), options);
        pages = doc.pages.size();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["racers"] = store.racerCount();
    state.counters["pages"] = double(pages);
}

} // namespace

BENCHMARK(BM_Awards)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RacerListPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv)
{
    // Fonts and the PDF painter need a GUI application, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
