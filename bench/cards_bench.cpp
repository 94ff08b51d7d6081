// 10,000 incident qualification cards into one PDF, as the request does it: the bar-code table
// filled from the application database, then the report process draws the cards (MaxiCode as
// vectors, a second symbol where one does not hold every qualification). Goal: under 60 s and
// under 30 KB a card.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "platform/engine/Engine.h"
#include "reports/IncidentCard.h"
#include "reports/ReportMode.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// Fewer cards (ZEFRA_BENCH_CARDS) and a PDF kept where ZEFRA_BENCH_PDF says, for profiling and
// for comparing pages.
int cardCount()
{
    const int asked = qEnvironmentVariableIntValue("ZEFRA_BENCH_CARDS");
    return asked > 0 ? asked : 10000;
}

bench::DemoInstallation& demo()
{
    static bench::DemoInstallation* d = bench::makeDemoInstallation(cardCount());
    return *d;
}

int fillCards()
{
    platform::engine::Database app = platform::engine::DBEngine::instance().openDatabase(demo().install.applicationMdb);
    platform::engine::Database reports = platform::engine::DBEngine::instance().openDatabase(demo().install.reportsMdb);
    const int cards = zefra::gFillBarCodeTable(app, reports, {}, {});
    reports.close();
    app.close();
    return cards;
}

void BM_FillBarCodeTable(benchmark::State& state)
{
    int cards = 0;
    for (auto _ : state)
        cards = fillCards();
    state.counters["cards"] = cards;
}
BENCHMARK(BM_FillBarCodeTable)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CardsToPdf(benchmark::State& state)
{
    const int cards = fillCards();
    zefra::ReportProcessor processor(zefra::gOpenReportsForReading(demo().install.reportsMdb), QString());
    const QString pdf = qEnvironmentVariableIsEmpty("ZEFRA_BENCH_PDF") ? demo().dir.filePath(QStringLiteral("cards.pdf"))
                                                                        : qEnvironmentVariable("ZEFRA_BENCH_PDF");
    int pages = 0;
    int reports = 0;
    for (auto _ : state) {
        const QVariantMap answer = processor.handle({{QStringLiteral("cmd"), QStringLiteral("open")},
                                                     {QStringLiteral("report"), QStringLiteral("rptIncidentQualCard")},
                                                     {QStringLiteral("pdf"), pdf}},
                                                    [&reports](const QVariantMap&) { return ++reports > 0; });
        pages = answer.value(QStringLiteral("pages")).toInt();
        if (!answer.value(QStringLiteral("ok")).toBool())
            state.SkipWithError(qPrintable(answer.value(QStringLiteral("message")).toString()));
    }
    const double bytes = double(QFileInfo(pdf).size());
    state.counters["cards"] = cards;
    state.counters["pages"] = pages;
    state.counters["progress_reports"] = reports;
    state.counters["pdf_MB"] = bytes / 1e6;
    state.counters["KB_per_card"] = cards > 0 ? bytes / 1024 / cards : 0;
}
BENCHMARK(BM_CardsToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
