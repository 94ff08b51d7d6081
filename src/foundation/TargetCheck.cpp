#include "foundation/TargetCheck.h"

#include "foundation/Installation.h"
#include "platform/runtime/RegularFile.h"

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

} // namespace zefra
