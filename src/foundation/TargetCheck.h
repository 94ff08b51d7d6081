#pragma once

#include <QString>

namespace platform::engine {
class RaisedError;
}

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

} // namespace zefra
