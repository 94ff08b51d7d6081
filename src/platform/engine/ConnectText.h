#pragma once

#include <QString>

namespace platform::engine {

// The connection text of a link to the database file `path`: ";DATABASE=" and the path, between
// braces (a "}" in it doubled) when it holds a ";" or a brace or begins or ends with a blank, so that
// connectPath reads it back whole.
QString connectText(const QString& path);
// The database a connection text names: the value of its DATABASE= part (whole between braces);
// empty when it names none.
QString connectPath(const QString& connect);

} // namespace platform::engine
