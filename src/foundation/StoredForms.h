#pragma once

#include "platform/engine/Database.h"

namespace zefra {

// Brings rows written before the program kept one stored form to that form, once per database
// (its user_version says it is done): date-times "2026-12-14T10:00:00.000" become
// "2026-12-14 10:00:00", and station links stored with the State-NWCG display dash get the code
// without it (a link whose unit already has one without the dash is dropped: it was never found).
// Returns whether it ran; an error (a read-only file, a busy database) leaves it for the next start.
bool gbApplicationDb_UpgradeStoredForms(platform::engine::Database& db);
// Says of a database written only in the stored forms (a new installation) that it needs no upgrade,
// so its first start does not read every row looking for old ones.
void gApplicationDb_MarkStoredForms(platform::engine::Database& db);

} // namespace zefra
