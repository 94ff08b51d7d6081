/*
 * Runs the steps of a report request: each step class fills its grid or boxes, takes the user's
 * choice and turns it into part of a filter. Every step but the report list writes into one shared
 * RptRequest, and that is how one step's choice reaches another. The unit step sets the conditions
 * that the person and training needs lists are built with, and the employment statuses also narrow
 * the persons, so those two steps have to be left before the lists are prepared. A list remembers
 * the condition it was built with and is read again when that condition differs. Leaving a step
 * either stores its condition, clears it, or refuses to go on with a message or a false result.
 */
#include "reports/RptReqSteps.h"

#include "foundation/AppDatabase.h"
#include "foundation/DataControlErrors.h"
#include "foundation/DatabaseFiles.h"
#include "foundation/DialogEntryPoints.h"
#include "foundation/ErrorReporting.h"
#include "foundation/Globals.h"
#include "foundation/OrgFilterPanel.h"
#include "foundation/Permissions.h"
#include "foundation/RecordMenus.h"
#include "foundation/RecordValidation.h"
#include "foundation/Sound.h"
#include "foundation/modGridHelpers.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"
#include "platform/ui/Timer.h"
#include "reports/IncidentCard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

// The report list's own caption, which heads the description window with the column's.
const QString kReportsGridCaption = QStringLiteral("Reports");
// Serves both as the grid column whose caption is shown and as the index of the comment in the
// array, so a change to the order of the SELECT list in obtain has to be made here too.
constexpr int kReportsDescriptionColumn = 1;

// What a condition is, for telling whether a list was built with it.
QString conditionKey(const WhereCondition& w)
{
    QStringList parts{w.sql.text()};
    for (const QVariant& v : w.sql.values())
        parts << v.toString();
    // The separator is a control character that typed text is unlikely to hold, which keeps the
    // values "a" and "b" apart from a single value "ab".
    return parts.join(QChar(0x1f));
}

QString noneSelectedCaption() { return QStringLiteral("Person(s) actually selected: 0"); }

} // namespace

// The text is built on the first call and lives until the program ends, so the returned reference
// stays valid. It also serves as the prefix of the error sources reported by the steps.
const QString& gsRptReq_Caption()
{
    static const QString caption = QStringLiteral("Zefra   Report Request");
    return caption;
}

const QString& gsRptReq_TrainingNeedsSql()
{
    // The statement ends after the joins because RptTrainingNeedsStep::obtain appends its own
    // WHERE to it. The inner join leaves out a training need whose job code and risk type have no
    // row in the jobs table.
    static const QString sql = QStringLiteral(
        " SELECT      tbl_zefra_training_needs.*      ,job_title     ,job_functional_area  FROM   tbl_zefra_training_needs "
        " INNER JOIN tbl_zefra_jobs_skills          ON tbl_zefra_jobs_skills.job_code       = tbl_zefra_training_needs.tn_job_code "
        "         AND tbl_zefra_jobs_skills.job_risk_type  = tbl_zefra_training_needs.tn_risk_type  ");
    return sql;
}

// Called by a step whose chosen report has no filter defined for that step. It only informs: the
// calling steps have already emptied their condition and still let the user go on, so the report
// runs without it.
void gRptReq_StepNotDefined(const QString& title)
{
    gSound_Beep(1);
    ui::msgBox(gsRptReq_StepNotDefined(), ui::OKOnly | ui::Exclamation, title);
}

// ---- Reports ----

RptReportsStep::RptReportsStep(ui::ArrayGrid* grid) : QObject(grid->parent()), grdtReports(grid)
{
    grdtReports->setArray(&mReports);
    connect(grdtReports, &ui::ArrayGrid::buttonClick, this, [this](int) { showDescription(); });
}

void RptReportsStep::obtain()
{
    // Rows are gathered here first and reach mReports only after the whole read has succeeded, so
    // an error leaves the earlier list in place.
    QList<QVariantList> rows;
    try {
        eng::Recordset rs = gdbApplication.openRecordset(
            eng::SqlFragment(" Select agoo_obj_name_display, agoo_comment, agoo_obj_name  FROM   tbl_zefra_uac_ago_objects "
                             " WHERE  agoo_obj_type = 'acReport'  ORDER BY     agoo_obj_name_display "),
            eng::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext()) {
            // A permission of "None" in any letter case hides the report.
            if (gbAGO_IsNone(gsAGO_ObtainPermission(rs.value(2).toString())))
                continue;
            if (gbRptReq_NeedsOnly && !gbRptReq_IsNeedsReport(rs.value(0).toString()))
                continue;
            rows.append({rs.value(0).toString(), rs.value(1).toString(), rs.value(2).toString()});
        }
        rs.close();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, gsRptReq_Caption() + QStringLiteral(".mObtain_Reports_Error"));
        return;
    }
    // Rows are numbered from 1 here, unlike the other arrays in these steps, which start at 0.
    // With three reports the bounds are 1 to 3, and the first one gathered goes to row 1.
    mReports.redim(1, static_cast<int>(rows.size()), 0, 2);
    for (int i = 0; i < rows.size(); ++i)
        for (int c = 0; c < 3; ++c)
            mReports.setValue(i + 1, c, rows.at(i).at(c));
    // Rebinding may move the current row; with the grid's signals blocked, no connected slot
    // reacts to a list that is still being set up. The blocker lifts when the function returns.
    const QSignalBlocker quiet(grdtReports);
    grdtReports->rebind();
}

