#pragma once

#include <QString>

// The save dialog of an export file and the individual export run from a selection screen.
namespace platform::ui {
class ProgressLine;
}

namespace zefra::exchange {

// Asks for the export file until a name passes its tests (ExchangeFiles' gExport_CheckPath).
// tableGroup: the folder must exist and an existing file is replaced only after Yes. Empty: the
// dialog was cancelled.
QString gsExport_AskFile(bool tableGroup);

// Where a save dialog of data exchange starts with its default name: the installation's folder
// (beside the application database), or the user's documents folder when that is unknown.
QString gsExchange_SaveStart(const QString& defaultName);

// The individual export of the persons marked in tmp_persons: asks for the file, writes it and
// reports the end. On success the working table is dropped when the selection was "Individuals" and
// the selection kind is emptied; a failure is reported and leaves both (and no file) as they were.
// True when the file was written.
// `line`, when given, shows the rows written while the export runs.
bool gExport_ToMdb(platform::ui::ProgressLine* line = nullptr);

} // namespace zefra::exchange
