#include "foundation/ReportsWorkingCopy.h"

#include "foundation/AppDatabase.h"
#include "foundation/ErrorReporting.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/VersionCheck.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/SharedFiles.h"
#include "platform/ui/Prompts.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

const QString kVersionTable = QStringLiteral("tbl_zefra_version_rpts");
// This account's settings in its copy: a copy remade for a new version keeps them.
const QStringList kSettingsTables = {QStringLiteral("tbl_zefra_card_defaults"), QStringLiteral("tbl_zefra_ssn_mask")};
const QString kRunsFolder = QStringLiteral("runs");

[[noreturn]] void fail(int number, const QString& description)
{
    throw eng::RaisedError(number, description, QStringLiteral("gsReportsMdb_MakeWorking"));
}

QString msSameFile(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// Makes the folder and any missing one above it, each new one for this account alone.
bool mbMakeFolders(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder && !mbMakeFolders(parent))
        return false;
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || errno == EEXIST;
}

// The copies' folders must be this account's own and closed to every other: "" when they are (a
// mode left open is closed), else why not.
QString msPrivateFolder(const QString& folder)
{
    if (!mbMakeFolders(folder))
        return QStringLiteral("the folder '%1' cannot be made (%2)").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    for (const QString& own : {gsReportsCopies_Folder(), folder}) {
        const QByteArray path = QFile::encodeName(own);
        struct stat st = {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return QStringLiteral("'%1' is not a folder").arg(own);
        if (st.st_uid != ::geteuid())
            return QStringLiteral("the folder '%1' belongs to another account").arg(own);
        if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
            return QStringLiteral("the folder '%1' cannot be closed to other accounts (%2)")
                .arg(own, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return {};
}

// The first three digits of the version row, which decide whether two reports databases are of one
// version.
QString msVersionDigits(const QString& path) { return gsVersion_Digits(gsVersion_Read(path, kVersionTable), 3); }

// A database copied through SQLite into a new file that has the mode of every database before
// anything is written into it: only read, beside others who have it open, its links not attached (a
// link whose target this account cannot open does not stop the copy).
void mCopyInto(const QString& source, const QString& target)
{
    QFile::remove(target);
    QFile::remove(target + QStringLiteral("-journal"));
    eng::DBEngine::instance().snapshotDatabase(source, target);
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
        ws.close();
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

// Whether the process whose id the text begins with has ended.
bool mbProcessGone(const QString& text)
{
    qsizetype digits = 0;
    while (digits < text.size() && text.at(digits).isDigit())
        ++digits;
    bool ok = false;
    const pid_t pid = text.left(digits).toInt(&ok);
    return ok && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The card runs, and the copies being made, of programs that ended without removing theirs.
void mRemoveAbandoned(const QString& folder)
{
    const QDir runs(folder + u'/' + kRunsFolder);
    for (const QFileInfo& entry : runs.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (mbProcessGone(entry.fileName()))
            QDir(entry.absoluteFilePath()).removeRecursively();
    for (const QFileInfo& entry : QDir(folder).entryInfoList({QStringLiteral("*.part-*")}, QDir::Files | QDir::Hidden))
        if (mbProcessGone(entry.fileName().section(QStringLiteral(".part-"), -1)))
            QFile::remove(entry.absoluteFilePath());
}

} // namespace

QString gsReportsCopies_Folder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data) + QStringLiteral("/corvantis/reports");
}

QString gsReportsMdb_WorkingPath(const QString& sReportsMdb, const QString& sApplicationMdb)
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
    return gsReportsCopies_Folder() + u'/' + (name.isEmpty() ? QString() : name + u'-') + QString::fromLatin1(key) + u'/' +
           QFileInfo(sReportsMdb).fileName();
}

QString gsReportsMdb_MakeWorking(const QString& sReportsMdb, const QString& sApplicationMdb, bool bRemake)
{
    const QString path = gsReportsMdb_WorkingPath(sReportsMdb, sApplicationMdb);
    const QString folder = QFileInfo(path).absolutePath();
    if (const QString why = msPrivateFolder(folder); !why.isEmpty())
        fail(75, QStringLiteral("Path/File access error: %1.").arg(why));
    mRemoveAbandoned(folder);
    const QString version = msVersionDigits(sReportsMdb);
    QList<KeptRows> kept;
    if (!bRemake && QFileInfo(path).isFile()) {
        QString own;
        try {
            own = msVersionDigits(path);
        } catch (const eng::RaisedError&) {
            // A copy that cannot be read is made again.
        }
        if (!own.isEmpty() && own == version)
            return path;
        if (!own.isEmpty())
            kept = mReadSettings(path);
    }
    // Made beside it under a name of this process, then moved into place whole.
    const QString part = path + QStringLiteral(".part-%1").arg(::getpid());
    mCopyInto(sReportsMdb, part);
    try {
        {
            eng::Workspace ws = gOwnerWorkspace();
            const WorkspaceCloser closer{ws};
            eng::Database db = ws.openDatabase(part);
            eng::Transaction tx(ws);
            // The rows of a card run are no part of the copy.
            db.execute(eng::SqlFragment("DELETE FROM tbl_zefra_bar_code"));
            mWriteSettings(db, kept);
            tx.commit();
        }
        eng::DBEngine::instance().moveDatabaseFile(part, path);
    } catch (...) {
        QFile::remove(part);
        QFile::remove(part + QStringLiteral(".lock"));
        throw;
    }
    QFile::remove(part + QStringLiteral(".lock"));
    return path;
}

QString gsReportsMdb_Establish(const QString& sApplicationMdb, const QString& sReportsMdb, bool bRemake)
{
    QString path;
    try {
        path = gsReportsMdb_MakeWorking(sReportsMdb, sApplicationMdb, bRemake);
    } catch (const eng::RaisedError& e) {
        const QString text = QStringLiteral("This account's copy of the Reports Database '%1' could not be made: %2")
                                 .arg(sReportsMdb, e.description()) +
                             gsCrLf(2) +
                             QStringLiteral("You will NOT be able to Produce any Reports during this session. ");
        gSound_Beep(1);
        gExplain_OnStandardError(text);
        ui::msgBox(text, ui::OKOnly | ui::Exclamation, QStringLiteral("Establish Reports Interface"));
        return {};
    }
    gbRelinkReportTables(sApplicationMdb, path);
    return path;
}

ReportsRunCopy::ReportsRunCopy(const QString& sWorkingMdb)
{
    const QString runs = QFileInfo(sWorkingMdb).absolutePath() + u'/' + kRunsFolder;
    mFolder = runs + QStringLiteral("/%1-%2").arg(QCoreApplication::applicationPid()).arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    if (!mbMakeFolders(mFolder))
        fail(75, QStringLiteral("Path/File access error: the folder '%1' cannot be made (%2).")
                     .arg(mFolder, QString::fromLocal8Bit(std::strerror(errno))));
    mPath = mFolder + u'/' + QFileInfo(sWorkingMdb).fileName();
    try {
        mCopyInto(sWorkingMdb, mPath);
    } catch (...) {
        QDir(mFolder).removeRecursively();
        throw;
    }
}

ReportsRunCopy::~ReportsRunCopy() { QDir(mFolder).removeRecursively(); }

} // namespace zefra
