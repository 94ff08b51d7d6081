/*
 * Answers log-on questions from the workgroup accounts of the shared database engine and keeps the
 * password of the logged-on user. The account functions turn a failure into a plain answer, false
 * or the id as given, so callers need no exception handling. What is wrong with the workgroup file
 * itself is told by gsWorkgroup_Problem, as a text to show.
 */
#include "foundation/modAccessSecurity.h"

#include "foundation/Globals.h"
#include "platform/engine/DBEngine.h"
#include "platform/runtime/RegularFile.h"
#include "platform/security/ProcessProtection.h"
#include "platform/security/Workgroup.h"

namespace zefra {

bool gbUser_Validate(const QString& vsUser_Id, const QString& vsPassword)
{
    platform::engine::clearCurrentError();
    try {
        auto& engine = platform::engine::DBEngine::instance();
        // Without it the engine would accept any account for a separate workspace.
        platform::security::installAuthenticator(engine);
        platform::engine::Workspace wsValidateUser =
            engine.createWorkspace(QStringLiteral("wsValidateUser"), vsUser_Id, vsPassword);
        wsValidateUser.close();
        return true;
    } catch (const std::exception&) {
        // A wrong password and an unreadable workgroup file look the same to the caller;
        // gsWorkgroup_Problem can tell them apart.
        return false;
    }
}

bool gbUser_IsInGroup(const QString& vsGroup_Id, const QString& vsUser_Id)
{
    platform::engine::clearCurrentError();
    try {
        return platform::security::Workgroup(platform::engine::DBEngine::instance()).isMember(vsGroup_Id, vsUser_Id);
    } catch (const std::exception&) {
        return false;
    }
}

QString gsUser_StoredName(const QString& vsUser_Id)
{
    try {
        const QString stored = platform::security::Workgroup(platform::engine::DBEngine::instance()).userName(vsUser_Id);
        // An empty name means the workgroup does not know the user, and the typed id is kept.
        return stored.isEmpty() ? vsUser_Id : stored;
    } catch (const std::exception&) {
        return vsUser_Id;
    }
}

QString gsWorkgroup_Problem()
{
    const QString path = platform::engine::DBEngine::instance().systemDB();
    // Judged before it is opened: a FIFO would hold the log-on until something writes to it.
    if (const QString problem = platform::runtime::gsRegularFile_ReadProblem(path); !problem.isEmpty())
        return QStringLiteral("The workgroup file '%1' %2.").arg(path, problem);
    try {
        const platform::security::Workgroup workgroup(platform::engine::DBEngine::instance());
        if (!workgroup.hasGroup(QStringLiteral("Users")))
            return QStringLiteral("The workgroup file '%1' has no group \"Users\": it is not a Zefra workgroup file or it "
                                  "is damaged.")
                .arg(path);
        return {};
    } catch (const platform::engine::RaisedError& e) {
        return QStringLiteral("The workgroup file '%1' cannot be read: %2").arg(path, e.description());
    }
}

void gUser_HoldPassword(const QVariant& vPassword)
{
    QString held = gvUser_Password.toString();
    // A password handed in that shares the held buffer must survive the wipe.
    const QString next = vPassword.isNull() ? QString() : vPassword.toString();
    // Building the text from pointer and length copies the characters into a buffer of its own,
    // where a plain QString copy would share the old one. It has to happen before the wipe. A null
    // password stays null and does not become an empty text.
    const QVariant copy = vPassword.isNull() ? QVariant() : QVariant(QString(next.constData(), next.size()));
    platform::security::wipe(held);
    gvUser_Password = copy;
}

} // namespace zefra
