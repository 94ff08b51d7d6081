/*
 * Puts a forwarding layer between SQLite and the VFS that was the default, and records a stat of
 * the named file after each successful open and before each write. The constructor copies and
 * registers the layer; from then on open() wraps each real file handle in a File whose method
 * table passes calls to the inner handle. The handles, tables and records are static because
 * SQLite calls back through plain function pointers. Databases opened before the watch exists keep
 * their former VFS and are not recorded.
 */
#pragma once

// Every file SQLite opens or writes, with its mode and group at that moment: a copy that was open to
// other accounts while it was written is seen, whatever mode it has once finished. A shim over the
// default VFS, the default while the watch lives; one watch at a time.

#include <QList>
#include <QString>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>

namespace testsupport {

class WriteModeWatch {
public:
    struct Seen {
        QString path;
        mode_t mode = 0;
        gid_t group = 0;
        bool write = false; // a write (else the open)
    };

    WriteModeWatch()
    {
        // Must be looked up before the shim is registered, or the shim would find itself and
        // forward to itself without end.
        real() = sqlite3_vfs_find(nullptr);
        sqlite3_vfs& v = shim();
        v = *real();
        // SQLite allocates this many bytes per open file: the File header, then the real VFS's own
        // file right behind it. If those take 24 and 120, it is 144.
        v.szOsFile = static_cast<int>(sizeof(File)) + real()->szOsFile;
        v.zName = "write-mode-watch";
        v.pNext = nullptr;
        v.pAppData = nullptr;
        v.xOpen = &WriteModeWatch::open;
        // The forwards pass real() instead of the shim, because a VFS may read its own pAppData,
        // which is null here.
        v.xDelete = [](sqlite3_vfs*, const char* name, int sync) { return real()->xDelete(real(), name, sync); };
        v.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) { return real()->xAccess(real(), name, flags, out); };
        v.xFullPathname = [](sqlite3_vfs*, const char* name, int n, char* out) {
            return real()->xFullPathname(real(), name, n, out);
        };
        v.xDlOpen = [](sqlite3_vfs*, const char* name) { return real()->xDlOpen(real(), name); };
        v.xDlError = [](sqlite3_vfs*, int n, char* out) { real()->xDlError(real(), n, out); };
        v.xDlSym = [](sqlite3_vfs*, void* h, const char* sym) { return real()->xDlSym(real(), h, sym); };
        v.xDlClose = [](sqlite3_vfs*, void* h) { real()->xDlClose(real(), h); };
        v.xRandomness = [](sqlite3_vfs*, int n, char* out) { return real()->xRandomness(real(), n, out); };
        v.xSleep = [](sqlite3_vfs*, int us) { return real()->xSleep(real(), us); };
        v.xCurrentTime = [](sqlite3_vfs*, double* t) { return real()->xCurrentTime(real(), t); };
        v.xGetLastError = [](sqlite3_vfs*, int n, char* out) { return real()->xGetLastError(real(), n, out); };
        v.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* t) { return real()->xCurrentTimeInt64(real(), t); };
        v.iVersion = 2; // no system-call overrides
        // The list is static, so records of an earlier watch would still be in it.
        seen().clear();
        sqlite3_vfs_register(&v, 1);
    }
    ~WriteModeWatch()
    {
        sqlite3_vfs_unregister(&shim());
        // Registering it again makes it the default explicitly; unregistering alone leaves the
        // choice to SQLite.
        sqlite3_vfs_register(real(), 1);
    }
    WriteModeWatch(const WriteModeWatch&) = delete;
    WriteModeWatch& operator=(const WriteModeWatch&) = delete;

    // A reference to the live list: it grows with further writes, and the next watch empties it.
    const QList<Seen>& all() const { return seen(); }
    // What was seen of the files in `folder` whose names begin with `prefix`.
    QList<Seen> of(const QString& folder, const QString& prefix) const
    {
        QList<Seen> out;
        // A plain text prefix: folder "/t" and prefix "app" match "/t/app.db" and also
        // "/t/app.db-journal".
        for (const Seen& s : seen())
            if (s.path.startsWith(folder + u'/' + prefix))
                out.append(s);
        return out;
    }

private:
    struct File {
        // Must stay first: SQLite's sqlite3_file pointer is cast to File.
        sqlite3_file base;
        sqlite3_file* real;
        const char* name; // valid until the file is closed
    };

    static sqlite3_vfs*& real()
    {
        static sqlite3_vfs* v = nullptr;
        return v;
    }
    static sqlite3_vfs& shim()
    {
        static sqlite3_vfs v{};
        return v;
    }
    static QList<Seen>& seen()
    {
        static QList<Seen> s;
        return s;
    }
    static void note(const char* name, bool write)
    {
        // Files without a name, such as SQLite's temporary ones, and paths that cannot be read are
        // skipped. The mask drops the file type: 0100644 becomes 0644.
        struct stat st = {};
        if (name && ::stat(name, &st) == 0)
            seen().append({QString::fromLocal8Bit(name), static_cast<mode_t>(st.st_mode & 07777), st.st_gid, write});
    }
    static sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static const sqlite3_io_methods* methods()
    {
        // Version 1 has no shared-memory or mapping methods, hence the null slots; WAL therefore
        // works only in exclusive locking mode.
        static const sqlite3_io_methods m = {
            1,
            [](sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); },
            [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) { return inner(f)->pMethods->xRead(inner(f), buf, n, at); },
            [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
                note(reinterpret_cast<File*>(f)->name, true);
                return inner(f)->pMethods->xWrite(inner(f), buf, n, at);
            },
            [](sqlite3_file* f, sqlite3_int64 size) { return inner(f)->pMethods->xTruncate(inner(f), size); },
            [](sqlite3_file* f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); },
            [](sqlite3_file* f, sqlite3_int64* size) { return inner(f)->pMethods->xFileSize(inner(f), size); },
            [](sqlite3_file* f, int lock) { return inner(f)->pMethods->xLock(inner(f), lock); },
            [](sqlite3_file* f, int lock) { return inner(f)->pMethods->xUnlock(inner(f), lock); },
            [](sqlite3_file* f, int* out) { return inner(f)->pMethods->xCheckReservedLock(inner(f), out); },
            [](sqlite3_file* f, int op, void* arg) { return inner(f)->pMethods->xFileControl(inner(f), op, arg); },
            [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); },
            [](sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); },
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        };
        return &m;
    }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
    {
        auto* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        file->name = name;
        const int rc = real()->xOpen(real(), name, file->real, flags, outFlags);
        // SQLite calls xClose after a failed open too if pMethods is set, so it is set exactly
        // when the real file's is.
        file->base.pMethods = file->real->pMethods ? methods() : nullptr;
        if (rc == SQLITE_OK)
            note(name, false);
        return rc;
    }
};

} // namespace testsupport
