#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

// What the scenario runner can call: shared procedures and dialog entry points by name (the call
// step), and the program's start-up (the start step). A screen adds its own from a file of its own
// under tests/scenario_runner/procedures/:
//
//   ZEFRA_SCENARIO_PROCEDURE(gsDatePanel_Show, "INITIAL-DATE TITLE", [](const QVariantList& a) {
//       return QVariant(zefra::gsDatePanel_Show(arg(a, 0).toString(), arg(a, 1).toString()));
//   })
//
// Arguments arrive as texts, except the bare words true, false (bool), null (a null variant) and
// empty (an invalid variant). The runner turns the result into text for expect-result.
namespace zefra::scenario {

using Procedure = std::function<QVariant(const QVariantList& args)>;

struct ProcedureInfo {
    QString name;
    QString arguments; // shown in usage and "unknown procedure" lines
    Procedure call;
    int minArgs = 0;
    int maxArgs = -1; // -1: any
};

// Adds or replaces a procedure (names are found without regard to case).
void registerProcedure(const ProcedureInfo& info);
const ProcedureInfo* findProcedure(const QString& name);
QStringList procedureNames();

// The i-th argument, or an invalid variant when it was not given.
inline QVariant arg(const QVariantList& args, int i) { return i < args.size() ? args.at(i) : QVariant(); }
inline QString argText(const QVariantList& args, int i) { return arg(args, i).toString(); }
inline int argNumber(const QVariantList& args, int i) { return argText(args, i).toInt(); }
// The bare words true/false, or the texts "True"/"False".
inline bool argFlag(const QVariantList& args, int i)
{
    const QVariant v = arg(args, i);
    return v.typeId() == QMetaType::Bool ? v.toBool() : v.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// The program's start-up (Main) as the start step runs it. With USER and PASSWORD the runner itself
// fills frmLogonAndPassword (txtUser_Id, txtCurrentPassword) when it opens and presses cmdOK; the
// entry gets them too (nullopt when the dialog is left to the following steps) and need only call
// Main. It returns when start-up has returned (the main window may stay open).
using ProgramEntry = std::function<void(const std::optional<QString>& user, const std::optional<QString>& password)>;
void setProgramEntry(ProgramEntry entry);
const ProgramEntry& programEntry();

// Runs a registration at static initialisation (the runner's sources are linked as objects).
struct Registration {
    explicit Registration(const std::function<void()>& add) { add(); }
};

} // namespace zefra::scenario

#define ZEFRA_SCENARIO_CONCAT2(a, b) a##b
#define ZEFRA_SCENARIO_CONCAT(a, b) ZEFRA_SCENARIO_CONCAT2(a, b)

// ZEFRA_SCENARIO_PROCEDURE(name, "ARG ...", lambda [, minArgs [, maxArgs]])
#define ZEFRA_SCENARIO_PROCEDURE(procName, argText, ...)                                                          \
    static const ::zefra::scenario::Registration ZEFRA_SCENARIO_CONCAT(zefraScenarioProc_, procName)(             \
        [] { ::zefra::scenario::registerProcedureFrom(QStringLiteral(#procName), QStringLiteral(argText), __VA_ARGS__); })

namespace zefra::scenario {
inline void registerProcedureFrom(const QString& name, const QString& arguments, Procedure call, int minArgs = 0,
                                  int maxArgs = -1)
{
    registerProcedure({name, arguments, std::move(call), minArgs, maxArgs});
}
} // namespace zefra::scenario
