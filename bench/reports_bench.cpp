// Reports as the report process produces them.
// - BM_ReportRead/<report>: every report's reading (its rows fetched as the report process fetches
//   them) timed side by side with a raw SQLite statement that fetches the same columns in the same
//   order from the same views; "ratio" is the reading's time over the raw one's. Goal: within 2x.
// - BM_ReportWhole/<report>/unit|all: a report read, laid out and drawn into a PDF, for one unit or
//   for every person, with the raw statement of its rows beside it and the peak memory the run
//   took ("peak_MB", from /proc/self/status VmHWM, reset before each run).
// "cpu_ratio" is the same ratio of this thread's processor time: on a loaded machine, where the
// wall clock counts the waits for a processor too.
// - BM_rptPersonsToPdf, BM_rptPersonsRowsAndLayout: rptPersons for every person.
// The installation: ZEFRA_BENCH_INSTALLATION=<folder> (a grown one, ../shared/data/scale, read only),
// else a demo installation of ZEFRA_BENCH_PERSONS persons (20,000). The unit: ZEFRA_BENCH_UNIT
// (a State-NWCG; default the one with the most persons).
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "platform/engine/Connection.h"
#include "platform/reports/ReportOutput.h"
#include "reports/NeedsReportRows.h"
#include "reports/ReportDefinitions.h"
#include "reports/ReportMode.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <string>

namespace {

namespace eng = platform::engine;
namespace rpt = platform::reports;

struct Installation {
    QString applicationMdb;
    QString reportsMdb;
    QString unit;
    QString scratch; // where PDFs go
};

const Installation& installation()
{
    static const Installation made = [] {
        Installation i;
        const QString folder = qEnvironmentVariable("ZEFRA_BENCH_INSTALLATION");
        if (!folder.isEmpty()) {
            i.applicationMdb = QDir(folder).filePath(QStringLiteral("Zefra.mdb"));
            i.reportsMdb = QDir(folder).filePath(QStringLiteral("Zefra_Rpts.mdb"));
            i.scratch = QDir::tempPath();
        } else {
            const int persons = qEnvironmentVariableIsSet("ZEFRA_BENCH_PERSONS") ? qEnvironmentVariableIntValue("ZEFRA_BENCH_PERSONS")
                                                                                  : 20000;
            bench::DemoInstallation* demo = bench::makeDemoInstallation(persons);
            i.applicationMdb = demo->install.applicationMdb;
            i.reportsMdb = demo->install.reportsMdb;
            i.scratch = demo->dir.path();
        }
        i.unit = qEnvironmentVariable("ZEFRA_BENCH_UNIT");
        if (i.unit.isEmpty()) {
            eng::Database db = zefra::gOpenReportsForReading(i.reportsMdb);
            eng::Recordset rs = db.openRecordset(
                eng::SqlFragment("SELECT p_state_nwcg FROM rptPersons GROUP BY p_state_nwcg ORDER BY count(*) DESC LIMIT 1"),
                eng::dbOpenForwardOnly);
            i.unit = rs.eof() ? QString() : rs.value(0).toString();
        }
        return i;
    }();
    return made;
}

// A raw connection to the same data: the reports database with the application database attached
// and the report views over them, as the reports connection sees them through its links.
class RawReports {
public:
    RawReports()
    {
        const Installation& i = installation();
        sqlite3_open_v2(i.reportsMdb.toUtf8().constData(), &mDb, eng::detail::openFlags(true), nullptr);
        eng::detail::applySettings(mDb, 5000);
        const std::string attach = "ATTACH DATABASE 'file:" + i.applicationMdb.toStdString() + "?mode=ro' AS app";
        sqlite3_exec(mDb, attach.c_str(), nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(mDb, "clock_today", 0, SQLITE_UTF8, nullptr, [](sqlite3_context* c, int, sqlite3_value**) {
            sqlite3_result_text(c, QDate::currentDate().toString(Qt::ISODate).toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }, nullptr, nullptr, nullptr);
        QFile views(QStringLiteral(":/schema/report_views.sql"));
        views.open(QIODevice::ReadOnly);
        char* error = nullptr;
        if (sqlite3_exec(mDb, views.readAll().constData(), nullptr, nullptr, &error) != SQLITE_OK)
            std::fprintf(stderr, "report views: %s\n", error);
        sqlite3_free(error);
    }
    ~RawReports() { sqlite3_close(mDb); }
    RawReports(const RawReports&) = delete;
    RawReports& operator=(const RawReports&) = delete;

    bool hasColumn(const QString& view, const char* column)
    {
        const std::string sql = "SELECT 1 FROM pragma_table_info('" + view.toStdString() + "') WHERE name = '" + column + "'";
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(mDb, sql.c_str(), -1, &s, nullptr);
        const bool found = sqlite3_step(s) == SQLITE_ROW;
        sqlite3_finalize(s);
        return found;
    }

    // Steps through the statement reading every column of every row: the rows it fetched, -1 on error.
    qint64 fetch(const eng::SqlFragment& statement, qint64* bytes)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(mDb, statement.text().toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(mDb));
            return -1;
        }
        const QVariantList values = statement.values();
        std::vector<QByteArray> texts;
        for (int v = 0; v < values.size(); ++v) {
            texts.push_back(values.at(v).toString().toUtf8());
            sqlite3_bind_text(s, v + 1, texts.back().constData(), int(texts.back().size()), SQLITE_STATIC);
        }
        qint64 rows = 0;
        const int n = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER: *bytes += sqlite3_column_int64(s, c) & 1; break;
                case SQLITE_FLOAT: *bytes += sqlite3_column_double(s, c) > 0; break;
                case SQLITE_NULL: break;
                default: *bytes += sqlite3_column_bytes(s, c) + (sqlite3_column_text(s, c) ? 0 : 1); break;
                }
            }
        }
        sqlite3_finalize(s);
        return rows;
    }

