/*
 * Covers helpers used around program start: path and file lookup, the single-instance handshake,
 * the key notation and the pointing of data controls at the database. The SingleInstance tests
 * create several instances in one process under one name: the first to call check() listens, and a
 * later one hands over its keys and learns whether the activator accepted them. Two tests put
 * another account's socket or lock file in the way and are skipped where the process cannot act as
 * other accounts. The moc output is included at the end because DataControl declares Q_OBJECT in a
 * source file.
 */
#include <gtest/gtest.h>

#include "foundation/DatabaseFiles.h"
#include "foundation/Globals.h"
#include "foundation/SingleInstance.h"
#include "platform/ui/SendKeys.h"
#include "support/EnvironmentSetting.h"
#include "support/GroupMember.h"
#include "support/SocketFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

using namespace zefra;

TEST(DatabaseFiles, StripFileName)
{
    struct Case {
        const char* path;
        bool keepSlash;
        const char* result;
        bool stripped;
    };
    // The result tells whether a folder or drive part was found, not whether the text changed:
    // "C:" stays the same and gives true, while a bare file name stays the same and gives false.
    // Outer blanks are dropped, and a file directly under the root leaves an empty path unless the
    // slash is kept.
    const Case cases[] = {
        {"  /data/zefra/Zefra.mdb  ", false, "/data/zefra", true},
        {"/data/zefra/Zefra.mdb", true, "/data/zefra/", true},
        {"/Zefra.mdb", false, "", true},
        {"C:", false, "C:", true},
        {"C:Zefra.mdb", false, "C:", true},
        {"Zefra.mdb", false, "Zefra.mdb", false},
    };
    for (const Case& c : cases) {
        QString path = QLatin1String(c.path);
        EXPECT_EQ(gbPath_StripFileName(path, c.keepSlash), c.stripped) << c.path;
        EXPECT_EQ(path, QLatin1String(c.result)) << c.path;
    }
}

TEST(DatabaseFiles, FilesAreFoundWithoutRegardToCase)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("ZEFRA.MDW")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A folder whose name fits the search must not be taken for the database file.
    QDir(dir.path()).mkdir(QStringLiteral("zefra.mdb"));
    EXPECT_TRUE(gbFileExists(dir.filePath(QStringLiteral("ZEFRA.MDW"))));
    EXPECT_FALSE(gbFileExists(dir.filePath(QStringLiteral("zefra.mdb")))); // a folder
    EXPECT_FALSE(gbFileExists(QString()));
    // The answer carries the spelling found on disk, which a case-sensitive file system needs for
    // opening the file. A missing file or folder gives an empty string.
    EXPECT_EQ(gsFile_FindNoCase(dir.filePath(QStringLiteral("zefra.mdw"))), dir.filePath(QStringLiteral("ZEFRA.MDW")));
    EXPECT_EQ(gsFile_FindNoCase(dir.filePath(QStringLiteral("Zefra.mdb"))), QString());
    EXPECT_EQ(gsFile_FindNoCase(dir.filePath(QStringLiteral("none/zefra.mdw"))), QString());
}

namespace {

// Records the keys a window receives.
class KeyWindow : public QWidget {
public:
    QStringList keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // A modifier key's own event reports its modifier as Qt sees it: only the key counts there.
        const bool modifierKey = event->key() == Qt::Key_Alt || event->key() == Qt::Key_Control;
        // Written as key:modifiers in hexadecimal, so Ctrl+C is recorded as "43:4000000".
        keys << QStringLiteral("%1:%2")
                    .arg(event->key(), 0, 16)
                    .arg(modifierKey ? 0 : int(event->modifiers() & Qt::KeyboardModifierMask), 0, 16);
    }
};

} // namespace

