#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/reports/ReportChannel.h"
#include "platform/runtime/LocalSocket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

#include <unistd.h>

using namespace platform::reports;

namespace {

QString channelName(const char* tag)
{
    return QStringLiteral("zefra-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(tag));
}

// The client talks from a thread of its own, so the server's event loop here can answer.
// `answered` runs in that thread once the request has returned.
QVariantMap askFromThread(const QString& name, const QVariantMap& request, int silenceMs = 2000,
                          const ReportChannelClient::Waiting& waiting = {}, const std::function<void()>& answered = {})
{
    QVariantMap answer;
    bool connected = false;
    QThread* t = QThread::create([&] {
        ReportChannelClient client(name);
        connected = client.connectToServer(2000);
        if (connected)
            answer = client.request(request, silenceMs, waiting);
        if (answered)
            answered();
    });
    t->start();
    while (!t->wait(5))
        QCoreApplication::processEvents();
    delete t;
    return answer;
}

} // namespace

TEST(ReportChannel, ServesOnlyTheProcessItWasStartedFor)
{
    struct Case {
        const char* tag;
        qint64 peer;
        bool served;
    };
    for (const Case c : {Case{"self", QCoreApplication::applicationPid(), true}, Case{"other", ::getppid(), false}}) {
        SCOPED_TRACE(c.tag);
        int handled = 0;
        ReportChannelServer server(channelName(c.tag), c.peer, [&handled](const QVariantMap& r, const ReportChannelServer::Progress&) {
            ++handled;
            return QVariantMap{{QStringLiteral("echo"), r.value(QStringLiteral("report"))}};
        });
        ASSERT_TRUE(server.listen());
        const QVariantMap answer = askFromThread(channelName(c.tag), {{QStringLiteral("report"), QStringLiteral("rptPersons")}});
        EXPECT_EQ(answer.value(QStringLiteral("echo")).toString(), c.served ? QStringLiteral("rptPersons") : QString());
        EXPECT_EQ(handled, c.served ? 1 : 0);
        EXPECT_EQ(server.refusedConnections(), c.served ? 0 : 1);
    }
}

// A request may take as long as it keeps reporting progress; silence longer than the limit gives
// it up; the program's cancel reaches the request at its next progress report.
TEST(ReportChannel, ProgressKeepsARequestAliveAndCancelReachesIt)
{
    const QString name = channelName("progress");
    // Pages take their time (the silence limit counts real time); a request asked to stay silent
    // answers only once the program has given it up.
    QSemaphore givenUp;
    ReportChannelServer server(name, QCoreApplication::applicationPid(), [&givenUp](const QVariantMap& r, const ReportChannelServer::Progress& progress) {
        const int steps = r.value(QStringLiteral("steps")).toInt();
        const int pauseMs = r.value(QStringLiteral("pause")).toInt();
        for (int i = 1; i <= steps; ++i) {
            QThread::msleep(pauseMs);
            if (!progress({{QStringLiteral("page"), i}}))
                return QVariantMap{{QStringLiteral("cancelled"), i}};
        }
        if (r.value(QStringLiteral("silent")).toBool())
            givenUp.acquire();
        return QVariantMap{{QStringLiteral("done"), steps}};
    });
    ASSERT_TRUE(server.listen());
    // Six pages 250 ms apart (1.5 s in all) within a silence limit of 600 ms.
    QList<int> seen;
    const QVariantMap slow = askFromThread(name, {{QStringLiteral("steps"), 6}, {QStringLiteral("pause"), 250}}, 600,
                                           [&seen](const QVariantMap* p) {
                                               if (p)
                                                   seen << p->value(QStringLiteral("page")).toInt();
                                               return true;
                                           });
    EXPECT_EQ(slow.value(QStringLiteral("done")).toInt(), 6);
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4, 5, 6}));
    // Silent for longer than the limit: no answer. The late answer comes before the next request,
    // which does not take it for its own.
    EXPECT_TRUE(askFromThread(name, {{QStringLiteral("steps"), 1}, {QStringLiteral("pause"), 10}, {QStringLiteral("silent"), true}},
                              400, {}, [&givenUp] { givenUp.release(); })
                    .isEmpty());
    // Cancel after the second page: the request stops at its next report.
    int reports = 0;
    const QVariantMap cancelled = askFromThread(name, {{QStringLiteral("steps"), 50}, {QStringLiteral("pause"), 30}}, 2000,
                                                [&reports](const QVariantMap* p) { return !p || ++reports < 2; });
    EXPECT_GE(cancelled.value(QStringLiteral("cancelled")).toInt(), 2);
    EXPECT_LE(cancelled.value(QStringLiteral("cancelled")).toInt(), 6);
}

