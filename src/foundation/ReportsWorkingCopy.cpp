#include "foundation/ReportsWorkingCopy.h"

#include "foundation/AccountFolders.h"
#include "foundation/AppDatabase.h"
#include "foundation/ErrorReporting.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/VersionCheck.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/FolderAt.h"
#include "platform/runtime/LiveMark.h"
#include "platform/runtime/RegularFile.h"
#include "platform/runtime/SharedFiles.h"
#include "platform/ui/Prompts.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zefra {

namespace eng = platform::engine;
namespace rt = platform::runtime;
namespace ui = platform::ui;

namespace {

const QString kVersionTable = QStringLiteral("tbl_zefra_version_rpts");
// This account's settings in its copy: a copy made again for a new version keeps them.
const QStringList kSettingsTables = {QStringLiteral("tbl_zefra_card_defaults"), QStringLiteral("tbl_zefra_ssn_mask")};
const QString kRunsFolder = QStringLiteral("runs");
// In a copy's folder: a mark for each program that holds the copy (rt::LiveMark).
const QString kHoldsFolder = QStringLiteral("holds");
const QString kLockSuffix = QStringLiteral(".lock");
// In a copies folder: the lock of the program that checks or makes the copy, a copy being made and
// a copy being removed.
const QString kMakingLock = QStringLiteral(".making.lock");
const QString kNewPrefix = QStringLiteral(".new-");
const QString kGonePrefix = QStringLiteral(".gone-");
// How long a start waits for another program of this account that checks or makes the same copy.
constexpr int kMakingWaitMs = 60000;
int gMakingWaitMs = kMakingWaitMs;

const QString kRegularFile = QStringLiteral("a regular file");
const QString kFolder = QStringLiteral("a folder");
const QString kLink = QStringLiteral("a symbolic link");

[[noreturn]] void fail(int number, const QString& description)
{
    throw eng::RaisedError(number, description, QStringLiteral("gsReportsMdb_MakeWorking"));
}

QByteArray mEncoded(const QString& path) { return QFile::encodeName(path); }

QString msSameFile(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// The folder of the copies of one reports database for one application database.
QString msCopiesFolder(const QString& sReportsMdb, const QString& sApplicationMdb)
{
    const QByteArray key = QCryptographicHash::hash((msSameFile(sReportsMdb) + u'\n' + msSameFile(sApplicationMdb)).toUtf8(),
                                                    QCryptographicHash::Sha256)
                               .toHex()
                               .left(16);
    // The reports database's folder in the name, for the person who looks.
    QString name = QFileInfo(QFileInfo(msSameFile(sReportsMdb)).absolutePath()).fileName().left(40);
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_')
            c = u'_';
    return gsReportsCopies_Folder() + u'/' + (name.isEmpty() ? QString() : name + u'-') + QString::fromLatin1(key);
}

// The number a generation's folder is named by; 0 for any other name.
int mGenerationNumber(const QString& name)
{
    if (name.isEmpty() || name.size() > 9 || name.at(0) == u'0')
        return 0;
    for (const QChar c : name)
        if (c < u'0' || c > u'9')
            return 0;
    return name.toInt();
}

QStringList msEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The generations of copies in a copies folder, lowest first: the folders (not links to one) named
// by a number.
QList<int> mGenerations(const QString& folder)
{
    QList<int> out;
    for (const QString& name : msEntries(folder))
        if (const int n = mGenerationNumber(name); n > 0 && rt::gsPath_EntryKind(folder + u'/' + name) == kFolder)
            out << n;
    std::sort(out.begin(), out.end());
    return out;
}

// The number of the next generation: above every numbered entry, whatever it is.
int mNextGeneration(const QString& folder)
{
    int next = 1;
    for (const QString& name : msEntries(folder))
        next = std::max(next, mGenerationNumber(name) + 1);
    return next;
}

// Removes what stands at the path without following a link: a folder whole, anything else itself.
// Walked from the folder it lies in, which must be a folder itself, not a link to one.
void mRemoveEntry(const QString& path)
{
    const rt::OpenFolder parent(AT_FDCWD, QFileInfo(path).absolutePath());
    if (parent.valid())
        rt::gbEntry_RemoveAt(parent.fd(), QFileInfo(path).fileName());
}

// Removes a folder of a copies or runs folder: moved out of the way first, so that nobody finds it
// half removed under its name. The new name keeps the old one where both fit the file system's
// limit on a name; a longer one (another machine's run, named by a long host name) gives way to its
// digest, so that two long names still move to two names. The random part keeps two removals of
// one name apart.
void mRemoveFolder(const rt::OpenFolder& parent, const QString& name)
{
    const QString random = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const long limit = ::fpathconf(parent.fd(), _PC_NAME_MAX);
    const qsizetype room = (limit > 0 ? limit : 255) - kGonePrefix.size() - 1 - random.size();
    const QByteArray encoded = mEncoded(name);
    const QString kept = encoded.size() <= room
                             ? name
                             : QString::fromLatin1(QCryptographicHash::hash(encoded, QCryptographicHash::Sha256).toHex().left(32));
    const QString gone = kGonePrefix + kept + u'-' + random;
    if (::renameat(parent.fd(), mEncoded(name).constData(), parent.fd(), mEncoded(gone).constData()) == 0)
        rt::gbEntry_RemoveAt(parent.fd(), gone);
}

// One program of this account at a time checks, makes and removes the copies of a copies folder;
// another waits. A file system without locks gets no lock: then nothing is removed that another
// program could be making or using.
class MakingLock {
public:
    explicit MakingLock(const QString& folder)
    {
        const QString path = folder + u'/' + kMakingLock;
        mFd = ::open(mEncoded(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (mFd < 0)
            fail(75, QStringLiteral("Path/File access error: the lock '%1' cannot be made (%2).").arg(path, rt::gsSystemReason(errno)));
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            if (::flock(mFd, LOCK_EX | LOCK_NB) == 0) {
                mHeld = true;
                return;
            }
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return;
            if (waited.elapsed() > gMakingWaitMs) {
                ::close(mFd);
                mFd = -1;
                fail(70, QStringLiteral("Permission denied: another program of this account has been making its copy of "
                                        "the Reports Database in '%1' for more than %2 seconds.")
                             .arg(folder)
                             .arg(gMakingWaitMs / 1000));
            }
            QThread::msleep(50);
        }
    }
    ~MakingLock()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    MakingLock(const MakingLock&) = delete;
    MakingLock& operator=(const MakingLock&) = delete;

    bool held() const { return mHeld; }

private:
    int mFd = -1;
    bool mHeld = false;
};

// A copy this process uses: held open as the engine holds a database, and marked in its folder's
// holds for other machines, whose locks need not reach this one.
struct CopyHold {
    QString copy;
    std::unique_ptr<rt::LiveMark> mark;
    std::unique_ptr<eng::DatabaseFileHold> hold;
};

// What this process holds: the copy it uses of each copies folder, and the marks of its card runs.
struct ProcessHolds {
    std::map<QString, CopyHold> copies;
    QSet<QString> runs;
};

ProcessHolds& gHolds()
{
    static ProcessHolds holds;
    return holds;
}

// A new mark in a runs or holds folder (rt::LiveMark).
std::unique_ptr<rt::LiveMark> mMakeMark(const QString& folder)
{
    // A link in the folder's place is no folder of this program's, and nothing is written through
    // it: it is removed as the link it is.
    if (rt::gsPath_EntryKind(folder) == kLink)
        ::unlink(mEncoded(folder).constData());
    if (!gbAccount_MakeFolders(folder))
        fail(75, QStringLiteral("Path/File access error: the folder '%1' cannot be made (%2).").arg(folder, rt::gsSystemReason(errno)));
    if (const QString kind = rt::gsPath_EntryKind(folder); kind != kFolder)
        fail(75, QStringLiteral("Path/File access error: '%1' is %2, not a folder.").arg(folder, kind));
    auto mark = std::make_unique<rt::LiveMark>();
    if (const int rc = mark->make(folder); rc != 0)
        fail(75, QStringLiteral("Path/File access error: no mark can be made in '%1' (%2).").arg(folder, rt::gsSystemReason(rc)));
    return mark;
}

void mHold(const QString& folder, const QString& copy)
{
    CopyHold held{copy, mMakeMark(QFileInfo(copy).absolutePath() + u'/' + kHoldsFolder), std::make_unique<eng::DatabaseFileHold>()};
    if (const int rc = held.hold->acquire(copy); rc != 0)
        fail(rc, rc == 75 ? held.hold->refusal() : QStringLiteral("Permission denied: '%1' is in use.").arg(copy));
    gHolds().copies[folder] = std::move(held); // the copy held before is let go
}

bool mbHeldHere(const QString& copy)
{
    for (const auto& entry : gHolds().copies)
        if (entry.second.copy == copy)
            return true;
    return false;
}

// The first three digits of the version row, which decide whether two reports databases are of one
// version.
QString msVersionDigits(const QString& path) { return gsVersion_Digits(gsVersion_Read(path, kVersionTable), 3); }

// The links of a reports database: each local name with the table it reads, in lower case.
QMap<QString, QString> mLinksOf(const QString& path)
{
    eng::Workspace ws = gOwnerWorkspace();
    const WorkspaceCloser closer{ws};
    eng::Database db = ws.openDatabase(path, false, true);
    QMap<QString, QString> links;
    for (const eng::TableDef& def : db.tableDefs())
        if (!def.connect.isEmpty())
            links.insert(def.name.toLower(), def.sourceTableName.toLower());
    return links;
}

// Every link of the copy names the application database and reads it; else the engine's error.
void mCheckLinks(const QString& sApplicationMdb, const QString& copy)
{
    eng::Workspace ws = gOwnerWorkspace();
    const WorkspaceCloser closer{ws};
    eng::Database db = ws.openDatabase(copy, false, true);
    for (const eng::TableDef& def : db.tableDefs()) {
        if (def.connect.isEmpty())
            continue;
        if (!gbConnect_NamesFile(def.connect, sApplicationMdb))
            fail(eng::err::InvalidPath, QStringLiteral("The link '%1' of '%2' names '%3', not the application database '%4'.")
                                            .arg(def.name, copy, eng::connectPath(def.connect), sApplicationMdb));
        QString why;
        if (const int number = db.linkFailure(def.name, &why); number != 0)
            fail(number, why);
    }
}

// Why the copy cannot serve as it is ("" when it can: a regular file of the configured version with
// the configured database's links); rbOurs tells whether it is a reports database whose version can
// be read, whose settings are then kept.
QString msCopyProblem(const QString& copy, const QString& version, const QMap<QString, QString>& links,
                      const QString& sReportsMdb, bool& rbOurs)
{
    rbOurs = false;
    const QString kind = rt::gsPath_EntryKind(copy);
    if (kind.isEmpty())
        return QStringLiteral("'%1' does not exist").arg(copy);
    // Never opened nor written through: a link may name the installation's own reports database.
    if (kind != kRegularFile)
        return QStringLiteral("'%1' is %2, not a file").arg(copy, kind);
    try {
        const QString own = msVersionDigits(copy);
        rbOurs = !own.isEmpty();
        if (own != version)
            return QStringLiteral("'%1' holds version %2, not %3").arg(copy, own, version);
        if (mLinksOf(copy) != links)
            return QStringLiteral("the links of '%1' are not those of '%2'").arg(copy, sReportsMdb);
    } catch (const eng::RaisedError& e) {
        return QStringLiteral("'%1' cannot be read (%2)").arg(copy, e.description());
    }
    return {};
}

struct KeptRows {
    QString table;
    QStringList columns;
    QList<QVariantList> rows;
};

// The settings of a copy; none when it cannot be read.
QList<KeptRows> mReadSettings(const QString& path)
{
    QList<KeptRows> kept;
    try {
        eng::Workspace ws = gOwnerWorkspace();
        const WorkspaceCloser closer{ws};
        eng::Database db = ws.openDatabase(path, false, true);
        for (const QString& table : kSettingsTables) {
            KeptRows k{table, {}, {}};
            for (const eng::FieldDef& f : db.tableDef(table).fields)
                k.columns << f.name;
            eng::Recordset rs = db.openRecordset(eng::SqlFragment(QStringLiteral("SELECT * FROM ") + eng::quoteIdentifier(table)),
                                                 eng::dbOpenForwardOnly);
            for (; !rs.eof(); rs.moveNext()) {
                QVariantList row;
                for (const QString& c : std::as_const(k.columns))
                    row << rs.value(c);
                k.rows << row;
            }
            rs.close();
            kept << k;
        }
    } catch (const eng::RaisedError&) {
        return {};
    }
    return kept;
}

// Puts kept settings into a new copy, column by column where both have the column.
void mWriteSettings(eng::Database& db, const QList<KeptRows>& kept)
{
    for (const KeptRows& k : kept) {
        const eng::TableDef def = db.tableDef(k.table);
        QList<int> shared;
        QStringList names;
        for (int i = 0; i < k.columns.size(); ++i) {
            if (const eng::FieldDef* f = def.field(k.columns.at(i))) {
                shared << i;
                names << eng::quoteIdentifier(f->name);
            }
        }
        if (names.isEmpty())
            continue;
        db.execute(eng::SqlFragment(QStringLiteral("DELETE FROM ") + eng::quoteIdentifier(def.name)));
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(eng::quoteIdentifier(def.name), names.join(QStringLiteral(", ")),
                                        QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        for (const QVariantList& row : k.rows) {
            QVariantList values;
            for (const int i : std::as_const(shared))
                values << row.at(i);
            db.execute(eng::SqlFragment(insert, values));
        }
    }
}

// A new generation: the configured database copied through SQLite into a work folder, its card rows
// emptied, the kept settings put in, its links pointed at the application database and read, then
// the folder renamed to the next number whole. Returns the copy's path.
QString msMakeGeneration(const QString& sReportsMdb, const QString& sApplicationMdb, const QString& folder,
                         const QList<KeptRows>& kept)
{
    const QString work = folder + u'/' + kNewPrefix + QString::number(::getpid()) + u'-' +
                         QUuid::createUuid().toString(QUuid::Id128).left(12);
    if (::mkdir(mEncoded(work).constData(), 0700) != 0)
        fail(75, QStringLiteral("Path/File access error: the folder '%1' cannot be made (%2).").arg(work, rt::gsSystemReason(errno)));
    const QString fileName = QFileInfo(sReportsMdb).fileName();
    try {
        const QString staged = work + u'/' + fileName;
        eng::DBEngine::instance().snapshotDatabase(sReportsMdb, staged);
        {
            eng::Workspace ws = gOwnerWorkspace();
            const WorkspaceCloser closer{ws};
            eng::Database db = ws.openDatabase(staged);
            eng::Transaction tx(ws);
            // The rows of a card run are no part of the copy.
            db.execute(eng::SqlFragment("DELETE FROM tbl_zefra_bar_code"));
            mWriteSettings(db, kept);
            tx.commit();
        }
        gRelinkReportTables(sApplicationMdb, staged);
        mCheckLinks(sApplicationMdb, staged);
        const QString target = folder + u'/' + QString::number(mNextGeneration(folder));
        if (const int error = rt::gFile_Rename(work, target); error != 0)
            fail(75, QStringLiteral("Path/File access error: '%1' cannot be renamed to '%2' (%3).")
                         .arg(work, target, rt::gsSystemReason(error)));
        return target + u'/' + fileName;
    } catch (const eng::RaisedError& e) {
        mRemoveEntry(work);
        // The work folder goes with the failure: a full disk is named by the copies' folder.
        if (e.number() == 3026)
            fail(e.number(), QString(e.description()).replace(work, folder));
        throw;
    } catch (...) {
        mRemoveEntry(work);
        throw;
    }
}

// The marks of a runs or holds folder whose holders are gone (rt::gbLiveMark_Gone: their lock free
// on this machine's marks, their time stamp an hour old on another machine's), with what each marks:
// a card run's folder beside its mark. A run's folder without its mark is one half removed (a run
// makes its mark before its folder). The folder is walked from the generation that holds it, never
// through a link: a link in its place is removed as the link it is, and what it names left alone.
void mRemoveAbandoned(const rt::OpenFolder& generation, const QString& generationPath, const QString& name)
{
    const rt::OpenFolder folder(generation.fd(), name);
    if (!folder.valid()) {
        if (generation.entryKind(name) == kLink)
            ::unlinkat(generation.fd(), mEncoded(name).constData(), 0);
        return;
    }
    const QString path = generationPath + u'/' + name;
    QSet<QString> ids;
    for (const QString& entry : folder.entries())
        ids << (entry.endsWith(kLockSuffix) ? entry.chopped(kLockSuffix.size()) : entry);
    for (const QString& id : std::as_const(ids)) {
        const QString mark = id + kLockSuffix;
        if (gHolds().runs.contains(path + u'/' + mark))
            continue;
        int fd = -1;
        if (folder.entryKind(mark) == kRegularFile && !rt::gbLiveMark_GoneAt(folder.fd(), mark, &fd))
            continue;
        if (!folder.entryKind(id).isEmpty())
            mRemoveFolder(folder, id);
        ::unlinkat(folder.fd(), mEncoded(mark).constData(), 0);
        if (fd >= 0)
            ::close(fd);
    }
}

// A database file that nobody has open or holds is removed, with its journal and lock file.
bool mbRemoveUnusedDatabase(const QString& path)
{
    eng::DatabaseFileHold probe;
    if (probe.acquire(path, true) != 0)
        return false;
    mRemoveEntry(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path + kLockSuffix);
    return true;
}

// Copies that nobody uses any more (not this process, no other program of this account here or on
// another machine), and the runs of those kept whose programs are gone. What an older version kept
// in the copies folder itself (its copy, its work files, its runs) goes once nobody has it open.
void mPrune(const QString& folder, const QString& fileName)
{
    const rt::OpenFolder copies(AT_FDCWD, folder);
    if (!copies.valid())
        return;
    const QList<int> generations = mGenerations(folder);
    for (qsizetype i = 0; i < generations.size(); ++i) {
        const QString name = QString::number(generations.at(i));
        const rt::OpenFolder generation(copies.fd(), name);
        if (!generation.valid())
            continue;
        const QString copy = folder + u'/' + name + u'/' + fileName;
        mRemoveAbandoned(generation, folder + u'/' + name, kHoldsFolder);
        // Nobody has it open or holds it here, and no program of another machine has marked it lately.
        if (i + 1 < generations.size() && !mbHeldHere(copy) && rt::OpenFolder(generation.fd(), kHoldsFolder).entries().isEmpty()) {
            eng::DatabaseFileHold probe;
            if (probe.acquire(copy, true) == 0) {
                mRemoveFolder(copies, name);
                continue;
            }
        }
        mRemoveAbandoned(generation, folder + u'/' + name, kRunsFolder);
    }
    QSet<QString> parts;
    for (const QString& name : msEntries(folder)) {
        if (!name.startsWith(fileName + QStringLiteral(".part-")))
            continue;
        QString base = name;
        for (const QString& suffix : {kLockSuffix, QStringLiteral("-journal")})
            if (base.endsWith(suffix))
                base.chop(suffix.size());
        parts << base;
    }
    for (const QString& part : std::as_const(parts))
        mbRemoveUnusedDatabase(folder + u'/' + part);
    const QString older = folder + u'/' + fileName;
    if (!rt::gsPath_EntryKind(older).isEmpty() && mbRemoveUnusedDatabase(older) && !copies.entryKind(kRunsFolder).isEmpty())
        mRemoveFolder(copies, kRunsFolder);
}

} // namespace

void gReportsCopies_SetMakingWaitMs(int ms) { gMakingWaitMs = ms < 0 ? kMakingWaitMs : ms; }

QString gsReportsCopies_Folder() { return gsAccount_DataFolder() + QStringLiteral("/reports"); }

QString gsReportsMdb_WorkingPath(const QString& sReportsMdb, const QString& sApplicationMdb)
{
    const QString folder = msCopiesFolder(sReportsMdb, sApplicationMdb);
    const QList<int> generations = mGenerations(folder);
    return folder + u'/' + QString::number(generations.isEmpty() ? 1 : generations.last()) + u'/' +
           QFileInfo(sReportsMdb).fileName();
}

QString gsReportsMdb_MakeWorking(const QString& sReportsMdb, const QString& sApplicationMdb, bool bRemake,
                                 QString* rsMadeBecause)
{
    if (rsMadeBecause)
        rsMadeBecause->clear();
    const QString folder = msCopiesFolder(sReportsMdb, sApplicationMdb);
    const QString fileName = QFileInfo(sReportsMdb).fileName();
    if (const QString why = gsAccount_PrivateFolder(gsReportsCopies_Folder(), folder); !why.isEmpty())
        fail(75, QStringLiteral("Path/File access error: %1.").arg(why));
    const MakingLock making(folder);
    // Work left by a program that died while it made or removed a copy: no other is at it now.
    if (making.held())
        for (const QString& name : msEntries(folder))
            if (name.startsWith(kNewPrefix) || name.startsWith(kGonePrefix))
                mRemoveEntry(folder + u'/' + name);

    const QString version = msVersionDigits(sReportsMdb);
    const QMap<QString, QString> links = mLinksOf(sReportsMdb);
    const QList<int> generations = mGenerations(folder);
    QString why;
    QString settingsFrom;
    bool ours = false;
    if (generations.isEmpty()) {
        // An older version's copy, kept in the folder itself, gives its settings to the first one.
        const QString older = folder + u'/' + fileName;
        msCopyProblem(older, version, links, sReportsMdb, ours);
        if (ours)
            settingsFrom = older;
    } else {
        const QString current = folder + u'/' + QString::number(generations.last()) + u'/' + fileName;
        if (bRemake) {
            why = QStringLiteral("another reports database was chosen");
        } else {
            why = msCopyProblem(current, version, links, sReportsMdb, ours);
            if (why.isEmpty()) {
                try {
                    gRelinkReportTables(sApplicationMdb, current);
                    mCheckLinks(sApplicationMdb, current);
                } catch (const eng::RaisedError& e) {
                    why = e.description();
                }
            }
            if (why.isEmpty()) {
                mHold(folder, current);
                if (making.held())
                    mPrune(folder, fileName);
                return current;
            }
        }
        if (ours)
            settingsFrom = current;
    }
    const QList<KeptRows> kept = bRemake || settingsFrom.isEmpty() ? QList<KeptRows>() : mReadSettings(settingsFrom);
    const QString made = msMakeGeneration(sReportsMdb, sApplicationMdb, folder, kept);
    mHold(folder, made);
    if (making.held())
        mPrune(folder, fileName);
    if (rsMadeBecause)
        *rsMadeBecause = why;
    return made;
}

QString gsReportsMdb_Establish(const QString& sApplicationMdb, const QString& sReportsMdb, bool bRemake)
{
    try {
        return gsReportsMdb_MakeWorking(sReportsMdb, sApplicationMdb, bRemake);
    } catch (const eng::RaisedError& e) {
        gReportsMdb_TellNotMade(gsReportsMdb_NotMade(sReportsMdb, e.description()));
        return {};
    }
}

QString gsReportsMdb_NotMade(const QString& sReportsMdb, const QString& why)
{
    return QStringLiteral("This account's copy of the Reports Database '%1' could not be made: %2").arg(sReportsMdb, why) +
           gsCrLf(2) + QStringLiteral("You will NOT be able to Produce any Reports during this session. ");
}

void gReportsMdb_TellNotMade(const QString& text)
{
    gSound_Beep(1);
    gExplain_OnStandardError(text);
    ui::msgBox(text, ui::OKOnly | ui::Exclamation, QStringLiteral("Establish Reports Interface"));
}

ReportsRunCopy::ReportsRunCopy(const QString& sWorkingMdb)
{
    // The mark is made before the folder, so that a sweep never finds a live run without one.
    mMark = mMakeMark(QFileInfo(sWorkingMdb).absolutePath() + u'/' + kRunsFolder);
    mFolder = mMark->path().chopped(kLockSuffix.size());
    gHolds().runs.insert(mMark->path());
    try {
        if (::mkdir(mEncoded(mFolder).constData(), 0700) != 0)
            fail(75, QStringLiteral("Path/File access error: the folder '%1' cannot be made (%2).").arg(mFolder, rt::gsSystemReason(errno)));
        mPath = mFolder + u'/' + QFileInfo(sWorkingMdb).fileName();
        eng::DBEngine::instance().snapshotDatabase(sWorkingMdb, mPath);
    } catch (...) {
        mRemoveEntry(mFolder);
        gHolds().runs.remove(mMark->path());
        mMark->remove();
        throw;
    }
}

ReportsRunCopy::~ReportsRunCopy()
{
    mRemoveEntry(mFolder);
    gHolds().runs.remove(mMark->path());
    mMark->remove();
}

} // namespace zefra