TEST(SingleInstanceTest, ALaterStartActivatesTheRunningWindowWithTheKeys)
{
    // The process id keeps test runs that go on at the same time from meeting on one name.
    const QString name = QStringLiteral("corvantis-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance running(name);
    ASSERT_EQ(running.check(QString()), SingleInstance::Outcome::Alone);
    ASSERT_TRUE(running.isListening());
    QString received;
    bool windowUp = false;
    // Captures by reference, so the one activator can first report that no window is up and later
    // that there is one.
    running.setActivator([&](const QString& keys) {
        received = keys;
        return windowUp;
    });

    SingleInstance later(name);
    // NoWindow still means that the keys were delivered; only the activator's false answer sets it
    // apart from Activated.
    EXPECT_EQ(later.check(QStringLiteral("%(){DOWN}X"), 2000), SingleInstance::Outcome::NoWindow);
    EXPECT_EQ(received, QStringLiteral("%(){DOWN}X"));
    windowUp = true;
    SingleInstance third(name);
    EXPECT_EQ(third.check(QStringLiteral("%(){DOWN}X"), 2000), SingleInstance::Outcome::Activated);
    EXPECT_FALSE(later.isListening());
}

TEST(SingleInstanceTest, ASocketLeftByADeadInstanceIsTakenOver)
{
    const QString name = QStringLiteral("corvantis-stale-%1").arg(QCoreApplication::applicationPid());
    {
        SingleInstance first(name);
        ASSERT_EQ(first.check(QString()), SingleInstance::Outcome::Alone);
    }
    // The first instance was destroyed at the end of the inner scope, so the same name must be
    // free to claim again.
    SingleInstance next(name);
    EXPECT_EQ(next.check(QString(), 500), SingleInstance::Outcome::Alone);
    EXPECT_TRUE(next.isListening());
}

// An instance that ends takes its socket and its claim with it; the next start claims afresh.
TEST(SingleInstanceTest, AnEndedInstanceLeavesNothingInItsFolder)
{
    QTemporaryDir dir(testsupport::socketFolderTemplate());
    const QString name = dir.filePath(QStringLiteral("corvantis"));
    // QDir lists sockets only with the System filter; without it the socket would be missed and
    // the check for an empty folder would prove little.
    const auto left = [&] { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot); };
    {
        SingleInstance first(name);
        ASSERT_EQ(first.check(QString()), SingleInstance::Outcome::Alone);
        EXPECT_EQ(left(), (QStringList{QStringLiteral("corvantis"), QStringLiteral("corvantis.lock")}));
    }
    EXPECT_EQ(left(), QStringList());
    SingleInstance next(name);
    EXPECT_EQ(next.check(QString(), 500), SingleInstance::Outcome::Alone);
    EXPECT_TRUE(next.isListening());
}

// The name as it lies in a world-writable sticky folder such as /tmp, where other accounts can be first.
static QString nameInSharedFolder(const QTemporaryDir& shared, int n)
{
    ::chmod(QFile::encodeName(shared.path()).constData(), 01777);
    return shared.filePath(QStringLiteral("corvantis-%1").arg(n));
}

// Another local account that answers on the name first (a squatter saying "DONE") is not taken for
// this account's instance: the start goes on, and the keys are never sent to it.
TEST(SingleInstanceTest, AnotherAccountAnsweringOnTheNameIsNotTrusted)
{
    if (!testsupport::canActAsOtherAccounts())
        GTEST_SKIP() << "needs root to act as another account";
    QTemporaryDir shared(testsupport::socketFolderTemplate());
    const QString name = nameInSharedFolder(shared, 0);
    // sun_path is a short fixed array. The strict comparison leaves room for the closing zero and
    // keeps the memcpy in the child within bounds.
    ASSERT_LT(size_t(QFile::encodeName(name).size()), sizeof(sockaddr_un::sun_path));
    // One pipe tells the parent that the socket is ready, the other that the child has read some
    // keys.
    testsupport::Pipe listening(testsupport::Pipe::FromChild);
    testsupport::Pipe received(testsupport::Pipe::FromChild);
    const pid_t squatter = testsupport::startChild([&] {
        // The group has to change first: after setuid the process no longer has the right to
        // change it.
        if (::setgid(testsupport::kOtherUser) != 0 || ::setuid(testsupport::kOtherUser) != 0)
            return 97;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(name);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0)
            return 1;
        ::chmod(path.constData(), 0777);
        // Sent only after bind, listen and chmod, so the instance under test cannot try the name
        // before it answers.
        listening.signal();
        const int peer = ::accept(fd, nullptr, nullptr);
        // The answer goes out before anything is read, so an instance that trusted the socket
        // would take it for a successful handover.
        [[maybe_unused]] auto n = ::write(peer, "DONE\n", 5);
        char keys[64] = {};
        // A peer that closes without sending gives 0 here, so only bytes that really arrived are
        // signalled.
        if (::read(peer, keys, sizeof keys - 1) > 0)
            received.signal();
        ::close(peer);
        return 0;
    });
    ASSERT_TRUE(listening.wait());
    SingleInstance start(name);
    EXPECT_EQ(start.check(QStringLiteral("secret keys"), 1000), SingleInstance::Outcome::Alone);
    ::kill(squatter, SIGKILL);
    // Once the child has been waited for, it can no longer write to the pipe, and the read below
    // sees the final state.
    testsupport::waitChild(squatter);
    ::fcntl(received.fd[0], F_SETFL, O_NONBLOCK);
    // The read end no longer blocks, so an empty pipe ends the read at once; a result of 1 would
    // mean that keys were received.
    char c = 0;
    EXPECT_NE(::read(received.fd[0], &c, 1), 1) << "the keys went to another account";
}

