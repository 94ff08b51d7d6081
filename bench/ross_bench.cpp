// The ROSS XML of a group of 20,000 persons: the unit's person list, the short-id check, the
// document with every qualifying record streamed into the file in windows-1252. The goal is under 3 s.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "exchange/RossExport.h"
#include "foundation/OrgFilterPanel.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

namespace eng = platform::engine;
namespace xch = zefra::exchange;

constexpr int kRossPersons = 20000;

// The application database of the group: ROSS_BENCH_MDB names one prepared by an earlier run (made
// there when missing), so that a profiler can watch the export alone.
QString groupDatabase()
{
    static const QString path = [] {
        const QString kept = qEnvironmentVariable("ROSS_BENCH_MDB");
        if (!kept.isEmpty() && QFileInfo::exists(kept))
            return kept;
        static std::unique_ptr<bench::DemoInstallation> made(bench::makeDemoInstallation(kRossPersons));
        // Every person of the demo gets one current record of a position anybody is fit for, so
        // that the group is the whole installation.
        eng::Database db = eng::DBEngine::instance().openDatabase(made->install.applicationMdb);
        db.execute(eng::SqlFragment("INSERT OR IGNORE INTO tbl_zefra_jobs_skills (job_code, job_risk_type, job_title, "
                                    "job_fitness_requirement) SELECT 'BENCH', job_risk_type, 'Bench', 'N' "
                                    "FROM tbl_zefra_jobs_skills LIMIT 1"));
        db.execute(eng::SqlFragment("INSERT OR IGNORE INTO tbl_zefra_persons_quals (pq_person_id, pq_qual_type, pq_qual_code, "
                                    "pq_qual_risk_type, pq_effective_date, pq_expiration_date) SELECT p_person_id, 'JOB', "
                                    "'BENCH', (SELECT job_risk_type FROM tbl_zefra_jobs_skills WHERE job_code = 'BENCH'), "
                                    "'2020-01-01', '2099-01-01' FROM tbl_zefra_persons"));
        db.close();
        if (!kept.isEmpty())
            QFile::copy(made->install.applicationMdb, kept);
        return made->install.applicationMdb;
    }();
    return path;
}

void BM_RossGroupXml(benchmark::State& state)
{
    eng::Database db = eng::DBEngine::instance().openDatabase(groupDatabase());
    QTemporaryDir work;
    const QString file = work.filePath(QStringLiteral("zefra_CODC_ross.xml"));
    xch::RossExportOptions options;
    options.dispatchOrg = QStringLiteral("CODC");
    options.providingOrg = QStringLiteral("COBLM");
    options.partial = true;
    options.interfaceVersion = 5;
    options.letters = xch::gsRoss_DefaultLetters();
    const zefra::OrgUnitChoice everybody{QStringLiteral("*"),
                                         {QStringLiteral("(Wildcard)"), QStringLiteral("(Wildcard)"),
                                          QStringLiteral("(Wildcard)"), QStringLiteral("(Wildcard)")}};
    for (auto _ : state) {
        QElapsedTimer phase;
        phase.start();
        const QDateTime now = platform::runtime::Clock::now();
        QStringList ids;
        for (const xch::RossPerson& p : xch::gRoss_PersonList(db, eng::SqlFragment(" AND ") + zefra::gsOrgUnit_ChoiceCondition(everybody), now))
            ids << p.personId;
        if (!xch::gRoss_ShortIds(db, ids, options.levels, now).isEmpty())
            state.SkipWithError("short ids in the demo");
        state.counters["list_ms"] = static_cast<double>(phase.restart());
        const xch::RossWritten doc = xch::gRoss_WriteDocumentFile(file, db, ids, options, now);
        state.counters["file_ms"] = static_cast<double>(phase.restart());
        state.counters["persons"] = static_cast<double>(doc.rows);
        state.counters["certifications"] = static_cast<double>(doc.certifications);
    }
    db.close();
}
BENCHMARK(BM_RossGroupXml)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
