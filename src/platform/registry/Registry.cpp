/*
 * Answers Windows-style registry calls from text files, one store per root. A call resolves its
 * handle to a store and a key path, refresh reads the file again if it has changed, and reads are
 * answered from the tree in memory. Writes go through mutate, which takes a lock file, refreshes
 * once more, applies the change to the tree and replaces the file in one rename. The stores,
 * handles and settings are shared by all threads under gMutex, while the text of the last failure
 * is kept per thread. Open handles hold paths and not pointers, because a refresh can replace the
 * whole tree.
 */
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>

#include <map>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/registry/RegFile.h"
#include "platform/runtime/RegularFile.h"
#include "platform/runtime/SharedFiles.h"

namespace platform::registry {

namespace {

// A writer waits this long for the lock file while holding gMutex, so the registry calls of other
// threads wait with it.
constexpr int kLockWaitMs = 10000;
constexpr int kStaleLockMs = 3000;

// Tells whether a path still leads to the file read last. A rename over it changes the inode, a
// write in place changes the size or the times. For a missing file all fields keep their defaults,
// so two looks at a missing file compare equal.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNs = 0;
    long long changedNs = 0;

    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const struct stat& st)
{
    FileStamp s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    // Seconds and nanoseconds are joined into one number: 5 s and 7 ns give 5000000007.
    s.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.changedNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return s;
}

FileStamp stampOf(const QString& path)
{
    struct stat st {};
    // stat follows links, so for a linked store this is the stamp of the file it names, the one
    // mutate replaces.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return stampOf(st);
}

// tree, content and stamp describe the same reading of the file and are renewed together by
// refresh and mutate. Changing one alone would make a later refresh trust a tree that does not
// match the file.
struct Store {
    HKey root = HKEY_LOCAL_MACHINE;
    bool loaded = false;
    QString loadedPath;
    FileStamp stamp;
    RegKey tree;
    QByteArray content; // the bytes the tree was read from or written as
    // Kept with its text so that later calls fail in the same way without reading an unchanged
    // file again.
    LResult damageCode = ERROR_SUCCESS; // while the file cannot be read
    QString damage;
};

// What a handle names: a store, the levels below its root, and the rights it was opened with.
struct Target {
    // Points into gStores, a std::map, whose entries stay where they are when others are added.
    Store* store = nullptr;
    QStringList path;
    std::uint32_t access = 0;
    // A predefined key counts as existing even when its path is not in the tree, and it cannot be
    // deleted through its own handle.
    bool predefined = false;
};

// The key is looked up by this path at each use, so a handle outlives a reload of the tree and
// notices when its key has been deleted.
struct OpenKey {
    HKey storeRoot;
    QStringList path;
    std::uint32_t access;
};

// QMutex does not let one thread lock it twice, so a function that holds it must not call one that
// takes it, such as openKey or writeConfiguration. The other helpers in this namespace expect the
// caller to hold it.
QMutex gMutex;
std::map<HKey, Store> gStores;
std::map<HKey, OpenKey> gHandles;
HKey gNextHandle = 0x100;
QString gPathOverride;
bool gReadOnly = false;
StoreLocations gLocations;
// Success does not clear it, and codes such as ERROR_NO_MORE_ITEMS are returned without setting
// it, so it describes the last failure that went through failWith.
thread_local QString tLastError;

LResult failWith(LResult code, const QString& why)
{
    tLastError = why;
    return code;
}

Store& storeFor(HKey storeRoot)
{
    // The store is made on first use, not yet loaded. Its root has to be set here, since a new
    // Store starts out as HKEY_LOCAL_MACHINE.
    Store& s = gStores[storeRoot];
    s.root = storeRoot;
    return s;
}

QString variable(const QString& name)
{
    // An empty name means that no variable is configured. The environment is read on each call, so
    // a changed variable takes effect at the next refresh.
    return name.isEmpty() ? QString() : qEnvironmentVariable(name.toLocal8Bit().constData());
}

QString pathFor(HKey storeRoot)
{
    if (storeRoot == HKEY_LOCAL_MACHINE) {
        // For the machine store the path set by setStorePath goes first, then the environment
        // variable, then the default.
        if (!gPathOverride.isEmpty()) return gPathOverride;
        const QString env = variable(gLocations.machineVariable);
        return env.isEmpty() ? gLocations.machineDefault : env;
    }
    if (storeRoot == HKEY_CURRENT_USER) {
        const QString env = variable(gLocations.userVariable);
        // With neither a variable nor a default the result is empty, and the store then acts as an
        // empty one that cannot be written. The default is taken relative to the home folder.
        if (!env.isEmpty() || gLocations.userDefault.isEmpty())
            return env;
        return QDir::homePath() + u'/' + gLocations.userDefault;
    }
    return QString(); // HKEY_USERS, HKEY_CURRENT_CONFIG: empty and read-only
}

const QStringList kTrueWords = {QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("on")};
const QStringList kFalseWords = {QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("no"), QStringLiteral("off")};

// The spelling as given is kept for the message of readOnlySwitchProblem; the lower-case form is
// for comparing with the word lists.
QString readOnlySwitchText() { return variable(gLocations.readOnlyVariable).trimmed(); }
QString readOnlySwitch() { return readOnlySwitchText().toLower(); }

// A value that is no word of either kind counts as read-only too: a switch meant to protect the
// file must not fail open (start-up refuses such a value anyway).
bool readOnlyByConfiguration()
{
    // " No " is trimmed and lowered to "no" and leaves writing allowed, "maybe" makes the stores
    // read-only, and unset leaves the choice to gReadOnly.
    const QString env = readOnlySwitch();
    return gReadOnly || (!env.isEmpty() && !kFalseWords.contains(env));
}

// A file changed again within the timestamps' granularity can keep its stamp; such a recent file
// is compared by content.
bool recentlyChanged(const FileStamp& stamp)
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long nowNs = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    // Recent means within three seconds of the later of the two times. The modification time can
    // be set back by a program, but doing so renews the change time. A stamp in the future gives a
    // negative difference and counts as recent too.
    return nowNs - std::max(stamp.modifiedNs, stamp.changedNs) < 3000000000LL;
}

