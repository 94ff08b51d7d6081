// The Training tab of the certifications workspace: the person's planned and completed courses.
#include "certifications/frmCertifications_Training.h"

#include "certifications/QualRules.h"
#include "certifications/TrainingRules.h"
#include "foundation/RecordScreen.h"
#include "foundation/RecordValidation.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/RecordGrid.h"

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;
namespace rt = platform::runtime;

namespace {

using T = TrainingTab;

// Cache lookups and the hours rule both compare courses by this key. Trimming and upper case make
// " abc1 " with "r" equal to "ABC1" with "R": both give "ABC1|R". The bar keeps the two parts
// apart, so "AB" with "C" and "A" with "BC" stay different.
QString courseKey(const QString& code, const QString& risk) { return code.trimmed().toUpper() + QLatin1Char('|') + risk.trimmed().toUpper(); }

// The order matters, because cells are addressed by column number elsewhere in the tab: build()
// hides 13 to 16, counted from 0, which are the four created and modified columns at the end.
// Description is the one column without a field, so its text comes from the unbound fetch that
// build() installs.
QList<forms::Column> trainingColumns()
{
    const QString date = QStringLiteral("##/##/####");
    // Description, Location and Host Agency hold the longest course title, facility and agency
    // whole; the grid scrolls sideways for the columns after them.
    return {
        {.caption = "ptra_person_id", .field = "ptra_person_id", .width = 1900},
        {.caption = "*Course", .field = "ptra_course_code", .width = 1000, .dropDown = "ddtCourses", .autoDropDown = true},
        {.caption = "*Risk", .field = "ptra_course_risk_type", .width = 600},
        {.caption = "Description", .width = 3780, .locked = true},
        {.caption = "Pri", .field = "ptra_priority", .width = 400, .copy = true},
        {.caption = "*Planned", .field = "ptra_planned_date", .width = 1100, .mask = date, .copy = true},
        {.caption = "Completed", .field = "ptra_completed_date", .width = 1100, .mask = date, .copy = true},
        {.caption = "Scr", .field = "ptra_score", .width = 500, .copy = true},
        {.caption = "Instructor", .field = "ptra_instructor", .width = 1500, .copy = true},
        {.caption = "Location", .field = "ptra_course_location", .width = 2550, .copy = true},
        {.caption = "Hrs", .field = "ptra_hours", .width = 500, .copy = true},
        {.caption = "Host Agency", .field = "ptra_host_agency", .width = 1800, .copy = true},
        {.caption = "Comments", .field = "ptra_comments", .width = 2000, .button = true, .copy = true},
        {.caption = "ptra_created_by", .field = "ptra_created_by", .width = 1900},
        {.caption = "ptra_modified_date", .field = "ptra_modified_date", .width = 1900},
        {.caption = "ptra_modified_by", .field = "ptra_modified_by", .width = 1900},
        {.caption = "ptra_created_date", .field = "ptra_created_date", .width = 1900},
    };
}

} // namespace

TrainingTab::TrainingTab(CertificationsWorkspace& workspace)
    : CertificationsTab(workspace, kTabTraining, QStringLiteral("Training"), QStringLiteral("tbl_zefra_persons_training"),
                        QStringLiteral("ptra_person_id"),
                        {{kTrnColCourse, QStringLiteral("ptra_course_code")},
                         {kTrnColRisk, QStringLiteral("ptra_course_risk_type")},
                         {kTrnColPlanned, QStringLiteral("ptra_planned_date")}})
{
}