private:
    sqlite3* mDb = nullptr;
};

RawReports& raw()
{
    static RawReports* r = new RawReports;
    return *r;
}

// The unit's condition for a report whose rows name a unit; none for the others (and with `all`).
eng::SqlFragment unitCondition(const rpt::ReportDefinition& def, bool all)
{
    if (all)
        return {};
    for (const char* column : {"p_state_nwcg", "tn_state_nwcg"})
        if (raw().hasColumn(def.recordSource, column))
            return eng::SqlFragment(QStringLiteral("%1 = ?").arg(QLatin1String(column)), {installation().unit});
    return {};
}

// The raw statement: the report's fields, in the report's order, from its view.
eng::SqlFragment rawStatement(const rpt::ReportDefinition& def, const eng::SqlFragment& where)
{
    QStringList fields;
    for (const QString& f : rpt::reportFields(def))
        fields << eng::quoteIdentifier(f);
    QStringList order;
    for (const QString& f : (def.sectionBy.isEmpty() ? QStringList() : QStringList{def.sectionBy}) + def.groupBy + def.orderBy)
        order << eng::quoteIdentifier(f);
    eng::SqlFragment sql(QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                         eng::quoteIdentifier(def.recordSource));
    if (!where.isEmpty())
        sql += eng::SqlFragment(" WHERE (") + where + eng::SqlFragment(")");
    if (!order.isEmpty())
        sql.append(QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")));
    return sql;
}

double seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// This thread's processor time in seconds: on a loaded machine the time the work itself took,
// without the time it waited for a processor.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A memory line of /proc/self/status ("VmHWM:", "VmRSS:"), in MB.
double statusMB(const char* name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0)
            return std::stod(line.substr(std::char_traits<char>::length(name))) / 1024.0;
    return 0;
}
// The process's peak resident memory since the last reset, in MB; resetting it starts a new peak.
double peakMB() { return statusMB("VmHWM:"); }
double residentMB() { return statusMB("VmRSS:"); }
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_ReportRead(benchmark::State& state, const QString& name)
{
    const rpt::ReportDefinition* def = zefra::gReportDefinition(name);
    eng::Database db = zefra::gOpenReportsForReading(installation().reportsMdb);
    const eng::SqlFragment where = unitCondition(*def, false);
    const eng::SqlFragment statement = rawStatement(*def, where);
    double rawTime = 0, readTime = 0, rawCpu = 0, readCpu = 0;
    qint64 rows = 0, bytes = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        double cpu = cpuSeconds();
        rows = raw().fetch(statement, &bytes);
        rawTime += seconds(t);
        rawCpu += cpuSeconds() - cpu;
        t.restart();
        cpu = cpuSeconds();
        const rpt::ReportRows read = rpt::fetchRows(db, *def, where);
        const double took = seconds(t);
        readCpu += cpuSeconds() - cpu;
        readTime += took;
        state.SetIterationTime(took);
        if (read.size() != rows)
            state.SkipWithError("the raw statement's rows differ from the report's");
    }
    state.counters["rows"] = double(rows);
    state.counters["raw_ms"] = rawTime * 1000 / double(state.iterations());
    state.counters["ratio"] = rawTime > 0 ? readTime / rawTime : 0;
    state.counters["cpu_ratio"] = rawCpu > 0 ? readCpu / rawCpu : 0;
}

