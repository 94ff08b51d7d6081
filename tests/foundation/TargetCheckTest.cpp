#include <gtest/gtest.h>

#include "foundation/Installation.h"
#include "foundation/TargetCheck.h"
#include "platform/engine/Connection.h"
#include "support/FifoProbe.h"
#include "support/GroupMember.h"
#include "support/PreparedInstallation.h"
#include "support/ReadOnlyMount.h"

#include <QDir>
#include <QFile>

#include <cstdio>

#include <sys/stat.h>

namespace {

QString mWriteSentence(const QString& kind, const QString& place, const QString& reason)
{
    return QStringLiteral("This account cannot write the %1 '%2' (%3); every user of the installation needs write "
                          "access to its folders and files: ask its owner to give them to the installation's group.")
        .arg(kind, place, reason);
}

QString mReadOnlySentence(const QString& place)
{
    return QStringLiteral("This account cannot write the folder '%1' (Read-only file system); the installation must be "
                          "on a file system this computer can write: ask its owner to move it or mount it for writing.")
        .arg(place);
}

// Without the lock files an earlier open left: on a read-only mount none can be made.
void mRemoveLockFiles(const QString& folder)
{
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden))
        QFile::remove(QDir(folder).filePath(name));
}

} // namespace

// What keeps Zefra from working on a chosen or configured application database is found without
// opening it and said in one sentence naming the file or folder: a FIFO (which would hold the program
// until something writes to it), a file this account cannot read, a read-only mount (the sentence
// --check-start gives a folder it cannot write).
TEST(ApplicationMdbProblem, EachFaultIsNamedWithTheFileOrFolder)
{
    // Another account must reach the installation: not in the build's folder, which may lie where only
    // its owner may enter.
    const testsupport::ReachableFolder root;
    if (!root.isValid())
        GTEST_SKIP() << root.why();
    zefra::InstallOptions options;
    options.dir = root.filePath(QStringLiteral("inst"));
    const zefra::InstallResult made = testsupport::preparedInstallation(options);
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("fifo")));
    const QString fifoMdb = root.filePath(QStringLiteral("fifo/Zefra.mdb"));
    const QString fifoMdw = root.filePath(QStringLiteral("fifo/Zefra.mdw"));
    const testsupport::FifoProbe fifoMdbProbe(fifoMdb);
    const testsupport::FifoProbe fifoMdwProbe(fifoMdw);
    ASSERT_TRUE(fifoMdbProbe.made() && fifoMdwProbe.made());

    const struct {
        const char* what;
        QString application;
        QString workgroup;
        QString problem;
    } cases[] = {
        {"an installation this account may work on", made.applicationMdb, made.workGroupMdw, QString()},
        {"a FIFO for the database", fifoMdb, made.workGroupMdw,
         QStringLiteral("The file '%1' is not a regular file.").arg(fifoMdb)},
        {"a FIFO for the workgroup file", made.applicationMdb, fifoMdw,
         QStringLiteral("The file '%1' is not a regular file.").arg(fifoMdw)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(zefra::gsApplicationMdb_Problem(c.application, c.workgroup), c.problem);
    }
    EXPECT_FALSE(fifoMdbProbe.opened() || fifoMdwProbe.opened());

    // As root, which reads and writes every file, these run as another member of the group.
    const bool asOther = testsupport::canActAsOtherAccounts();
    const testsupport::SharedInstallation shared(root.path(), options.dir);
    ASSERT_TRUE(shared.ok());
    const auto says = [&](const QString& expected) {
        return [&, expected] {
            const QString problem = zefra::gsApplicationMdb_Problem(made.applicationMdb, made.workGroupMdw);
            if (problem == expected)
                return 0;
            std::fprintf(stderr, "said:     %s\nexpected: %s\n", qPrintable(problem), qPrintable(expected));
            return 1;
        };
    };
    const QByteArray database = QFile::encodeName(made.applicationMdb);
    ASSERT_EQ(::chmod(database.constData(), 0), 0);
    const auto unreadable = says(QStringLiteral("The file '%1' cannot be read (Permission denied).").arg(made.applicationMdb));
    EXPECT_EQ(asOther ? testsupport::asOtherAccount(true, shared.group(), unreadable) : unreadable(), 0);
    ASSERT_EQ(::chmod(database.constData(), 0660), 0);

    // A read-only mount: a real one in a mount namespace of its own where this account may mount;
    // else simulated by a folder this account may not write, with no lock file beside the database,
    // which refuses the lock file the same way.
    mRemoveLockFiles(options.dir);
    const int onMount = testsupport::inReadOnlyMount(options.dir, says(mReadOnlySentence(options.dir)));
    if (onMount == testsupport::kNoReadOnlyMount) {
        const QByteArray folder = QFile::encodeName(options.dir);
        ASSERT_EQ(::chmod(folder.constData(), asOther ? 02750 : 0550), 0);
        const auto readOnly = says(mWriteSentence(QStringLiteral("folder"), options.dir, QStringLiteral("Permission denied")));
        EXPECT_EQ(asOther ? testsupport::asOtherAccount(true, shared.group(), readOnly) : readOnly(), 0);
        ASSERT_EQ(::chmod(folder.constData(), 02770), 0);
    } else {
        EXPECT_EQ(onMount, 0);
    }
}