// What a store file holds, up to a byte past the limit (which the parser refuses). A read asked for
// the limit itself sets the whole limit aside first, on every read.
QByteArray storeBytes(QFile& file)
{
    return file.size() > kMaxStoreFileBytes ? file.read(kMaxStoreFileBytes + 1) : file.readAll();
}

LResult cachedResult(const Store& s)
{
    // Sets the message again, because the failure may have been found by a call on another thread.
    return s.damageCode == ERROR_SUCCESS ? ERROR_SUCCESS : failWith(s.damageCode, s.damage);
}

// Reads the file again when it is not the one read last (another process replaced it).
LResult refresh(Store& s)
{
    const QString path = pathFor(s.root);
    // A store without a file keeps its empty tree, and reading from it succeeds.
    if (path.isEmpty()) {
        s.loaded = true;
        return ERROR_SUCCESS;
    }
    const bool samePath = s.loaded && path == s.loadedPath;
    // Taken before the file is opened. It decides whether to read at all, and is replaced below by
    // the stamp of the file actually opened.
    const FileStamp now = stampOf(path);
    // The quick way out: same path, same stamp, and old enough for the stamp to be relied on. A
    // missing file has no times to doubt.
    if (samePath && now == s.stamp && (!now.exists || !recentlyChanged(now))) return cachedResult(s);

    QByteArray bytes;
    FileStamp readStamp = now;
    LResult readCode = ERROR_SUCCESS;
    QString readError;
    if (now.exists) {
        QFile file(path);
        bool denied = false;
        if (const QString why = runtime::gsRegularFile_Open(file, &denied); why.isEmpty()) {
            // The stamp of what is actually read, should the file be replaced between the two looks.
            struct stat st {};
            if (::fstat(file.handle(), &st) == 0) readStamp = stampOf(st);
            bytes = storeBytes(file);
        } else {
            readCode = denied ? ERROR_ACCESS_DENIED : ERROR_BADDB;
            readError = QStringLiteral("%1: cannot be read: %2").arg(path, why);
        }
    }
    // Same bytes mean that the tree still fits, so a file that was only touched, or is still
    // recent, gets a new stamp and is not parsed again.
    const bool sameContent = samePath && readCode == ERROR_SUCCESS && s.stamp.exists == now.exists && bytes == s.content;
    s.loaded = true;
    s.loadedPath = path;
    s.stamp = readStamp;
    if (sameContent) return cachedResult(s);

    s.content = bytes;
    // The old tree goes before the new text is parsed. A damaged file thus leaves an empty tree
    // and an error, and stale values are not handed out as current.
    s.tree = RegKey();
    s.damageCode = readCode;
    s.damage = readError;
    if (readCode != ERROR_SUCCESS) return failWith(s.damageCode, s.damage);
    // Parsed into a separate tree because parseRegFile fills its target up to the faulty line.
    RegKey fresh;
    const RegParseResult parsed = parseRegFile(bytes, s.root, fresh);
    if (!parsed.ok) {
        s.damageCode = ERROR_BADDB;
        s.damage = QStringLiteral("%1, %2").arg(path, parsed.error);
        return failWith(s.damageCode, s.damage);
    }
    s.tree = std::move(fresh);
    return ERROR_SUCCESS;
}

// access judges by the real user of the process, not the effective one.
bool mayWrite(const QString& path, int mode) { return ::access(QFile::encodeName(path).constData(), mode) == 0; }

// The file a write replaces: the store's own, or the file it links to.
QString replacedPath(const Store& s)
{
    const QString path = pathFor(s.root);
    return path.isEmpty() ? path : runtime::gsFile_ReplaceTarget(path);
}

// The right to replace the file: to write the folder and, when it exists, the file.
bool writable(const Store& s)
{
    const QString path = replacedPath(s);
    if (path.isEmpty() || readOnlyByConfiguration()) return false;
    const QFileInfo info(path);
    // The folder must be writable as well as the file, since the lock file, the work file and the
    // rename all need an entry in it.
    if (info.exists()) return info.isFile() && mayWrite(path, W_OK) && mayWrite(info.absolutePath(), W_OK | X_OK);
    // The folder is made on the first write when the nearest existing one above it may be written.
    QString dir = info.absolutePath();
    // For /a/b/c/store.reg with only /a present this looks at /a/b/c and /a/b and stops at /a,
    // whose rights decide. A folder that is its own parent ends the search.
    while (!QFileInfo::exists(dir)) {
        const QString up = QFileInfo(dir).absolutePath();
        if (up == dir) return false;
        dir = up;
    }
    return QFileInfo(dir).isDir() && mayWrite(dir, W_OK | X_OK);
}

