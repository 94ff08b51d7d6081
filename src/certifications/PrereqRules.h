#pragma once

#include "platform/engine/SqlFragment.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

// What a target position asks of a person, and what the person has met: the three check-lists of
// the target positions tab (training, fitness, experience) and the planning of missing training.
// Every list is one statement with its values bound, so the work stays with the engine however many
// rows the person has.
namespace zefra {

// The person and the position of a target row.
struct PrereqTarget {
    QVariant personId;
    QString jobCode;
    QString riskType;
};

// Training check-list: xCheckValue (-1 completed, -2 completed through an equivalent course, 0 not),
// xEquivalencies ("*" when the course has an equivalent, else a blank), xDescription, xCourse_code,
// xRisk_type (empty when the course is missing), xPrereq_type ("(R)", "(S)" or "(type)").
platform::engine::SqlFragment gsPrereq_TrainingSql(const PrereqTarget& target);

// Fitness check-list: one row when the position's fitness requirement is a known level; xCheckValue
// -1 when the person's fitness is valid after today and ranks at least as high (a smaller ranking is
// a higher level; ranking 0 or none counts as no fitness), else 0; xDescription the level's.
platform::engine::SqlFragment gsPrereq_FitnessSql(const PrereqTarget& target, const QDate& today);

// Experience check-list, by group number: xCheckValue -1 when any row of the earlier position is
// satisfactory ("JOB": experience evaluated S or N; "TRN": a completed task book), 0 when rows exist
// and none is, Null when there are none; 0 for any other type. xDescription the sentence.
platform::engine::SqlFragment gsPrereq_ExperienceSql(const PrereqTarget& target);

// The training prerequisites still to plan: the position's courses (with their title) for which the
// person has no planned or completed row of the course itself and no row at all of an equivalent.
platform::engine::SqlFragment gsPlanTraining_ListSql(const PrereqTarget& target);

// Plans the courses for the person on the date: an undated row of the course gets the date, else a
// row is added, unless the person already has the course on that date. One transaction; returns the
// rows written. Raises the engine's error (nothing written) when it fails.
using CourseKey = std::pair<QString, QString>; // course code, risk type
int glPlanTraining_Plan(const QVariant& personId, const QList<CourseKey>& courses, const QDate& planned, const QString& user,
                        const QDateTime& now);

// The cell tips of the training check-list for its three coded columns ("" for any other column).
QString gsPrereq_TrainingTip(const QString& field, const QVariant& value);

} // namespace zefra