// A cancel sent right behind its request (it arrives with it, before the first progress report)
// still stops the request at that report.
TEST(ReportChannel, CancelArrivingWithItsRequestStopsIt)
{
    const QString name = channelName("early");
    ReportChannelServer server(name, QCoreApplication::applicationPid(), [](const QVariantMap&, const ReportChannelServer::Progress& progress) {
        for (int i = 1; i <= 20; ++i)
            if (!progress({{QStringLiteral("page"), i}}))
                return QVariantMap{{QStringLiteral("cancelled"), i}};
        return QVariantMap{{QStringLiteral("done"), 20}};
    });
    ASSERT_TRUE(server.listen());
    QVariantMap answer;
    QThread* t = QThread::create([&] {
        QLocalSocket socket;
        socket.connectToServer(platform::runtime::localSocketName(name));
        if (!socket.waitForConnected(2000))
            return;
        socket.write(frameMessage({{QStringLiteral("cmd"), QStringLiteral("open")}}) +
                     frameMessage({{QStringLiteral("cmd"), QStringLiteral("cancel")}}));
        socket.flush();
        QByteArray buffer;
        QDeadlineTimer limit(3000);
        while (!limit.hasExpired() && socket.waitForReadyRead(int(limit.remainingTime()))) {
            buffer += socket.readAll();
            while (std::optional<QVariantMap> message = takeMessage(buffer))
                if (!message->value(kProgressKey).toBool()) {
                    answer = *message;
                    return;
                }
        }
    });
    t->start();
    while (!t->wait(5))
        QCoreApplication::processEvents();
    delete t;
    EXPECT_EQ(answer.value(QStringLiteral("cancelled")).toInt(), 1) << answer.value(QStringLiteral("done")).toInt();
}

// The request window runs its event loop while it waits, which takes bytes off the socket: the
// answer that comes in behind a burst of progress reports must still be read, not waited for.
TEST(ReportChannel, AnswerBehindManyProgressReportsArrives)
{
    const QString name = channelName("burst");
    ReportChannelServer server(name, QCoreApplication::applicationPid(), [](const QVariantMap& r, const ReportChannelServer::Progress& progress) {
        const int steps = r.value(QStringLiteral("steps")).toInt();
        for (int i = 1; i <= steps; ++i)
            progress({{QStringLiteral("done"), i}, {QStringLiteral("pages"), steps}});
        return QVariantMap{{QStringLiteral("done"), steps}};
    });
    ASSERT_TRUE(server.listen());
    // Far above any run, however loaded the machine: a wait that lasts this long lost its answer.
    constexpr int kSilenceMs = 60000;
    for (const int steps : {2, 100, 2000}) {
        SCOPED_TRACE(steps);
        int seen = 0;
        QElapsedTimer took;
        took.start();
        const QVariantMap answer = askFromThread(name, {{QStringLiteral("steps"), steps}}, kSilenceMs, [&seen](const QVariantMap* p) {
            seen += p ? 1 : 0;
            QCoreApplication::processEvents();
            return true;
        });
        // The wait ended on the answer, not on the limit.
        EXPECT_EQ(answer.value(QStringLiteral("done")).toInt(), steps);
        EXPECT_LT(took.elapsed(), kSilenceMs);
        EXPECT_EQ(seen, steps);
    }
}

TEST(ReportChannel, FramesSurviveBeingSplitAndJoined)
{
    const QVariantMap a{{QStringLiteral("where"), QStringLiteral("p_person_id = ?")},
                        {QStringLiteral("values"), QVariantList{QStringLiteral("O'Brien; DROP")}}};
    const QVariantMap b{{QStringLiteral("cmd"), QStringLiteral("close")}};
    const QByteArray both = frameMessage(a) + frameMessage(b);
    QByteArray buffer = both.left(7);
    EXPECT_FALSE(takeMessage(buffer).has_value());
    buffer += both.mid(7);
    EXPECT_EQ(takeMessage(buffer).value(), a);
    EXPECT_EQ(takeMessage(buffer).value(), b);
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(ReadingOnlyConnection, RefusesEverythingButReading)
{
    QTemporaryDir dir;
    platform::engine::DBEngine engine;
    const QString path = dir.filePath(QStringLiteral("r.db"));
    {
        platform::engine::Database db = engine.createDatabase(path);
        db.executeScript(QStringLiteral("CREATE TABLE t (a TEXT COLLATE NOCASE); INSERT INTO t VALUES ('x');"));
        db.close();
    }
    platform::engine::Database db = engine.openDatabase(path);
    db.allowReadingOnly();
    EXPECT_EQ(db.lookup(platform::engine::SqlFragment("SELECT a FROM t WHERE upper(a) = 'X'")).toString(), QStringLiteral("x"));
    for (const char* statement : {"INSERT INTO t VALUES ('y')", "DELETE FROM t", "UPDATE t SET a = 'z'", "DROP TABLE t",
                                  "CREATE TABLE u (b)", "ATTACH DATABASE ':memory:' AS m", "PRAGMA writable_schema = 1",
                                  "BEGIN"}) {
        SCOPED_TRACE(statement);
        EXPECT_THROW(db.execute(platform::engine::SqlFragment(statement)), platform::engine::EngineError);
    }
    EXPECT_EQ(db.lookup(platform::engine::SqlFragment("SELECT count(*) FROM t")).toInt(), 1);
}