LResult readOnlyFailure(const Store& s)
{
    // A store without a file is named by its root, as there is no path to show.
    return failWith(ERROR_ACCESS_DENIED, QStringLiteral("The registry %1 may only be read.")
                                             .arg(pathFor(s.root).isEmpty() ? rootName(s.root) : pathFor(s.root)));
}

// Replaces the file by a complete new one in a single rename, so a writer killed half-way leaves the
// old file whole. The new file keeps the owner (when this process may give it), the group and the
// mode of the one it replaces: the other accounts of a shared installation must go on reading it.
// Called under the store's lock, so the work file's fixed name is this writer's alone.
LResult replaceFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    // Standing in the same folder keeps the work file on the same file system, which a rename in
    // one step needs.
    const QByteArray work = target + ".new";
    // Set once a step has failed; the later steps test it and are skipped.
    const char* what = nullptr;
    int error = 0;
    const auto fail = [&](const char* step) {
        // Only the first failure is kept, with its errno, before later calls can overwrite it.
        if (!what) {
            what = step;
            error = errno;
        }
    };
    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    ::unlink(work.constData()); // left by a writer that was killed
    // O_EXCL refuses a file that is already there, and 0600 keeps the contents from other accounts
    // until the final mode is set.
    const int fd = ::open(work.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail("the work file cannot be made");
    } else {
        // Giving the file to another owner usually takes privileges, so a refusal leads to a
        // second try that changes the group alone; -1 leaves the owner as it is. If the group
        // cannot be kept either, the write is given up, as other accounts might lose their access.
        if (existed && ::fchown(fd, old.st_uid, old.st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)
            fail("its group cannot be kept");
        // Comes after the change of owner, which can clear the set-id bits of the mode.
        if (existed && !what && ::fchmod(fd, old.st_mode & 07777) != 0)
            fail("its mode cannot be kept");
        // write may take only part of the bytes, so the loop goes on from where it stopped. An
        // interrupted call is repeated, and a call that writes nothing counts as a failure.
        for (qsizetype done = 0; !what && done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                fail("writing failed");
            else
                done += n;
        }
        // The data has to reach the disk before the rename, or a crash could leave the store's
        // name on a file with missing contents.
        if (!what && ::fsync(fd) != 0)
            fail("writing failed");
        ::close(fd);
        if (!what) {
            if (const int renamed = runtime::gFile_Rename(QFile::decodeName(work), path); renamed != 0) {
                // The rename hands its error back as a number, while fail reads errno, so the
                // number is put there first.
                errno = renamed;
                fail("the rename failed");
            }
        }
    }
    if (!what)
        return ERROR_SUCCESS;
    ::unlink(work.constData());
    // By now the work file is removed and the old file still stands. Missing rights get their own
    // code; other causes, such as a full disk, become ERROR_CANTWRITE.
    return failWith(error == EACCES || error == EPERM ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE,
                    QStringLiteral("%1: cannot be replaced: %2 (%3)")
                        .arg(path, QLatin1String(what), QString::fromLocal8Bit(::strerror(error))));
}

// Applies a change to the current contents of the file and replaces the file with the result.
// Nothing changes, in memory or on disk, when the change or the replace fails.
LResult mutate(Store& s, const std::function<LResult(RegKey& root)>& change)
{
    // Tested before anything is made on disk, so a read-only store gets neither a folder nor a
    // lock file.
    if (!writable(s)) return readOnlyFailure(s);
    // A store that is a link (a workstation's configuration naming an installation's registry.reg)
    // is written through to the file it names, resolved once: the lock, the work file and the rename
    // are that file's, so the link stays and no private copy of the installation's file appears.
    const QString path = replacedPath(s);
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return failWith(ERROR_CANTWRITE, QStringLiteral("%1: the folder cannot be made").arg(info.absolutePath()));
    // The lock holds until this object goes out of scope, so it covers the refresh, the change and
    // the replacement, and each return releases it.
    QLockFile lock(path + QStringLiteral(".lock"));
    // A writer killed while making its lock file leaves one naming no process; a write takes
    // milliseconds, so such a file is taken as abandoned after a few seconds.
    lock.setStaleLockTime(kStaleLockMs);
    if (!lock.tryLock(kLockWaitMs))
        return failWith(ERROR_CANTWRITE, QStringLiteral("%1: another process keeps the registry locked").arg(path));
    // Must come after the lock: another process may have written since the caller last looked, and
    // its change would be overwritten by an older tree. A damaged file ends the call here and is
    // not replaced. The tree may be exchanged, so keys found before mutate must be looked up again
    // inside the change.
    if (const LResult r = refresh(s)) return r;

    // A change can fail after altering part of the tree, so a full copy is kept to go back to.
    RegKey backup = s.tree;
    if (const LResult r = change(s.tree)) {
        s.tree = std::move(backup);
        return r;
    }
    // Setting a value to what it already holds leaves the file and its times alone, and other
    // processes have nothing to reload.
    if (s.tree == backup) return ERROR_SUCCESS;

    const QByteArray bytes = writeRegFile(s.tree, s.root);
    if (const LResult code = replaceFile(path, bytes)) {
        // Memory must match the file again, which still has its old contents.
        s.tree = std::move(backup);
        return code;
    }
    // Records our own write, so the next refresh finds a known stamp or, while the file is recent,
    // the same bytes, and keeps the tree.
    s.stamp = stampOf(path);
    s.content = bytes;
    return ERROR_SUCCESS;
}