// Returns the object name from column 2, not the name shown to the user, and an empty string when
// no row is current.
QString RptReportsStep::reportName() const
{
    const int r = grdtReports->row();
    return r < 0 ? QString() : mReports.value(r, 2).toString();
}

void RptReportsStep::showDescription()
{
    // The description is only to be read: Done stays disabled and nothing comes back.
    const int r = grdtReports->row();
    if (r < 0)
        return;
    gsGEWA_Edit(mReports.value(r, 1).toString(),
                kReportsGridCaption + QStringLiteral(" / ") + grdtReports->column(kReportsDescriptionColumn).caption, false);
}

// ---- Criteria ----

RptCriteriaStep::RptCriteriaStep(QPlainTextEdit* box, RptRequest& request)
    : QObject(box->parent()), txtWhereCondition(box), mRequest(request)
{
}

// Takes the text exactly as typed; nothing is trimmed or checked at this point.
void RptCriteriaStep::fill() { mRequest.typedCriteria = txtWhereCondition->toPlainText(); }

// ---- Finish ----

RptFinishStep::RptFinishStep(Controls controls, RptRequest& request)
    : QObject(controls.chkMaskSSN->parent()), c(controls), mRequest(request)
{
    // Stays hidden unless obtainDisplaySwitch finds the setting enabled, and fill relies on this
    // hidden state to ignore the option.
    c.optDisplayWhereconditionOnly->hide();
    c.optPrint_Preview->setChecked(true);
    connect(c.chkMaskSSN, &QCheckBox::clicked, this, [this] { maskClicked(); });
}

void RptFinishStep::obtainDisplaySwitch()
{
    QVariant display;
    // The option appears only when the setting can be read and its text is exactly "Enabled"; the
    // comparison is case sensitive, so "enabled" leaves it hidden. When it appears it is also
    // chosen at once.
    if (gbSetting_Read(QStringLiteral("Reports"), QStringLiteral("Display OpenReport WhereCondition Parameter Only"), display) &&
        display.toString() == u"Enabled") {
        c.optDisplayWhereconditionOnly->show();
        c.optDisplayWhereconditionOnly->setChecked(true);
    }
}

// Reads the mask switch from the working reports database on each entry, so the box shows what is
// stored there and not what it showed last time. On an error the box keeps its earlier state.
void RptFinishStep::enter()
{
    try {
        eng::Workspace ws = gOwnerWorkspace();
        eng::Database reports = ws.openDatabase(gsReportsMdb_Working);
        const bool masked = gbObtain_SSN_Mask(reports);
        ws.close();
        // While this flag is up, maskClicked returns at once, so showing the stored value can't
        // write it back to the database.
        mbSSNMask_Hold = true;
        c.chkMaskSSN->setChecked(masked);
        mbSSNMask_Hold = false;
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, gsRptReq_Caption() + QStringLiteral(".mObtain_SSN_Mask_Error"));
    }
}

// The switch is stored as soon as the box is clicked, not when the step is finished, so there is
// nothing about it for fill to pass on.
void RptFinishStep::maskClicked()
{
    if (mbSSNMask_Hold)
        return;
    try {
        eng::Workspace ws = gOwnerWorkspace();
        eng::Database reports = ws.openDatabase(gsReportsMdb_Working);
        gUpdate_SSN_Mask(reports, c.chkMaskSSN->isChecked());
        ws.close();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, gsRptReq_Caption() + QStringLiteral(".chkMaskSSN_Click_Error"));
    }
}

void RptFinishStep::fill()
{
    // isHidden tells whether the option itself was hidden, whereas isVisible would also be false
    // whenever a parent page is not showing. The choice therefore counts even if fill runs while
    // another page is up.
    mRequest.displayOnly = !c.optDisplayWhereconditionOnly->isHidden() && c.optDisplayWhereconditionOnly->isChecked();
    mRequest.view = c.optPrint_Preview->isChecked() ? kViewPreview : kViewPrint;
}

// ---- State-NWCG / Orgs ----

RptStateOrgsStep::RptStateOrgsStep(OrgFilterPanel& panel, ui::DataCombo* state, ui::DataControl* nwcgs, RptRequest& request)
    : QObject(&panel), mPanel(panel), cbosState_nwcg(state), datNWCGs(nwcgs), mRequest(request)
{
}

// Puts the same data filter on the panel and on its lists, which have to agree. With ola set, the
// fixed OLA filter replaces the request's own and the state list is narrowed; otherwise the state
// list goes back to the full table.
void RptStateOrgsStep::applyDataFilter(bool ola)
{
    mPanel.msAGO_DataFilter = ola ? gsAGO_FilterOLA : mRequest.dataFilter;
    mPanel.lists().msAGO_DataFilter = mPanel.msAGO_DataFilter;
    if (ola) {
        mPanel.lists().mAGO_Apply_DataFilter_OLA_cbosState_Nwcg();
    } else {
        datNWCGs->setRecordSource(eng::SqlFragment("SELECT * FROM tbl_zefra_nwcgs"));
        datNWCGs->refresh();
    }
}

// Narrows the state list again before the step is shown, but only while the lists are in OLA mode;
// in the other mode the record source set by applyDataFilter stands.
void RptStateOrgsStep::prepare()
{
    if (mPanel.lists().mbOLA())
        mPanel.lists().mAGO_Apply_DataFilter_OLA_cbosState_Nwcg();
}

