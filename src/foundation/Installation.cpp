#include "foundation/Installation.h"

#include "foundation/AppDatabase.h"
#include "foundation/ReportsMdbProblem.h"
#include "foundation/ReportsWorkingCopy.h"
#include "foundation/StoredForms.h"
#include "foundation/VersionCheck.h"

#include "foundation/Configuration.h"
#include "platform/engine/Connection.h"
#include "platform/engine/Engine.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FolderAt.h"
#include "platform/runtime/RegularFile.h"
#include "platform/runtime/SharedFiles.h"
#include "platform/runtime/TextRules.h"
#include "platform/security/ProcessProtection.h"
#include "platform/security/Workgroup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <optional>
#include <vector>

#include <sodium.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zefra {

namespace {

namespace engine = platform::engine;
namespace registry = platform::registry;
namespace security = platform::security;

// The groups every workgroup file starts with.
const QStringList kGroups = {
    QStringLiteral("Admins"),         QStringLiteral("Users"),     QStringLiteral("ZefraManager"),
    QStringLiteral("ZefraDataEntry"), QStringLiteral("ZefraView"), QStringLiteral("ZefraDataEntryPrivate"),
    QStringLiteral("ZefraViewPrivate"),
};

// Demo accounts: empty passwords, so each chooses one at its first log-on. The private ones are
// linked to the first demo persons.
struct DemoUser {
    QString name;
    QString group;
    bool linked;
};
const QList<DemoUser> kDemoUsers = {
    {QStringLiteral("dataentry"), QStringLiteral("ZefraDataEntry"), false},
    {QStringLiteral("viewer"), QStringLiteral("ZefraView"), false},
    {QStringLiteral("selfentry"), QStringLiteral("ZefraDataEntryPrivate"), true},
    {QStringLiteral("selfview"), QStringLiteral("ZefraViewPrivate"), true},
};

[[noreturn]] void fail(int number, const QString& description)
{
    throw engine::RaisedError(number, description, QStringLiteral("createInstallation"));
}

// A password of its own for the database owner of each installation, as long as the workgroup
// allows, from letters and digits chosen by libsodium.
QString randomOwnerPassword()
{
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    if (sodium_init() < 0)
        fail(7, QStringLiteral("No random numbers for the owner's password."));
    QString password;
    for (int i = 0; i < security::kMaxPasswordLength; ++i)
        password += QLatin1Char(kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)]);
    return password;
}

// The group id of a group name; the process's own group for an empty name.
bool groupId(const QString& name, gid_t& gid)
{
    if (name.isEmpty()) {
        gid = ::getegid();
        return true;
    }
    const struct group* found = ::getgrnam(name.toLocal8Bit().constData());
    if (!found)
        return false;
    gid = found->gr_gid;
    return true;
}