LResult resolve(HKey key, Target& t)
{
    // Works from the handle alone and reads no file; prepare adds the refresh.
    t = Target();
    switch (key) {
    case HKEY_LOCAL_MACHINE:
    case HKEY_CURRENT_USER:
    case HKEY_USERS:
    case HKEY_CURRENT_CONFIG:
        t.store = &storeFor(key);
        break;
    case HKEY_CLASSES_ROOT:
        t.store = &storeFor(HKEY_LOCAL_MACHINE);
        // The handle is a view into the machine store, so a write through it changes the
        // HKEY_LOCAL_MACHINE file.
        t.path = QStringList{QStringLiteral("Software"), QStringLiteral("Classes")};
        break;
    default: {
        const auto it = gHandles.find(key);
        if (it == gHandles.end()) return failWith(ERROR_INVALID_HANDLE, QStringLiteral("%1 is not an open key").arg(key));
        t.store = &storeFor(it->second.storeRoot);
        t.path = it->second.path;
        // Returns here with the rights given at opening; the lines below the switch are for the
        // predefined keys, which have every right.
        t.access = it->second.access;
        return ERROR_SUCCESS;
    }
    }
    t.predefined = true;
    t.access = KEY_ALL_ACCESS;
    return ERROR_SUCCESS;
}

// Resolves the handle and brings its store up to date.
LResult prepare(HKey key, Target& t)
{
    if (const LResult r = resolve(key, t)) return r;
    return refresh(*t.store);
}

// The key a handle names in the current tree. The roots always exist (HKEY_CLASSES_ROOT reads as
// empty until Software\Classes is made); a key deleted since it was opened does not.
RegKey* keyOf(RegKey& root, const Target& t, LResult& code)
{
    // This overload works on the tree inside a mutate change and may add the levels of a
    // predefined key. The one below serves reads and must leave the tree as it is, so it offers a
    // shared empty key instead.
    if (RegKey* k = root.find(t.path)) return k;
    if (t.predefined) return &root.ensure(t.path);
    code = ERROR_KEY_DELETED;
    return nullptr;
}

const RegKey* keyOf(const Target& t, LResult& code)
{
    static const RegKey empty;
    if (const RegKey* k = t.store->tree.find(t.path)) return k;
    if (t.predefined) return &empty;
    // code is set only on this path, so callers start it at ERROR_SUCCESS.
    code = ERROR_KEY_DELETED;
    return nullptr;
}

LResult needs(const Target& t, std::uint32_t right)
{
    // All bits of the right must be present, and a right of 0 therefore passes for any handle.
    if ((t.access & right) == right) return ERROR_SUCCESS;
    return failWith(ERROR_ACCESS_DENIED, QStringLiteral("the key was not opened with the right this needs"));
}

// The key a handle names, its store brought up to date, when the handle has the right asked for.
LResult checkKeyPath(const QString& subKey, QStringList& levels);

LResult locate(HKey key, std::uint32_t right, Target& t, const RegKey*& base)
{
    // base points into the store's tree, so it is good only while gMutex is held and until the
    // next refresh or mutate.
    base = nullptr;
    if (const LResult r = prepare(key, t)) return r;
    if (const LResult r = needs(t, right)) return r;
    LResult code = ERROR_SUCCESS;
    base = keyOf(t, code);
    return code;
}

// The same, and the levels of a key path below it.
LResult locate(HKey key, const QString& subKey, Target& t, QStringList& levels, const RegKey*& base)
{
    // Asks for no right yet; openKey checks for KEY_CREATE_SUB_KEY later, and only when a key has
    // to be made.
    if (const LResult r = locate(key, 0, t, base)) return r;
    return checkKeyPath(subKey, levels);
}

HKey allocateHandle(const Target& t, const QStringList& levels, std::uint32_t access)
{
    do {
        // The first handle is 0x104 and each next one is four higher; past 0x7FFFFFF0 the count
        // begins again at 0x100. The loop skips numbers still in use, so a long-open handle is not
        // given out twice.
        gNextHandle = gNextHandle >= 0x7FFFFFF0u ? 0x100u : gNextHandle + 4;
    } while (gHandles.count(gNextHandle));
    // The path is stored from the root of the store, joined from the parent's levels and the new
    // ones.
    gHandles[gNextHandle] = OpenKey{t.store->root, t.path + levels, access};
    return gNextHandle;
}

LResult checkValueName(const QString& name)
{
    if (name.size() > kMaxValueNameLength)
        return failWith(ERROR_INVALID_PARAMETER, QStringLiteral("a value name is longer than %1 characters").arg(kMaxValueNameLength));
    // The file keeps one value per line, so a line break in the name would make it unreadable. The
    // empty name is allowed and means the default value.
    if (name.contains(u'\n') || name.contains(u'\r') || name.contains(QChar(0)))
        return failWith(ERROR_INVALID_PARAMETER, QStringLiteral("a value name cannot hold line breaks or NUL"));
    return ERROR_SUCCESS;
}

