#include "support/PreparedInstallation.h"

#include "foundation/Configuration.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"
#include "platform/registry/RegFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace testsupport {

using namespace zefra;

namespace {

namespace engine = platform::engine;
namespace registry = platform::registry;

// Everything a template depends on besides the program: the options and the schema scripts the
// program carries.
QByteArray contentKey(const InstallOptions& o)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(o.demo ? 1 : 0)
                     .arg(o.persons)
                     .arg(o.adminName, o.adminPassword, o.programPath)
                     .toUtf8());
    QStringList scripts;
    for (QDirIterator it(QStringLiteral(":/schema"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        scripts << it.next();
    scripts.sort();
    for (const QString& name : scripts) {
        QFile file(name);
        if (file.open(QIODevice::ReadOnly)) {
            hash.addData(name.toUtf8());
            hash.addData(file.readAll());
        }
    }
    return hash.result().toHex().left(16);
}

// The test program as built: a relinked program may build installations differently.
QByteArray programStamp()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QByteArray text = QStringLiteral("%1|%2|%3")
                                .arg(program.absoluteFilePath())
                                .arg(program.size())
                                .arg(program.lastModified().toMSecsSinceEpoch())
                                .toUtf8();
    return QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(8);
}

QString cacheRoot()
{
    const QString build = qEnvironmentVariable("ZEFRA_TEST_BINARY_DIR");
    return build.isEmpty() ? QString() : build + QStringLiteral("/prepared-installations");
}

// The folder the installation in `dir` was built in, as its configuration names it.
QString builtIn(const registry::RegKey& root)
{
    QStringList levels;
    registry::splitKeyPath(gsRegistry_DatabasesKey, levels);
    const registry::RegKey* key = root.find(levels);
    const registry::RegValue* value = key ? key->value(QStringLiteral("ApplicationMdb")) : nullptr;
    return value ? QFileInfo(registry::textFromRegSz(value->data)).path() : QString();
}

// Every text value under `key` that names a file of `from` names the same file of `to`.
void moveTexts(registry::RegKey& key, const QString& from, const QString& to)
{
    for (registry::RegValue& value : key.values) {
        const QString text = registry::textFromRegSz(value.data);
        if (value.type == registry::REG_SZ && text.startsWith(from + u'/'))
            value.data = registry::regSzFromText(to + text.mid(from.size()));
    }
    for (registry::RegKey& sub : key.subkeys)
        moveTexts(sub, from, to);
}

InstallResult pathsIn(const QString& dir)
{
    InstallResult result;
    result.applicationMdb = dir + u'/' + gsInstall_ApplicationMdb;
    result.reportsMdb = dir + u'/' + gsInstall_ReportsMdb;
    result.workGroupMdw = dir + u'/' + gsInstall_WorkGroupMdw;
    result.registryPath = dir + u'/' + gsInstall_Registry;
    return result;
}

// Copies the template's files into `target` and points them at it. A message when it fails.
QString copyTemplate(const QString& templateDir, const QString& target, InstallResult& result)
{
    if (QDir(target).exists() && !QDir(target).isEmpty())
        return QStringLiteral("The folder '%1' is not empty.").arg(target);
    if (!QDir().mkpath(target))
        return QStringLiteral("Cannot create the folder '%1'.").arg(target);
    const QFileInfoList files = QDir(templateDir).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files) {
        // The engine's lock files stay behind their databases; a copy needs none.
        if (file.fileName().endsWith(QLatin1String(".lock")))
            continue;
        if (!QFile::copy(file.absoluteFilePath(), target + u'/' + file.fileName()))
            return QStringLiteral("Cannot copy '%1' to '%2'.").arg(file.absoluteFilePath(), target);
    }

    // The PDF output folder of printed reports, as the installation makes it.
    QDir(target).mkpath(gsInstall_ReportsFolder);
    QFile config(result.registryPath);
    if (!config.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read '%1'.").arg(result.registryPath);
    registry::RegKey root;
    const registry::RegParseResult parsed = registry::parseRegFile(config.readAll(), registry::HKEY_LOCAL_MACHINE, root);
    config.close();
    const QString from = builtIn(root);
    if (!parsed.ok || from.isEmpty())
        return QStringLiteral("The template's configuration names no application database: %1").arg(parsed.error);
    moveTexts(root, from, target);
    // Rewritten in place, so the file keeps the mode the installation gave it.
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        config.write(registry::writeRegFile(root, registry::HKEY_LOCAL_MACHINE)) < 0)
        return QStringLiteral("Cannot write '%1'.").arg(result.registryPath);
    config.close();

    try {
        engine::DBEngine eng;
        engine::Database db = eng.openDatabase(result.reportsMdb);
        for (const engine::TableDef& def : db.tableDefs()) {
            const QString path = engine::connectPath(def.connect);
            if (path.startsWith(from + u'/'))
                db.refreshLink(def.name, engine::connectText(target + path.mid(from.size())));
        }
        db.close();
    } catch (const engine::RaisedError& e) {
        return QStringLiteral("Cannot relink '%1': %2").arg(result.reportsMdb, e.description());
    }
    return {};
}

