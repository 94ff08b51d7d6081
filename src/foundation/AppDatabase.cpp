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

eng::Workspace gOwnerWorkspace()
{
    const SecuritySettings owner = gSecurity_Settings();
    return eng::DBEngine::instance().createWorkspace(QString(), owner.ownerUserId, owner.ownerPassword);
}

} // namespace zefra
