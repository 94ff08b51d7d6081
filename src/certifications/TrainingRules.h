#pragma once

#include "certifications/QualRules.h"

#include <QString>

#include <functional>

// The rules of a training row as the workspace's Training tab applies them, without a window: the
// row check field by field (the selectors).
namespace zefra {

// The grid's columns, by position.
enum TrainingColumn {
    kTrnColPersonId = 0,
    kTrnColCourse = 1,
    kTrnColRisk = 2,
    kTrnColDescription = 3,
    kTrnColPriority = 4,
    kTrnColPlanned = 5,
    kTrnColCompleted = 6,
    kTrnColScore = 7,
    kTrnColInstructor = 8,
    kTrnColLocation = 9,
    kTrnColHours = 10,
    kTrnColHostAgency = 11,
    kTrnColComments = 12,
};

// The selectors of the row check; 0 checks all of them in this order.
enum TrainingCheck {
    kTrnCheckAll = 0,
    kTrnCheckCourse = 1,
    kTrnCheckRisk = 2,
    kTrnCheckPlanned = 3,
    kTrnCheckCompleted = 4,
};

// The texts of the row as the grid holds them (dates as typed, or the blank mask "  /  /    ").
struct TrainingEntry {
    QString course;
    QString risk;
    QString planned;
    QString completed;
};

// The course look-ups (all courses, inactive ones too; no regard to case).
struct TrainingLists {
    std::function<bool(const QString& code)> courseExists;
    std::function<bool(const QString& code, const QString& risk)> courseKeyExists;
};

// The first failing check: its message, title and the column to make current; ok when all pass.
using TrainingVerdict = QualVerdict;

TrainingVerdict gTraining_Check(const TrainingEntry& row, int sel, const TrainingLists& lists);

} // namespace zefra