// Two course lists serve different needs. The drop-down offers datCourses_Filtered, while titles,
// hours and the row check read datCourses, so a row naming a course that has since become inactive
// still gets its title and is still found by the check.
QList<forms::Control> TrainingTab::controls()
{
    return {
        control(&T::datPersons_training, {.name = "datPersons_training", .table = "tbl_zefra_persons_training"}),
        control(&T::datCourses, {.name = "datCourses", .table = "tbl_zefra_courses",
                                 .source = eng::SqlFragment("SELECT * FROM tbl_zefra_courses")}),
        // The courses still offered: no inactive date, or one today or later.
        control(&T::datCourses_Filtered,
                {.name = "datCourses_Filtered", .table = "tbl_zefra_courses",
                 .source = eng::SqlFragment("SELECT * FROM tbl_zefra_courses WHERE course_inactive_date IS NULL OR "
                                            "date(course_inactive_date) >= date(?) ORDER BY course_code, risk_type",
                                            {rt::Clock::today()})}),
        control(&T::ddtCourses, {.name = "ddtCourses", .data = "datCourses_Filtered",
                                 .columns = {{.caption = "Course", .field = "course_code", .width = 1000},
                                             {.caption = "Risk", .field = "risk_type", .width = 700},
                                             {.caption = "Course Title", .field = "course_title", .width = 3000},
                                             {.caption = "Course Hours", .field = "course_hours", .width = 900},
                                             {.caption = "", .width = 300}},
                                 .listField = "course_code"}),
        control(&T::grdtPersons_training, {.name = "grdtPersons_training", .at = {60, 60, kCertificationsPageWidth, 4300},
                                           .parent = "fraTab_Training", .data = "datPersons_training", .columns = trainingColumns()}),
    };
}

// Works on the control pointers, which start as null, so the controls declared in controls() must
// exist before this runs.
void TrainingTab::build()
{
    // Columns 3 and 4 are Course Hours and the one without a caption. The hours written into a row
    // come from mCourse(), not from this list, so they need not be shown here.
    for (int c : {3, 4})
        ddtCourses->list()->column(c)->setVisible(false);
    makePair(datPersons_training, grdtPersons_training, QStringLiteral("ptra"), kTrnColCourse);

    ui::RecordGrid* g = grdtPersons_training;
    // These are positions in trainingColumns(); a column inserted or moved there means changing
    // the numbers here.
    for (int c : {int(kTrnColPersonId), 13, 14, 15, 16})
        g->column(c)->setVisible(false);
    for (int c : {int(kTrnColPlanned), int(kTrnColCompleted)}) {
        g->column(c)->setNumberFormat(QStringLiteral("mm/dd/yyyy"));
        g->column(c)->setDataWidth(19);
    }
    const std::pair<int, int> widths[] = {{kTrnColPriority, 1}, {kTrnColScore, 10}, {kTrnColInstructor, 50},
                                          {kTrnColLocation, 50}, {kTrnColHostAgency, 50}};
    for (const auto& [c, chars] : widths)
        g->column(c)->setDataWidth(chars);

    // Looks up the title of the row at the bookmark, which need not be the current one, so course
    // and risk are read through that bookmark. A row with either part blank, or with an unknown
    // course, gets an empty value and shows no title.
    g->fetches().setUnboundColumnFetch([this](int, const eng::Bookmark& bm, int col, QVariant& value) {
        if (col != kTrnColDescription)
            return;
        const QString code = grdtPersons_training->columns().column(kTrnColCourse)->cellText(bm);
        const QString risk = grdtPersons_training->columns().column(kTrnColRisk)->cellText(bm);
        const std::optional<CourseFacts> course = code.isEmpty() || risk.isEmpty() ? std::nullopt : mCourse(code, risk);
        value = course ? QVariant(course->title) : QVariant();
    }, gGridFetch_Failure(gsCertifications_Caption + QStringLiteral(".grdtPersons_training_UnboundColumnFetch_Error")));
    // Blanks the tip for rows numbered from 0 up; for a negative row the tip is left as the grid
    // passed it.
    g->fetches().setCellTipFetch([](int row, const eng::Bookmark&, int, QString& tip) {
        if (row >= 0)
            tip = QString();
    });

    // The remembered hours key belongs to one row being edited. While that row holds pending
    // values the key must survive a move, or describe() would write the course's hours again over
    // a figure typed into Hrs. Once nothing is pending it is dropped, so another row naming the
    // same course gets its own hours.
    connect(g, &ui::RecordGrid::rowColChange, this, [this](const eng::Bookmark&, int) {
        if (!grdtPersons_training->rowEdit()->holdsPending())
            msTrainingHoursKey.clear();
        rowColChange();
    });
    connect(g, &ui::RecordGrid::mouseDown, this, [this](int button, int, int x, int y) { mouseDown(button, x, y); });
    connect(g, &ui::RecordGrid::buttonClick, this, [this](int col) { editComments(col, kTrnColComments); });
    connect(g, &ui::RecordGrid::afterDelete, this, [this] { mWorkspace.rowsDeleted(*pair()); });
    connect(ddtCourses, &ui::DropDownGrid::picked, this, [this](const ui::ListRow& course) { describeFromPick(course); });
}