void RptStateOrgsStep::enter()
{
    // Only the default unit: the row is checked when Next leaves the step.
    mPanel.mPrefillFromDefault(false);
    cbosState_nwcg->setFocus();
}

// Returns false only when the panel finds the unit invalid, and then the request is left as it
// was. In the other cases the user may go on, even if the report has no unit filter.
bool RptStateOrgsStep::leave()
{
    if (!mPanel.mbStateOrgFilter_IsValid())
        return false;
    // Both conditions are emptied before the report is tested, so that a report without a unit
    // filter doesn't inherit the unit chosen for an earlier one.
    mRequest.filters.stateOrgs = {};
    mRequest.personsStateOrgs = {};
    if (!gbRptReq_HasStateOrgsFilter(mRequest.report)) {
        gRptReq_StepNotDefined(QStringLiteral("mPrepFilter_StateOrgsFilter"));
        return true;
    }
    // The same choice is turned into two conditions: one on the columns of the chosen report, and
    // one as if the report were rptPersons, which the person list uses in its own query.
    const OrgUnitChoice unit = mPanel.mChoice();
    mRequest.filters.stateOrgs = gRptReq_StateOrgsFilter(mRequest.report, {unit.state, unit.levels});
    // The person list always limits by the persons' own unit columns.
    mRequest.personsStateOrgs = gRptReq_StateOrgsFilter(QStringLiteral("rptPersons"), {unit.state, unit.levels});
    return true;
}

// ---- Person(s) ----

RptPersonsStep::RptPersonsStep(Controls controls, RptRequest& request)
    : QObject(controls.grdtPersons->parent()), c(controls), mRequest(request)
{
    c.grdtPersons->setArray(&mxaPersons);
    c.SelGrid->setArray(&mxaSelPersons);
    connect(c.grdtPersons, &ui::ArrayGrid::dblClick, this, [this] { toggle(); });
    connect(c.grdtPersons, &ui::ArrayGrid::mouseUp, this, [this](int, int shift) {
        // The toggling waits for the timer instead of running inside the mouse handler.
        if (!c.grdtPersons->selectedRows().isEmpty() || shift == 2)
            c.tmrSelPersons->setEnabled(true);
    });
    connect(c.tmrSelPersons, &ui::Timer::timeout, this, [this] {
        // Switched off first, so one mouse release leads to one pass over the rows.
        c.tmrSelPersons->setEnabled(false);
        // The list is copied before the loop, so moving the current row can't change what is being
        // walked through. Since toggle works on the current row, setRow has to come before it.
        const QList<int> rows = c.grdtPersons->selectedRows();
        for (int r : rows) {
            c.grdtPersons->setRow(r);
            toggle();
        }
        c.grdtPersons->clearSelectedRows();
    });
    connect(c.cboPC, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // The combo and the grid are filled from the same rows in the same order, which is why an
        // index in one serves as a row in the other. Sorting just one of them would break this.
        if (index >= 0)
            c.grdtPersons->setRow(index);
    });
    connect(c.cmdClearAll, &QPushButton::clicked, this, [this] {
        c.cmdClearAll->setEnabled(false);
        ui::Hourglass busy;
        // Clearing is done by reading the list again: obtain writes 0 into every tick and empties
        // the selection. The button is disabled meanwhile so that it can't be pressed twice.
        obtain(false);
        c.cmdClearAll->setEnabled(true);
    });
}

// Resets the caption and marks the list as not built, so that the next prepare reads it again. The
// rows and the selection themselves are replaced only by that later read.
void RptPersonsStep::forget()
{
    obtain(true);
    msSQL_Persons.clear();
    mbPersonsBuilt = false;
}

// The remembered key covers the unit condition but not the employment statuses, so the caller has
// to say when those changed. Nothing is read here; prepare does that later.
void RptPersonsStep::forgetIfStale(bool statusesChanged)
{
    if (statusesChanged || msSQL_Persons != conditionKey(mRequest.personsStateOrgs))
        mbPersonsBuilt = false;
}

// Reads the list only when it was dropped or its unit condition changed. Coming back to the step
// with the same unit thus keeps the ticks already made.
void RptPersonsStep::prepare()
{
    if (!mbPersonsBuilt || msSQL_Persons != conditionKey(mRequest.personsStateOrgs))
        obtain(false);
}

void RptPersonsStep::clearSelection()
{
    mlPersons_Selected = 0;
    maSelPersons.clear();
    refreshSelected();
}

