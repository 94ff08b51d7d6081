#include <gtest/gtest.h>

#include "platform/engine/SavedFile.h"
#include "platform/runtime/SharedFiles.h"

#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt = platform::runtime;

namespace {

// Every fsync of this process while a test watches: what was synced, and what the test looked at then.
struct Synced {
    dev_t dev;
    ino_t ino;
    bool after; // the test's look at that moment (the renamed file already in its place)
};
std::vector<Synced>* gWatched = nullptr;
std::function<bool()> gLook;

} // namespace

// This program's and Qt's fsync alike come here first (the test binary's own definition): recorded,
// then done.
extern "C" int fsync(int fd)
{
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
    if (gWatched) {
        struct stat st = {};
        if (::fstat(fd, &st) == 0)
            gWatched->push_back({st.st_dev, st.st_ino, gLook ? gLook() : false});
    }
    return real(fd);
}

namespace {

struct Inode {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const Inode&) const = default;
};
Inode inodeOf(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino};
}

// A file or folder put in place by rename outlives a power cut: once the rename is done, the folder
// that holds the new name is synced (and a folder put in place, with the names it holds), whether the
// rename replaces a file, takes a free name, or puts a file the user chose in place, through a link too.
TEST(RenameSync, TheFolderIsSyncedOnceTheRenameIsDone)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("inst"));
    const QString other = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(other));
    const auto write = [](const QString& path, const QByteArray& bytes) { return testsupport::writeFile(path, bytes); };
    const auto renamed = [](const QString& from, const QString& to, bool replace = true) {
        const int error = rt::gFile_Rename(from, to, replace);
        return error == 0 ? QString() : QString::fromLocal8Bit(::strerror(error));
    };
    const auto saved = [](const QString& path) {
        platform::engine::SavedFile file(path);
        if (const QString why = file.open(); !why.isEmpty())
            return why;
        if (file.device().write("the new file") != 12)
            return file.device().errorString();
        return file.commit();
    };
    const QString file = folder + QStringLiteral("/ZefraExp.mdb");
    const QString registry = folder + QStringLiteral("/registry.reg");
    const QString linked = other + QStringLiteral("/ZefraRoss.xml");
    const QString via = folder + QStringLiteral("/ZefraRoss.xml");
    const QString installed = folder + QStringLiteral("/Zefra");
    const QString staged = folder + QStringLiteral("/.Zefra.setup");
    const auto holdsTheNewFile = [](const QString& path) { return [path] { return testsupport::fileBytes(path) == "the new file"; }; };
    const struct {
        const char* what;
        std::function<bool()> prepare;
        std::function<QString()> put; // "" or why not
        std::function<bool()> done;   // the rename is done
        QString synced;               // the folder synced once it is
    } cases[] = {
        {"a file replaced", [&] { return write(file, "the old file") && write(file + QStringLiteral(".part"), "the new file"); },
         [&] { return renamed(file + QStringLiteral(".part"), file); }, holdsTheNewFile(file), folder},
        {"a free name taken, none replaced", [&] { return write(registry + QStringLiteral(".new"), "the new file"); },
         [&] { return renamed(registry + QStringLiteral(".new"), registry, false); }, holdsTheNewFile(registry), folder},
        {"a folder put in place: the folder it lies in", [&] { return QDir().mkpath(staged) && write(staged + QStringLiteral("/Zefra.mdb"), "the new file"); },
         [&] { return renamed(staged, installed); }, holdsTheNewFile(installed + QStringLiteral("/Zefra.mdb")), folder},
        {"a folder put in place: the folder itself",
         [&] { return QDir(installed).removeRecursively() && QDir().mkpath(staged) && write(staged + QStringLiteral("/Zefra.mdb"), "the new file"); },
         [&] { return renamed(staged, installed); }, holdsTheNewFile(installed + QStringLiteral("/Zefra.mdb")), installed},
        {"a file the user chose written whole", [&] { return write(file, "the old file"); }, [&] { return saved(file); }, holdsTheNewFile(file), folder},
        {"a file the user chose written whole through a link: the folder of the file linked",
         [&] { return write(linked, "the old file") && QFile::link(linked, via); }, [&] { return saved(via); },
         holdsTheNewFile(linked), other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.prepare());
        std::vector<Synced> watched;
        gLook = c.done;
        gWatched = &watched;
        const QString why = c.put();
        gWatched = nullptr;
        gLook = nullptr;
        EXPECT_EQ(why, QString());
        EXPECT_TRUE(c.done());
        const Inode synced = inodeOf(c.synced);
        EXPECT_TRUE(std::any_of(watched.begin(), watched.end(),
                                [&](const Synced& s) { return s.after && Inode{s.dev, s.ino} == synced; }))
            << c.synced.toStdString() << " is not synced once the rename is done";
    }
}

} // namespace
