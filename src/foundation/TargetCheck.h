#pragma once

#include <QString>

namespace zefra {

// What keeps Zefra from working on the application database `application` with the workgroup file
// `workgroup` (files the user chose or the configuration names), found without opening either: a
// file that is not a regular file (a FIFO would hold the program until something writes to it) or
// that cannot be read, then a file or folder this account cannot write, such as one on a read-only
// mount (the sentence --check-start gives). One sentence naming the file or folder; "" when nothing
// does. An empty path is passed over.
QString gsApplicationMdb_Problem(const QString& application, const QString& workgroup);

} // namespace zefra