// With vbClear set, only the caption is reset and the function ends. Otherwise it reads the
// persons again, and a successful read also drops the whole selection.
void RptPersonsStep::obtain(bool vbClear)
{
    c.lblPersonsCaption->setText(noneSelectedCaption());
    c.grdtPersons->setProperty("text", c.lblPersonsCaption->text());
    if (vbClear)
        return;
    QList<std::pair<QString, QString>> rows; // name, id
    try {
        // The id is column 0 and the name column 1, while the gathered pairs hold the name first;
        // the swap happens where the rows are appended.
        eng::SqlFragment sql(" SELECT      p_person_id              ,    p_name_last_first_mi  AS xName_LastFirstMid "
                             "   FROM     tbl_zefra_persons ");
        eng::SqlFragment where = mRequest.personsStateOrgs.sql;
        // Without a unit the employment statuses are not applied, as the list always was.
        if (!where.isEmpty() && !mRequest.filters.employmentStatus.isEmpty())
            where += eng::SqlFragment(" AND ") + mRequest.filters.employmentStatus.sql;
        // Only the persons the report's data filter allows, whatever the unit step chose.
        const eng::SqlFragment limit = mRequest.dataFilterCondition().sql;
        if (!limit.isEmpty())
            where = where.isEmpty() ? limit : where + eng::SqlFragment(" AND ") + limit;
        // The parts add up to at most three conditions, as in "WHERE unit AND status AND limit".
        // With no unit and a data filter it becomes "WHERE limit", and with neither the whole
        // table is listed.
        if (!where.isEmpty())
            sql += eng::SqlFragment(" WHERE ") + where;
        sql.append(QStringLiteral(" ORDER BY p_name_last_first_mi"));
        eng::Recordset rs = gdbApplication.openRecordset(sql, eng::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext())
            rows.append({rs.value(1).toString(), rs.value(0).toString()});
        rs.close();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, gsRptReq_Caption() + QStringLiteral(".mObtain_Persons_Error"));
        return;
    }
    // Recorded only after a successful read. If the read fails, the key and flag keep their old
    // values and a stale list is tried again at the next prepare.
    msSQL_Persons = conditionKey(mRequest.personsStateOrgs);
    mbPersonsBuilt = true;
    mlPersons_Selected = 0;
    maSelPersons.clear();
    const int n = static_cast<int>(rows.size());
    // Refilled whenever the names differ: another unit may have as many persons as the last one.
    QStringList names;
    for (const auto& r : rows)
        names << r.first;
    QStringList shown;
    for (int i = 0; i < c.cboPC->count(); ++i)
        shown << c.cboPC->itemText(i);
    // Filling the combo is skipped when it already shows these names in this order, for instance
    // after Clear All.
    if (shown != names) {
        ui::Hourglass busy;
        c.cboPC->clear();
        c.cboPC->addItems(names);
    }
    // With no persons the bounds are 0 to -1, which leaves the array empty.
    mxaPersons.redim(0, n - 1, 0, 2);
    for (int i = 0; i < n; ++i) {
        mxaPersons.setValue(i, 0, 0);
        mxaPersons.setValue(i, 1, rows.at(i).first);
        mxaPersons.setValue(i, 2, rows.at(i).second);
    }
    c.grdtPersons->rebind();
    refreshSelected();
    // Qt makes the first item current when an empty combo gets its items; this takes that back so
    // that no name appears to be chosen.
    c.cboPC->setCurrentIndex(-1);
}

// Flips the tick of the current row and keeps three things in step: column 0 of mxaPersons, the
// sorted list maSelPersons and the count mlPersons_Selected. refreshSelected and leave both depend
// on the count matching the ticks.
void RptPersonsStep::toggle()
{
    const int r = c.grdtPersons->row();
    if (r < 0)
        return;
    const QString id = mxaPersons.value(r, 2).toString();
    if (mxaPersons.value(r, 0).toInt() != 0) {
        mxaPersons.setValue(r, 0, 0);
        if (mlPersons_Selected > 0) {
            for (int i = 0; i < maSelPersons.size(); ++i)
                if (maSelPersons.at(i).second == id) {
                    maSelPersons.removeAt(i);
                    break;
                }
            --mlPersons_Selected;
            refreshSelected();
        }
    } else {
        mxaPersons.setValue(r, 0, 1);
        if (mlPersons_Selected < mxaPersons.rowCount()) {
            ++mlPersons_Selected;
            const QString name = mxaPersons.value(r, 1).toString();
            // Finds the place that keeps the list sorted by name. With Adams and Clark selected,
            // adding Baker stops at Clark, so place is 1 and Baker goes between them. A name equal
            // to one already there goes after it, because only a greater name stops the search.
            int place = static_cast<int>(maSelPersons.size());
            for (int i = 0; i < maSelPersons.size(); ++i)
                if (QString::compare(maSelPersons.at(i).first, name, Qt::CaseSensitive) > 0) {
                    place = i;
                    break;
                }
            maSelPersons.insert(place, {name, id});
            // This row is counted from 1, so Baker at place 1 is stored as 2, and refreshSelected
            // takes the 1 off again when it makes the new person the current row.
            mlSelPersons_Row = place + 1;
            refreshSelected();
        }
    }
    c.grdtPersons->refreshRow(r);
    c.lblPersonsCaption->setText(QStringLiteral("Person(s) selected: %1").arg(mlPersons_Selected));
    c.grdtPersons->setProperty("text", c.lblPersonsCaption->text());
}

// Lets a typed name act like a double click: the name is sought in column 1, its row is made
// current and then toggled, so entering the same name twice selects and deselects the person.
void RptPersonsStep::typedEnter()
{
    // A text that names nobody toggles nobody.
    const int row = c.grdtPersons->findRow(1, c.cboPC->currentText());
    if (row >= 0 && c.grdtPersons->setRow(row))
        toggle();
}

// Copies the sorted selection into the second grid. It relies on mlPersons_Selected for the size,
// so callers update the count and maSelPersons before calling it.
void RptPersonsStep::refreshSelected()
{
    const int n = mlPersons_Selected;
    mxaSelPersons.redim(0, n - 1, 0, 1);
    for (int i = 0; i < n && i < maSelPersons.size(); ++i) {
        mxaSelPersons.setValue(i, 0, maSelPersons.at(i).first);
        mxaSelPersons.setValue(i, 1, maSelPersons.at(i).second);
    }
    c.SelGrid->rebind();
    // After a removal the remembered row may lie past the end. With three selected and row 3
    // remembered, deselecting one leaves n at 2, so the row falls back to 1 and the first person
    // becomes current.
    if (mlSelPersons_Row > n)
        mlSelPersons_Row = 1;
    if (n > 0)
        c.SelGrid->setRow(mlSelPersons_Row - 1);
}