LResult checkKeyPath(const QString& subKey, QStringList& levels)
{
    const LResult r = splitKeyPath(subKey, levels);
    if (r == ERROR_BAD_PATHNAME) return failWith(r, QStringLiteral("the key path \"%1\" has an empty level").arg(subKey));
    if (r != ERROR_SUCCESS)
        return failWith(r, QStringLiteral("a key name is longer than %1 characters").arg(kMaxKeyNameLength));
    return ERROR_SUCCESS;
}

LResult checkData(std::uint32_t type, const std::uint8_t* data, std::uint32_t cbData)
{
    // A null pointer with size 0 is accepted and stores an empty value.
    if (!data && cbData > 0) return failWith(ERROR_INVALID_PARAMETER, QStringLiteral("no data for the size given"));
    if (cbData > kMaxValueDataBytes)
        return failWith(ERROR_INVALID_PARAMETER, QStringLiteral("the value is larger than %1 bytes").arg(kMaxValueDataBytes));
    // parseData refuses a dword of another size, so storing one would make the whole file fail at
    // the next read.
    if (type == REG_DWORD && cbData != 4)
        return failWith(ERROR_INVALID_PARAMETER, QStringLiteral("a dword value needs exactly 4 bytes"));
    return ERROR_SUCCESS;
}

// Copies data into a caller's buffer as the registry functions do.
LResult giveData(const QByteArray& bytes, std::uint8_t* data, std::uint32_t* cbData)
{
    const auto size = static_cast<std::uint32_t>(bytes.size());
    // Without a buffer the call only reports the size, which is how a caller learns how much to
    // set aside.
    if (!data) {
        if (cbData) *cbData = size;
        return ERROR_SUCCESS;
    }
    if (!cbData) return failWith(ERROR_INVALID_PARAMETER, QStringLiteral("a data buffer without its size"));
    // Nothing is copied when the room is too small. The text "admin" takes 6 bytes with its NUL,
    // so a buffer of 4 gets ERROR_MORE_DATA and the size 6.
    if (*cbData < size) {
        *cbData = size;
        return ERROR_MORE_DATA;
    }
    std::copy(bytes.cbegin(), bytes.cend(), data);
    *cbData = size;
    return ERROR_SUCCESS;
}

LResult giveName(const QString& text, QString* name, std::uint32_t* nameLength)
{
    if (!name || !nameLength) return failWith(ERROR_INVALID_PARAMETER, QStringLiteral("a name buffer without its size"));
    // Going in, the length counts the place of a terminator; coming out, it does not. "Count"
    // needs 6 and returns 5. When the room is too short, name and length stay as they were.
    if (static_cast<std::uint32_t>(text.size()) + 1 > *nameLength) return ERROR_MORE_DATA;
    *name = text;
    *nameLength = static_cast<std::uint32_t>(text.size());
    return ERROR_SUCCESS;
}

// Levels about to be made: names the file can hold, no deeper than the registry goes.
LResult checkNewKey(const Target& t, const QStringList& levels)
{
    for (const QString& level : levels)
        for (const QChar c : level)
            if (c.unicode() < 0x20)
                return failWith(ERROR_INVALID_PARAMETER, QStringLiteral("a key name cannot hold control characters"));
    // The levels of the handle's own key count too. resolveKeyLine applies the same limit, so a
    // deeper key would make the file unreadable.
    if (t.path.size() + levels.size() > kMaxKeyDepth)
        return failWith(ERROR_INVALID_PARAMETER, QStringLiteral("keys go at most %1 levels deep").arg(kMaxKeyDepth));
    return ERROR_SUCCESS;
}

// Opens a key below an open one; `create` makes it, with the levels above it, when missing.
LResult openKey(HKey key, const QString& subKey, std::uint32_t samDesired, bool create, HKey* result,
                std::uint32_t* disposition)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = 0;
    QMutexLocker locker(&gMutex);
    Target t;
    QStringList levels;
    const RegKey* base = nullptr;
    if (const LResult r = locate(key, subKey, t, levels, base)) return r;
    // With an empty subKey this finds the base key itself, and the caller gets a second handle to
    // it.
    if (base->find(levels)) {
        // Asking for write rights on a store that cannot be written fails at opening already, not
        // only at the first change.
        if ((samDesired & KEY_WRITE_RIGHTS) && !writable(*t.store)) return readOnlyFailure(*t.store);
        if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
    } else {
        if (!create) return failWith(ERROR_FILE_NOT_FOUND, QStringLiteral("no key \"%1\"").arg(subKey));
        if (const LResult r = checkNewKey(t, levels)) return r;
        // The right to create is needed on the parent handle and only when the key is missing;
        // opening an existing key with regCreateKeyEx does without it.
        if (const LResult r = needs(t, KEY_CREATE_SUB_KEY)) return r;
        // The base key is looked up again in the tree mutate has just refreshed, as another
        // process may have deleted it. The change then fails with ERROR_KEY_DELETED and nothing is
        // written.
        const LResult r = mutate(*t.store, [&](RegKey& root) {
            LResult gone = ERROR_SUCCESS;
            if (RegKey* k = keyOf(root, t, gone)) k->ensure(levels);
            return gone;
        });
        if (r) return r;
        if (disposition) *disposition = REG_CREATED_NEW_KEY;
    }
    *result = allocateHandle(t, levels, samDesired);
    return ERROR_SUCCESS;
}

} // namespace

