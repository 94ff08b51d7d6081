#pragma once

#include "platform/engine/EngineError.h"

#include <QString>

#include <optional>

namespace zefra {

// What keeps Zefra from working on the application database `application` with the workgroup file
// `workgroup` (files the user chose or the configuration names), found without opening either: a
// file that is not a regular file (a FIFO would hold the program until something writes to it) or
// that cannot be read, then a file or folder this account cannot write, such as one on a read-only
// mount (the sentence --check-start gives). One sentence naming the file or folder; "" when nothing
// does. An empty path is passed over.
QString gsApplicationMdb_Problem(const QString& application, const QString& workgroup);

// Tells, as the start does, why the application database gsApplicationMdb did not open with the error
// `e`: opened exclusively elsewhere (an import or export) in the words for that, a file or folder
// that keeps Zefra from it (gsApplicationMdb_Problem), else the engine's description; on the error
// output too.
void gApplicationMdb_TellNotOpened(const platform::engine::RaisedError& e);

// Opens the application database gsApplicationMdb again, shared, after an import or a compact closed
// it. When it does not open (another program holds it) the program goes on without it: the error is
// given back, and the next gbApplicationDatabase_Ready opens it again.
std::optional<platform::engine::RaisedError> gApplicationDatabase_OpenAgain();

// Whether the application database can be used now: one left closed by gApplicationDatabase_OpenAgain
// is opened again first; when it still does not open, the user is told why as the start tells it.
bool gbApplicationDatabase_Ready();

} // namespace zefra