// A lock file another account made first in the shared folder, and holds, does not stop the start.
TEST(SingleInstanceTest, AnotherAccountsLockFileIsNotTrusted)
{
    if (!testsupport::canActAsOtherAccounts())
        GTEST_SKIP() << "needs root to act as another account";
    QTemporaryDir shared(testsupport::socketFolderTemplate());
    const QString name = nameInSharedFolder(shared, 1);
    const QByteArray lock = QFile::encodeName(name + QStringLiteral(".lock"));
    const int held = ::open(lock.constData(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::fchown(held, testsupport::kOtherUser, testsupport::kOtherUser), 0);
    ::fchmod(held, 0666);
    // An flock belongs to the open file description, so it conflicts with a second open of the
    // file even within this process. The instance therefore meets a lock that is really held.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    SingleInstance start(name);
    EXPECT_EQ(start.check(QString(), 500), SingleInstance::Outcome::Alone);
    EXPECT_TRUE(start.isListening());
    ::close(held);
}

// With a runtime folder of the user's own, the name lies there, out of every other account's reach.
TEST(SingleInstanceTest, TheNameLiesInTheUsersRuntimeFolder)
{
    QTemporaryDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    // The folder's mode decides: with 0700 the default name lies inside it, and after the change
    // to 0755 a later call must choose another place.
    const testsupport::EnvironmentSetting runtimeFolder("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_EQ(SingleInstance::defaultName(), runtime.filePath(QStringLiteral("corvantis")));
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0755); // not the user's alone
    EXPECT_FALSE(SingleInstance::defaultName().startsWith(runtime.path()));
}

TEST(SendKeys, TheKeyNotationBecomesKeyEvents)
{
    KeyWindow window;
    // The percent sign stands for Alt, and the empty parentheses give it no key to hold. Down and
    // X therefore arrive without a modifier.
    platform::ui::gSendKeys(&window, QStringLiteral("%(){DOWN}X"));
    const QStringList expected = {
        QStringLiteral("%1:0").arg(Qt::Key_Alt, 0, 16),
        QStringLiteral("%1:0").arg(Qt::Key_Down, 0, 16),
        QStringLiteral("%1:0").arg(Qt::Key_X, 0, 16),
    };
    EXPECT_EQ(window.keys, expected);
    window.keys.clear();
    platform::ui::gSendKeys(&window, QStringLiteral("^c{ENTER}"));
    // Control, C and Return. The caret covers only the key that follows it, so Return carries no
    // modifier.
    ASSERT_EQ(window.keys.size(), 3);
    EXPECT_EQ(window.keys.at(1), QStringLiteral("%1:%2").arg(Qt::Key_C, 0, 16).arg(int(Qt::ControlModifier), 0, 16));
    EXPECT_EQ(window.keys.at(2), QStringLiteral("%1:0").arg(Qt::Key_Return, 0, 16));
}

namespace {

// A data control: what it knows of its database is the file name.
class DataControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName MEMBER databaseName)
public:
    using QObject::QObject;
    // The MEMBER property lets code that knows only QObject set this field by the name
    // DatabaseName.
    QString databaseName;
};

} // namespace

TEST(DatabaseFiles, ApplyDatabasePointsEveryDataControlAtTheApplicationDatabase)
{
    QWidget form;
    auto* first = new DataControl(&form);
    // Sits one widget deeper, so a search of the form's direct children alone would miss it.
    auto* nested = new DataControl(new QWidget(&form));
    auto* plain = new QObject(&form);
    gsApplicationMdb = QStringLiteral("/data/Zefra.mdb");
    gApplyDatabase(&form);
    EXPECT_EQ(first->databaseName, gsApplicationMdb);
    EXPECT_EQ(nested->databaseName, gsApplicationMdb);
    // Setting an undeclared property on a QObject would create a dynamic one, so an invalid value
    // shows that this object was passed over.
    EXPECT_FALSE(plain->property("DatabaseName").isValid());
    // A null form must be accepted without a crash.
    gApplyDatabase(nullptr);
    gsApplicationMdb.clear();
}

#include "StartupHelpersTest.moc"
