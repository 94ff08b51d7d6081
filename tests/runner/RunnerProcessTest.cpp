// The runner as CTest runs it: its exit code and what it prints.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

struct Output {
    // The -1 stands only until runRunner fills the struct from the finished process.
    int exitCode = -1;
    QString text;
    // Trimming drops the final newline, so the last piece is the summary line and not an empty
    // string. With no output at all, split still gives one empty piece, so last() has something to
    // return.
    QString lastLine() const { return text.trimmed().split(u'\n').last(); }
};

Output runRunner(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the runner create windows on a machine without a display. It is
    // added to a copy of the system environment so the other variables still reach the process.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    // Standard error stays out of the captured text, so a Qt warning cannot become the last line.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QStringLiteral(ZEFRA_SCENARIO_BIN), args);
    // Waits at most two minutes.
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

const QString kDir = QStringLiteral(ZEFRA_SCENARIO_DIR);

} // namespace

TEST(RunnerProcess, AFailingScenarioExitsOneWithFileLineExpectedSeenAndMessages)
{
    const Output out = runRunner({kDir + QStringLiteral("/failing.scn")});
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_TRUE(out.text.contains(QStringLiteral("FAIL ") + kDir + QStringLiteral("/failing.scn:5: expect-message"))) << out.text.toStdString();
    EXPECT_TRUE(out.text.contains(QStringLiteral("expected: message \"Sorry, this feature is not available yet.\"")));
    EXPECT_TRUE(out.text.contains(
        QStringLiteral("seen:     message \"Sorry, this feature is not available yet -- it is still under development.\"")));
    EXPECT_TRUE(out.text.contains(QStringLiteral("messages so far:")));
    EXPECT_TRUE(out.text.contains(QStringLiteral("(OKOnly Information) -> OK")));
    EXPECT_EQ(out.lastLine(), QStringLiteral("0 passed, 1 failed"));
}

TEST(RunnerProcess, AFolderRunsEveryScenarioAndCountsThem)
{
    const Output out = runRunner({kDir});
    // One failure among the folder's scenarios is enough for exit code 1, even though passing.scn
    // succeeds.
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_TRUE(out.text.contains(QStringLiteral("PASS ") + kDir + QStringLiteral("/passing.scn"))) << out.text.toStdString();
    EXPECT_TRUE(out.text.contains(QStringLiteral("/failing.scn:5:")));
    EXPECT_EQ(out.lastLine(), QStringLiteral("1 passed, 1 failed"));

    const Output one = runRunner({kDir + QStringLiteral("/passing.scn")});
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(one.lastLine(), QStringLiteral("1 passed, 0 failed"));
}

TEST(RunnerProcess, AMissingFileFails)
{
    // A path that cannot be found counts as one failed scenario.
    const Output out = runRunner({kDir + QStringLiteral("/none.scn")});
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_EQ(out.lastLine(), QStringLiteral("0 passed, 1 failed"));
}