// An empty result means the step may be left; a text is the reason it may not. Selecting nobody is
// refused only when the step is required, and otherwise removes the persons condition.
RptRefusal RptPersonsStep::leave()
{
    if (mlPersons_Selected <= 0) {
        if (mRequest.required()) {
            c.grdtPersons->setFocus();
            return QStringLiteral("This is a required Step, you must select the Person(s) for the Report.");
        }
        mRequest.filters.persons = {};
        return std::nullopt;
    }
    mRequest.filters.persons = {};
    if (!gbRptReq_HasPersonsFilter(mRequest.report)) {
        gRptReq_StepNotDefined(QStringLiteral("mPrepFilter_Persons"));
        return std::nullopt;
    }
    QStringList ids;
    // The ids come out in the order of the list, not in the order of ticking, and the search ends
    // once as many have been found as are counted as selected.
    for (int r = mxaPersons.lowerBound(1); r <= mxaPersons.upperBound(1) && ids.size() < mlPersons_Selected; ++r)
        if (mxaPersons.value(r, 0).toInt() != 0)
            ids << mxaPersons.value(r, 2).toString();
    mRequest.filters.persons = gRptReq_PersonsFilter(mRequest.report, ids);
    return std::nullopt;
}

// ---- Approval Person / Qualification Level ----

RptQualLevelStep::RptQualLevelStep(Controls controls, RptRequest& request)
    : QObject(controls.cbosQualification_level->parent()), c(controls), mRequest(request)
{
    c.txtApprovedBy->setMaxLength(50);
    c.txtTitle->setMaxLength(50);
    connect(c.cbosQualification_level, &ui::DataCombo::keyPress, this, [this](int keyAscii) {
        // Typing opens the drop-down list so that the user sees the matching values; Enter, code
        // 13, must not open it.
        if (keyAscii != 13 && !c.cbosQualification_level->droppedDown())
            c.cbosQualification_level->setDroppedDown(true);
    });
}

// The approver and the title come from the stored card defaults, but the date is set to today on
// every entry, whatever was stored. The boxes are written after the read, so an error leaves them
// untouched.
void RptQualLevelStep::enter()
{
    try {
        eng::Workspace ws = gOwnerWorkspace();
        eng::Database reports = ws.openDatabase(gsReportsMdb_Working);
        const CardDefaults d = gObtain_Card_Defaults(reports);
        ws.close();
        c.txtDate->setText(platform::runtime::Clock::today().toString(QStringLiteral("MM/dd/yyyy")));
        c.txtApprovedBy->setText(d.approvedBy);
        c.txtTitle->setText(d.title);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, gsRptReq_Caption() + QStringLiteral(".mObtain_Card_Defaults_Error"));
    }
}

RptRefusal RptQualLevelStep::leave()
{
    const QString level = c.cbosQualification_level->text();
    if (level.isEmpty()) {
        if (mRequest.required()) {
            c.cbosQualification_level->setFocus();
            return QStringLiteral("This is a required Step, you must select a 'Qualification Level'.");
        }
        mRequest.qualificationLevel = {};
        return std::nullopt;
    }
    // The box accepts free typing, so the text is compared with the pick list before it can become
    // a condition. This applies even when the step is not required.
    if (!gbPickList_Contains(c.datStandards_picklist, QStringLiteral("standard_name"), level)) {
        c.cbosQualification_level->setFocus();
        return QStringLiteral("If you enter a 'Qualification Level' value, it must exist in the drop-down list. ");
    }
    mRequest.qualificationLevel = gRptReq_QualificationLevelFilter(level);
    return std::nullopt;
}

// Returns false, with nothing stored, when a box holds a refused character; the message has then
// already been shown. Database errors are not caught here and reach the caller.
bool RptQualLevelStep::storeCardDefaults()
{
    // Checked before anything is stored, as the date is: named by its box, not its column.
    QString named;
    if (const QString refused = gsBoxes_FindRefusedCharacter({c.txtApprovedBy, c.txtDate, c.txtTitle}, named); !refused.isEmpty()) {
        ui::msgBox(gsMsg_RefusedCharacter(refused, named), ui::OKOnly | ui::Critical, QStringLiteral("Zefra"));
        return false;
    }
    eng::Workspace ws = gOwnerWorkspace();
    eng::Database reports = ws.openDatabase(gsReportsMdb_Working);
    gUpdate_Card_Defaults(reports, c.txtApprovedBy->text(), c.txtDate->text(), c.txtTitle->text());
    ws.close();
    return true;
}

// ---- Job Code / Course Code ----

