#pragma once

// SQLite's pre-update hook: the system library is built with it (SQLITE_ENABLE_PREUPDATE_HOOK), but
// its header declares it only for a build that defines that option itself.

#include <sqlite3.h>

extern "C" {
void* sqlite3_preupdate_hook(sqlite3* db,
                             void (*xPreUpdate)(void* pCtx, sqlite3* db, int op, char const* zDb, char const* zName,
                                                sqlite3_int64 iKey1, sqlite3_int64 iKey2),
                             void*);
int sqlite3_preupdate_old(sqlite3*, int, sqlite3_value**);
int sqlite3_preupdate_count(sqlite3*);
int sqlite3_preupdate_depth(sqlite3*);
int sqlite3_preupdate_new(sqlite3*, int, sqlite3_value**);
}