// Resetting the flag is enough to renew the cache, since mCourse() clears and refills it on its
// next call. It comes before the refetch because the Description cells fetched again ask mCourse()
// for their titles and would otherwise get the old ones.
void TrainingTab::lookupsRefreshed()
{
    // The course lists themselves are refreshed with the other look-ups.
    mbCoursesRead = false;
    grdtPersons_training->refetch();
}

// ---- courses ----

// Every course (inactive ones too), read once from datCourses until its next refresh.
std::optional<TrainingTab::CourseFacts> TrainingTab::mCourse(const QString& code, const QString& risk)
{
    // The cache is filled on the first lookup. The flag is set even when the list gave no rows, so
    // the Description fetch, which asks cell by cell, does not repeat the scan each time.
    if (!mbCoursesRead) {
        mCourses.clear();
        if (datCourses->hasRecordset()) {
            eng::ReadRecordset rs = datCourses->cloneRecordset();
            if (rs.recordCount() > 0) {
                // Rows whose code and risk differ only in case or outer blanks share one key;
                // QHash::insert replaces the earlier value, so the row read last supplies title
                // and hours.
                for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                    mCourses.insert(courseKey(rs.value(QStringLiteral("course_code")).toString(), rs.value(QStringLiteral("risk_type")).toString()),
                                    {rs.value(QStringLiteral("course_title")).toString(), rs.value(QStringLiteral("course_hours"))});
            }
        }
        mbCoursesRead = true;
    }
    // An unknown course gives nullopt, which callers can tell from a known course with an empty
    // title or null hours.
    const auto found = mCourses.constFind(courseKey(code, risk));
    if (found == mCourses.cend())
        return std::nullopt;
    return *found;
}

// The risk types under which the course code exists, as the course table writes them.
QStringList TrainingTab::mCourseRiskTypes(const QString& code)
{
    // Scans the table instead of the cache because the cache keys are upper-cased, and the risk
    // type found here is written into the row in its stored spelling. Each matching row adds one
    // entry, and describeFromPick() acts on the count: none, one or several.
    QStringList risks;
    if (!datCourses->hasRecordset())
        return risks;
    eng::ReadRecordset rs = datCourses->cloneRecordset();
    if (rs.recordCount() == 0)
        return risks;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (rs.value(QStringLiteral("course_code")).toString().compare(code.trimmed(), Qt::CaseInsensitive) == 0)
            risks << rs.value(QStringLiteral("risk_type")).toString();
    }
    return risks;
}

// ---- the row check ----

bool TrainingTab::isValid(int Sel)
{
    // The values come from the grid's cells rather than the recordset, so edits not yet saved are
    // what gets checked. Sel is passed on unchanged to gTraining_Check, which reaches the course
    // table only through the two functions supplied here.
    return check("mbPersons_Training_IsValid", [this, Sel] {
        ui::RecordGrid* g = grdtPersons_training;
        TrainingEntry row;
        row.course = g->columns().column(kTrnColCourse)->text();
        row.risk = g->columns().column(kTrnColRisk)->text();
        row.planned = g->columns().column(kTrnColPlanned)->text();
        row.completed = g->columns().column(kTrnColCompleted)->text();
        TrainingLists lists;
        lists.courseExists = [this](const QString& c) { return gbPickList_Contains(datCourses, QStringLiteral("course_code"), c); };
        lists.courseKeyExists = [this](const QString& c, const QString& r) {
            return gbPickList_ContainsPair(datCourses, QStringLiteral("course_code"), c, QStringLiteral("risk_type"), r);
        };
        return gTraining_Check(row, Sel, lists);
    });
}

