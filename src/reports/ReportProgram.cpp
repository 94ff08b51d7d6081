#include "reports/ReportProgram.h"

#include "foundation/DatabaseFiles.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "foundation/ReportsInterface.h"
#include "platform/registry/Registry.h"
#include "platform/reports/ReportChannel.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/EndSignals.h"
#include "platform/runtime/LocalSocket.h"
#include "platform/runtime/ProcessWatch.h"
#include "platform/ui/LongJob.h"
#include "reports/ReportMode.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QThread>
#include <QUuid>

#include <unistd.h>

#include <algorithm>

namespace zefra {

namespace {
constexpr int kReportSilenceMs = 60000; // no answer and no progress for this long: not answering
constexpr int kSocketNameRoom = 32;     // "report-<process id>-<12 characters>"

int reportSilenceMs()
{
#ifdef ZEFRA_TEST_HOOKS
    // Test builds only (docs/testing.md): a shorter wait, so that a test need not be silent a minute.
    if (const int ms = qEnvironmentVariableIntValue("ZEFRA_TEST_REPORT_SILENCE_MS"); ms > 0)
        return ms;
#endif
    return kReportSilenceMs;
}
} // namespace

QString gsReports_SocketFolder()
{
    return platform::runtime::gsPrivateSocketFolder_Path(QStringLiteral("corvantis-reports-%1").arg(::getuid()),
                                                         kSocketNameRoom);
}

QString gsReports_TypedCriteriaRefusal()
{
    if (gbAGO_IsNone(gsAGO_ObtainPermission(QStringLiteral("rptTest"))))
        return QStringLiteral("You do not have permission to run 'rptTest'.");
    // Typed criteria may read any table, so no condition added to them could hold them to the
    // persons a data filter allows.
    const QString filter = gsAGO_ObtainDataFilter(QStringLiteral("rptTest"));
    if (filter == gsAGO_FilterOLA || filter == gsAGO_FilterSelf)
        return QStringLiteral("Your data filter limits the persons you may see, so typed criteria are not available to "
                              "you.");
    return {};
}

class ReportProgram::Channel : public platform::reports::ReportChannelClient {
public:
    using ReportChannelClient::ReportChannelClient;
};

void gPrepWhereCondition(WhereCondition& where, const WhereCondition& fragment)
{
    if (fragment.sql.isEmpty())
        return;
    if (where.sql.isEmpty()) {
        where = fragment;
        return;
    }
    where.sql += platform::engine::SqlFragment(" AND ") + fragment.sql;
    where.jetText += QStringLiteral(" AND ") + fragment.jetText;
}

ReportProgram& ReportProgram::instance()
{
    static ReportProgram program;
    // Let the report process go while the application still runs, not in the static destructors.
    static const bool hooked = QCoreApplication::instance() &&
                               QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                                                [] { instance().letGo(); });
    Q_UNUSED(hooked);
    return program;
}

ReportProgram::~ReportProgram() { letGo(); }

bool ReportProgram::isRunning() const { return mProcess && mProcess->state() == QProcess::Running; }

void ReportProgram::letGo()
{
    if (mbWaiting) {
        // The channel is in use further down the stack: the request is cancelled and returns first.
        mbLetGoPending = true;
        return;
    }
    delete mChannel; // the report process ends when its program goes
    mChannel = nullptr;
    if (mProcess) {
        if (!mProcess->waitForFinished(3000)) {
            mProcess->terminate();
            if (!mProcess->waitForFinished(3000))
                mProcess->kill();
            mProcess->waitForFinished(1000);
        }
        delete mProcess;
        mProcess = nullptr;
    }
    mForgetSocket();
}

void ReportProgram::mForgetSocket()
{
    platform::reports::gChannel_RemoveLeftName(mSocketName);
    mSocketName.clear();
}

void ReportProgram::mAbandon()
{
    delete mChannel;
    mChannel = nullptr;
    if (mProcess) {
        mProcess->kill();
        mProcess->waitForFinished(1000);
        delete mProcess;
        mProcess = nullptr;
    }
    mForgetSocket();
}

