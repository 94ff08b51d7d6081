#pragma once

#include "foundation/OrgFilterPanel.h"
#include "platform/engine/Database.h"
#include "platform/engine/SqlFragment.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>

// The rosters of scheduled courses: who is listed, who counts as selected, the candidates whose
// target position requires the course, and the writes that select, add and post results.
namespace zefra {

// A scheduled course as the roster screens read it (known by code, risk type, start and facility).
struct ScheduledCourse {
    QString code;
    QString riskType;
    QDate start;
    QDate end;
    QString facility;
    QString instructor; // the instructor's name as the course grid shows it
    QString sponsor;
    QVariant hours;
};

// The scheduled courses as a roster screen lists them, each with its instructor's name (Null when
// the id names nobody): on Student Selections as `p_name_last_first_mi`, ordered by course, risk
// type, start and place; on Post Course Results as `ts_instructor`, in the table's order. Read from
// their table alone, so that a code renamed through the Reference Data menu reaches the course
// shown (the program's own changes are carried into the rows a recordset keys; a join is a copy).
platform::engine::SqlFragment gsRoster_CoursesSql(bool results);

// The persons of the chosen unit: "*" in the State-NWCG stands for every state, "(Wildcard)" for
// every unit at its level, any other level matches its code (codes bound, never patterns).
platform::engine::SqlFragment gsRoster_UnitCondition(const OrgUnitChoice& unit);

// Student Selections: the uncompleted rows of the course code and risk type whose persons lie in
// the unit and pass the data filter's condition on tbl_zefra_persons (empty: no filter).
platform::engine::SqlFragment gsRoster_SelectionsSql(const ScheduledCourse& course, const OrgUnitChoice& unit,
                                                     const platform::engine::SqlFragment& dataFilter);
// Post Course Results: the selected students without a completed date whose persons pass the data
// filter's condition.
platform::engine::SqlFragment gsRoster_ResultsSql(const ScheduledCourse& course, const platform::engine::SqlFragment& dataFilter);
// The number of selected students per scheduled course: those who have not completed it yet.
platform::engine::SqlFragment gsRoster_NumStudentsSql();

// A roster row counts as selected when its planned date and location are the course's start and
// facility and its code and risk type the course's; the texts compare exactly (case counts).
bool gbRoster_IsSelected(const QVariant& plannedDate, const QVariant& location, const QString& code,
                         const QString& riskType, const ScheduledCourse& course);

// One row of the candidate list: a person and one target position that requires the course.
struct Candidate {
    QString name;
    QString personId;
    QString riskType;
    QString target;
    QString priority;
    QString type; // "RT" or "ST"
    bool ticked = false;
};

// Persons of the unit with a target position whose prerequisites include the course and no row
// at all for the course yet; one row per person and target position.
platform::engine::SqlFragment gsRoster_CandidatesSql(const ScheduledCourse& course, const OrgUnitChoice& unit,
                                                     const platform::engine::SqlFragment& dataFilter);

// The candidate list with its ticks. A person listed under several targets is one candidate:
// ticking one of the rows ticks all of that person's rows, and the counters count persons.
class CandidateList {
public:
    // Engine failures go to the caller (the list keeps what it had). `progress` hears the rows read
    // so far as they come.
    void load(platform::engine::Database db, const platform::engine::SqlFragment& query,
              const std::function<void(qint64 rows)>& progress = {});
    const QList<Candidate>& rows() const { return mRows; }
    bool isEmpty() const { return mRows.isEmpty(); }
    // Toggles the row's person; false for a row outside the list.
    bool toggle(int row);
    int tickedPersons() const;
    // The ticked persons, once each, in list order.
    QStringList tickedPersonIds() const;

private:
    QList<Candidate> mRows;
};

struct AddResult {
    int added = 0;
    QStringList skipped; // persons who meanwhile have a row for the course
};

// Adds each person as a selected student of the course (one training row per person), stamped,
// in one transaction: a failure leaves the roster as it was. Engine errors go to the caller.
AddResult gRoster_AddStudents(platform::engine::Database db, const ScheduledCourse& course,
                              const QStringList& personIds, const QString& user, const QDateTime& now);

// The key of a roster row.
struct RosterKey {
    QString personId;
    QString code;
    QString riskType;
    QDate planned;
};

// Selecting writes the course's start date and facility into the row, unselecting empties its
// location; the row is stamped. Returns the row's key afterwards. Engine errors go to the caller.
RosterKey gRoster_SetSelected(platform::engine::Database db, const RosterKey& row, const ScheduledCourse& course,
                              bool select, const QString& user, const QDateTime& now);

// The completed date for many rows: refused (nothing written, the message returned) when the date
// is not valid or lies before a row's planned date; otherwise every row but the source is written
// and stamped in one transaction. Engine errors go to the caller (nothing written). `progress`,
// when given, hears the rows done of all after each one.
QString gsRoster_PropagateCompleted(platform::engine::Database db, const QDate& completed, const RosterKey& source,
                                    const QList<RosterKey>& rows, const QString& user, const QDateTime& now,
                                    int* written = nullptr, const std::function<void(qint64, qint64)>& progress = {});

} // namespace zefra
