#pragma once

#include "foundation/OrgFilterPanel.h"
#include "platform/engine/Database.h"
#include "platform/engine/SqlFragment.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <functional>

// The fitness results of Post Fitness: the persons of a unit, the expiry of a result and the copy
// of one person's certifier or effective date to many.
namespace zefra {

// The persons of the chosen unit with their fitness columns, the codes bound: "*" in the State-NWCG
// stands for every state, a "(Wildcard)" level for every unit at that level; every other level
// matches its code as it is. Only the persons the data filter's condition (on tbl_zefra_persons,
// empty for none) lets through: a unit chosen never widens it.
platform::engine::SqlFragment gsFitness_PersonsSql(const OrgUnitChoice& unit, const platform::engine::SqlFragment& dataFilter);
// The id search list before the first load: the persons the data filter allows.
platform::engine::SqlFragment gsFitness_IdListSql(const platform::engine::SqlFragment& filterWhere);

// The effective date plus the level's validity in months (31 January plus one month is the last
// day of February).
QDate gdFitness_Expiration(const QDate& effective, int months);

enum class PropagateWhat { Certifier, EffectiveDate };

struct PropagationResult {
    int written = 0;
    QStringList skipped; // persons whose level is not a fitness level: left entirely as they were
};

// Copies the value to every listed person but the source, row by row, in one transaction: a
// failure leaves every person as before. The effective date also sets the expiration date from
// the person's own level (12 months without a level); a person whose level is not found is left
// untouched rather than half updated. Engine errors go to the caller (nothing written). `progress`,
// when given, hears the persons done of all after each one.
PropagationResult gFitness_Propagate(platform::engine::Database db, PropagateWhat what, const QVariant& value,
                                     const QString& sourcePersonId, const QStringList& personIds, const QString& user,
                                     const QDateTime& now,
                                     const std::function<void(qint64, qint64)>& progress = {});

} // namespace zefra
