#include <gtest/gtest.h>

#include "platform/runtime/LocalSocket.h"
#include "support/EnvironmentSetting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform::runtime;

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st = {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

// The folder of private sockets lies in the user's runtime folder when that is the account's
// alone, else in the temporary folder, else in /tmp: the first where a socket's path fits.
TEST(PrivateSocketFolder, LiesInTheFirstFolderOfTheAccountsWhereASocketFits)
{
    QTemporaryDir base(QStringLiteral("/tmp/sockets-XXXXXX"));
    const QString runtime = base.filePath(QStringLiteral("run"));
    const QString open = base.filePath(QStringLiteral("open"));
    const QString deep = base.filePath(QString(80, u'd'));
    for (const QString& folder : {runtime, open, deep})
        ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    ::chmod(QFile::encodeName(open).constData(), 0755);
    ::chmod(QFile::encodeName(deep).constData(), 0700);
    const struct {
        const char* what;
        QString runtime;
        QString temp;
        QString expected;
    } cases[] = {
        {"the account's runtime folder", runtime, deep, runtime},
        {"a runtime folder open to others", open, base.path(), base.path()},
        {"no runtime folder", QString(), base.path(), base.path()},
        {"a runtime folder too deep", deep, base.path(), base.path()},
        {"a temporary folder too deep", QString(), deep, QStringLiteral("/tmp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::EnvironmentSetting xdg("XDG_RUNTIME_DIR", QFile::encodeName(c.runtime));
        const testsupport::EnvironmentSetting tmp("TMPDIR", QFile::encodeName(c.temp));
        EXPECT_EQ(gsPrivateSocketFolder_Path(QStringLiteral("corvantis-reports-7"), 32), c.expected + QStringLiteral("/corvantis-reports-7"));
    }
}

// A missing folder is made this account's alone, whatever the umask; one found is taken only when
// it is this account's alone (the refusals of every other kind: tests/reports ReportModeTest).
TEST(PrivateSocketFolder, AMissingOneIsMadeThisAccountsAlone)
{
    QTemporaryDir base;
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(0777)}) {
        SCOPED_TRACE(mask);
        const QString folder = base.filePath(QStringLiteral("made-%1").arg(mask, 0, 8));
        const mode_t before = ::umask(mask);
        const QString refusal = gsPrivateFolder_Refusal(folder);
        ::umask(before);
        EXPECT_EQ(refusal, QString());
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_EQ(gsPrivateFolder_Refusal(folder), QString()) << "taken again as it was made";
    }
    const QString file = base.filePath(QStringLiteral("a file"));
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_EQ(gsPrivateFolder_Refusal(file), QStringLiteral("'%1' is not a folder; remove it (an administrator can), and it is made anew, "
                                                            "this account's alone").arg(file));
}
