/*
 * Asks where an export file goes and runs the individual export into it. The path comes first: a
 * cancelled dialog ends the run before the database or the progress line is touched. Writing then
 * happens under a long job, and engine errors end in a message box and false. The selection kind,
 * shared with the selection screens, decides the clean-up and is cleared last.
 */
#include "exchange/ExportDialog.h"

#include "exchange/ExchangeFiles.h"
#include "exchange/ExchangeState.h"
#include "foundation/AppDatabase.h"
#include "foundation/Globals.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/Prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

namespace zefra::exchange {

namespace eng = platform::engine;
namespace ui = platform::ui;

QString gsExchange_SaveStart(const QString& defaultName)
{
    // The folder global wins over the database path; with only the path /srv/z/app.mdb known, the
    // dialog starts in /srv/z.
    const QString folder = !gsApplicationMdb_Dir.isEmpty() ? gsApplicationMdb_Dir
                           : !gsApplicationMdb.isEmpty()   ? QFileInfo(gsApplicationMdb).absolutePath()
                                                           : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).filePath(defaultName);
}

QString gsExport_AskFile(bool tableGroup)
{
    const QString title = QStringLiteral("Zefra");
    for (;;) {
        ui::FileOpenRequest request;
        request.initialDir = gsExchange_SaveStart(gsExport_DefaultName(platform::runtime::Clock::today()));
        // Makes a cancel arrive as kCancelError, so it is told apart from an answer the path check
        // has to judge.
        request.cancelError = true;
        const ui::FileDialogResult answer = ui::showSave(request);
        if (answer.error == ui::kCancelError)
            return QString();
        const ExportPathCheck check = gExport_CheckPath(answer.path, tableGroup);
        if (!check.accepted) {
            ui::msgBox(check.message, ui::OKOnly | ui::Information, title);
            continue;
        }
        if (!check.notice.isEmpty())
            ui::msgBox(check.notice, ui::OKOnly | ui::Information, title);
        // Tests the checked path, which is the one returned, not the raw answer; anything but Yes
        // opens the dialog again.
        if (tableGroup && QFileInfo::exists(check.path) &&
            ui::msgBox(QStringLiteral("This file already exists. Do you wish to overwrite it?"), ui::YesNo, title) != ui::Yes)
            continue;
        return check.path;
    }
}

bool gExport_ToMdb(ui::ProgressLine* line)
{
    const QString file = gsExport_AskFile(false);
    if (file.isEmpty())
        return false;
    try {
        ui::LongJob job(line ? line->shower() : ui::LongJob::Show{});
        // Declared after the job, so it runs before the job ends, and on an exception before the
        // handler shows its message.
        const auto finish = qScopeGuard([line] {
            if (line)
                line->finish();
        });
        gExport_WriteIndividual(gdbApplication, file, [&job](qint64 rows, qint64 total) { job.step(rows, total); });
        if (gsExport_SelectionKind == u"Individuals")
            gExport_DropTmpPersons(gdbApplication);
    } catch (const eng::RaisedError& e) {
        ui::msgBox(e.description(), ui::OKOnly);
        return false;
    }
    gsExport_SelectionKind.clear();
    ui::msgBox(QStringLiteral("The Export Database ") + file + QStringLiteral(" is now complete."),
               ui::OKOnly | ui::Exclamation, QStringLiteral("Zefra"));
    return true;
}

} // namespace zefra::exchange
