// Post Experience on a demo installation of 100,000 persons (about a million qualification rows):
// one experience row posted to 500 persons, each row written as the experience grid writes it and
// followed by the currency update and check, the row and its updates in one transaction; against the
// raw SQLite statements doing the same reads and writes.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "certifications/CurrencyService.h"
#include "foundation/AppDatabase.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "platform/engine/Connection.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"

#include <QStringList>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

namespace eng = platform::engine;

// Measures the cost of posting one experience row to many persons, once through the engine and the
// currency service and once as hand-written SQL. Both benchmarks take the ids from persons() and a
// new incident for each round, then go person by person: begin, insert the row, extend the
// expiration dates, check, commit. A round therefore holds one commit for each person. demo() has
// to run first, since the ids and incidents go through zefra::gdbApplication.
constexpr int kPersons = 100000;
constexpr int kPosted = 500;
const QString kJob = QStringLiteral("ENGB"); // keeps FFT1 and FFT2 current
// The raw benchmark spells out ENGB and WF in its SQL, and newIncident() spells out WF, so a
// change to kJob or kRisk has to be made there as well.
const QString kRisk = QStringLiteral("WF");

bench::DemoInstallation& demo() { return bench::openDemoAsAdmin(kPersons); }

// Persons holding a current qualification in the posted position: every update writes.
const QStringList& persons()
{
    // The query runs once and its list is kept, so postings that move expiration dates cannot
    // change who is posted to, and both benchmarks handle the same persons in the same order.
    static const QStringList ids = [] {
        QStringList out;
        eng::Recordset rs = zefra::gdbApplication.openRecordset(
            eng::SqlFragment("SELECT pq_person_id FROM tbl_zefra_persons_quals WHERE pq_qual_type = 'JOB' "
                             "AND pq_qual_code = ? AND pq_qual_risk_type = ? AND pq_expiration_date > ? "
                             "ORDER BY pq_person_id LIMIT ?",
                             {kJob, kRisk, QDate::currentDate(), kPosted}),
            eng::dbOpenSnapshot);
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(0).toString();
        return out;
    }();
    return ids;
}

// A fresh incident for each round, so that each round writes new rows.
QString newIncident()
{
    static int round = 0;
    const QString number = QStringLiteral("BENCH-%1").arg(++round, 6, 10, QLatin1Char('0'));
    zefra::gdbApplication.execute(eng::SqlFragment(
        "INSERT INTO tbl_zefra_incidents (incident_no, incident_name, incident_risk_type, incident_start_date) "
        "VALUES (?, 'Bench Fire', 'WF', ?)",
        {number, QDate::currentDate().addDays(-3)}));
    return number;
}

void BM_PostExperienceTo500(benchmark::State& state)
{
    demo();
    const QStringList& ids = persons();
    const QDate date = QDate::currentDate().addDays(-3);
    for (auto _ : state) {
        state.PauseTiming();
        const QString incident = newIncident();
        state.ResumeTiming();
        // The experience grid's recordset, as the screen opens it for the incident.
        eng::Recordset rs = zefra::gdbApplication.openRecordset(eng::SqlFragment(
            "SELECT * FROM tbl_zefra_persons_experience WHERE pe_incident_no = ? ORDER BY pe_experience_date DESC",
            {incident}));
        bool warned = false;
        eng::Workspace ws = zefra::gdbApplication.workspace();
        for (const QString& id : ids) {
            // One timestamp serves the row's created and modified dates, the currency update and
            // the check, so they agree within a person.
            const QDateTime now = platform::runtime::Clock::now();
            ws.beginTrans(); // the row and the dates it extends, as the screen saves them
            rs.addNew();
            rs.setValue(QStringLiteral("pe_person_id"), id);
            rs.setValue(QStringLiteral("pe_exp_type"), QStringLiteral("JOB"));
            rs.setValue(QStringLiteral("pe_job_code"), kJob);
            rs.setValue(QStringLiteral("pe_job_risk_type"), kRisk);
            rs.setValue(QStringLiteral("pe_incident_no"), incident);
            rs.setValue(QStringLiteral("pe_experience_date"), date);
            rs.setValue(QStringLiteral("pe_evaluation"), QStringLiteral("S"));
            rs.setValue(QStringLiteral("pe_created_by"), zefra::gsUser_Id);
            rs.setValue(QStringLiteral("pe_created_date"), now);
            rs.setValue(QStringLiteral("pe_modified_by"), zefra::gsUser_Id);
            rs.setValue(QStringLiteral("pe_modified_date"), now);
            rs.update();
            const zefra::ExperienceFacts facts{id, QStringLiteral("JOB"), kJob, kRisk, QStringLiteral("S"), date};
            const auto r = zefra::gCurrency_Update(zefra::gdbApplication, facts, warned, zefra::gsUser_Id, now);
            benchmark::DoNotOptimize(r.rowsWritten);
            benchmark::DoNotOptimize(zefra::gbCurrency_HoldsCurrent(zefra::gdbApplication, facts, now.date()));
            ws.commitTrans();
        }
    }
}
// The number of rounds is fixed because each one leaves an incident and up to 500 experience rows
// behind; a count chosen by the library would let the tables grow by an unknown amount.
BENCHMARK(BM_PostExperienceTo500)->Unit(benchmark::kMillisecond)->Iterations(3);

