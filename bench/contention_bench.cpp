// Workstations side by side on one installation (local files, separate processes): one writes
// 150,000 rows, in one transaction or committing every --batch rows, six take counter ids, three
// open the application database and read. Reports the open times (idle and under load), every
// failed read or open, and whether any counter id was given twice. Bounded: every process ends
// itself after two minutes.
//
// No reader passes a commit of a rollback journal: a reader that meets one waits until its pages
// are written, so the longest wait is the longest commit, and a writer queued behind a transaction
// waits for all of it. A writer that writes this much beside others commits in batches.
//
//   contention_bench [--dir DEMO] [--rows 150000] [--batch 0] [--counters 6] [--readers 3]
// Without --dir a demo installation of 100,000 persons is made in a temporary folder first.
#include "foundation/Installation.h"
#include "foundation/RecordCounter.h"
#include "platform/engine/Engine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace eng = platform::engine;

namespace {

// Each child arms alarm() with this number in spawn; the default action of SIGALRM ends the
// process, so the parent's waitpid on a hanging child returns after two minutes at the latest.
constexpr int kProcessLimitSeconds = 120;

// Both paths are set in main before the first fork, so every child inherits them and needs no
// arguments of its own.
QString gWork; // the folder for results and the stop mark
QString gApp;  // the application database

// The processes share no memory after the fork, so a file is the signal. Counters and readers look
// for it once per round, so a round already begun is finished first.
bool stopped() { return QFile::exists(gWork + QStringLiteral("/stop")); }

// Each role writes its whole result in one go, under its own name, and replaces what was there. An
// empty list leaves a single line break, which readLines drops again.
void writeLines(const QString& name, const QStringList& lines)
{
    QFile f(gWork + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly | QIODevice::Text))
        f.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

// A file that can't be opened gives an empty list, so a process that ended before it wrote its
// results adds no lines to the report.
QStringList readLines(const QString& name)
{
    QFile f(gWork + QLatin1Char('/') + name);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs role in a forked child and returns the child's pid to the parent, which must wait for it.
// The child leaves through _exit, so it never returns into main's code and never runs the
// destructors of main's objects, among them the QTemporaryDir that would delete the shared folder.
// The role's result becomes the exit code; an exception that escapes it gives 98.
pid_t spawn(const std::function<int()>& role)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(kProcessLimitSeconds);
        int rc = 99;
        try {
            rc = role();
        } catch (...) {
            rc = 98;
        }
        ::_exit(rc);
    }
    return pid;
}

