#include <gtest/gtest.h>

#include "foundation/AppVersion.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

QString binary(const char* name)
{
    return QString::fromLocal8Bit(qgetenv("ZEFRA_TEST_BINARY_DIR")) + QStringLiteral("/src/") + QLatin1String(name);
}

ProgramRun run(const char* program, const QStringList& arguments, const QString& registry = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!registry.isEmpty())
        env.insert(QStringLiteral("CORVANTIS_REGISTRY"), registry);
    process.setProcessEnvironment(env);
    process.start(binary(program), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

class SetupProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("ZEFRA_TEST_BINARY_DIR"))
            GTEST_SKIP() << "ZEFRA_TEST_BINARY_DIR is set by ctest";
        ASSERT_TRUE(QFileInfo(binary("zefra-setup")).isExecutable());
        target = dir.filePath(QStringLiteral("inst"));
    }
    QTemporaryDir dir;
    QString target;
};

TEST_F(SetupProgramTest, UsageErrorsAndRefusalsCreateNothing)
{
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* message;
    };
    const QString t = dir.filePath(QStringLiteral("inst"));
    const Case cases[] = {
        {{}, 2, "--dir FOLDER is required"},
        {{QStringLiteral("--dir")}, 2, "Missing value after '--dir'"},
        {{QStringLiteral("--dir"), t, QStringLiteral("--bogus")}, 2, "Unknown option 'bogus'"},
        {{QStringLiteral("--dir"), t, QStringLiteral("extra")}, 2, "unexpected argument 'extra'"},
        {{QStringLiteral("--dir"), t, QStringLiteral("--persons"), QStringLiteral("5")}, 2, "--persons needs --demo"},
        {{QStringLiteral("--dir"), t, QStringLiteral("--demo"), QStringLiteral("--persons"), QStringLiteral("-1")}, 2,
         "whole number from 0"},
        {{QStringLiteral("--dir"), t, QStringLiteral("--demo"), QStringLiteral("--persons"), QStringLiteral("many")}, 2,
         "whole number from 0"},
        {{QStringLiteral("--dir"), t, QStringLiteral("--admin"), QStringLiteral("bad|name")}, 1, "not a valid user id"},
        {{QStringLiteral("--dir"), t, QStringLiteral("--password"), QString(15, u'p')}, 1, "at most 14 characters"},
        {{QStringLiteral("--dir"), t, QStringLiteral("--program"), dir.filePath(QStringLiteral("nothing"))}, 1,
         "does not exist"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = run("zefra-setup", c.arguments);
        const std::string what = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(r.exitCode, c.exitCode) << what;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << what << "\n" << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(t)) << what;
    }
}

TEST_F(SetupProgramTest, CreatesAnInstallationThatStartsAndRefusesToOverwriteIt)
{
    const QString password = QStringLiteral("Xq7-Sekrit");
    ProgramRun r = run("zefra-setup", {QStringLiteral("--dir"), target, QStringLiteral("--demo"), QStringLiteral("--persons"),
                                QStringLiteral("4"), QStringLiteral("--admin"), QStringLiteral("boss"),
                                QStringLiteral("--password"), password});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString registry = target + QStringLiteral("/registry.reg");
    EXPECT_TRUE(r.out.contains(QStringLiteral("CORVANTIS_REGISTRY=%1 zefra").arg(registry))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Administrator: boss"))) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(password) || r.err.contains(password));
    // The program beside the setup tool produces the reports.
    QFile configuration(registry);
    ASSERT_TRUE(configuration.open(QIODevice::ReadOnly));
    EXPECT_TRUE(configuration.readAll().contains(
        QStringLiteral("\"MSAccess_Path\"=\"%1\"").arg(QFileInfo(binary("zefra")).canonicalFilePath()).toUtf8()));

    r = run("zefra", {QStringLiteral("--check-start")}, registry);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("4 persons read through its links"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("The installation opens."))) << r.out.toStdString();

    const QStringList before = QDir(target).entryList(QDir::Files);
    r = run("zefra-setup", {QStringLiteral("--dir"), target});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("already holds an installation"))) << r.err.toStdString();
    EXPECT_EQ(QDir(target).entryList(QDir::Files), before);

    r = run("zefra", {QStringLiteral("--check-start")}, dir.filePath(QStringLiteral("missing.reg")));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("does not exist"))) << r.err.toStdString();
    r = run("zefra", {QStringLiteral("--bogus")});
    EXPECT_EQ(r.exitCode, 2);
}

} // namespace

// The version and description the about box shows come from the same place.
TEST_F(SetupProgramTest, ZefraPrintsItsVersionAndDescription)
{
    const ProgramRun r = run("zefra", {QStringLiteral("--version")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("zefra (Corvantis) %1\n%2\n").arg(zefra::appVersionNumber(), zefra::appDescription()));
    EXPECT_EQ(zefra::appVersionText(), QStringLiteral("Version: ") + zefra::appVersionNumber());
}
