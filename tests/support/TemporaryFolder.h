#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

// Every test process, and every process it starts, has a data folder of its own (XDG_DATA_HOME,
// where the program keeps each account's working copies of reports databases), so no test writes
// into the user's home; a test program started by another keeps the one it was given. Under ctest
// (ZEFRA_TEST_BINARY_DIR set) every test process, and every process it starts, has the
// build's tmp/ for its temporary folder, which a run must leave empty (tests/CMakeLists.txt); a
// test's child run as another account, which may not write there, keeps the folder it was given.
// Qt's runtime folder, which it would otherwise make as <temporary folder>/runtime-<user> and leave,
// is the process's own (unless it inherited one of its own account) and goes with it. Made before
// anything reads either folder, and kept for the whole of main.
class RunFolders {
public:
    RunFolders()
    {
        const QByteArray build = qgetenv("ZEFRA_TEST_BINARY_DIR");
        if (!build.isEmpty()) {
            const QByteArray folder = build + "/tmp";
            QDir().mkpath(QString::fromLocal8Bit(folder));
            if (::access(folder.constData(), W_OK) == 0)
                qputenv("TMPDIR", folder);
        }
        const QByteArray data = qgetenv("XDG_DATA_HOME");
        if (data.isEmpty() || qgetenv("ZEFRA_TEST_DATA_HOME") != data) {
            mData = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("data-XXXXXX")));
            if (mData->isValid()) {
                qputenv("XDG_DATA_HOME", QFile::encodeName(mData->path()));
                qputenv("ZEFRA_TEST_DATA_HOME", QFile::encodeName(mData->path()));
            }
        }
        if (build.isEmpty())
            return;
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        struct stat st = {};
        if (runtime.isEmpty() || ::stat(runtime.constData(), &st) != 0 || st.st_uid != ::geteuid()) {
            mRuntime = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("runtime-XXXXXX")));
            if (mRuntime->isValid())
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(mRuntime->path()));
        }
    }
    RunFolders(const RunFolders&) = delete;
    RunFolders& operator=(const RunFolders&) = delete;

private:
    std::unique_ptr<QTemporaryDir> mData;
    std::unique_ptr<QTemporaryDir> mRuntime;
};
