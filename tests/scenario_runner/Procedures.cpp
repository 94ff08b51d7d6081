/*
 * Keeps two process-wide stores, built on first use: procedures keyed by lower-case name, and the
 * start-up entry. Registering a name again, in any case, replaces the earlier procedure.
 */
#include "scenario_runner/Procedures.h"

#include <QMap>

namespace zefra::scenario {

namespace {

// Function-local so that registrations from other files' static objects find it built.
QMap<QString, ProcedureInfo>& table()
{
    static QMap<QString, ProcedureInfo> procedures;
    return procedures;
}

ProgramEntry& entry()
{
    static ProgramEntry e;
    return e;
}

} // namespace

void registerProcedure(const ProcedureInfo& info) { table().insert(info.name.toLower(), info); }

const ProcedureInfo* findProcedure(const QString& name)
{
    const auto it = table().constFind(name.toLower());
    return it == table().constEnd() ? nullptr : &it.value();
}

QStringList procedureNames()
{
    // The map is ordered by lower-case key, while the names come out as they were registered.
    QStringList names;
    for (const ProcedureInfo& p : table())
        names << p.name;
    return names;
}

void setProgramEntry(ProgramEntry e) { entry() = std::move(e); }
const ProgramEntry& programEntry() { return entry(); }

} // namespace zefra::scenario
