#include "reports/ReportMode.h"

#include "foundation/ReportsInterface.h"
#include "platform/reports/ReportChannel.h"
#include "platform/reports/ReportOutput.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ProcessWatch.h"
#include "reports/NeedsReportRows.h"
#include "reports/ReportDefinitions.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace zefra {

namespace engine = platform::engine;
namespace rpt = platform::reports;

namespace {

QVariantMap processorAnswer(bool ok, const QString& message)
{
    return {{QStringLiteral("ok"), ok}, {QStringLiteral("message"), message}};
}

QVariantMap cancelledAnswer()
{
    QVariantMap answer = processorAnswer(false, QStringLiteral("The report was cancelled."));
    answer.insert(QStringLiteral("cancelled"), true);
    return answer;
}

QString reportViewsScript()
{
    QFile file(QStringLiteral(":/schema/report_views.sql"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// A typed condition is one condition: a ";" outside quotes would start another statement.
bool typedConditionHasTail(const QString& text)
{
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"' || c == u'[') {
            quote = c == u'[' ? QChar(u']') : c;
        } else if (c == u';') {
            return true;
        }
    }
    return false;
}

#ifdef ZEFRA_TEST_HOOKS
// Test builds only (docs/testing.md): ZEFRA_TEST_REPORT_HOLD=<moment>:<file> holds the report
// process at one moment of its life ("start", "open", "draw" or "preview"). It writes its process id
// into the file, then stays there busy, as a long step would, for good; the preview stays shown as
// any preview does; held at its start, it goes on once its program is gone, as a process that
// started late would.
void mTestHold(const char* moment, qint64 programPid = 0)
{
    const QString hold = qEnvironmentVariable("ZEFRA_TEST_REPORT_HOLD");
    const qsizetype colon = hold.indexOf(u':');
    if (colon < 0 || hold.left(colon) != QLatin1String(moment))
        return;
    QSaveFile announce(hold.mid(colon + 1));
    if (announce.open(QIODevice::WriteOnly)) {
        announce.write(QByteArray::number(QCoreApplication::applicationPid()));
        announce.commit();
    }
    if (qstrcmp(moment, "preview") == 0)
        return;
    while (programPid <= 0 || !platform::runtime::gbProcess_Gone(programPid))
        QThread::msleep(20);
}

// ZEFRA_TEST_REPORT_LAYOUT_MS=<ms>: the layout of a report takes that long at least, as a long
// report's does, telling its progress all the while; false when the program cancelled meanwhile.
bool mTestSlowLayout(int done, const std::function<bool()>& tell)
{
    const int ms = qEnvironmentVariableIntValue("ZEFRA_TEST_REPORT_LAYOUT_MS");
    if (ms <= 0 || done != 0)
        return true;
    QElapsedTimer slow;
    slow.start();
    while (slow.elapsed() < ms) {
        QThread::msleep(20);
        if (!tell())
            return false;
    }
    return true;
}
#else
void mTestHold(const char*, qint64 = 0) {}
bool mTestSlowLayout(int, const std::function<bool()>&) { return true; }
#endif

} // namespace

rpt::ReportRows gReport_FetchRows(engine::Database& db, const rpt::ReportDefinition& def, const engine::SqlFragment& where,
                                  const engine::SqlFragment& persons, const QDate& today, const rpt::ReadProgress& progress,
                                  bool* stopped)
{
    const engine::SqlFragment statement = gsReport_RowsStatement(db, def.name, where, persons, today);
    if (!statement.isEmpty())
        return rpt::fetchRowsFrom(db, def, statement, progress, stopped);
    return rpt::fetchRows(db, def, persons.isEmpty() ? where : engine::SqlFragment::allOf({where, persons}), progress, stopped);
}

engine::Database gOpenReportsForReading(const QString& reportsMdb)
{
    engine::Database db = engine::DBEngine::instance().openDatabase(reportsMdb, false, true);
    mTestHold("open");
    db.executeScript(reportViewsScript());
    db.allowReadingOnly();
    return db;
}

ReportProcessor::ReportProcessor(engine::Database reports, QString pdfFolder)
    : mReports(std::move(reports)), mPdfFolder(std::move(pdfFolder))
{
}

QVariantMap ReportProcessor::handle(const QVariantMap& request, const rpt::ReportChannelServer::Progress& progress)
{
    const QString cmd = request.value(QStringLiteral("cmd")).toString();
    if (cmd == u"close") {
        rpt::closePreview();
        return processorAnswer(true, QString());
    }
    if (cmd == u"show") {
        // The preview shown again: raised, restored when it was minimised.
        QWidget* preview = rpt::currentPreview();
        if (preview) {
            preview->setWindowState(preview->windowState() & ~Qt::WindowMinimized);
            preview->show();
            preview->raise();
            preview->activateWindow();
        }
        return processorAnswer(preview != nullptr, QString());
    }
    if (cmd != u"open")
        return processorAnswer(false, QStringLiteral("Unknown request '%1'.").arg(cmd));
    // The next request closes the preview of the last one.
    rpt::closePreview();
    const QString name = request.value(QStringLiteral("report")).toString();
    const rpt::ReportDefinition* def = gReportDefinition(name);
    if (!def)
        return processorAnswer(false, QStringLiteral("The report '%1' does not exist.").arg(name));
    if (request.value(QStringLiteral("typed")).toBool() && typedConditionHasTail(request.value(QStringLiteral("where")).toString()))
        return processorAnswer(false, QStringLiteral("The criteria must be one condition, without ';'."));
    // The requesting program's time: its reports are dated, and judge what has expired, by its
    // clock, not by this process's.
    QDateTime now = request.value(QStringLiteral("now")).toDateTime();
    if (!now.isValid())
        now = platform::runtime::Clock::now();
    // A card run's own copy is read for its request only, and let go before the answer.
    struct RunReports {
        engine::Database db;
        ~RunReports()
        {
            if (db.isOpen())
                db.close();
        }
    } run;
    engine::Database reports = mReports;
    try {
        if (const QString named = request.value(QStringLiteral("reports")).toString(); !named.isEmpty()) {
            run.db = gOpenReportsForReading(named);
            reports = run.db;
        }
        reports.setToday(now.date());
        const engine::SqlFragment where(request.value(QStringLiteral("where")).toString(),
                                        request.value(QStringLiteral("values")).toList());
        const engine::SqlFragment persons(request.value(QStringLiteral("persons")).toString(),
                                          request.value(QStringLiteral("personsValues")).toList());
        if (progress && !progress({{QStringLiteral("done"), 0}, {QStringLiteral("pages"), 0}}))
            return cancelledAnswer();
        // How far it has come, a few times a second, while it reads, lays out and draws: the program
        // knows this process still works, however long the report.
        QElapsedTimer sinceReport;
        sinceReport.start();
        bool cancelled = false;
        const auto tell = [&](const QVariantMap& report, bool last) {
            if (!progress || (!last && sinceReport.elapsed() < 200))
                return true;
            sinceReport.restart();
            cancelled = !progress(report);
            return !cancelled;
        };
        const bool typed = request.value(QStringLiteral("typed")).toBool();
        // Typed criteria may run forever (a recursive query): they get a time limit.
        reports.limitRunTime(typed ? gnReports_TypedCriteriaLimitMs : 0);
        rpt::ReportRows rows;
        bool stopped = false;
        try {
            rows = gReport_FetchRows(reports, *def, where, persons, now.date(), [&](qsizetype read) {
                return tell({{QStringLiteral("done"), 0}, {QStringLiteral("pages"), 0}, {QStringLiteral("read"), read}}, false);
            }, &stopped);
        } catch (const engine::RaisedError&) {
            const bool tooLong = typed && reports.timeLimitReached();
            reports.limitRunTime(0);
            if (tooLong)
                return processorAnswer(false, QStringLiteral("The criteria ran longer than %1 seconds and were stopped. "
                                                             "Please make them simpler.")
                                                  .arg(gnReports_TypedCriteriaLimitMs / 1000));
            throw;
        }
        reports.limitRunTime(0);
        if (stopped)
            return cancelledAnswer();
        const rpt::ReportDocument doc(*def, std::move(rows), now.date(), [&](int done, int all) {
            const auto laidOut = [&] {
                return tell({{QStringLiteral("done"), 0}, {QStringLiteral("pages"), 0}, {QStringLiteral("laidOut"), done},
                             {QStringLiteral("rows"), all}},
                            false);
            };
            return mTestSlowLayout(done, laidOut) && laidOut();
        });
        if (!doc.laidOut())
            return cancelledAnswer();
        const rpt::ReportDocument::Progress pages = [&](int done, int all) {
            mTestHold("draw");
            return tell({{QStringLiteral("done"), done}, {QStringLiteral("pages"), all}}, done == all);
        };
        QVariantMap ok = processorAnswer(true, QString());
        ok.insert(QStringLiteral("pages"), doc.pageCount());
        QString pdf = request.value(QStringLiteral("pdf")).toString();
        const int view = request.value(QStringLiteral("view")).toInt();
        if (pdf.isEmpty() && view == kViewPreview) {
            // The asking window's frame is the one the window manager will give the preview.
            const QRect over = request.value(QStringLiteral("over")).toRect();
            rpt::showPreview(doc, over,
                             rpt::gFrame_Between(over, request.value(QStringLiteral("overInside")).toRect()));
            mTestHold("preview");
            return ok;
        }
        if (pdf.isEmpty() && !QPrinterInfo::availablePrinterNames().isEmpty()) {
            QPrinter printer;
            if (!rpt::printDocument(doc, printer, pages))
                return cancelled ? cancelledAnswer() : processorAnswer(false, QStringLiteral("The report could not be sent to the printer."));
            return ok;
        }
        if (pdf.isEmpty()) {
            if (mPdfFolder.isEmpty() || !QFileInfo(mPdfFolder).isDir())
                return processorAnswer(false, QStringLiteral("No printer is defined for this computer.  You will need to define a "
                                                    "default printer before previewing or printing reports."));
            pdf = mPdfFolder + u'/' + name + now.toString(QStringLiteral("_yyyyMMdd_HHmmss_zzz")) +
                  QStringLiteral(".pdf");
        }
        QString error;
        if (!rpt::writePdf(doc, pdf, &error, pages))
            return cancelled ? cancelledAnswer() : processorAnswer(false, QStringLiteral("The report could not be written to '%1': %2").arg(pdf, error));
        ok.insert(QStringLiteral("file"), pdf);
        return ok;
    } catch (const engine::RaisedError& e) {
        return processorAnswer(false, QStringLiteral("%1 (%2)").arg(e.description()).arg(e.number()));
    }
}

int gReportMode_Run(const QString& socketName, qint64 programPid)
{
    // A program that gives up waiting for this process never connects: counted from the start.
    const QDeadlineTimer connectBy(giReportProgram_WaitSeconds() * 1000);
    mTestHold("start", programPid);
    // Only the program that started this process may drive it, and this process lives no longer than
    // that program: also while it opens, draws or shows a preview. Checked before anything is opened,
    // since a program that died in the first moments leaves nobody to connect.
    if (!platform::runtime::gbEndWithProcess(programPid, 0)) {
        std::fputs("zefra: the program that started this report process is gone.\n", stderr);
        return 0;
    }
    // The program names its own copy: what the configuration names may be linked to another
    // program's application database at this moment.
    const QString reportsMdb = qEnvironmentVariable(kReportsMdbVariable);
    if (reportsMdb.isEmpty()) {
        std::fputs("zefra: no reports database was named: reports are produced from within Zefra.\n", stderr);
        return 1;
    }
    std::unique_ptr<ReportProcessor> processor;
    try {
        processor = std::make_unique<ReportProcessor>(gOpenReportsForReading(reportsMdb),
                                                      gsReports_PdfOutputFolder());
    } catch (const engine::RaisedError& e) {
        std::fputs(qPrintable(QStringLiteral("zefra: the reports database does not open: %1\n").arg(e.description())), stderr);
        return 1;
    }
    rpt::ReportChannelServer server(socketName, programPid,
                                    [&processor](const QVariantMap& request, const rpt::ReportChannelServer::Progress& progress) {
                                        return processor->handle(request, progress);
                                    });
    QString error;
    if (!server.listen(&error)) {
        std::fputs(qPrintable(QStringLiteral("zefra: cannot listen on '%1': %2\n").arg(socketName, error)), stderr);
        return 1;
    }
    platform::runtime::gEndWithProcess_Remove(server.socketPath());
    QObject::connect(&server, &rpt::ReportChannelServer::peerLeft, qApp, [] {
        rpt::closePreview();
        QCoreApplication::quit();
    });
    // Precise: a coarse timer may end up to a twentieth early, before the program stops waiting.
    QTimer::singleShot(std::chrono::milliseconds(std::max<qint64>(0, connectBy.remainingTime())), Qt::PreciseTimer, qApp,
                       [&server] {
        if (!server.programConnected())
            QCoreApplication::quit();
    });
    QApplication::setQuitOnLastWindowClosed(false);
    return QApplication::exec();
}

} // namespace zefra
