#pragma once

// Another local account of an installation's group. Run as root, the tests act as a second member
// (the unprivileged "nobody" id with the folder's group as its only group) and as a non-member; no
// account is created. Otherwise they can only check owner, group and mode.

#include "support/ForkedChild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QString>

#include <functional>
#include <string>

#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// A group no account of the machine uses, given to a test's folder.
constexpr gid_t kSharedGroup = 47011;
constexpr uid_t kOtherUser = 65534;

inline bool canActAsOtherAccounts() { return ::geteuid() == 0; }

// Makes `folder` an installation folder of kSharedGroup (2770) when the machine allows; the group
// the folder has afterwards.
inline gid_t shareFolder(const QString& folder)
{
    const QByteArray f = QFile::encodeName(folder);
    if (canActAsOtherAccounts() && ::chown(f.constData(), static_cast<uid_t>(-1), kSharedGroup) != 0)
        return static_cast<gid_t>(-1);
    ::chmod(f.constData(), 02770);
    struct stat st = {};
    ::stat(f.constData(), &st);
    return st.st_gid;
}

// fn's result in a child process as the other account: a member of `group`, or of no group of ours.
inline int runAsOtherAccount(bool member, gid_t group, const QByteArray& dataPath, const std::function<int()>& fn)
{
    return waitChild(startChild([&] {
        const gid_t own = member ? group : static_cast<gid_t>(kOtherUser);
        if (::setgroups(member ? 1 : 0, &own) != 0 || ::setgid(own) != 0 || ::setuid(kOtherUser) != 0)
            return 97;
        ::umask(022);
        if (!dataPath.isEmpty())
            qputenv("XDG_DATA_HOME", dataPath);
        return fn();
    }));
}

// Where the other account's data folders go: the first of the build's and the machine's temporary
// folders it can pass through (the build's lies inside the checkout, which may lie in a folder only
// its owner may enter, such as root's home).
inline QString otherAccountsTemp()
{
    static const QString base = [] {
        for (const QString& candidate : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")}) {
            const QByteArray c = QFile::encodeName(candidate);
            if (runAsOtherAccount(false, 0, {}, [&] { return ::access(c.constData(), X_OK) == 0 ? 0 : 1; }) == 0)
                return candidate;
        }
        return QDir::tempPath();
    }();
    return base;
}

// fn's result in a process of another account: a member of `group`, or of no group of ours. It has
// a data folder of its own (XDG_DATA_HOME), as its home would give it, in a folder it can reach.
inline int asOtherAccount(bool member, gid_t group, const std::function<int()>& fn)
{
    QTemporaryDir data(QDir(otherAccountsTemp()).filePath(QStringLiteral("other-account-XXXXXX")));
    const QByteArray dataPath = QFile::encodeName(data.path());
    if (!data.isValid() || ::chown(dataPath.constData(), kOtherUser, static_cast<gid_t>(-1)) != 0)
        return 96;
    return runAsOtherAccount(member, group, dataPath, fn);
}

// A folder of its own that the other accounts reach, for files they work on: the build's temporary
// folder lies inside the checkout, which may lie in a folder only its owner may enter (root's home).
// Made fresh in the first of the build's and the machine's temporary folders that another account can
// pass through, open to others for passing through (0711), and removed with all it holds when this
// ends; isValid() is false, and why() says why, when none can be made.
class ReachableFolder {
public:
    ReachableFolder()
    {
        for (const QString& base : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")}) {
            QByteArray made = QFile::encodeName(QDir(base).filePath(QStringLiteral("zefra-shared-XXXXXX")));
            if (!::mkdtemp(made.data())) {
                mWhy += QStringLiteral("%1: cannot make a folder there. ").arg(base);
                continue;
            }
            ::chmod(made.constData(), 0711);
            if (!canActAsOtherAccounts() || asOtherAccount(false, 0, [&] { return ::access(made.constData(), X_OK) == 0 ? 0 : 1; }) == 0) {
                mPath = QFile::decodeName(made);
                return;
            }
            ::rmdir(made.constData());
            mWhy += QStringLiteral("%1: another account cannot reach it. ").arg(base);
        }
    }
    ~ReachableFolder()
    {
        if (!mPath.isEmpty())
            QDir(mPath).removeRecursively();
    }
    ReachableFolder(const ReachableFolder&) = delete;
    ReachableFolder& operator=(const ReachableFolder&) = delete;

    bool isValid() const { return !mPath.isEmpty(); }
    QString path() const { return mPath; }
    QString filePath(const QString& name) const { return QDir(mPath).filePath(name); }
    std::string why() const { return ("no folder another account reaches: " + mWhy.trimmed()).toStdString(); }

private:
    QString mPath;
    QString mWhy;
};

// An installation folder shared as an installation shares it (the folder and its folders 2770, its
// files 0660, the configuration 0640, all of kSharedGroup when the machine allows), which another
// account reaches through the test's temporary folder `root` holding it; the folder above `root`
// gets its mode back when this ends.
class SharedInstallation {
public:
    SharedInstallation(const QString& root, const QString& folder)
        : mAbove(QFile::encodeName(QFileInfo(root).absolutePath()))
    {
        mGroup = shareFolder(folder);
        ::stat(mAbove.constData(), &mAboveBefore);
        if (canActAsOtherAccounts()) {
            ::chmod(mAbove.constData(), (mAboveBefore.st_mode & 07777) | 0111);
            ::chmod(QFile::encodeName(root).constData(), 0711);
        }
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            const QByteArray p = QFile::encodeName(f.absoluteFilePath());
            mOk = ::chown(p.constData(), static_cast<uid_t>(-1), mGroup) == 0 && mOk;
            ::chmod(p.constData(), f.isDir() ? 02770 : f.fileName() == u"registry.reg" ? 0640 : 0660);
        }
    }
    ~SharedInstallation() { ::chmod(mAbove.constData(), mAboveBefore.st_mode & 07777); }
    SharedInstallation(const SharedInstallation&) = delete;
    SharedInstallation& operator=(const SharedInstallation&) = delete;
    bool ok() const { return mOk; }
    gid_t group() const { return mGroup; }

private:
    QByteArray mAbove;
    struct stat mAboveBefore = {};
    gid_t mGroup = 0;
    bool mOk = true;
};

// Owner, group and mode of a file, for the messages of a failed check.
inline QString fileMode(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    return QStringLiteral("uid %1 gid %2 mode %3").arg(st.st_uid).arg(st.st_gid).arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

} // namespace testsupport
