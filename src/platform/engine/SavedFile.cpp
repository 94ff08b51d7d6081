/*
 * Writes a replacement for a chosen file so that the old content stands until the new is complete.
 * open takes the target and makes a work file beside it, the caller writes through the device, and
 * commit syncs the work file and puts it in place. Failures and the destructor end in cancel,
 * which removes the work file still named in mWorkPath.
 */
#include "platform/engine/SavedFile.h"

#include "platform/runtime/RegularFile.h"
#include "platform/runtime/SharedFiles.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace platform::engine {

SavedFile::SavedFile(QString chosen, DBEngine& engine) : mChosen(std::move(chosen)), mEngine(engine) {}

SavedFile::~SavedFile() { cancel(); }

QString SavedFile::open()
{
    cancel();
    try {
        mReplaced = mEngine.takeReplacedFile(mChosen);
    } catch (const RaisedError& e) {
        return e.description();
    }
    // A name of its own beside the file, made new: nothing standing there is opened through.
    QByteArray name = QFile::encodeName(mReplaced->target() + QStringLiteral(".XXXXXX"));
    // mkostemp fills in the X's inside name itself, so the work path is read back from that buffer
    // afterwards.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        const QString why = runtime::gsSystemReason(errno);
        mReplaced.reset();
        return why;
    }
    mWorkPath = QFile::decodeName(name);
    // Until mWork has opened the descriptor nothing else owns it, so both failure paths here close
    // it by hand.
    if (const QString why = runtime::gsShare_File(mWorkPath, runtime::ShareRole::Data, fd); !why.isEmpty()) {
        ::close(fd);
        cancel();
        return why;
    }
    if (!mWork.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        const QString why = mWork.errorString();
        cancel();
        return why;
    }
    return {};
}

QString SavedFile::commit()
{
    if (!mReplaced || !mWork.isOpen())
        return runtime::gsSystemReason(EBADF);
    QString why;
    // A write that failed on the way (a full disk) fails the whole file, as QSaveFile's commit does.
    if (!mWork.flush() || mWork.error() != QFileDevice::NoError)
        why = mWork.errorString();
    else if (::fsync(mWork.handle()) != 0)
        why = runtime::gsSystemReason(errno);
    // Closed only after fsync, which needs the open handle and the data already flushed to the
    // system.
    mWork.close();
    if (why.isEmpty()) {
        if (const int error = mReplaced->replaceWith(mWorkPath); error != 0)
            why = runtime::gsSystemReason(error);
        else
            mWorkPath.clear();
    }
    cancel();
    return why;
}

void SavedFile::cancel()
{
    if (mWork.isOpen())
        mWork.close();
    if (!mWorkPath.isEmpty())
        ::unlink(QFile::encodeName(mWorkPath).constData());
    mWorkPath.clear();
    mReplaced.reset();
}

} // namespace platform::engine