LResult regOpenKeyEx(HKey key, const QString& subKey, std::uint32_t /*options*/, std::uint32_t samDesired, HKey* result)
{
    // Never creates a key, so there is no disposition to report.
    return openKey(key, subKey, samDesired, false, result, nullptr);
}

LResult regCreateKeyEx(HKey key, const QString& subKey, std::uint32_t /*options*/, std::uint32_t samDesired,
                       HKey* result, std::uint32_t* disposition)
{
    return openKey(key, subKey, samDesired, true, result, disposition);
}

LResult regCloseKey(HKey key)
{
    QMutexLocker locker(&gMutex);
    Target t;
    // Uses resolve and not prepare, so a handle can be closed even while its file is damaged.
    // Closing a predefined key succeeds and has no effect.
    if (const LResult r = resolve(key, t)) return r;
    gHandles.erase(key);
    return ERROR_SUCCESS;
}

LResult regQueryValueEx(HKey key, const QString& valueName, std::uint32_t* type, std::uint8_t* data,
                        std::uint32_t* cbData)
{
    QMutexLocker locker(&gMutex);
    Target t;
    const RegKey* k = nullptr;
    if (const LResult r = locate(key, KEY_QUERY_VALUE, t, k)) return r;
    const RegValue* v = k->value(valueName);
    if (!v) return failWith(ERROR_FILE_NOT_FOUND, QStringLiteral("no value \"%1\"").arg(valueName));
    // Set before the buffer is looked at, so the type is known even when giveData reports that
    // more room is needed.
    if (type) *type = v->type;
    return giveData(v->data, data, cbData);
}

LResult regSetValueEx(HKey key, const QString& valueName, std::uint32_t type, const std::uint8_t* data,
                      std::uint32_t cbData)
{
    QMutexLocker locker(&gMutex);
    Target t;
    // No refresh is needed here, because mutate does one under the lock. The checks before it
    // depend only on the handle and the arguments.
    if (const LResult r = resolve(key, t)) return r;
    if (const LResult r = needs(t, KEY_SET_VALUE)) return r;
    if (const LResult r = checkValueName(valueName)) return r;
    if (const LResult r = checkData(type, data, cbData)) return r;
    // Makes a copy, which is what the change below stores.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(cbData));
    return mutate(*t.store, [&](RegKey& root) {
        LResult code = ERROR_SUCCESS;
        if (RegKey* k = keyOf(root, t, code)) k->setValue(valueName, type, bytes);
        return code;
    });
}

LResult regDeleteKey(HKey key, const QString& subKey)
{
    QMutexLocker locker(&gMutex);
    Target t;
    QStringList levels;
    if (const LResult r = prepare(key, t)) return r;
    if (const LResult r = checkKeyPath(subKey, levels)) return r;
    const QStringList full = t.path + levels;
    // An empty subKey means the key of the handle itself. The second test covers
    // HKEY_CLASSES_ROOT, whose path has two levels although it is a root to the caller.
    if (full.isEmpty() || (levels.isEmpty() && t.predefined))
        return failWith(ERROR_ACCESS_DENIED, QStringLiteral("a root key cannot be deleted"));
    // Looked up before the lock so that the usual refusals come with a clear message and without
    // touching the disk.
    const RegKey* target = t.store->tree.find(full);
    if (!target) {
        if (levels.isEmpty()) return failWith(ERROR_KEY_DELETED, QStringLiteral("the key is gone"));
        return failWith(ERROR_FILE_NOT_FOUND, QStringLiteral("no key \"%1\"").arg(subKey));
    }
    if (!writable(*t.store)) return readOnlyFailure(*t.store);
    if (!target->subkeys.empty())
        return failWith(ERROR_ACCESS_DENIED, QStringLiteral("the key \"%1\" has subkeys").arg(target->name));
    return mutate(*t.store, [&](RegKey& root) {
        RegKey* parent = root.find(full.mid(0, full.size() - 1));
        const RegKey* now = root.find(full);
        if (!parent || !now) return ERROR_FILE_NOT_FOUND;
        // Tested again under the lock, as another process may have added a subkey in the meantime,
        // and it would be lost with its parent.
        if (!now->subkeys.empty()) return ERROR_ACCESS_DENIED;
        parent->removeSubkey(full.last());
        return ERROR_SUCCESS;
    });
}