// ---- description and hours ----

void TrainingTab::describeFromPick(const ui::ListRow& course)
{
    // Settles the risk type first, then the title and hours, because those depend on both parts of
    // the key. The column texts are read anew at each step, so a code cleared in one step is seen
    // as empty in the next.
    try {
        ui::RecordGrid* g = grdtPersons_training;
        const ui::GridColumn* code = g->columns().column(kTrnColCourse);
        const ui::GridColumn* risk = g->columns().column(kTrnColRisk);
        const ui::GridColumn* description = g->columns().column(kTrnColDescription);
        const ui::GridColumn* hours = g->columns().column(kTrnColHours);
        // Writes only a text that differs, so a pass that finds the row already in order leaves
        // the row edit alone.
        const auto setIfDiffers = [g](const ui::GridColumn* column, const QString& text) {
            if (column->text() != text)
                g->rowEdit()->setCellText(column->index(), text);
        };
        const bool listed = course.isValid();
        const QString listCode = course.value(QStringLiteral("course_code")).toString();
        // The list's current row counts only if its code matches the cell. With "ABC1" in the cell
        // and the list standing on "XYZ", the list row is ignored and the risk type is sought in
        // the course table.
        if (!listed || code->text().compare(listCode, Qt::CaseInsensitive) != 0) {
            // Typed, not picked: a code under one risk type brings it; under several, the user says which.
            const QStringList risks = mCourseRiskTypes(code->text());
            // An unknown code is cleared here, which leads into the empty-code branch below. For a
            // code found under several risk types, neither branch applies and the Risk cell keeps
            // its content.
            if (risks.isEmpty())
                setIfDiffers(code, QString());
            else if (risks.size() == 1)
                setIfDiffers(risk, risks.first());
        } else {
            // One code can stand in the list under several risk types, so the risk is taken from
            // the picked row even though the codes already agree.
            setIfDiffers(risk, course.value(QStringLiteral("risk_type")).toString());
        }
        // Reached with a code left blank or one just cleared as unknown; hours, title and risk go
        // too, so nothing of the former course stays in the row.
        if (code->text().isEmpty()) {
            setIfDiffers(hours, QString());
            setIfDiffers(description, QString());
            setIfDiffers(risk, QString());
            return;
        }
        // Title and hours of the course the row now names: its code and its risk type.
        const std::optional<CourseFacts> facts = mCourse(code->text(), risk->text());
        setIfDiffers(description, facts ? facts->title : QString());
        // Recording the key stops describe() from filling the hours a second time for the same
        // course. If the risk is still blank the key is "ABC1|"; once "R" is typed it becomes
        // "ABC1|R", which differs, so describe() then brings the hours.
        msTrainingHoursKey = courseKey(code->text(), risk->text());
        if (facts && !facts->hours.isNull())
            setIfDiffers(hours, facts->hours.toString());
    } catch (const eng::RaisedError& e) {
        error(QStringLiteral("m_grdtPersons_Training_DescriptionAndCode_Fmt_Error"), e.number());
    }
}