RptCodeStep::RptCodeStep(Controls controls, Columns columns, RptRequest& request)
    : QObject(controls.combo->parent()), mRequest(request), c(controls), mColumns(std::move(columns))
{
    c.title->setReadOnly(true);
    c.title->setFocusPolicy(Qt::NoFocus);
    // Locked boxes show the button face.
    QPalette face = c.title->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    c.title->setPalette(face);

    // A title belongs to a complete pair, so emptying either the code or the risk type clears it
    // and no title is left beside a code that is gone.
    connect(c.combo, &ui::DataCombo::change, this, [this] {
        if (c.combo->text().isEmpty())
            c.title->clear();
    });
    connect(c.combo, &ui::DataCombo::click, this, [this] { chosen(); });
    // Sends the combo's key events to comboKeyDown, which is how Enter in the combo starts the
    // lookup; the risk box uses returnPressed for the same purpose.
    c.combo->setEvents(this);
    connect(c.combo, &ui::DataCombo::keyPress, this, [this](int keyAscii) {
        if (keyAscii != 13 && !c.combo->droppedDown())
            c.combo->setDroppedDown(true);
    });
    connect(c.risk, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            c.title->clear();
    });
    connect(c.risk, &QLineEdit::returnPressed, this, [this] { lookUp(); });
}

int RptCodeStep::comboKeyDown(ui::DataCombo&, int keyCode, int)
{
    // Enter looks the code up and ends there.
    if (keyCode != Qt::Key_Return && keyCode != Qt::Key_Enter && keyCode != 13)
        return keyCode;
    lookUp();
    return 0;
}

void RptCodeStep::chosen()
{
    if (!c.combo->bookmark().valid || !c.combo->dataControl()->hasRecordset())
        return;
    // The chosen row is read through a clone, so the position of the combo's own recordset doesn't
    // move.
    eng::ReadRecordset rs = c.combo->dataControl()->cloneRecordset();
    rs.setBookmark(c.combo->bookmark());
    // The risk type has to be written before the title: if it is empty, the change clears the
    // title box, and a title written earlier would be lost.
    c.risk->setText(rs.value(mColumns.risk).toString());
    c.title->setText(rs.value(mColumns.title).toString());
}

void RptCodeStep::lookUp()
{
    try {
        // The pair as typed is looked up with bound values: an apostrophe is only a character.
        const QVariant found = gdbApplication.lookup(
            eng::SqlFragment(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
                                 .arg(mColumns.title, mColumns.table, mColumns.code, mColumns.risk),
                             {c.combo->text(), c.risk->text()}));
        c.title->setText(found.toString());
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, gsRptReq_Caption() + QStringLiteral(".%1_KeyDown_Error").arg(c.combo->objectName()));
    }
}

RptRefusal RptCodeStep::leave()
{
    const QString code = c.combo->text();
    const QString risk = c.risk->text();
    // The step counts as skipped only when both boxes are empty. If just one is filled, the pair
    // goes on to the check against the list, together with its empty half.
    if (code.isEmpty() && risk.isEmpty()) {
        if (mRequest.required()) {
            c.combo->setFocus();
            return QStringLiteral("This is a required Step, you must select a valid '%1' combination.").arg(what());
        }
        forget();
        return std::nullopt;
    }
    if (!gbPickList_ContainsPair(c.data, mColumns.code, code, mColumns.risk, risk)) {
        c.combo->setFocus();
        return QStringLiteral("If you enter a '%1' value, it must exist in the drop-down list. ").arg(what());
    }
    // Reached only with a pair found in the list, so the derived classes need not check it again.
    fill(code, risk);
    return std::nullopt;
}

RptJobCodeStep::RptJobCodeStep(Controls controls, RptRequest& request)
    : RptCodeStep(controls,
                  {QStringLiteral("tbl_zefra_jobs_skills"), QStringLiteral("job_code"), QStringLiteral("job_risk_type"),
                   QStringLiteral("job_title")},
                  request)
{
}

QString RptJobCodeStep::what() const { return QStringLiteral("Job Code / Risk Type"); }

// One job choice feeds three conditions, and they have to be emptied together; otherwise one of
// them would still limit a report by the earlier job.
void RptJobCodeStep::forget() { mRequest.filters.qualsJob = mRequest.filters.targetsJob = mRequest.filters.taskBooksJob = {}; }

void RptJobCodeStep::fill(const QString& code, const QString& risk)
{
    const RptJobFilters f = gRptReq_JobFilters(code, risk);
    mRequest.filters.qualsJob = f.quals;
    mRequest.filters.targetsJob = f.targets;
    mRequest.filters.taskBooksJob = f.taskBooks;
}

RptCourseCodeStep::RptCourseCodeStep(Controls controls, RptRequest& request)
    : RptCodeStep(controls,
                  {QStringLiteral("tbl_zefra_courses"), QStringLiteral("course_code"), QStringLiteral("risk_type"),
                   QStringLiteral("course_title")},
                  request)
{
}

QString RptCourseCodeStep::what() const { return QStringLiteral("Course Code / Risk Type"); }

void RptCourseCodeStep::forget() { mRequest.filters.courseCode = {}; }

void RptCourseCodeStep::fill(const QString& code, const QString& risk)
{
    // Emptied first, so a report without a course filter doesn't keep the condition of the
    // previous one. After the notice the step is still left, as fill has no way to refuse.
    mRequest.filters.courseCode = {};
    if (!gbRptReq_HasCourseCodeFilter(mRequest.report)) {
        gRptReq_StepNotDefined(QStringLiteral("mPrepFilter_CourseCodeRiskType"));
        return;
    }
    mRequest.filters.courseCode = gRptReq_CourseCodeFilter(mRequest.report, code, risk);
}

// ---- Scheduled Course ----

RptScheduledCourseStep::RptScheduledCourseStep(ui::RecordGrid* grid, ui::DataControl* data, RptRequest& request)
    : QObject(grid->parent()), grdtScheduled_training(grid), datScheduled_training(data), mRequest(request)
{
}

