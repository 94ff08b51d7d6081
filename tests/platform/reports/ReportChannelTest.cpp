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

#include <atomic>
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
// it up; the program's cancel reaches the request at its next progress report. No pause is guessed:
// the handler reports its next page only when the program lets it (a semaphore), which the program
// does at its first wait after it saw a page (a wait of its own, tens of milliseconds, that no page
// cuts short). Real time is only the silence limit, which the first request outlasts by half while
// its pages keep coming, and the second stays silent past.
TEST(ReportChannel, ProgressKeepsARequestAliveAndCancelReachesIt)
{
    const QString name = channelName("progress");
    constexpr int kSilenceMs = 500;
    QSemaphore next;    // the program lets the handler report its next page
    QSemaphore givenUp; // the program has given the silent request up
    std::atomic<bool> finish = false;
    ReportChannelServer server(name, QCoreApplication::applicationPid(), [&](const QVariantMap& r, const ReportChannelServer::Progress& progress) {
        if (r.value(QStringLiteral("silent")).toBool()) {
            givenUp.acquire();
            return QVariantMap{{QStringLiteral("late"), true}};
        }
        for (int page = 1;; ++page) {
            if (!next.tryAcquire(1, 20000))
                return QVariantMap{{QStringLiteral("stuck"), page}};
            if (finish)
                return QVariantMap{{QStringLiteral("done"), page - 1}};
            if (!progress({{QStringLiteral("page"), page}}))
                return QVariantMap{{QStringLiteral("cancelled"), page}};
        }
    });
    ASSERT_TRUE(server.listen());
    bool pageSeen = false;
    const auto paced = [&](const QVariantMap* p, const std::function<bool(int page)>& onPage) {
        if (p) {
            pageSeen = true;
            return onPage(p->value(QStringLiteral("page")).toInt());
        }
        if (pageSeen) {
            pageSeen = false;
            next.release();
        }
        return true;
    };

    // Pages until the request has run half as long again as the silence limit.
    QList<int> seen;
    QElapsedTimer took;
    took.start();
    next.release();
    const QVariantMap slow = askFromThread(name, {}, kSilenceMs, [&](const QVariantMap* p) {
        finish = took.elapsed() > kSilenceMs * 3 / 2;
        return paced(p, [&seen](int page) {
            seen << page;
            return true;
        });
    });
    EXPECT_GT(took.elapsed(), kSilenceMs);
    ASSERT_GT(slow.value(QStringLiteral("done")).toInt(), 1) << slow.keys().join(u' ').toStdString();
    QList<int> pages;
    for (int page = 1; page <= slow.value(QStringLiteral("done")).toInt(); ++page)
        pages << page;
    EXPECT_EQ(seen, pages);

    // Silent for longer than the limit: no answer. The late answer comes before the next request,
    // which does not take it for its own.
    finish = false;
    EXPECT_TRUE(askFromThread(name, {{QStringLiteral("silent"), true}}, kSilenceMs, {}, [&givenUp] { givenUp.release(); }).isEmpty());

    // A cancel on seeing the second page goes out before the third is let go: the request stops at
    // that report (or already at the second's, when the cancel is there before it looks). One that
    // never arrives ends the request after the fifth page.
    pageSeen = false;
    next.release();
    const QVariantMap cancelled = askFromThread(name, {}, 20000, [&](const QVariantMap* p) {
        return paced(p, [&finish](int page) {
            finish = page >= 5;
            return page != 2;
        });
    });
    EXPECT_GE(cancelled.value(QStringLiteral("cancelled")).toInt(), 2);
    EXPECT_LE(cancelled.value(QStringLiteral("cancelled")).toInt(), 3);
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