// Follows code and risk as typed, without the drop-down. An incomplete or unknown course only
// clears the title and leaves the hours.
void TrainingTab::describe()
{
    try {
        ui::RecordGrid* g = grdtPersons_training;
        const ui::GridColumn* description = g->columns().column(kTrnColDescription);
        const QString code = g->columns().column(kTrnColCourse)->text();
        const QString risk = g->columns().column(kTrnColRisk)->text();
        const std::optional<CourseFacts> course = code.isEmpty() || risk.isEmpty() ? std::nullopt : mCourse(code, risk);
        if (!course) {
            if (!description->text().isEmpty())
                g->rowEdit()->setCellText(kTrnColDescription, QString());
            return;
        }
        if (description->text() != course->title)
            g->rowEdit()->setCellText(kTrnColDescription, course->title);
        // The hours follow a course key typed in place of the row's own, once per key: the grid's
        // description already follows the typed key, so it cannot tell that the course changed.
        const QString key = courseKey(code, risk);
        // With "ABC1|R" stored, hours corrected by hand stay as they are; changing the code to
        // "ABC2" gives "ABC2|R" and fills them once. The row for adding has the stored key "",
        // which no built key equals because each contains the bar, so a new row does get its
        // hours.
        if (key == mTraining_StoredKey() || key == msTrainingHoursKey)
            return;
        // Set before the write, so if the change to the cell leads back here, the key already
        // matches and the call ends.
        msTrainingHoursKey = key;
        g->rowEdit()->setCellText(kTrnColHours, course->hours.isNull() ? QString() : course->hours.toString());
    } catch (const eng::RaisedError& e) {
        error(QStringLiteral("m_grdtPersons_Training_DescriptionOnly_SearchFmt_Error"), e.number());
    }
}

// ---- grid events ----

ui::Answer TrainingTab::beforeColUpdate(int col)
{
    // Keyed by field name, so the choice of check does not depend on where the columns stand.
    static const QHash<QString, int> selectors{{QStringLiteral("ptra_course_code"), kTrnCheckCourse},
                                               {QStringLiteral("ptra_course_risk_type"), kTrnCheckRisk},
                                               {QStringLiteral("ptra_planned_date"), kTrnCheckPlanned},
                                               {QStringLiteral("ptra_completed_date"), kTrnCheckCompleted}};
    return columnCheck(col, selectors);
}

// Hands over both ways to complete a row: from the list's current row, or from the typed code and
// risk. The list row is read when the function is called, not when the key arrives.
void TrainingTab::keyDown(int keyCode)
{
    enterInCode(
        keyCode, {kTrnColCourse, kTrnColRisk}, ddtCourses, [this] { describeFromPick(ddtCourses->currentRow()); }, [this] { describe(); });
}

// The course key of the current row as it is stored ("" on the row for adding).
QString TrainingTab::mTraining_StoredKey() const
{
    // Reads the data control's record, since the grid's cells may already show a typed key. The
    // guards come first because without a current record there are no fields to read.
    ui::DataControl* dat = datPersons_training;
    if (grdtPersons_training->onAddNewRow() || !dat->hasRecordset() || dat->recordCount() == 0 || dat->bof() || dat->eof())
        return {};
    const eng::ReadRecordset& rs = dat->recordset();
    return courseKey(rs.value(QStringLiteral("ptra_course_code")).toString(), rs.value(QStringLiteral("ptra_course_risk_type")).toString());
}

void TrainingTab::mouseDown(int button, int x, int y)
{
    ui::RecordGrid* g = grdtPersons_training;
    g->setFocus();
    if (button != 2)
        return;
    // The mouse position arrives in twips, while indexAt expects pixels.
    const QModelIndex at = g->indexAt(QPoint(platform::twipsToPixels(x), platform::twipsToPixels(y)));
    mWorkspace.passNextColumnCheck(true);
    // The date editor and the menu work on the current row, so a right-click on another row or
    // outside the cells ends here.
    if (!at.isValid() || at.row() != g->row())
        return;
    const int col = at.column();
    // A date opens for editing only if its cell is already the current one. Description below is
    // less strict: a right-click on it in the current row opens the menu whichever column is
    // current.
    if (col == g->col() && (col == kTrnColPlanned || col == kTrnColCompleted)) {
        mWorkspace.editCellDate(*pair(), g->column(col));
        return;
    }
    if (col == kTrnColDescription || (col == g->col() && (col == kTrnColCourse || col == kTrnColRisk)))
        gGrid_PopupMenu(window(), g, mWorkspace.descriptionMenu());
}

} // namespace zefra