RptRefusal RptScheduledCourseStep::leave()
{
    // Both a selected row and a current row are needed: the selection shows that the user chose
    // something, while the values below are read from the data control's current record.
    if (grdtScheduled_training->selection().bookmarks().isEmpty() || grdtScheduled_training->row() < 0) {
        if (mRequest.required()) {
            grdtScheduled_training->setFocus();
            return QStringLiteral("This is a required Step, you must select the 'Scheduled Course' for the Report.");
        }
        mRequest.filters.scheduledCourse = {};
        return std::nullopt;
    }
    const eng::ReadRecordset& rs = datScheduled_training->recordset();
    mRequest.filters.scheduledCourse = gRptReq_ScheduledCourseFilter(
        rs.value(QStringLiteral("ts_course_code")).toString(), rs.value(QStringLiteral("ts_risk_type")).toString(),
        rs.value(QStringLiteral("ts_start_date")).toDate(), rs.value(QStringLiteral("ts_facility_name")));
    return std::nullopt;
}

// ---- Training Needs ----

RptTrainingNeedsStep::RptTrainingNeedsStep(ui::RecordGrid* grid, ui::DataControl* data, RptRequest& request)
    : QObject(grid->parent()), grdtTraining_Needs(grid), datTraining_needs(data), mRequest(request)
{
}

void RptTrainingNeedsStep::obtain(bool vbClear)
{
    try {
        if (vbClear) {
            msSQL_TrainingNeeds.clear();
            mbTrainingNeedsBuilt = false;
            // A condition that is never true keeps the columns of the query but returns no rows,
            // so the grid stays bound while it shows nothing.
            datTraining_needs->setRecordSource(eng::SqlFragment(gsRptReq_TrainingNeedsSql() + QStringLiteral(" WHERE 1 = 0")));
            datTraining_needs->refresh();
            grdtTraining_Needs->setEnabled(false);
            return;
        }
        grdtTraining_Needs->setEnabled(true);
        eng::SqlFragment sql(gsRptReq_TrainingNeedsSql());
        // Without a unit condition no WHERE is added and the needs of every unit are listed.
        if (!mRequest.filters.stateOrgs.isEmpty())
            sql += eng::SqlFragment(" WHERE ") + mRequest.filters.stateOrgs.sql;
        datTraining_needs->setRecordSource(sql);
        datTraining_needs->refresh();
        gGrid_FitColumnsToRows(grdtTraining_Needs);
        // Set after the refresh, so a query that fails is not remembered as built and prepare
        // tries it again.
        msSQL_TrainingNeeds = conditionKey(mRequest.filters.stateOrgs);
        mbTrainingNeedsBuilt = true;
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, gsRptReq_Caption() + QStringLiteral(".mObtain_Training_needs_Error"));
    }
}

void RptTrainingNeedsStep::prepare()
{
    if (!mbTrainingNeedsBuilt || msSQL_TrainingNeeds != conditionKey(mRequest.filters.stateOrgs))
        obtain(false);
}

RptRefusal RptTrainingNeedsStep::leave()
{
    if (grdtTraining_Needs->selection().bookmarks().isEmpty() || grdtTraining_Needs->row() < 0) {
        if (mRequest.required()) {
            grdtTraining_Needs->setFocus();
            return QStringLiteral("This is a required Step, you must select the '%1' for the Report.").arg(grdtTraining_Needs->caption());
        }
        mRequest.filters.trainingNeeds = {};
        return std::nullopt;
    }
    const eng::ReadRecordset& rs = datTraining_needs->recordset();
    RptNeedsRow row{rs.value(QStringLiteral("tn_job_code")).toString(), rs.value(QStringLiteral("tn_risk_type")).toString(),
                    rs.value(QStringLiteral("tn_state_nwcg")).toString(), {}};
    // The columns are numbered 1 to 4 but the array starts at 0, so tn_org_level1 goes to
    // levels[0] and tn_org_level4 to levels[3].
    for (int n = 1; n <= 4; ++n)
        row.levels[static_cast<size_t>(n - 1)] = rs.value(QStringLiteral("tn_org_level%1").arg(n)).toString();
    mRequest.filters.trainingNeeds = gRptReq_TrainingNeedsFilter(row);
    return std::nullopt;
}

// ---- Employment Status ----

RptEmploymentStatusStep::RptEmploymentStatusStep(ui::ArrayGrid* grid, QPushButton* cmdClearEmpStatus, ui::Timer* tmrSelEmpStatus,
                                                 RptRequest& request)
    : QObject(grid->parent()), grdEmpStatus(grid), mRequest(request)
{
    grdEmpStatus->setArray(&mxaEmpStatus);
    connect(grdEmpStatus, &ui::ArrayGrid::dblClick, this, [this] { flip(); });
    connect(grdEmpStatus, &ui::ArrayGrid::mouseUp, this, [this, tmrSelEmpStatus](int, int shift) {
        if (!grdEmpStatus->selectedRows().isEmpty() || shift == 2)
            tmrSelEmpStatus->setEnabled(true);
    });
    connect(tmrSelEmpStatus, &ui::Timer::timeout, this, [this, tmrSelEmpStatus] {
        tmrSelEmpStatus->setEnabled(false);
        const QList<int> rows = grdEmpStatus->selectedRows();
        for (int r : rows) {
            grdEmpStatus->setRow(r);
            flip();
        }
        grdEmpStatus->clearSelectedRows();
    });
    connect(cmdClearEmpStatus, &QPushButton::clicked, this, [this, cmdClearEmpStatus] {
        cmdClearEmpStatus->setEnabled(false);
        ui::Hourglass busy;
        // Reading the statuses again sets every tick back to 0, which is what clears the choice.
        // The request's own condition changes only when the step is left.
        obtain();
        cmdClearEmpStatus->setEnabled(true);
    });
}

