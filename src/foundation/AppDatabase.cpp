#include "foundation/AppDatabase.h"

namespace zefra {

namespace eng = platform::engine;

namespace {

// The owner account until the configuration holds it.
struct OwnerAccount {
    QString user = QStringLiteral("ZefraOwner");
    QString password = QStringLiteral("TabKorm");
};

} // namespace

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
    const OwnerAccount owner;
    return eng::DBEngine::instance().createWorkspace(QString(), owner.user, owner.password);
}

} // namespace zefra