bool ReportProgram::mEnsureStarted(QString* message)
{
    // A process reads the reports database it was started on: after a change of it, a new one.
    if (isRunning() && mChannel && mChannel->isConnected() && mReportsMdb == gsReportsMdb_Working)
        return true;
    letGo();
    if (gsMSAccess_Path.isEmpty() || gsReportsMdb_Working.isEmpty()) {
        *message = QStringLiteral("The Reports interface has not been properly established.  You will NOT be able to "
                                  "Produce any Reports during this session. ");
        return false;
    }
    if (!QFileInfo(gsMSAccess_Path).isFile() || !QFileInfo(gsMSAccess_Path).isExecutable()) {
        *message = QStringLiteral("The report program '%1' was not found or cannot be run.").arg(gsMSAccess_Path);
        return false;
    }
    // The name travels on the command line, which every account may read: the socket lies in a
    // folder no other account may enter, and whoever listens there is asked who it is.
    const QString folder = gsReports_SocketFolder();
    if (const QString refusal = platform::runtime::gsPrivateFolder_Refusal(folder); !refusal.isEmpty()) {
        *message = QStringLiteral("The report program was not started: %1.").arg(refusal);
        return false;
    }
    const QString name = folder + QStringLiteral("/report-%1-%2")
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    mSocketName = name;
    mProcess = new QProcess;
    mProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The report process reads the configuration this program reads.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (const QString store = platform::registry::storePath(); !store.isEmpty())
        env.insert(QStringLiteral("CORVANTIS_REGISTRY"), store);
    // It reads this program's own copy of the reports database, linked to this program's application
    // database; the environment stays the user's, unlike the command line.
    env.insert(QString::fromLatin1(kReportsMdbVariable), gsReportsMdb_Working);
    mReportsMdb = gsReportsMdb_Working;
    mProcess->setProcessEnvironment(env);
    // One limit for starting and listening together.
    QDeadlineTimer deadline(giReportProgram_WaitSeconds() * 1000);
    // It learns who it serves, and whom it must not outlive, from this program, not from its parent:
    // a program that died before the process looked would leave it another parent.
    mProcess->start(gsMSAccess_Path, {QStringLiteral("--report"), QStringLiteral("--socket"), name, QStringLiteral("--program"),
                                      QString::number(QCoreApplication::applicationPid())});
    if (!mProcess->waitForStarted(static_cast<int>(deadline.remainingTime()))) {
        *message = QStringLiteral("The report program '%1' could not be started: %2").arg(gsMSAccess_Path, mProcess->errorString());
        mAbandon();
        return false;
    }
    // The process listens once it has opened the reports database; wait for it, but not for ever.
    // Only it, or a process below it (the report program run through a wrapper shell), is sent
    // anything.
    const qint64 started = mProcess->processId();
    mChannel = new Channel(name, [started](qint64 pid) { return platform::runtime::gbProcess_IsOrDescendsFrom(pid, started); });
    while (!mChannel->connectToServer(100)) {
        if (const auto peer = mChannel->refusedPeer()) {
            *message = QStringLiteral("The report program's connection was answered by another process (process %1 of user "
                                      "id %2), not by the report program this program started. Nothing was sent to it, and "
                                      "no report was produced.")
                           .arg(peer->pid)
                           .arg(peer->uid);
            mAbandon();
            return false;
        }
        if (deadline.hasExpired() || mProcess->state() != QProcess::Running) {
            *message = QStringLiteral("The report program did not answer.");
            mAbandon();
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

bool ReportProgram::mSend(const QVariantMap& request, QString* message, const Progress& progress)
{
    QString ignored;
    QString& text = message ? *message : ignored;
    mLastFile.clear();
    mbLastCancelled = false;
    if (!mEnsureStarted(&text))
        return false;
    platform::reports::ReportChannelClient::Waiting waiting;
    if (progress)
        waiting = [this, &progress](const QVariantMap* p) {
            const bool go = progress(p ? step(*p) : Step());
            // The program asked to end: the report is cancelled, nothing of it is saved.
            return go && !mbLetGoPending && !platform::runtime::gbEnd_Requested();
        };
    QVariantMap sent = request;
    if (mRequester && mRequester->isVisible() && request.value(QStringLiteral("cmd")).toString() == u"open") {
        sent.insert(QStringLiteral("over"), mRequester->frameGeometry());
        sent.insert(QStringLiteral("overInside"), mRequester->geometry());
    }
    mbWaiting = true;
    const QVariantMap answer = mChannel->request(sent, reportSilenceMs(), waiting);
    mbWaiting = false;
    if (mbLetGoPending) {
        mbLetGoPending = false;
        letGo();
    }
    if (answer.isEmpty()) {
        text = QStringLiteral("The report program did not answer.");
        mAbandon();
        return false;
    }
    text = answer.value(QStringLiteral("message")).toString();
    mLastFile = answer.value(QStringLiteral("file")).toString();
    mbLastCancelled = answer.value(QStringLiteral("cancelled")).toBool();
    return answer.value(QStringLiteral("ok")).toBool();
}

ReportProgram::Step ReportProgram::step(const QVariantMap& progress)
{
    auto number = [&](const char* key) { return progress.value(QLatin1String(key)).toInt(); };
    const QString rows = QStringLiteral("rows");
    if (number("pages") > 0)
        return {number("done"), number("pages"), QStringLiteral("pages")};
    if (progress.contains(QStringLiteral("laidOut")))
        return {number("laidOut"), number("rows"), rows};
    // Read so far; none yet when the process has just begun.
    return {number("read"), -1, rows};
}

void gReportStep_Show(QProgressBar& bar, const ReportProgram::Step& step)
{
    if (step.done < 0)
        return;
    // The words first: whoever hears the value change reads them with it.
    bar.setFormat(platform::ui::gsProgress_Text(step.done, step.all, step.unit));
    const int all = std::max(step.all, 1);
    bar.setRange(0, all);
    bar.setValue(step.all < 0 ? 0 : std::min(step.done, all));
}

bool ReportProgram::produce(const QString& name, int view, const WhereCondition& where, QString* message,
                            const QString& pdfPath, const Progress& progress, const QString& reportsMdb)
{
    QVariantMap request{{QStringLiteral("cmd"), QStringLiteral("open")},
                        {QStringLiteral("report"), name},
                        {QStringLiteral("view"), view},
                        {QStringLiteral("where"), where.sql.text()},
                        {QStringLiteral("values"), where.sql.values()},
                        {QStringLiteral("pdf"), pdfPath},
                        {QStringLiteral("now"), platform::runtime::Clock::now()}};
    if (!reportsMdb.isEmpty())
        request.insert(QStringLiteral("reports"), reportsMdb);
    if (!where.persons.isEmpty()) {
        request.insert(QStringLiteral("persons"), where.persons.text());
        request.insert(QStringLiteral("personsValues"), where.persons.values());
    }
    return mSend(request, message, progress);
}

bool ReportProgram::showPreview()
{
    if (!isRunning())
        return false;
    return mSend({{QStringLiteral("cmd"), QStringLiteral("show")}}, nullptr);
}

bool ReportProgram::produceTyped(const QString& criteria, int view, QString* message, const QString& pdfPath,
                                 const Progress& progress)
{
    if (const QString refusal = gsReports_TypedCriteriaRefusal(); !refusal.isEmpty()) {
        if (message)
            *message = refusal;
        return false;
    }
    return mSend({{QStringLiteral("cmd"), QStringLiteral("open")},
                  {QStringLiteral("report"), QStringLiteral("rptTest")},
                  {QStringLiteral("view"), view},
                  {QStringLiteral("where"), criteria},
                  {QStringLiteral("typed"), true},
                  {QStringLiteral("pdf"), pdfPath},
                  {QStringLiteral("now"), platform::runtime::Clock::now()}},
                 message, progress);
}

} // namespace zefra