// A prepared statement that is finalized at the end of its scope, which has to come before
// sqlite3_close(), as that refuses to close while statements remain. text() returns the statement
// itself, so bindings, numbered from 1, and run() can be chained.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt& text(int i, const std::string& v)
    {
        sqlite3_bind_text(s, i, v.c_str(), -1, SQLITE_TRANSIENT);
        return *this;
    }
    void run()
    {
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        // SQLite refuses new values on a statement that was stepped and not reset, so this readies
        // it for the next person. The old bindings survive the reset, and a caller has to set each
        // value that changes.
        sqlite3_reset(s);
    }
};

void BM_RawPostExperienceTo500(benchmark::State& state)
{
    demo();
    std::vector<std::string> ids;
    for (const QString& id : persons())
        ids.push_back(id.toStdString());
    sqlite3* db = nullptr;
    sqlite3_open_v2(demo().install.applicationMdb.toUtf8().constData(), &db, eng::detail::openFlags(false), nullptr);
    eng::detail::applySettings(db, 5000);
    const std::string date = QDate::currentDate().addDays(-3).toString(Qt::ISODate).toStdString();
    // Three days back, then three years on; from 29 February Qt goes to 28 February. Dates in ISO
    // form sort as text in order of time, which the <= of the update relies on.
    const std::string newDate = QDate::currentDate().addDays(-3).addYears(3).toString(Qt::ISODate).toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        const std::string incident = newIncident().toStdString();
        state.ResumeTiming();
        {
            // The statements are compiled once in each round, inside the timing, and reused for
            // every person.
            Stmt insert(db, "INSERT INTO tbl_zefra_persons_experience (pe_person_id, pe_exp_type, pe_job_code, "
                            "pe_job_risk_type, pe_incident_no, pe_experience_date, pe_evaluation, pe_created_by, "
                            "pe_created_date, pe_modified_by, pe_modified_date) VALUES (?, 'JOB', 'ENGB', 'WF', ?, ?, 'S', "
                            "'admin', datetime('now'), 'admin', datetime('now'))");
            Stmt begin(db, "BEGIN IMMEDIATE");
            Stmt commit(db, "COMMIT");
            Stmt period(db, "SELECT job_cert_period FROM tbl_zefra_jobs_skills WHERE job_code = 'ENGB' AND job_risk_type = 'WF'");
            Stmt own(db, "SELECT pq_expiration_date FROM tbl_zefra_persons_quals WHERE pq_person_id = ? AND "
                         "pq_qual_type = 'JOB' AND pq_qual_code = 'ENGB' AND pq_qual_risk_type = 'WF'");
            // The last condition keeps a qualification from being shortened: a later date stays.
            // An equal date is written again, so rounds after the first still cost a write.
            Stmt update(db, "UPDATE tbl_zefra_persons_quals SET pq_expiration_date = ?, pq_modified_date = datetime('now'), "
                            "pq_modified_by = 'admin' WHERE pq_person_id = ? AND pq_qual_type = 'JOB' AND pq_qual_code = ? "
                            "AND pq_qual_risk_type = 'WF' AND pq_expiration_date <= ?");
            // Finds the person's qualifications that experience in ENGB keeps current. The LEFT
            // JOIN keeps one whose position has no row in tbl_zefra_jobs_skills, with a null
            // period.
            Stmt related(db, "SELECT q.pq_qual_code, q.pq_expiration_date, j.job_cert_period FROM tbl_zefra_persons_quals q "
                             "JOIN tbl_zefra_jobs_currency c ON c.jc_job_code = q.pq_qual_code AND c.jc_risk_type = "
                             "q.pq_qual_risk_type LEFT JOIN tbl_zefra_jobs_skills j ON j.job_code = q.pq_qual_code AND "
                             "j.job_risk_type = q.pq_qual_risk_type WHERE q.pq_person_id = ? AND q.pq_qual_type = 'JOB' "
                             "AND c.jc_c_job_code = 'ENGB' AND c.jc_c_risk_type = 'WF'");
            for (const std::string& id : ids) {
                begin.run();
                insert.text(1, id).text(2, incident).text(3, date).run();
                period.run();
                own.text(1, id).run();
                update.text(1, newDate).text(2, id).text(3, "ENGB").text(4, newDate).run();
                // The codes are collected and the query is reset before any of them is updated,
                // because SQLite does not define what a SELECT returns once rows it is reading
                // change. If FFT1 and FFT2 are found, the person gets three updates, counting
                // ENGB.
                std::vector<std::string> codes;
                sqlite3_bind_text(related.s, 1, id.c_str(), -1, SQLITE_TRANSIENT);
                while (sqlite3_step(related.s) == SQLITE_ROW)
                    codes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(related.s, 0)));
                sqlite3_reset(related.s);
                for (const std::string& code : codes)
                    update.text(1, newDate).text(2, id).text(3, code).text(4, newDate).run();
                own.text(1, id).run(); // the check
                commit.run();
            }
        }
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RawPostExperienceTo500)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
