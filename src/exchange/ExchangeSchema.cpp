#include "exchange/ExchangeSchema.h"

#include "platform/engine/Connection.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/RegularFile.h"
#include "platform/runtime/SharedFiles.h"
#include "platform/runtime/WorkFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zefra::exchange {

namespace eng = platform::engine;

namespace {
const QChar kFieldSep(30);
// The platform's "Path/File access error": a folder or file that refuses a write.
constexpr int kPathFileAccess = 75;
const QChar kRowSep(31);
} // namespace

QList<ColumnInfo> gExchange_Columns(eng::Database& db, const QString& schema, const QString& table)
{
    const QVariant joined = db.lookup(eng::SqlFragment(
        "SELECT group_concat(name || char(30) || ifnull(type, '') || char(30) || ifnull(dflt_value, ''), char(31)) "
        "FROM (SELECT name, type, dflt_value FROM pragma_table_info(?, ?) ORDER BY cid)",
        {table, schema}));
    QList<ColumnInfo> columns;
    if (joined.isNull())
        return columns;
    for (const QString& row : joined.toString().split(kRowSep)) {
        const QStringList parts = row.split(kFieldSep);
        if (parts.size() == 3)
            columns.append({parts[0], parts[1], parts[2]});
    }
    return columns;
}

QStringList gExchange_Tables(eng::Database& db, const QString& schema)
{
    // The alias is ours (never from data); the names come back as the file writes them.
    const QVariant joined = db.lookup(eng::SqlFragment(
        QStringLiteral("SELECT group_concat(name, char(31)) FROM (SELECT name FROM %1.sqlite_master "
                       "WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid)")
            .arg(eng::quoteIdentifier(schema))));
    return joined.isNull() ? QStringList() : joined.toString().split(kRowSep);
}

void gExchange_ReplaceWithPart(const QString& part, const QString& file, eng::ReplacedFile* taken)
{
    namespace rt = platform::runtime;
    // The work file as it was made, through a descriptor of its own: anything put at its name since
    // (a link) is named, and neither given a mode nor put in the file's place.
    const rt::OwnFile work = rt::gOwnFile_Open(part, O_RDONLY, false);
    if (!work.unfit.isEmpty())
        throw eng::RaisedError(kPathFileAccess, rt::gsOwnFile_Refusal(QStringLiteral("move"), part, work.unfit));
    if (work.fd < 0)
        throw eng::RaisedError(kPathFileAccess, QStringLiteral("Path/File access error: cannot move '%1': %2.")
                                                    .arg(part, rt::gsSystemReason(work.error)));
    // The new file keeps the mode of the one it replaces, and its owner and group where this account
    // may give them (a group it is no member of stays the folder's); never those of a file a link put
    // at the name since names.
    struct stat old = {};
    if (::lstat(QFile::encodeName(file).constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (::fchown(work.fd, old.st_uid, old.st_gid) != 0 && ::fchown(work.fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // The folder's group, which the work file has, stays.
        }
        ::fchmod(work.fd, old.st_mode & 07777);
    }
    ::close(work.fd);
    // One rename over the old file: until it is done the old file stays whole, and at no moment is
    // neither there.
    if ((taken ? taken->replaceWith(part) : platform::runtime::gFile_Rename(part, file)) != 0) {
        const QString refusal = gsExchange_WriteRefusal(file, false);
        platform::runtime::gbWorkFiles_Remove({part});
        if (!refusal.isEmpty())
            throw eng::RaisedError(kPathFileAccess, refusal);
        throw eng::RaisedError(eng::err::PermissionDenied, QStringLiteral("Permission denied: '%1' could not be replaced.").arg(file));
    }
}

QString gsExchange_WriteRefusal(const QString& file, bool checkFile)
{
    const QString folder = QFileInfo(file).absolutePath();
    // Through "/.": a folder that is a file refuses as not a folder, not by its own mode.
    if (::access(QFile::encodeName(folder + QStringLiteral("/.")).constData(), W_OK | X_OK) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        return QStringLiteral("Path/File access error: the folder '%1' does not let '%2' be written (%3).")
            .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(file), reason);
    }
    if (checkFile && QFileInfo::exists(file) && ::access(QFile::encodeName(file).constData(), W_OK) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        return QStringLiteral("Path/File access error: '%1' cannot be written (%2).").arg(QDir::toNativeSeparators(file), reason);
    }
    return {};
}

ExchangeFailure gExchange_WorkFileFailure(int number, const QString& description, const QString& file, const QString& workFile,
                                          qint64 needed)
{
    if (number == 3026)
        return {number, eng::detail::diskFullDescription(workFile, QDir::toNativeSeparators(file), needed)};
    if (const QString refusal = gsExchange_WriteRefusal(file, false); !refusal.isEmpty())
        return {kPathFileAccess, refusal};
    QString text = description;
    return {number, text.replace(workFile, QDir::toNativeSeparators(file))};
}

QString gsExchange_ErrorText(int number, const QString& description)
{
    return u' ' + QString::number(number) + QStringLiteral(" : ") + description;
}

AttachedFile::AttachedFile(eng::Database& db, const QString& path, const QString& alias) : mDb(db), mAlias(alias)
{
    mDb.execute(eng::SqlFragment(QStringLiteral("ATTACH DATABASE ? AS %1").arg(eng::quoteIdentifier(alias)), {path}));
    mAttached = true;
}

AttachedFile::~AttachedFile()
{
    try {
        detach();
    } catch (const eng::RaisedError&) {
        // The connection is gone with its attachments.
    }
}

void AttachedFile::detach()
{
    if (!mAttached)
        return;
    mAttached = false;
    if (mDb.isOpen())
        mDb.execute(eng::SqlFragment(QStringLiteral("DETACH DATABASE %1").arg(eng::quoteIdentifier(mAlias))));
}

} // namespace zefra::exchange
