#pragma once

#include "platform/engine/Database.h"
#include "platform/engine/SqlFragment.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// The rules of one organisation-level access row (tbl_zefra_uac_ola_user_org) as the access screen
// checks them before a column or a row is committed: codes in their tables, the cascade of
// "(Wildcard)" and "(Placeholder)", and the exclusivity of a "(Wildcard)" among the user's stored
// rows under the same parents.
namespace zefra {

// The grid's columns by position (the selector of a column check is its position).
enum OlaColumn {
    kOlaUserId = 0,
    kOlaDefault = 1,
    kOlaStateNwcg = 2,
    kOlaLevel1 = 3,
    kOlaLevel4 = 6,
    kOlaComment = 7,
};

// The grid caption and the title of every rule's warning.
inline const QString gsOLA_GridCaption = QStringLiteral("Users' Organizations");
inline const QString gsOLA_EditWarningTitle = QStringLiteral("Users' Organizations -- Edit Warning");

// The column captions, by position.
const QStringList& gaOLA_Captions();

// The row as the user sees it: the cell texts of State-NWCG and levels 1 to 4.
struct OlaRow {
    QString state;
    std::array<QString, 4> levels;
    QString cell(int position) const; // positions 2 to 6
};

// What the rules read besides the row: the chosen user, whether the row is new, the row's stored
// levels (which exclude it from its own wildcard count), the code look-ups and the database.
struct OlaContext {
    QString user;
    bool adding = true;
    std::array<QString, 4> storedLevels;
    std::function<bool(const QString& code)> nwcgExists;
    std::function<bool(int level, const QString& code)> levelExists;
    platform::engine::Database db;
};

// A rule's verdict: the message and the column to make current (-1: the grid only gets the focus).
struct OlaVerdict {
    bool ok = true;
    int column = -1;
    QString message;
};

// The rules for the selector: 0 the whole row; 1 Default; 2 State-NWCG; 3 to 6 one level. Stops at
// the first broken rule. Engine failures of the count go to the caller.
OlaVerdict gOLA_CheckRow(const OlaRow& row, int sel, const OlaContext& ctx);
// Wildcard exclusivity, level by level.
OlaVerdict gOLA_CheckWildcards(const OlaRow& row, const OlaContext& ctx);
// The count of the user's stored rows that conflict with the row at the level (1 to 4): the
// earlier levels matched as the engine's LIKE patterns ("*" for a "(Wildcard)"), the level itself
// against "(Wildcard)", the stored row itself excluded when it is not new.
platform::engine::SqlFragment gOLA_WildcardCountSql(const OlaRow& row, int level, const OlaContext& ctx);

QString gsOLA_CascadeMessage(const QString& laterCaption, const QString& earlierCaption, const QString& value);
QString gsOLA_WildcardConflictMessage(const QString& caption);

} // namespace zefra