double msSince(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// One open of the application database through the engine, as start-up does it.
double timedOpen(eng::DBEngine& engine, eng::Database& db)
{
    QElapsedTimer t;
    t.start();
    // The caller owns db, so it is still open when the time is taken and closing it is not part of
    // the figure.
    db = engine.openDatabase(gApp);
    return msSince(t);
}

int writeRows(int rows, int batch);

// Turns an engine error into a result line and exit code 1, both of which main prints. Other
// exceptions pass on to spawn.
int writer(int rows, int batch)
{
    try {
        return writeRows(rows, batch);
    } catch (const eng::RaisedError& e) {
        // The two texts go in through one arg call, which replaces both markers at once, so a
        // percent sign in the description can't be taken for the place of the source.
        writeLines(QStringLiteral("writer"), {QStringLiteral("failed %1 %2 in %3").arg(e.number()).arg(e.description(), e.source())});
        return 1;
    }
}

// Adds the rows through one table recordset and times the commits apart from the whole. With
// 150,000 rows and a batch of 1,000 the loop commits 149 times and the commit after it takes the
// last 1,000 rows.
int writeRows(int rows, int batch)
{
    eng::DBEngine engine;
    eng::Database db = engine.openDatabase(gApp);
    eng::Workspace ws = db.workspace();
    QElapsedTimer t;
    // Started before the transaction begins, so written_ms and total_ms include beginning it and
    // opening the recordset, but not opening the database.
    t.start();
    ws.beginTrans();
    eng::Recordset rs = db.openRecordset("bench_load", eng::dbOpenTable);
    const QString text = QStringLiteral("A row written by the long transaction, long enough to fill pages quickly.");
    double longestCommit = 0;
    for (int i = 0; i < rows; ++i) {
        rs.addNew();
        rs.setValue(QStringLiteral("bl_text"), text);
        rs.setValue(QStringLiteral("bl_number"), i);
        rs.update();
        // A batch of 0 stops at the first test, before the modulo could divide by zero. The last
        // row never commits here, so the commit after the loop always has the final rows to write.
        if (batch > 0 && (i + 1) % batch == 0 && i + 1 < rows) {
            QElapsedTimer c;
            c.start();
            ws.commitTrans();
            longestCommit = std::max(longestCommit, msSince(c));
            // The recordset stays open across the commit, and the following rows go into the new
            // transaction.
            ws.beginTrans();
        }
    }
    rs.close();
    // Taken before the final commit: the gap between written_ms and total_ms is closing that
    // commit, while commits made in the loop are inside both.
    const double written = msSince(t);
    QElapsedTimer c;
    c.start();
    ws.commitTrans();
    longestCommit = std::max(longestCommit, msSince(c));
    writeLines(QStringLiteral("writer"), {QStringLiteral("written_ms %1").arg(written), QStringLiteral("total_ms %1").arg(msSince(t)),
                                          QStringLiteral("longest commit %1 ms").arg(longestCommit, 0, 'f', 0)});
    return 0;
}

// Takes ids without a pause over one open database until the stop mark appears, which keeps the
// counter under steady demand. An error while taking an id is recorded and the loop goes on; an
// error while opening ends the loop before it starts.
int counter(int n)
{
    eng::DBEngine engine;
    QStringList lines;
    int failures = 0;
    try {
        eng::Database db = engine.openDatabase(gApp);
        while (!stopped()) {
            try {
                lines << QString::number(zefra::glObtainNext_PT_Id(db, QStringLiteral("si_station_id")));
            } catch (const eng::RaisedError& e) {
                ++failures;
                // simplified() folds line breaks into spaces, so one failure stays one line of the
                // result file. The word "fail" at its start is how main tells it from an id.
                lines << QStringLiteral("fail %1").arg(e.description().simplified());
            }
        }
    } catch (const eng::RaisedError& e) {
        lines << QStringLiteral("fail open %1").arg(e.number());
    }
    writeLines(QStringLiteral("counter%1").arg(n), lines);
    return failures == 0 ? 0 : 1;
}

// Opens, reads and closes anew in each round. Failures are passed on as lines, not through the
// exit code, which is 0 whenever the loop ends normally.
int reader(int n)
{
    QStringList lines;
    while (!stopped()) {
        // Declared inside the loop, so that no round reuses the engine or database of the one
        // before, even after an error.
        eng::DBEngine engine;
        eng::Database db;
        try {
            // If the open throws, no "open" line is added, so only successful opens enter the
            // times. An error in the reading below leaves both an "open" and a "fail" line for the
            // round.
            lines << QStringLiteral("open %1").arg(timedOpen(engine, db));
            eng::Recordset rs = db.openRecordset("SELECT p_person_id, p_last_name FROM tbl_zefra_persons ORDER BY p_last_name");
            // Reads the names of the first 50 rows at most; the count after it goes through the
            // whole table.
            for (int i = 0; i < 50 && !rs.eof(); ++i, rs.moveNext())
                rs.value(1);
            db.lookup("SELECT count(*) FROM tbl_zefra_persons");
            rs.close();
            db.close();
        } catch (const eng::RaisedError& e) {
            lines << QStringLiteral("fail %1 %2").arg(e.number()).arg(e.source());
        }
        ::usleep(20000);
    }
    writeLines(QStringLiteral("reader%1").arg(n), lines);
    return 0;
}

// Takes its values by copy because it sorts them. An empty list gives "none", which also keeps
// at() and back() away from an empty vector.
QString summary(std::vector<double> v)
{
    if (v.empty())
        return QStringLiteral("none");
    std::sort(v.begin(), v.end());
    // The position is cut to a whole number: of 15 values the median is v[7] and p95 is v[14],
    // since 14.25 becomes 14, so p95 equals the maximum there. With an even number the median is
    // the upper of the two middle values.
    const auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))]; };
    return QStringLiteral("n=%1 median %2 ms, p95 %3 ms, max %4 ms")
        .arg(v.size())
        .arg(at(0.5), 0, 'f', 1)
        .arg(at(0.95), 0, 'f', 1)
        .arg(v.back(), 0, 'f', 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("An existing demo installation."), QStringLiteral("DIR"));
    const QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("Rows of the long transaction."), QStringLiteral("N"),
                                        QStringLiteral("150000"));
    const QCommandLineOption countersOption(QStringLiteral("counters"), QStringLiteral("Processes taking counter ids."),
                                            QStringLiteral("N"), QStringLiteral("6"));
    const QCommandLineOption readersOption(QStringLiteral("readers"), QStringLiteral("Processes opening and reading."),
                                           QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption batchOption(QStringLiteral("batch"), QStringLiteral("Rows per commit of the writer (0: one transaction)."),
                                         QStringLiteral("N"), QStringLiteral("0"));
    parser.addOptions({dirOption, rowsOption, batchOption, countersOption, readersOption});
    parser.addHelpOption();
    parser.process(app);

    // Made even with --dir, because it holds the result files and the stop mark. It is removed
    // when main returns, after the children have been waited for.
    QTemporaryDir temp;
    gWork = temp.path();
    QString demoDir = parser.value(dirOption);
    if (demoDir.isEmpty()) {
        zefra::InstallOptions options;
        options.dir = temp.filePath(QStringLiteral("demo"));
        options.demo = true;
        options.persons = 100000;
        const zefra::InstallResult made = zefra::createInstallation(options);
        if (!made.ok) {
            std::fprintf(stderr, "installation failed: %s\n", qPrintable(made.message));
            return 1;
        }
        demoDir = options.dir;
    }
    gApp = QDir(demoDir).filePath(QStringLiteral("Zefra.mdb"));

    // Idle: opens in this process, and the first open of a fresh process.
    std::vector<double> idle;
    for (int i = 0; i < 15; ++i) {
        eng::DBEngine engine;
        eng::Database db;
        idle.push_back(timedOpen(engine, db));
    }
    // Each child is waited for before its figure is read, so the five can share one result file in
    // turn.
    std::vector<double> firstInProcess;
    for (int i = 0; i < 5; ++i) {
        const pid_t child = spawn([] {
            eng::DBEngine engine;
            eng::Database db;
            writeLines(QStringLiteral("first"), {QString::number(timedOpen(engine, db))});
            return 0;
        });
        ::waitpid(child, nullptr, 0);
        firstInProcess.push_back(readLines(QStringLiteral("first")).value(0).toDouble());
    }
    std::printf("idle open: %s\n", qPrintable(summary(idle)));
    std::printf("idle open, first in a new process: %s\n", qPrintable(summary(firstInProcess)));

    {
        // The block closes this connection before the next fork; an SQLite connection must not be
        // carried into a child. The table is dropped first in case an earlier run on the same
        // --dir left it, and its index makes every added row write to a second tree.
        eng::DBEngine engine;
        eng::Database db = engine.openDatabase(gApp);
        db.executeScript(QStringLiteral("DROP TABLE IF EXISTS bench_load;"
                                        "CREATE TABLE bench_load (bl_id INTEGER PRIMARY KEY AUTOINCREMENT, bl_text TEXT(100) COLLATE NOCASE,"
                                        " bl_number INTEGER);"
                                        "CREATE INDEX ix_bench_load_text ON bench_load(bl_text, bl_number);"));
    }
    // Text that isn't a number reads as 0, which for the counters or readers means that none are
    // started.
    const int rows = parser.value(rowsOption).toInt();
    const int batch = parser.value(batchOption).toInt();
    const int counters = parser.value(countersOption).toInt();
    const int readers = parser.value(readersOption).toInt();
    std::vector<pid_t> others;
    for (int i = 0; i < counters; ++i)
        others.push_back(spawn([i] { return counter(i); }));
    for (int i = 0; i < readers; ++i)
        others.push_back(spawn([i] { return reader(i); }));
    ::usleep(300000);
    // The others have had 0.3 seconds to get going. This time also covers forking the writer and
    // its open, so it is longer than the writer's own total_ms.
    QElapsedTimer wall;
    wall.start();
    const pid_t writing = spawn([rows, batch] { return writer(rows, batch); });
    int status = 0;
    ::waitpid(writing, &status, 0);
    const double writerMs = msSince(wall);
    ::usleep(1000000);
    // Only the existence of the file counts. It comes a second after the writer's end, so the
    // others also run for a while without it, and their results must be waited for, as they write
    // them only on leaving.
    QFile(gWork + QStringLiteral("/stop")).open(QIODevice::WriteOnly);
    for (pid_t p : others)
        ::waitpid(p, nullptr, 0);

    const QStringList w = readLines(QStringLiteral("writer"));
    const QString commits = batch > 0 ? QStringLiteral("committed every %1").arg(batch) : QStringLiteral("in one transaction");
    // An exit of -1 means that a signal ended the writer, as the alarm does; its result line is
    // then empty.
    std::printf("writer: %d rows %s, %s; exit %d, %.0f ms in all\n", rows, qPrintable(commits), qPrintable(w.join(QStringLiteral(", "))),
                WIFEXITED(status) ? WEXITSTATUS(status) : -1, writerMs);
    // Keeps repeated ids, so that the difference to the set below counts the surplus: 5, 6, 6, 7
    // gives four ids, three distinct, one given twice. An id handed out three times counts as two.
    std::multiset<qint64> ids;
    int counterFailures = 0;
    for (int i = 0; i < counters; ++i) {
        for (const QString& line : readLines(QStringLiteral("counter%1").arg(i))) {
            if (line.startsWith(QStringLiteral("fail"))) {
                ++counterFailures;
                // Three examples over all counters are printed; the rest are only counted.
                if (counterFailures <= 3)
                    std::printf("  counter failure: %s\n", qPrintable(line));
            } else {
                ids.insert(line.toLongLong());
            }
        }
    }
    const std::set<qint64> distinct(ids.begin(), ids.end());
    std::printf("counters: %d processes, %zu ids, %zu given twice, %d failures\n", counters, ids.size(),
                ids.size() - distinct.size(), counterFailures);
    std::vector<double> loaded;
    std::map<QString, int> failures;
    for (int i = 0; i < readers; ++i) {
        for (const QString& line : readLines(QStringLiteral("reader%1").arg(i))) {
            // The number starts after the five characters of "open ". Any other line is a failure,
            // and equal ones are tallied together.
            if (line.startsWith(QStringLiteral("open ")))
                loaded.push_back(line.mid(5).toDouble());
            else
                ++failures[line];
        }
    }
    std::printf("readers: %d processes, open under load: %s\n", readers, qPrintable(summary(loaded)));
    int failed = 0;
    for (const auto& [what, n] : failures) {
        std::printf("  reader failure x%d: %s\n", n, qPrintable(what));
        failed += n;
    }
    std::printf("reader failures: %d\n", failed);
    {
        // By now the children have ended, so the drop meets none of their connections, and an
        // installation given with --dir doesn't keep the table.
        eng::DBEngine engine;
        eng::Database db = engine.openDatabase(gApp);
        db.executeScript(QStringLiteral("DROP TABLE IF EXISTS bench_load;"));
    }
    // The times never decide the result; failed reads, failed counter calls and repeated ids do.
    return failed == 0 && counterFailures == 0 && ids.size() == distinct.size() ? 0 : 1;
}
