#pragma once

#include <QString>

struct sqlite3;

namespace platform::engine {

// Names that must match without regard to case in every script (user and group ids) compare through
// one function: Unicode case folding, so "ZOË" and "Zoë" are one name where NOCASE folds ASCII only.
// Every connection of the engine knows it as the collation CASEFOLD.
QString caseFolded(const QString& text);
bool sameFolded(const QString& a, const QString& b);

namespace detail {
void registerCaseFold(sqlite3* db);
} // namespace detail

} // namespace platform::engine