void BM_ReportWhole(benchmark::State& state, const QString& name, bool all)
{
    const rpt::ReportDefinition* def = zefra::gReportDefinition(name);
    zefra::ReportProcessor processor(zefra::gOpenReportsForReading(installation().reportsMdb), QString());
    const eng::SqlFragment where = unitCondition(*def, all);
    const eng::SqlFragment statement = rawStatement(*def, where);
    const QString pdf = QDir(installation().scratch).filePath(name + QStringLiteral("-bench.pdf"));
    double rawTime = 0, wholeTime = 0, rawCpu = 0, wholeCpu = 0, peak = 0;
    qint64 rows = 0, bytes = 0;
    int pages = 0;
    const double base = residentMB();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        double cpu = cpuSeconds();
        rows = raw().fetch(statement, &bytes);
        rawTime += seconds(t);
        rawCpu += cpuSeconds() - cpu;
        resetPeak();
        t.restart();
        cpu = cpuSeconds();
        const QVariantMap answer = processor.handle({{QStringLiteral("cmd"), QStringLiteral("open")},
                                                     {QStringLiteral("report"), name},
                                                     {QStringLiteral("where"), where.text()},
                                                     {QStringLiteral("values"), where.values()},
                                                     {QStringLiteral("pdf"), pdf}},
                                                    {});
        const double took = seconds(t);
        wholeCpu += cpuSeconds() - cpu;
        wholeTime += took;
        peak = std::max(peak, peakMB());
        state.SetIterationTime(took);
        pages = answer.value(QStringLiteral("pages")).toInt();
        if (!answer.value(QStringLiteral("ok")).toBool())
            state.SkipWithError(qPrintable(answer.value(QStringLiteral("message")).toString()));
    }
    QFile::remove(pdf);
    state.counters["rows"] = double(rows);
    state.counters["pages"] = pages;
    state.counters["raw_ms"] = rawTime * 1000 / double(state.iterations());
    state.counters["ratio"] = rawTime > 0 ? wholeTime / rawTime : 0;
    state.counters["cpu_ratio"] = rawCpu > 0 ? wholeCpu / rawCpu : 0;
    state.counters["cpu_s"] = wholeCpu;
    state.counters["base_MB"] = base;
    state.counters["peak_MB"] = peak;
}

void BM_rptPersonsToPdf(benchmark::State& state)
{
    zefra::ReportProcessor processor(zefra::gOpenReportsForReading(installation().reportsMdb), QString());
    const QString pdf = QDir(installation().scratch).filePath(QStringLiteral("rptPersons.pdf"));
    int pages = 0;
    for (auto _ : state) {
        const QVariantMap answer = processor.handle({{QStringLiteral("cmd"), QStringLiteral("open")},
                                                     {QStringLiteral("report"), QStringLiteral("rptPersons")},
                                                     {QStringLiteral("pdf"), pdf}},
                                                    {});
        pages = answer.value(QStringLiteral("pages")).toInt();
        if (!answer.value(QStringLiteral("ok")).toBool())
            state.SkipWithError(qPrintable(answer.value(QStringLiteral("message")).toString()));
    }
    state.counters["pages"] = pages;
    state.counters["pdf_MB"] = double(QFileInfo(pdf).size()) / 1e6;
    QFile::remove(pdf);
}

// The same rows read and laid out without drawing: the share of the database and the pagination.
void BM_rptPersonsRowsAndLayout(benchmark::State& state)
{
    eng::Database db = zefra::gOpenReportsForReading(installation().reportsMdb);
    const rpt::ReportDefinition* def = zefra::gReportDefinition(QStringLiteral("rptPersons"));
    for (auto _ : state) {
        rpt::ReportDocument doc(*def, rpt::fetchRows(db, *def, {}), QDate::currentDate());
        benchmark::DoNotOptimize(doc.pageCount());
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (const QString& name : zefra::gReportNames()) {
        // Reports whose rows are made for each request have no view to read: needs_reports_bench times them.
        if (zefra::gbReport_HasRowsStatement(name))
            continue;
        benchmark::RegisterBenchmark(("BM_ReportRead/" + name.toStdString()).c_str(), BM_ReportRead, name)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    for (const bool all : {false, true})
        benchmark::RegisterBenchmark(("BM_ReportWhole/rptPersonsQual/" + std::string(all ? "all" : "unit")).c_str(),
                                     BM_ReportWhole, QStringLiteral("rptPersonsQual"), all)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::RegisterBenchmark("BM_rptPersonsToPdf", BM_rptPersonsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("BM_rptPersonsRowsAndLayout", BM_rptPersonsRowsAndLayout)->Unit(benchmark::kMillisecond)->Iterations(3);
    return bench::runWindowBenchmarks(argc, argv);
}