struct Template {
    QString dir;
    QString error;
};

// A template serves tests whatever clock each froze: its demo, which the program dates from its
// clock, is made on the real day; a frozen clock stands again where it stood after.
class RealDay {
public:
    RealDay() : mFrozen(platform::runtime::Clock::isFrozen()), mAt(platform::runtime::Clock::now())
    {
        if (mFrozen)
            platform::runtime::Clock::useRealTime();
    }
    ~RealDay()
    {
        if (mFrozen)
            platform::runtime::Clock::set(mAt);
    }
    RealDay(const RealDay&) = delete;
    RealDay& operator=(const RealDay&) = delete;

private:
    bool mFrozen;
    QDateTime mAt;
};

// Builds the template of `key` in the cache folder and moves it into place whole. When another
// process was first, its template serves.
Template buildCached(const QString& root, const QString& name, const InstallOptions& options)
{
    const QString final = root + u'/' + name;
    if (QFileInfo(final).isDir())
        return {final, {}};
    QDir().mkpath(root);
    QTemporaryDir staging(final + QStringLiteral(".XXXXXX"));
    if (!staging.isValid())
        return {{}, QStringLiteral("Cannot create a folder in '%1'.").arg(root)};
    InstallOptions own = options;
    own.dir = staging.filePath(QStringLiteral("installation"));
    const RealDay realDay;
    const InstallResult made = createInstallation(own);
    if (!made.ok)
        return {{}, made.message};
    // rename() moves a folder only onto a free name: the first process to finish wins.
    const bool moved =
        std::rename(QFile::encodeName(own.dir).constData(), QFile::encodeName(final).constData()) == 0;
    if (!moved && !QFileInfo(final).isDir())
        return {{}, QStringLiteral("Cannot move the template into '%1'.").arg(final)};
    // The templates of older builds of this program are of no more use.
    const QString program = name.section(u'-', 0, -3);
    const QRegularExpression older(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(program) + QStringLiteral("-[0-9a-f]{8}-[0-9a-f]{16}")));
    const QString stamp = name.section(u'-', -2, -2);
    for (const QFileInfo& entry : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (older.match(entry.fileName()).hasMatch() && entry.fileName().section(u'-', -2, -2) != stamp)
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
    return {final, {}};
}

Template templateFor(const InstallOptions& options)
{
    static QHash<QByteArray, Template> made;
    static std::unique_ptr<QTemporaryDir> processFolder;
    const QByteArray key = contentKey(options);
    if (auto it = made.constFind(key); it != made.constEnd())
        return *it;
    Template t;
    if (const QString root = cacheRoot(); !root.isEmpty()) {
        const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName() + u'-' +
                             QString::fromLatin1(programStamp()) + u'-' + QString::fromLatin1(key);
        t = buildCached(root, name, options);
    } else {
        if (!processFolder)
            processFolder = std::make_unique<QTemporaryDir>();
        InstallOptions own = options;
        own.dir = processFolder->filePath(QString::fromLatin1(key));
        const RealDay realDay;
        const InstallResult result = createInstallation(own);
        t = result.ok ? Template{own.dir, {}} : Template{{}, result.message};
    }
    if (t.error.isEmpty())
        made.insert(key, t);
    return t;
}

} // namespace

InstallResult preparedInstallation(const InstallOptions& options)
{
    const QString dir = QDir::cleanPath(QFileInfo(options.dir).absoluteFilePath());
    InstallResult result = pathsIn(dir);
    const Template t = templateFor(options);
    result.message = t.error.isEmpty() ? copyTemplate(t.dir, dir, result) : t.error;
    result.ok = result.message.isEmpty();
    return result;
}

} // namespace testsupport
