#include "foundation/AppDatabase.h"

#include "foundation/Configuration.h"

namespace zefra {

namespace eng = platform::engine;

void gOpenApplicationDatabase(const QString& path, bool exclusive)
{
    eng::Database db = eng::DBEngine::instance().openDatabase(path, exclusive);
    gdbApplication = db;
}

void gCloseApplicationDatabase()
{
    if (gdbApplication.isOpen())
        gdbApplication.close();
    gdbApplication = eng::Database();
}

namespace {

int gOwnerSessions = 0;
eng::Workspace gSessionWorkspace;

} // namespace

eng::Workspace gOwnerWorkspace()
{
    if (gOwnerSessions > 0 && gSessionWorkspace.isValid())
        return gSessionWorkspace;
    const SecuritySettings owner = gSecurity_Settings();
    eng::Workspace ws = eng::DBEngine::instance().createWorkspace(QString(), owner.ownerUserId, owner.ownerPassword);
    if (gOwnerSessions > 0)
        gSessionWorkspace = ws;
    return ws;
}

OwnerSession::OwnerSession() { ++gOwnerSessions; }

OwnerSession::~OwnerSession()
{
    if (--gOwnerSessions > 0)
        return;
    gSessionWorkspace.close();
    gSessionWorkspace = eng::Workspace();
}

} // namespace zefra
