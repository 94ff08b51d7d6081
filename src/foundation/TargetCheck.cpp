#include "foundation/TargetCheck.h"

#include "foundation/AppDatabase.h"
#include "foundation/ErrorReporting.h"
#include "foundation/Globals.h"
#include "foundation/Installation.h"
#include "platform/engine/EngineError.h"
#include "platform/runtime/RegularFile.h"
#include "platform/ui/Prompts.h"

namespace zefra {

QString gsApplicationMdb_Problem(const QString& application, const QString& workgroup)
{
    for (const QString& file : {application, workgroup}) {
        if (file.isEmpty())
            continue;
        if (const QString problem = platform::runtime::gsRegularFile_ReadProblem(file); !problem.isEmpty())
            return QStringLiteral("The file '%1' %2.").arg(file, problem);
    }
    return gsWriteAccess_Problem(workgroup, application, QString());
}

void gApplicationMdb_TellNotOpened(const platform::engine::RaisedError& e)
{
    namespace ui = platform::ui;
    if (e.number() == platform::engine::err::ExclusivelyOpened) {
        const QString locked = QStringLiteral(" The Export/Import function is being used. This locks the database 'so that "
                                              "others cannot use it. Please wait a few minutes and try again. ");
        gExplain_OnStandardError(locked.trimmed());
        ui::msgBox(locked, ui::OKOnly | ui::Information, QStringLiteral("Zefra"));
    }
    // The engine's words name neither a file that is no regular file nor a folder that cannot be
    // written (a read-only mount, where no lock file can be made): said as --check-start says it.
    else if (const QString problem = gsApplicationMdb_Problem(gsApplicationMdb, gsWorkGroupMdw); !problem.isEmpty()) {
        gExplain_OnStandardError(problem);
        ui::msgBox(problem, ui::OKOnly, ui::applicationTitle());
    } else {
        gExplain_OnStandardError(e.description());
        ui::msgBox(e.description(), ui::OKOnly, ui::applicationTitle());
    }
}

namespace {

// An import or compact left the application database closed: another program held it.
bool gbLeftClosed = false;

} // namespace

std::optional<platform::engine::RaisedError> gApplicationDatabase_OpenAgain()
{
    gCloseApplicationDatabase();
    try {
        gOpenApplicationDatabase(gsApplicationMdb);
    } catch (const platform::engine::RaisedError& e) {
        gbLeftClosed = true;
        return e;
    }
    gbLeftClosed = false;
    return std::nullopt;
}

bool gbApplicationDatabase_Ready()
{
    if (!gbLeftClosed || gdbApplication.isOpen()) {
        gbLeftClosed = false;
        return true;
    }
    if (const auto notOpened = gApplicationDatabase_OpenAgain()) {
        gApplicationMdb_TellNotOpened(*notOpened);
        return false;
    }
    return true;
}

} // namespace zefra
