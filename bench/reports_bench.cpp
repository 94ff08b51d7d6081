// rptPersons for 20,000 persons written to a PDF file, as the report process does it: the rows read
// from the report view on the read-only reports connection, laid out and drawn. Goal: under 5 s.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "platform/reports/ReportOutput.h"
#include "reports/ReportDefinitions.h"
#include "reports/ReportMode.h"

namespace {

constexpr int kPersons = 20000;

bench::DemoInstallation& demo()
{
    static bench::DemoInstallation* d = bench::makeDemoInstallation(kPersons);
    return *d;
}

void BM_rptPersonsToPdf(benchmark::State& state)
{
    zefra::ReportProcessor processor(zefra::gOpenReportsForReading(demo().install.reportsMdb), QString());
    const QString pdf = demo().dir.filePath(QStringLiteral("rptPersons.pdf"));
    int pages = 0;
    for (auto _ : state) {
        const QVariantMap answer = processor.handle({{QStringLiteral("cmd"), QStringLiteral("open")},
                                                     {QStringLiteral("report"), QStringLiteral("rptPersons")},
                                                     {QStringLiteral("pdf"), pdf}});
        pages = answer.value(QStringLiteral("pages")).toInt();
        if (!answer.value(QStringLiteral("ok")).toBool())
            state.SkipWithError(qPrintable(answer.value(QStringLiteral("message")).toString()));
    }
    state.counters["pages"] = pages;
    state.counters["pdf_MB"] = double(QFileInfo(pdf).size()) / 1e6;
}
BENCHMARK(BM_rptPersonsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows read and laid out without drawing: the share of the database and the pagination.
void BM_rptPersonsRowsAndLayout(benchmark::State& state)
{
    platform::engine::Database db = zefra::gOpenReportsForReading(demo().install.reportsMdb);
    const platform::reports::ReportDefinition* def = zefra::gReportDefinition(QStringLiteral("rptPersons"));
    for (auto _ : state) {
        platform::reports::ReportDocument doc(*def, platform::reports::fetchRows(db, *def, {}), QDate::currentDate());
        benchmark::DoNotOptimize(doc.pageCount());
    }
}
BENCHMARK(BM_rptPersonsRowsAndLayout)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