// Column 0 holds the tick, column 1 the first table column, which leave uses as the code, and
// column 2 the second one. Errors are not caught here, so the caller has to be ready for them.
void RptEmploymentStatusStep::obtain()
{
    eng::Recordset rs = gdbApplication.openRecordset(eng::SqlFragment("Select * from tbl_zefra_employment_statuses order by 1"),
                                                     eng::dbOpenForwardOnly);
    QList<std::pair<QVariant, QVariant>> rows;
    for (; !rs.eof(); rs.moveNext())
        rows.append({rs.value(0), rs.value(1)});
    rs.close();
    mxaEmpStatus.redim(0, static_cast<int>(rows.size()) - 1, 0, 2);
    for (int i = 0; i < rows.size(); ++i) {
        mxaEmpStatus.setValue(i, 0, 0);
        mxaEmpStatus.setValue(i, 1, rows.at(i).first);
        mxaEmpStatus.setValue(i, 2, rows.at(i).second);
    }
    grdEmpStatus->rebind();
}

// The ticks in column 0 are the sole record of the choice; there is no separate count or list to
// keep in step as there is for the persons.
void RptEmploymentStatusStep::flip()
{
    const int r = grdEmpStatus->row();
    if (r < 0)
        return;
    mxaEmpStatus.setValue(r, 0, mxaEmpStatus.value(r, 0).toInt() == 0 ? 1 : 0);
    grdEmpStatus->refreshRow(r);
}

// Returns whether the condition changed, because the person list depends on the statuses without
// having them in its key. RptPersonsStep::forgetIfStale takes such an answer as its argument.
bool RptEmploymentStatusStep::leave()
{
    QStringList codes;
    for (int r = 0; r < mxaEmpStatus.rowCount(); ++r)
        if (mxaEmpStatus.value(r, 0).toInt() != 0)
            codes << mxaEmpStatus.value(r, 1).toString().trimmed();
    const WhereCondition next = gRptReq_EmploymentStatusFilter(codes);
    // Has to be compared before the new condition is stored. The codes are gathered in table
    // order, so ticking the same statuses in another order gives the same text and doesn't count
    // as a change.
    const bool changed = next.jetText != mRequest.filters.employmentStatus.jetText;
    mRequest.filters.employmentStatus = next;
    return changed;
}

// ---- Incidents ----

RptIncidentsStep::RptIncidentsStep(ui::ArrayGrid* grid, RptRequest& request)
    : QObject(grid->parent()), grdIncidents(grid), mRequest(request)
{
    grdIncidents->setArray(&mxaIncidents);
    connect(grdIncidents, &ui::ArrayGrid::dblClick, this, [this] { toggle(); });
}

void RptIncidentsStep::obtain()
{
    eng::Recordset rs = gdbApplication.openRecordset(
        eng::SqlFragment("Select incident_start_date, incident_no, incident_name from tbl_zefra_incidents order by 1 DESC,2"),
        eng::dbOpenForwardOnly);
    QList<QVariantList> rows;
    for (; !rs.eof(); rs.moveNext())
        rows.append({rs.value(0).toDate().toString(QStringLiteral("MM/dd/yyyy")), rs.value(1), rs.value(2)});
    rs.close();
    // Counted in 32 bits: a table of more than 32767 incidents is listed whole.
    const int n = static_cast<int>(rows.size());
    mxaIncidents.redim(0, n - 1, 0, 3);
    for (int i = 0; i < n; ++i) {
        mxaIncidents.setValue(i, 0, 0);
        // Column 0 is kept for the tick, so the query's columns move up by one: date to 1,
        // incident number to 2 and name to 3.
        for (int col = 0; col < 3; ++col)
            mxaIncidents.setValue(i, col + 1, rows.at(i).at(col));
    }
    grdIncidents->rebind();
}

void RptIncidentsStep::toggle()
{
    const int r = grdIncidents->row();
    if (r < 0)
        return;
    const bool ticked = mxaIncidents.value(r, 0).toInt() != 0;
    // A second incident is ignored instead of replacing the first. With row 3 ticked, a double
    // click on row 5 does nothing until row 3 has been unticked.
    if (!ticked && mbIncident_Ticked)
        return; // one incident at a time
    mxaIncidents.setValue(r, 0, ticked ? 0 : 1);
    mbIncident_Ticked = !ticked;
    grdIncidents->refreshRow(r);
}

// Returns false when no incident is ticked and then leaves the request's condition as it stands;
// the caller decides what that means.
bool RptIncidentsStep::leave()
{
    if (!mbIncident_Ticked)
        return false;
    mRequest.filters.incidents = {};
    for (int r = 0; r < mxaIncidents.rowCount(); ++r)
        if (mxaIncidents.value(r, 0).toInt() != 0) {
            mRequest.filters.incidents = gRptReq_IncidentsFilter(mxaIncidents.value(r, 2).toString().trimmed());
            // toggle lets one row at most be ticked at a time, so the search can end at the first
            // one.
            break;
        }
    return true;
}

} // namespace zefra