LResult regDeleteValue(HKey key, const QString& valueName)
{
    QMutexLocker locker(&gMutex);
    Target t;
    const RegKey* k = nullptr;
    if (const LResult r = locate(key, KEY_SET_VALUE, t, k)) return r;
    // An early answer for a missing value; the change repeats the lookup on the refreshed tree and
    // does not use k.
    if (!k->value(valueName)) return failWith(ERROR_FILE_NOT_FOUND, QStringLiteral("no value \"%1\"").arg(valueName));
    return mutate(*t.store, [&](RegKey& root) {
        LResult gone = ERROR_SUCCESS;
        RegKey* now = keyOf(root, t, gone);
        if (!now) return gone;
        return now->removeValue(valueName) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LResult regEnumKeyEx(HKey key, std::uint32_t index, QString* name, std::uint32_t* nameLength, QString* className,
                     std::uint32_t* classLength)
{
    QMutexLocker locker(&gMutex);
    Target t;
    const RegKey* k = nullptr;
    if (const LResult r = locate(key, KEY_ENUMERATE_SUB_KEYS, t, k)) return r;
    // The index is a position in the sorted list at this moment, so deleting a key while counting
    // upwards moves the later ones down by one.
    if (index >= k->subkeys.size()) return ERROR_NO_MORE_ITEMS;
    if (const LResult r = giveName(k->subkeys[index].name, name, nameLength)) return r;
    // Key classes are not kept by this store, so the class is reported as empty.
    if (className) className->clear();
    if (classLength) *classLength = 0;
    return ERROR_SUCCESS;
}

LResult regEnumValue(HKey key, std::uint32_t index, QString* name, std::uint32_t* nameLength, std::uint32_t* type,
                     std::uint8_t* data, std::uint32_t* cbData)
{
    QMutexLocker locker(&gMutex);
    Target t;
    const RegKey* k = nullptr;
    if (const LResult r = locate(key, KEY_QUERY_VALUE, t, k)) return r;
    if (index >= k->values.size()) return ERROR_NO_MORE_ITEMS;
    const RegValue& v = k->values[index];
    // The name is handed out before the data. If giveData then reports ERROR_MORE_DATA, the name
    // length already holds the shorter outgoing count and must be set again before the next try.
    if (const LResult r = giveName(v.name, name, nameLength)) return r;
    if (type) *type = v.type;
    return giveData(v.data, data, cbData);
}

LResult regQueryInfoKey(HKey key, QString* className, std::uint32_t* classLength, std::uint32_t* subKeys,
                        std::uint32_t* maxSubKeyLength, std::uint32_t* maxClassLength, std::uint32_t* values,
                        std::uint32_t* maxValueNameLength, std::uint32_t* maxValueLength,
                        std::uint32_t* securityDescriptorLength)
{
    QMutexLocker locker(&gMutex);
    Target t;
    const RegKey* k = nullptr;
    if (const LResult r = locate(key, KEY_QUERY_VALUE, t, k)) return r;
    std::uint32_t longestKey = 0, longestName = 0, largestData = 0;
    // Name lengths count UTF-16 units without a terminator: for "Software" this is 8, and
    // regEnumKeyEx then needs a length of 9. The data size below is in bytes.
    for (const RegKey& sub : k->subkeys) longestKey = std::max(longestKey, static_cast<std::uint32_t>(sub.name.size()));
    for (const RegValue& v : k->values) {
        longestName = std::max(longestName, static_cast<std::uint32_t>(v.name.size()));
        largestData = std::max(largestData, static_cast<std::uint32_t>(v.data.size()));
    }
    if (className) className->clear();
    if (classLength) *classLength = 0;
    if (subKeys) *subKeys = static_cast<std::uint32_t>(k->subkeys.size());
    if (maxSubKeyLength) *maxSubKeyLength = longestKey;
    if (maxClassLength) *maxClassLength = 0;
    if (values) *values = static_cast<std::uint32_t>(k->values.size());
    if (maxValueNameLength) *maxValueNameLength = longestName;
    if (maxValueLength) *maxValueLength = largestData;
    if (securityDescriptorLength) *securityDescriptorLength = 0;
    return ERROR_SUCCESS;
}

void setStoreLocations(const StoreLocations& locations)
{
    QMutexLocker locker(&gMutex);
    gLocations = locations;
    // The program changes its current folder later, and the processes it starts have their own:
    // a relative path given now must keep naming the same file.
    for (const QString& name : {locations.machineVariable, locations.userVariable}) {
        // With the current folder /opt/app, a value of conf/store.reg becomes
        // /opt/app/conf/store.reg. Unset variables and absolute paths are left alone.
        const QString value = variable(name);
        if (!value.isEmpty() && QFileInfo(value).isRelative())
            qputenv(name.toLocal8Bit().constData(), QFile::encodeName(QFileInfo(value).absoluteFilePath()));
    }
}

void setStorePath(const QString& path)
{
    QMutexLocker locker(&gMutex);
    // Concerns the machine store only, and an empty path goes back to the configured one. The next
    // refresh sees that the path differs from the loaded one and reads the new file.
    gPathOverride = path;
}

QString storePath(HKey root)
{
    QMutexLocker locker(&gMutex);
    return pathFor(root == HKEY_CLASSES_ROOT ? HKEY_LOCAL_MACHINE : root);
}

void setReadOnly(bool readOnly)
{
    QMutexLocker locker(&gMutex);
    // Passing false does not lift a read-only setting made through the environment variable.
    gReadOnly = readOnly;
}

QString readOnlySwitchProblem()
{
    const QString env = readOnlySwitch();
    // An empty result means that there is nothing to complain about. An unknown word is reported
    // as it was typed, although readOnlyByConfiguration already treats it as read-only.
    if (env.isEmpty() || kTrueWords.contains(env) || kFalseWords.contains(env))
        return QString();
    return QStringLiteral("The environment variable %2 holds '%1', which is neither on nor off. "
                          "Set it to 1, true, yes or on to keep the configuration read-only, to 0, false, no or off "
                          "(or leave it unset) to allow writing.")
        .arg(readOnlySwitchText(), gLocations.readOnlyVariable);
}

bool isReadOnly()
{
    QMutexLocker locker(&gMutex);
    return readOnlyByConfiguration();
}

bool isWritable(HKey root)
{
    QMutexLocker locker(&gMutex);
    Target t;
    // Judges the rights only and does not read the file, so the answer does not tell whether its
    // contents can be parsed.
    return resolve(root, t) == ERROR_SUCCESS && writable(*t.store);
}

QString lastError() { return tLastError; }

LResult writeConfiguration(HKey root, const QList<ConfigEntry>& entries)
{
    QMutexLocker locker(&gMutex);
    Target t;
    if (const LResult r = resolve(root, t)) return r;
    // Holds the split path of each entry at the same index, so the change below cannot meet a bad
    // path halfway.
    std::vector<QStringList> paths;
    for (const ConfigEntry& e : entries) {
        QStringList levels;
        if (const LResult r = checkKeyPath(e.keyPath, levels)) return r;
        if (const LResult r = checkNewKey(t, levels)) return r;
        if (const LResult r = checkValueName(e.valueName)) return r;
        const QByteArray data = regSzFromText(e.text);
        if (const LResult r = checkData(REG_SZ, reinterpret_cast<const std::uint8_t*>(data.constData()),
                                        static_cast<std::uint32_t>(data.size())))
            return r;
        paths.push_back(levels);
    }
    // All entries go through one change and one replacement of the file: either all are stored or
    // none. If two entries name the same value, the later one stays.
    return mutate(*t.store, [&](RegKey& tree) {
        LResult code = ERROR_SUCCESS;
        RegKey* base = keyOf(tree, t, code);
        if (!base) return code;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            RegKey& k = base->ensure(paths[static_cast<std::size_t>(i)]);
            // An entry marked keyOnly makes its key and sets no value.
            if (!entries[i].keyOnly) k.setValue(entries[i].valueName, REG_SZ, regSzFromText(entries[i].text));
        }
        return ERROR_SUCCESS;
    });
}

LResult setStringValue(HKey root, const QString& keyPath, const QString& valueName, const QString& text)
{
    // Takes no lock of its own, since writeConfiguration locks gMutex.
    return writeConfiguration(root, {ConfigEntry{keyPath, valueName, text}});
}

namespace {

LResult stringValueIn(const RegKey& base, const QStringList& levels, const QString& keyPath, const QString& valueName,
                      QString* text)
{
    const RegKey* k = base.find(levels);
    if (!k) return failWith(ERROR_FILE_NOT_FOUND, QStringLiteral("no key \"%1\"").arg(keyPath));
    const RegValue* v = k->value(valueName);
    if (!v) return failWith(ERROR_FILE_NOT_FOUND, QStringLiteral("no value \"%1\"").arg(valueName));
    // Only REG_SZ counts as text here; other types are refused and not converted.
    if (v->type != REG_SZ)
        return failWith(ERROR_INVALID_PARAMETER, QStringLiteral("the value \"%1\" is not text").arg(valueName));
    // With a null text the call still tells whether the value exists and is text.
    if (text) *text = textFromRegSz(v->data);
    return ERROR_SUCCESS;
}

} // namespace

LResult readStringValue(HKey root, const QString& keyPath, const QString& valueName, QString* text)
{
    QMutexLocker locker(&gMutex);
    Target t;
    QStringList levels;
    const RegKey* base = nullptr;
    if (const LResult r = locate(root, keyPath, t, levels, base)) return r;
    return stringValueIn(*base, levels, keyPath, valueName, text);
}

LResult readStringValuesOfFile(const QString& file, const QString& keyPath, const QStringList& names,
                               QMap<QString, QString>* values)
{
    const QFileInfo info(file);
    // A link whose target is missing is let through to the open below, which then gives the
    // reason.
    if (!info.exists() && !info.isSymLink()) return failWith(ERROR_FILE_NOT_FOUND, QStringLiteral("it does not exist"));
    if (info.isDir()) return failWith(ERROR_ACCESS_DENIED, QStringLiteral("it is a folder, not a file"));
    QFile f(file);
    if (const QString why = runtime::gsRegularFile_Open(f); !why.isEmpty()) return failWith(ERROR_ACCESS_DENIED, why);
    RegKey root;
    // Reads into a tree of its own and uses neither the stores nor gMutex, so the file may be one
    // that is not in use as a store. Its keys must belong to the HKEY_LOCAL_MACHINE root.
    const RegParseResult parsed = parseRegFile(storeBytes(f), HKEY_LOCAL_MACHINE, root);
    if (!parsed.ok) return failWith(ERROR_BADDB, parsed.error);
    QStringList levels;
    if (const LResult r = splitKeyPath(keyPath, levels)) return failWith(r, QStringLiteral("bad key \"%1\"").arg(keyPath));
    const RegKey* k = root.find(levels);
    for (const QString& name : names) {
        // A missing key, a missing name or a value of another type is no failure: the name is just
        // not inserted, and the caller sees the gap in the map.
        const RegValue* v = k ? k->value(name) : nullptr;
        if (v && v->type == REG_SZ && values) values->insert(name, textFromRegSz(v->data));
    }
    return ERROR_SUCCESS;
}

} // namespace platform::registry