// Only the superuser may give a file to a group the account is not a member of.
bool mayGiveToGroup(gid_t gid)
{
    if (::geteuid() == 0 || gid == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// Gives a file or folder to the group with the mode it needs.
void share(const QString& path, gid_t gid, platform::runtime::ShareRole role)
{
    if (const QString why = platform::runtime::gsShare_File(path, role, -1, gid); !why.isEmpty())
        fail(70, QStringLiteral("Cannot give '%1' to the installation's group: %2.").arg(path, why));
}

// Removes a work folder whole, walked from the folder it lies in and never through a link: a link
// in its place (the parent may be shared) goes as the link it is, and nothing it names.
void removeWorkFolder(const QString& path)
{
    const platform::runtime::OpenFolder parent(AT_FDCWD, QFileInfo(path).absolutePath());
    if (parent.valid())
        platform::runtime::gbEntry_RemoveAt(parent.fd(), QFileInfo(path).fileName());
}

// Work folders of setups that were killed: their process is gone.
void removeAbandonedWorkFolders(const QString& parent, const QString& name)
{
    const QString prefix = QStringLiteral(".%1.setup-").arg(name);
    for (const QFileInfo& entry : QDir(parent).entryInfoList({prefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)) {
        bool ok = false;
        const pid_t pid = entry.fileName().mid(prefix.size()).toInt(&ok);
        if (ok && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
            removeWorkFolder(entry.absoluteFilePath());
    }
}

QString schemaScript(const QString& name)
{
    QFile file(QStringLiteral(":/schema/") + name);
    if (!file.open(QIODevice::ReadOnly))
        fail(engine::err::FileNotFound, QStringLiteral("The schema script '%1' is missing from the program.").arg(name));
    return QString::fromUtf8(file.readAll());
}

// The named parameters (":name", "@name", "$name") of a statement in order of first appearance,
// outside quotes and comments: SQLite numbers them in that order.
QStringList parameterNames(const QString& sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            i = sql.indexOf(c == u'[' ? QChar(u']') : c, i + 1);
        } else if (c == u'-' && next == u'-') {
            i = sql.indexOf(u'\n', i);
        } else if (c == u'/' && next == u'*') {
            i = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (i >= 0)
                ++i;
        } else if ((c == u':' || c == u'@' || c == u'$') && (next.isLetter() || next == u'_')) {
            qsizetype j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
                ++j;
            if (const QString name = sql.mid(i, j - i); !names.contains(name))
                names << name;
            i = j - 1;
        }
        if (i < 0)
            break;
    }
    return names;
}

// Runs a script statement by statement with its named parameters bound; a parameter without a
// value is Null, as when the script runs unbound.
void runScript(engine::Database& db, const QString& script, const QVariantHash& values)
{
    qsizetype start = 0;
    for (qsizetype i = script.indexOf(u';'); i >= 0; i = script.indexOf(u';', i + 1)) {
        const QString statement = script.mid(start, i - start + 1);
        if (!sqlite3_complete(statement.toUtf8().constData()))
            continue; // the ";" is inside a quote, a comment or a trigger body
        start = i + 1;
        QVariantList bound;
        for (const QString& name : parameterNames(statement))
            bound << values.value(name);
        db.execute(engine::SqlFragment(statement, bound));
    }
}

bool existsOrLink(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Writes the whole file beside its final name and moves it into place only when that name is free.
void writeNewFile(const QString& path, const QByteArray& bytes)
{
    QTemporaryFile tmp(path + QStringLiteral(".XXXXXX")); // readable by its owner only
    if (!tmp.open() || tmp.write(bytes) != bytes.size() || !tmp.flush() || ::fsync(tmp.handle()) != 0)
        fail(75, QStringLiteral("Cannot write '%1': %2.").arg(path, tmp.errorString()));
    tmp.close();
    if (platform::runtime::gFile_Rename(tmp.fileName(), path, false) != 0)
        fail(58, QStringLiteral("Cannot create '%1': it appeared meanwhile or the folder refused it.").arg(path));
}

QByteArray configurationFile(const InstallOptions& options, const InstallResult& paths,
                             const SecuritySettings& security)
{
    registry::RegKey root;
    auto key = [&](const QString& keyPath) -> registry::RegKey& {
        QStringList levels;
        registry::splitKeyPath(keyPath, levels);
        return root.ensure(levels);
    };
    auto set = [&](const QString& keyPath, const QString& valueName, const QString& text) {
        key(keyPath).setValue(valueName, registry::REG_SZ, registry::regSzFromText(text));
    };
    key(gsRegistry_ProgramKey);
    set(gsRegistry_DatabasesKey, QStringLiteral("ApplicationMdb"), paths.applicationMdb);
    set(gsRegistry_DatabasesKey, QStringLiteral("WorkGroupMdw"), paths.workGroupMdw);
    set(gsRegistry_DatabasesKey, QStringLiteral("ReportsMdb"), paths.reportsMdb);
    set(gsRegistry_ReportsKey, QStringLiteral("Class"), gsInstall_ReportsClass);
    if (!options.programPath.isEmpty()) {
        const QString program = QFileInfo(options.programPath).absoluteFilePath();
        set(gsRegistry_ReportsKey, QStringLiteral("MSAccess_Path"), program);
        set(QStringLiteral("Software\\Classes\\%1\\CLSID").arg(gsInstall_ReportsClass), QString(),
            gsInstall_ReportsClassId);
        set(QStringLiteral("Software\\Classes\\CLSID\\%1\\LocalServer32").arg(gsInstall_ReportsClassId), QString(),
            program);
    }
    set(gsRegistry_ReportsKey, QStringLiteral("Display OpenReport WhereCondition Parameter Only"),
        QStringLiteral("Disabled"));
    // Reports sent to the printer go here as PDF files when the machine has no printer.
    set(gsRegistry_ReportsKey, QStringLiteral("PDF_Output_Folder"),
        QFileInfo(paths.reportsMdb).absolutePath() + u'/' + gsInstall_ReportsFolder);
    key(gsRegistry_GewaOptionsKey);
    set(gsRegistry_SecurityKey, gsSecurity_OwnerUserId, security.ownerUserId);
    set(gsRegistry_SecurityKey, gsSecurity_OwnerPassword, security.ownerPassword);
    set(gsRegistry_SecurityKey, gsSecurity_NewUserPid, security.newUserPid);
    return registry::writeRegFile(root, registry::HKEY_LOCAL_MACHINE);
}

// The demo's bulk load is far quicker with the large tables' secondary indexes built once after
// their rows. They are dropped here and made again from their own definitions, so the schema stays
// their one source. Returns the statements that make them again.
QStringList mDropBulkLoadIndexes(engine::Database& db)
{
    QStringList remake;
    QStringList names;
    auto rs = db.openRecordset("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                               "AND sql NOT LIKE 'CREATE UNIQUE%' AND tbl_name IN ('tbl_zefra_persons', "
                               "'tbl_zefra_persons_quals', 'tbl_zefra_persons_training') ORDER BY name",
                               engine::dbOpenForwardOnly, engine::dbReadOnly);
    for (; !rs.eof(); rs.moveNext()) {
        names << rs.value(0).toString();
        remake << rs.value(1).toString();
    }
    rs.close();
    for (const QString& name : names)
        db.execute(engine::SqlFragment(QStringLiteral("DROP INDEX ") + engine::quoteIdentifier(name)));
    return remake;
}

// The demo users that get made, with the persons the private ones are linked to.
QList<std::pair<DemoUser, QString>> demoUsers(engine::Database& db, const InstallOptions& options,
                                             const SecuritySettings& security)
{
    QStringList persons;
    auto rs = db.openRecordset("SELECT p_person_id FROM tbl_zefra_persons ORDER BY p_person_id LIMIT 2",
                               engine::dbOpenForwardOnly, engine::dbReadOnly);
    for (; !rs.eof(); rs.moveNext())
        persons << rs.value(0).toString();
    rs.close();
    QList<std::pair<DemoUser, QString>> users;
    for (const DemoUser& user : kDemoUsers) {
        if (user.name.compare(options.adminName, Qt::CaseInsensitive) == 0 ||
            user.name.compare(security.ownerUserId, Qt::CaseInsensitive) == 0)
            continue;
        QString person;
        if (user.linked) {
            if (persons.isEmpty())
                continue;
            person = persons.takeFirst();
        }
        users.append({user, person});
    }
    return users;
}

void buildApplication(engine::DBEngine& engine, const InstallOptions& options, const InstallResult& paths,
                      const SecuritySettings& security, QList<std::pair<DemoUser, QString>>& demo)
{
    engine::Database db = engine.createDatabase(paths.applicationMdb);
    engine::Transaction tx(engine.defaultWorkspace());
    db.executeScript(schemaScript(QStringLiteral("application.sql")));
    db.executeScript(schemaScript(QStringLiteral("application_rows.sql")));
    gApplicationDb_MarkStoredForms(db);
    // The owner account is never listed nor created by the administration screens, whatever its name.
    db.execute(engine::SqlFragment("INSERT INTO tbl_zefra_uac_aug_Excluded_Users (augeu_user_id) SELECT ? "
                                   "WHERE NOT EXISTS (SELECT 1 FROM tbl_zefra_uac_aug_Excluded_Users "
                                   "WHERE augeu_user_id = ?)",
                                   {security.ownerUserId, security.ownerUserId}));
    if (options.demo) {
        const QStringList indexes = mDropBulkLoadIndexes(db);
        // The demo is dated from the program's clock.
        const QDateTime now = platform::runtime::Clock::now();
        runScript(db, schemaScript(QStringLiteral("demo.sql")),
                  {{QStringLiteral(":persons"), options.persons},
                   {QStringLiteral(":today"), now.date().toString(Qt::ISODate)},
                   {QStringLiteral(":stamp"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
        for (const QString& index : indexes)
            db.execute(engine::SqlFragment(index));
        demo = demoUsers(db, options, security);
        for (const auto& [user, person] : demo) {
            if (person.isEmpty())
                continue;
            const QString comment = QStringLiteral("Association made by User: %1\nAt Workstation: zefra-setup\n"
                                                   "On this Date: %2")
                                        .arg(options.adminName, platform::runtime::Clock::now().toString(
                                                                    QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            db.execute(engine::SqlFragment("INSERT INTO tbl_zefra_uac_aug_user_persons (augup_user_id, "
                                           "augup_person_id, augup_comment) VALUES (?, ?, ?)",
                                           {user.name, person, comment}));
        }
        // The administrator's home unit: the screens with a unit filter open on it (it limits nothing,
        // since the administrators' group has no data filter).
        db.execute(engine::SqlFragment("INSERT INTO tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_default, "
                                       "olauo_state_nwcg, olauo_org_level1, olauo_org_level2, olauo_org_level3, "
                                       "olauo_org_level4, olauo_org_comment) VALUES (?, -1, 'ZQLAKE', '(Wildcard)', "
                                       "'(Wildcard)', '(Wildcard)', '(Wildcard)', 'Demo home unit')",
                                       {options.adminName}));
    }
    tx.commit();
    db.close();
}

void buildReports(engine::DBEngine& engine, const InstallOptions& options, const InstallResult& paths)
{
    engine::Database db = engine.createDatabase(paths.reportsMdb);
    {
        engine::Transaction tx(engine.defaultWorkspace());
        db.executeScript(schemaScript(QStringLiteral("reports.sql")));
        db.executeScript(schemaScript(QStringLiteral("reports_rows.sql")));
        // The demo's cards carry an approver, as an installation's do once its first card is made.
        if (options.demo)
            db.execute(engine::SqlFragment("UPDATE tbl_zefra_card_defaults SET cd_approved_by = ?, cd_date_approved = ?, "
                                           "cd_title = ?",
                                           {QStringLiteral("Demo Training Officer Quillby"),
                                            platform::runtime::Clock::today(), QStringLiteral("Demo Training Officer")}));
        tx.commit();
    }
    const QString connect = engine::connectText(paths.applicationMdb);
    for (const QString& table : {QStringLiteral("tbl_zefra_version_info"), QStringLiteral("tbl_zefra_persons")})
        db.createLink(table, connect, table);
    db.close();
}

void buildWorkgroup(engine::DBEngine& engine, const InstallOptions& options, const InstallResult& paths,
                    const SecuritySettings& security, const QList<std::pair<DemoUser, QString>>& demo)
{
    // A new file is built by its installer, whoever is logged on in this process.
    const security::ScopedAuthorizer allowAll(security::allowEverything);
    security::Workgroup::createFile(engine, paths.workGroupMdw, schemaScript(QStringLiteral("workgroup.sql")));
    security::Workgroup wg(engine, paths.workGroupMdw);
    for (const QString& group : kGroups)
        wg.append(wg.createGroup(group));
    auto addUser = [&](const QString& name, const QString& password, const QStringList& groups) {
        wg.append(wg.createUser(name, security.newUserPid, password));
        for (const QString& group : groups)
            wg.addMember(group, name);
    };
    // The owner only reads the version tables and relinks; it cannot log on (not in "Users").
    addUser(security.ownerUserId, security.ownerPassword, {QStringLiteral("Admins")});
    addUser(options.adminName, options.adminPassword,
            {QStringLiteral("Admins"), QStringLiteral("Users"), QStringLiteral("ZefraManager")});
    for (const auto& entry : demo)
        addUser(entry.first.name, QString(), {QStringLiteral("Users"), entry.first.group});
}

// Why the options cannot make an installation, or empty.
QString refusal(const InstallOptions& options, const SecuritySettings& security)
{
    if (!security::isValidAccountName(options.adminName, security::kMaxUserNameLength)) {
        QString why = QStringLiteral("The administrator name '%1' is not a valid user id: 1 to 20 characters, no leading "
                                     "blank, no control character and none of \" / \\ [ ] : | < > + = ; , ? *.")
                          .arg(options.adminName);
        // An invisible character is named, so that it can be found.
        if (const qsizetype at = platform::runtime::glText_FirstRefused(options.adminName, platform::runtime::TextUse::Identifier); at >= 0)
            why += QStringLiteral(" It cannot hold the character ") + platform::runtime::gsText_CharacterAt(options.adminName, at) +
                   QLatin1Char('.');
        return why;
    }
    if (options.adminName.compare(security.ownerUserId, Qt::CaseInsensitive) == 0)
        return QStringLiteral("The administrator cannot be named '%1': that is the database owner's account.")
            .arg(options.adminName);
    if (options.adminPassword.size() > security::kMaxPasswordLength)
        return QStringLiteral("The administrator password may have at most %1 characters.")
            .arg(security::kMaxPasswordLength);
    if (options.demo && options.persons < 0)
        return QStringLiteral("The number of demo persons must be 0 or more.");
    if (!options.programPath.isEmpty() && !QFileInfo(options.programPath).isFile())
        return QStringLiteral("The program '%1' does not exist.").arg(options.programPath);
    return {};
}

} // namespace

InstallResult createInstallation(const InstallOptions& options)
{
    InstallResult result;
    if (options.dir.trimmed().isEmpty()) {
        result.message = QStringLiteral("No installation folder was given.");
        return result;
    }
    const QString dir = QDir::cleanPath(QFileInfo(options.dir).absoluteFilePath());
    const auto inFolder = [](const QString& folder, InstallResult& paths) {
        paths.applicationMdb = folder + u'/' + gsInstall_ApplicationMdb;
        paths.reportsMdb = folder + u'/' + gsInstall_ReportsMdb;
        paths.workGroupMdw = folder + u'/' + gsInstall_WorkGroupMdw;
        paths.registryPath = folder + u'/' + gsInstall_Registry;
    };
    inFolder(dir, result);

    QStringList present;
    for (const QString& path : {result.applicationMdb, result.reportsMdb, result.workGroupMdw, result.registryPath}) {
        if (existsOrLink(path))
            present << QFileInfo(path).fileName();
    }
    if (!present.isEmpty()) {
        result.message = QStringLiteral("The folder '%1' already holds an installation (%2). Nothing was changed; "
                                        "choose another folder.")
                             .arg(dir, present.join(QStringLiteral(", ")));
        return result;
    }
    if (existsOrLink(dir) && !QFileInfo(dir).isDir()) {
        result.message = QStringLiteral("'%1' is not a folder.").arg(dir);
        return result;
    }
    gid_t gid = 0;
    if (!groupId(options.group, gid)) {
        result.message = QStringLiteral("There is no group '%1' on this machine.").arg(options.group);
        return result;
    }
    if (!mayGiveToGroup(gid)) {
        result.message = QStringLiteral("You are not a member of the group '%1', so the installation cannot be given to it. "
                                        "Choose a group you belong to, or run the setup as an administrator.")
                             .arg(options.group);
        return result;
    }
    SecuritySettings security = gSecurity_Defaults();
    if (const QString why = refusal(options, security); !why.isEmpty()) {
        result.message = why;
        return result;
    }

    // Built beside the target under a name of this process, then renamed into place.
    const QString parent = QFileInfo(dir).absolutePath();
    const QString name = QFileInfo(dir).fileName();
    const QString work = parent + QStringLiteral("/.%1.setup-%2").arg(name).arg(::getpid());
    InstallResult staged;
    inFolder(work, staged);
    bool parentCreated = false;
    try {
        if (!QFileInfo(parent).isDir()) {
            if (!QDir().mkpath(parent))
                fail(76, QStringLiteral("Cannot create the folder '%1'.").arg(parent));
            parentCreated = true;
        }
        removeAbandonedWorkFolders(parent, name);
        removeWorkFolder(work);
        // Private until the last step: the workgroup file holds the owner's password hash.
        if (!QDir().mkdir(work, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            fail(76, QStringLiteral("Cannot create a work folder beside '%1'.").arg(dir));
        security.ownerPassword = randomOwnerPassword();
        {
            engine::DBEngine engine;
            QList<std::pair<DemoUser, QString>> demo;
            buildApplication(engine, options, staged, security, demo);
            buildReports(engine, options, staged);
            // The links name the database where it will be, not where it is built.
            engine::Database reports = engine.openDatabase(staged.reportsMdb);
            reports.execute(engine::SqlFragment("UPDATE engine_links SET connect = ?",
                                                {engine::connectText(result.applicationMdb)}));
            reports.close();
            buildWorkgroup(engine, options, staged, security, demo);
        }
        writeNewFile(staged.registryPath, configurationFile(options, result, security));
        using platform::runtime::ShareRole;
        for (const QString& database : {staged.applicationMdb, staged.reportsMdb, staged.workGroupMdw}) {
            share(database, gid, ShareRole::Data);
            share(engine::detail::LockFile::pathFor(database), gid, ShareRole::Data);
        }
        share(staged.registryPath, gid, ShareRole::Settings);
        const QString reports = work + u'/' + gsInstall_ReportsFolder;
        if (!QDir().mkdir(reports))
            fail(76, QStringLiteral("Cannot create the folder '%1'.").arg(reports));
        share(reports, gid, ShareRole::Folder);
        share(work, gid, ShareRole::Folder);
        using platform::runtime::gFile_Rename;
        if (const int moved = gFile_Rename(work, dir); moved != 0) {
            // The target folder holds other files: the files move one by one, the configuration last,
            // so that nothing names an installation that is not complete; none replaces a file there.
            if (!QFileInfo(dir).isDir())
                fail(75, QStringLiteral("Cannot move the installation into '%1': %2.")
                             .arg(dir, QString::fromLocal8Bit(::strerror(moved))));
            for (const QString& file : {gsInstall_ApplicationMdb, gsInstall_ReportsMdb, gsInstall_WorkGroupMdw}) {
                for (const QString& n : {file, file + QStringLiteral(".lock")}) {
                    if (gFile_Rename(work + u'/' + n, dir + u'/' + n, false) != 0)
                        fail(75, QStringLiteral("Cannot move '%1' into '%2'.").arg(n, dir));
                }
            }
            if (!QFileInfo(dir + u'/' + gsInstall_ReportsFolder).isDir() &&
                gFile_Rename(reports, dir + u'/' + gsInstall_ReportsFolder, false) != 0)
                fail(75, QStringLiteral("Cannot move '%1' into '%2'.").arg(gsInstall_ReportsFolder, dir));
            if (gFile_Rename(staged.registryPath, result.registryPath, false) != 0)
                fail(75, QStringLiteral("Cannot move '%1' into '%2'.").arg(gsInstall_Registry, dir));
            removeWorkFolder(work);
        }
        result.ok = true;
    } catch (const engine::RaisedError& e) {
        result.message = QStringLiteral("The installation in '%1' could not be created: %2 (error %3).")
                             .arg(dir, e.description())
                             .arg(e.number());
    } catch (const std::exception& e) {
        result.message = QStringLiteral("The installation in '%1' could not be created: %2.")
                             .arg(dir, QString::fromLocal8Bit(e.what()));
    }
    if (!result.ok) {
        if (!QFileInfo::exists(result.registryPath)) {
            for (const QString& path : {result.applicationMdb, result.reportsMdb, result.workGroupMdw}) {
                QFile::remove(path);
                QFile::remove(engine::detail::LockFile::pathFor(path));
            }
        }
        removeWorkFolder(work);
        if (parentCreated)
            QDir().rmdir(parent);
        result.message += QStringLiteral(" Nothing was left behind.");
    }
    return result;
}

QString gsConfiguration_Problem()
{
    const QString store = registry::storePath(registry::HKEY_LOCAL_MACHINE);
    // An account outside the installation's group cannot even see the file: say so, not that it is missing.
    const QString folder = QFileInfo(store).absolutePath();
    const bool folderClosed = QFileInfo(folder).isDir() &&
                              ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), X_OK, AT_EACCESS) != 0;
    if (folderClosed || (QFileInfo(store).isFile() &&
                         ::faccessat(AT_FDCWD, QFile::encodeName(store).constData(), R_OK, AT_EACCESS) != 0))
        return QStringLiteral("This account cannot read the configuration file '%1'; every user of the installation "
                              "must belong to the installation's group: ask its owner to add this account.")
            .arg(store);
    if (QFileInfo(store).isDir())
        return QStringLiteral("The configuration file '%1' is a folder, not a file: set CORVANTIS_REGISTRY to the "
                              "registry.reg of an installation.")
            .arg(store);
    if (platform::runtime::gPath_Kind(store) == platform::runtime::PathKind::Special)
        return QStringLiteral("The configuration file '%1' is not a regular file: set CORVANTIS_REGISTRY to the "
                              "registry.reg of an installation.")
            .arg(store);
    if (!QFileInfo(store).isFile())
        return QStringLiteral("The configuration file '%1' does not exist. Create an installation with "
                              "zefra-setup --dir FOLDER and set CORVANTIS_REGISTRY to its registry.reg.")
            .arg(store);
    QString value;
    const registry::LResult read =
        registry::readStringValue(registry::HKEY_LOCAL_MACHINE, gsRegistry_DatabasesKey, QStringLiteral("WorkGroupMdw"), &value);
    if (read == registry::ERROR_BADDB || read == registry::ERROR_ACCESS_DENIED)
        return QStringLiteral("The configuration file cannot be used: %1").arg(registry::lastError());
    return {};
}

QString gsDatabaseFile_Problem(const QString& path, const QString& valueName)
{
    const QString why = platform::runtime::gsRegularFile_KindProblem(path);
    if (why.isEmpty())
        return {};
    return valueName.isEmpty() ? QStringLiteral("The file '%1' %2.").arg(path, why)
                               : QStringLiteral("The file '%1' that %2 names %3.").arg(path, valueName, why);
}

QString gsWriteAccess_Problem(const QString& mdw, const QString& application, const QString& reports)
{
    // Every save, lock, journal, backup and report file of a user goes into these: a file another
    // account left without group write access makes later saves fail, so the start is refused now.
    QStringList places;
    for (const QString& file : {mdw, application, reports}) {
        if (file.isEmpty())
            continue; // a run without reports
        const QString folder = QFileInfo(file).absolutePath();
        if (!places.contains(folder))
            places << folder;
        places << QFileInfo(file).absoluteFilePath();
    }
    const QString reportFolder = QDir(QFileInfo(application).absolutePath()).filePath(QStringLiteral("Reports"));
    if (!application.isEmpty() && QFileInfo(reportFolder).isDir())
        places << reportFolder;
    for (const QString& place : std::as_const(places)) {
        const bool folder = QFileInfo(place).isDir();
        if (::faccessat(AT_FDCWD, QFile::encodeName(place).constData(), folder ? W_OK | X_OK : R_OK | W_OK, AT_EACCESS) != 0) {
            return gsWriteAccess_Refusal(folder, place, errno);
        }
    }
    return {};
}

QString gsWriteAccess_Refusal(bool folder, const QString& place, int error)
{
    const QString cannot = QStringLiteral("This account cannot write the %1 '%2' (%3); ")
                               .arg(folder ? QStringLiteral("folder") : QStringLiteral("file"), place,
                                    QString::fromLocal8Bit(std::strerror(error)));
    // No right given by the owner helps where the mount itself refuses every write.
    if (error == EROFS)
        return cannot + QStringLiteral("the installation must be on a file system this computer can write: ask its owner "
                                       "to move it or mount it for writing.");
    return cannot + QStringLiteral("every user of the installation needs write access to its folders and files: ask its "
                                   "owner to give them to the installation's group.");
}

InstallCheck checkInstallation()
{
    InstallCheck check;
    const QString store = registry::storePath(registry::HKEY_LOCAL_MACHINE);
    check.checked << QStringLiteral("Configuration: %1").arg(store);
    // Said as start-up says it: the file, and for a damaged one its line.
    if (const QString problem = gsConfiguration_Problem(); !problem.isEmpty()) {
        check.message = problem;
        return check;
    }
    QString paths[3];
    const QString names[3] = {QStringLiteral("WorkGroupMdw"), QStringLiteral("ApplicationMdb"),
                              QStringLiteral("ReportsMdb")};
    for (int i = 0; i < 3; ++i) {
        if (registry::readStringValue(registry::HKEY_LOCAL_MACHINE, gsRegistry_DatabasesKey, names[i], &paths[i]) !=
            registry::ERROR_SUCCESS) {
            const QString missing = QStringLiteral("The configuration '%1' has no text value %2 under "
                                                   "HKEY_LOCAL_MACHINE\\%3: %4.")
                                        .arg(store, names[i], gsRegistry_DatabasesKey, registry::lastError());
            // The start asks for a reports database it cannot find (below).
            if (i == 2) {
                check.checked << QStringLiteral("Reports database: %1").arg(missing);
                paths[2].clear();
                break;
            }
            check.message = missing;
            return check;
        }
        if (i == 2) {
            // The reports database as the start judges it: one it cannot find it asks for, and goes
            // on without reports when that is declined (the start's own steps say so next); one this
            // account may not read ends it.
            ReportsMdbFault fault = ReportsMdbFault::None;
            if (const QString problem = gsReportsMdb_Problem(paths[2], names[2], &fault); !problem.isEmpty()) {
                if (fault != ReportsMdbFault::NotFound) {
                    check.message = problem;
                    return check;
                }
                check.checked << QStringLiteral("Reports database: %1").arg(problem);
                paths[2].clear();
            }
        } else if (const QString problem = gsDatabaseFile_Problem(paths[i], names[i]); !problem.isEmpty()) {
            check.message = problem;
            return check;
        }
    }
    const QString& mdw = paths[0];
    const QString& application = paths[1];
    const QString& reports = paths[2];
    // A place this account cannot write ends the start only where the application database then
    // does not open (said in these words, as the start says it); elsewhere the start says it after
    // its relinking step and goes on, as the check does.
    check.writeDenied = gsWriteAccess_Problem(paths[0], paths[1], paths[2]);
    // What the start says when the application database then does not open (gsApplicationMdb_Problem:
    // both files are regular files by now).
    const QString applicationDenied = gsWriteAccess_Problem(paths[0], paths[1], QString());
    if (check.writeDenied.isEmpty())
        check.checked << QStringLiteral("Write access: the databases, their folders and the Reports folder");

    QString step = QStringLiteral("Workgroup file");
    try {
        auto& engine = engine::DBEngine::instance();
        engine.setSystemDB(mdw);
        security::installAuthenticator(engine);
        {
            const security::Workgroup wg(engine);
            const qsizetype users = wg.users().size();
            const qsizetype groups = wg.groups().size();
            if (!wg.hasGroup(QStringLiteral("Users")))
                fail(engine::err::ItemNotFound, QStringLiteral("The workgroup file has no group \"Users\"."));
            check.checked << QStringLiteral("Workgroup file: %1 (%2 users, %3 groups)").arg(mdw).arg(users).arg(groups);
        }
        step = QStringLiteral("Owner account");
        engine::Workspace owner;
        try {
            owner = gOwnerWorkspace();
        } catch (const engine::RaisedError& e) {
            // Said as the start-up says it: the account and the workgroup file.
            if (e.number() != engine::err::InvalidAccountOrPassword)
                throw;
            check.message = e.description();
            return check;
        }
        OwnerAccount account = gOwnerAccount_For(mdw);
        security::wipe(account.password);
        check.checked << QStringLiteral("Owner account '%1' of %2: accepted").arg(owner.userName(), account.namedBy);

        // Each database: its version row, read as the start reads it, and the persons it reads (the
        // reports database through its links). A version that cannot be read is said as the start
        // says it, after the file's name.
        auto version = [&](const QString& label, const QString& path, bool reportsDb) -> std::optional<QString> {
            step = label;
            try {
                return gsVersion_Read(path, reportsDb ? QStringLiteral("tbl_zefra_version_rpts")
                                                      : QStringLiteral("tbl_zefra_version_info"));
            } catch (const engine::RaisedError& e) {
                check.message = !reportsDb && !applicationDenied.isEmpty()
                                    ? applicationDenied
                                    : QStringLiteral("%1: %2: %3").arg(label, path, gsVersion_ReadRefusal(e, path, reportsDb, false));
                return std::nullopt;
            }
        };
        auto describe = [&](const QString& label, const QString& path, const QString& versionText) {
            step = label;
            engine::Database db = owner.openDatabase(path);
            const qlonglong persons = db.lookup("SELECT count(*) FROM tbl_zefra_persons").toLongLong();
            db.close();
            return QStringLiteral("%1: %2 (version %3, ").arg(label, path, versionText) + QString::number(persons);
        };
        const QString applicationLabel = QStringLiteral("Application database");
        const std::optional<QString> applicationVersion = version(applicationLabel, application, false);
        if (!applicationVersion)
            return check;
        check.checked << describe(applicationLabel, application, *applicationVersion) + QStringLiteral(" persons)");
        if (reports.isEmpty()) {
            owner.close();
            check.ok = true;
            return check;
        }
        const std::optional<QString> reportsVersion = version(QStringLiteral("Reports database"), reports, true);
        if (!reportsVersion)
            return check;
        check.checked << QStringLiteral("Reports database: %1 (version %2)").arg(reports, *reportsVersion);
        // What the reports read: this account's copy, made or made again as the start makes it.
        const QString workingLabel = QStringLiteral("Reports working copy");
        step = workingLabel;
        QString madeBecause;
        QString working;
        try {
            working = gsReportsMdb_MakeWorking(reports, application, false, &madeBecause);
        } catch (const engine::RaisedError& e) {
            // No fault the start ends for: it says so and goes on without reports.
            check.reportsNotMade = gsReportsMdb_NotMade(reports, e.description());
            owner.close();
            check.ok = true;
            return check;
        }
        check.checked << describe(workingLabel, working, gsVersion_Read(working, QStringLiteral("tbl_zefra_version_rpts"))) +
                             QStringLiteral(" persons read through its links") +
                             (madeBecause.isEmpty() ? QString() : QStringLiteral("; made again: ") + madeBecause) +
                             u')';
        owner.close();
        check.ok = true;
    } catch (const engine::RaisedError& e) {
        check.message = step == QStringLiteral("Application database") && !applicationDenied.isEmpty()
                            ? applicationDenied
                            : QStringLiteral("%1: %2 (error %3)").arg(step, e.description()).arg(e.number());
    }
    return check;
}

} // namespace zefra
