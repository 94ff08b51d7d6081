/*
 * Shows incidents in an upper grid and the current incident's experience rows in a lower one, with
 * checks, saving, deleting, sorting and a search by number. Each grid and its data control form a
 * GridPair; the base screen's verbs act on the target pair, so the overrides switch the target
 * before calling them. A move in the incident grid fires reposition, which rereads the experience
 * list. Cell edits pass through beforeColUpdate and its checks; a save notes the row's values in
 * dat_Validate, and writeWithRecord then updates the person's qualifications within the same
 * write.
 */
#include "posting/frmPostExperience.h"

#include "foundation/AppDatabase.h"
#include "foundation/DateValidation.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/RecordMenus.h"
#include "foundation/RecordValidation.h"
#include "foundation/ScreenFactories.h"
#include "foundation/SearchCombo.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"
#include "posting/PropagateMenu.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <utility>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

// Serves as the window title and as the prefix of the source names passed to the error handler, so
// a change here shows in both.
const QString kCaption = QStringLiteral("Zefra     Post Experience");
const QString kExperienceCaption = QStringLiteral("Personnel Experience for Incident # ");

// Columns of the two grids.
enum IncidentCol { iNo, iName, iRisk, iStart, iFuel, iSize, iMgmt };
// The values are column positions and must follow the order of the columns in controls(). The grid
// has five more columns after pComments, at 10 to 14; the last of them, pe_incident_no, is written
// by its number in mNewRowKeys.
enum PersonCol { pName, pId, pType, pCode, pRisk, pDate, pOp, pEval, pQuality, pComments };
// The framework's selector 0 is the save's whole row; the name column's own check goes as this one.
constexpr int kNameSelector = -1;

using forms::Column;
using forms::control;
using S = frmPostExperience;

// The table name is joined into the SQL as text, so it has to be a constant from this code and not
// user input. The rows come in no stated order.
forms::Control list(platform::ui::DataControl* S::*member, const char* name, const char* table)
{
    return control(member, {.name = name, .table = table,
                            .source = eng::SqlFragment(QStringLiteral("SELECT * FROM ") + QLatin1String(table))});
}

// The drop-down is tied to its data control by name and not by pointer, and a grid column names
// its drop-down the same way. Renaming a control therefore means changing the strings that refer
// to it as well.
forms::Control dropDown(platform::ui::DropDownGrid* S::*member, const char* name, const char* data, QList<Column> columns,
                        const char* listField)
{
    return control(member, {.name = name, .data = data, .columns = std::move(columns), .listField = listField});
}

// The column lists of the two grids define the positions that the enums, the validation selectors
// and the event handlers use. Inserting or moving a column here without changing the enums would
// make the checks look at the wrong cells.
QList<forms::Control> controls()
{
    const QString date = QStringLiteral("mm/dd/yyyy");
    const QString mask = QStringLiteral("##/##/####");
    return {
        control(&S::datFindIncident, {.name = "datFindIncident", .table = "tbl_zefra_incidents"}),
        control(&S::datIncidents, {.name = "datIncidents", .table = "tbl_zefra_incidents"}),
        control(&S::datPersons, {.name = "datPersons", .table = "tbl_zefra_persons_experience"}),
        list(&S::datRiskType, "datRiskType", "tbl_zefra_risk_types"),
        list(&S::datFuelType, "datFuelType", "tbl_zefra_incident_fuel_types"),
        list(&S::datSizeClasses, "datSizeClasses", "tbl_zefra_incident_size_classes"),
        list(&S::datMgmtLevels, "datMgmtLevels", "tbl_zefra_incident_mgmt_levels"),
        control(&S::datName, {.name = "datName", .table = "tbl_zefra_persons"}),
        list(&S::datExptype, "datExptype", "tbl_zefra_exp_types"),
        list(&S::datJobCode, "datJobCode", "tbl_zefra_jobs_skills"),
        list(&S::datEvaluation, "datEvaluation", "tbl_zefra_evaluations"),
        dropDown(&S::ddtRiskType, "ddtRiskType", "datRiskType",
                 {{.caption = "Type", .field = "risk_type", .width = 900},
                  {.caption = "Description", .field = "risk_type_description", .width = 2500}},
                 "risk_type"),
        dropDown(&S::ddtFuel_types, "ddtFuel_types", "datFuelType",
                 {{.caption = "Code", .field = "fuel_type_code", .width = 900},
                  {.caption = "Description", .field = "fuel_type_desc", .width = 2500}},
                 "fuel_type_code"),
        dropDown(&S::ddtSizeClasses, "ddtSizeClasses", "datSizeClasses",
                 {{.caption = "Code", .field = "size_class_code", .width = 900},
                  {.caption = "Description", .field = "size_class_desc", .width = 2500}},
                 "size_class_code"),
        dropDown(&S::ddtMgmtLevels, "ddtMgmtLevels", "datMgmtLevels",
                 {{.caption = "Level", .field = "mgmt_level", .width = 900},
                  {.caption = "Description", .field = "mgmt_level_desc", .width = 2500}},
                 "mgmt_level"),
        dropDown(&S::ddtName, "ddtName", "datName",
                 {{.caption = "Name", .field = "p_name_last_first_mi", .width = 2800},
                  {.caption = "Person ID", .field = "p_person_id", .width = 1200}},
                 "p_name_last_first_mi"),
        dropDown(&S::ddtExpType, "ddtExpType", "datExptype",
                 {{.caption = "Type", .field = "exp_type", .width = 900},
                  {.caption = "Description", .field = "exp_type_description", .width = 2800}},
                 "exp_type"),
        dropDown(&S::ddtJobCode, "ddtJobCode", "datJobCode",
                 {{.caption = "Job Code", .field = "job_code", .width = 1100},
                  {.caption = "Job Risk Type", .field = "job_risk_type", .width = 1300},
                  {.caption = "Job Title", .field = "job_title", .width = 2800},
                  {.caption = "Function Area", .field = "job_functional_area", .width = 1600}},
                 "job_code"),
        dropDown(&S::ddtEvaluation, "ddtEvaluation", "datEvaluation",
                 {{.caption = "Code", .field = "eval_code", .width = 900},
                  {.caption = "Description", .field = "eval_description", .width = 2800}},
                 "eval_code"),
        control(&S::grdtIncidents,
                {.name = "grdtIncidents", .at = {60, 360, 11400, 2900}, .caption = "Incidents", .data = "datIncidents",
                 .columns = {{.caption = "*Number", .field = "incident_no", .width = 1800},
                             {.caption = "*Name", .field = "incident_name", .width = 3000},
                             {.caption = "*Risk Type", .field = "incident_risk_type", .width = 900, .dropDown = "ddtRiskType"},
                             {.caption = "*Start Date", .field = "incident_start_date", .width = 1200, .mask = mask, .format = date},
                             {.caption = "Fuel Type", .field = "incident_fuel_type", .width = 1000, .dropDown = "ddtFuel_types"},
                             {.caption = "Size Class", .field = "incident_size_class", .width = 900, .dropDown = "ddtSizeClasses"},
                             {.caption = "Mgmt Level", .field = "incident_mgmt_level", .width = 1100, .dropDown = "ddtMgmtLevels"}}}),
        control(&S::grdtPersons,
                {.name = "grdtPersons", .at = {60, 3360, 11400, 3600}, .caption = "Associated Personnel", .data = "datPersons",
                 .columns = {{.caption = "*Name", .width = 2600, .dropDown = "ddtName"},
                             {.caption = "*Person ID", .field = "pe_person_id", .width = 1100, .locked = true},
                             {.caption = "*Exp. Type", .field = "pe_exp_type", .width = 900, .dropDown = "ddtExpType"},
                             {.caption = "*Qual Code", .field = "pe_job_code", .width = 1000, .dropDown = "ddtJobCode"},
                             {.caption = "*Risk Type", .field = "pe_job_risk_type", .width = 900},
                             {.caption = "*Exp. Date", .field = "pe_experience_date", .width = 1100, .mask = mask, .format = date},
                             {.caption = "OP", .field = "pe_operational_periods", .width = 500},
                             {.caption = "*Eval", .field = "pe_evaluation", .width = 600, .dropDown = "ddtEvaluation"},
                             {.caption = "Quality", .field = "pe_quality", .width = 1200, .button = true, .growsToData = true},
                             {.caption = "Comments", .field = "pe_comments", .width = 1800, .button = true},
                             {.caption = "pe_created_date", .field = "pe_created_date", .width = 2000, .locked = true},
                             {.caption = "pe_created_by", .field = "pe_created_by", .width = 1800, .locked = true},
                             {.caption = "pe_modified_date", .field = "pe_modified_date", .width = 2000, .locked = true},
                             {.caption = "pe_modified_by", .field = "pe_modified_by", .width = 1800, .locked = true},
                             {.caption = "pe_incident_no", .field = "pe_incident_no", .width = 1800, .locked = true}}}),
        control(&S::Text1, {.name = "Text1", .at = {0, 0, 2200, 300}}),
        control(&S::SSDBCombo1, {.name = "SSDBCombo1", .at = {0, 0, 1800, 300}, .data = "datFindIncident",
                                 .columns = {{.caption = "Number", .field = "incident_no", .width = 1300},
                                             {.caption = "Name", .field = "incident_name", .width = 2600},
                                             {.caption = "Start Date", .field = "incident_start_date", .width = 1200,
                                              .format = date}},
                                 .listField = "incident_no"}),
    };
}

// Gives two values a common text form for comparison: a date loses its time of day and becomes,
// for example, 06/01/2024. A null value gives an empty text, so null and an empty cell compare as
// equal.
QString textOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return v.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    return v.toString();
}

// Strips the access-key marker, so that a caption can stand in a message or a message title.
QString plain(const QString& caption) { return gsStr_RemoveEach(caption, {QStringLiteral("&")}); }

// Text that cannot be read as a date gives a null QDate instead of an error, so the caller has to
// treat null as no usable date.
QDate rtDate(const QString& text) { return platform::runtime::parseDate(text).value_or(QDate()); }

// Reduces a stored value to its date alone, so that a time of day in the table does not count as a
// difference from the date typed in the grid. A value that is no date gives a null QDate.
QDate storedDate(const QVariant& value)
{
    const std::optional<QDateTime> when = platform::runtime::toDateTime(value);
    return when ? when->date() : QDate();
}

} // namespace

// ---- the incident cascade ----

void gIncident_DeleteWithExperience(const QString& incidentNo)
{
    // Called by mbDeleteIncident, this opens inside that function's own transaction on the same
    // workspace; called alone, it is what makes the two deletes stand or fall together.
    eng::Transaction tx(gdbApplication.workspace());
    // The experience rows go before their incident, so that at no moment do rows refer to an
    // incident that is gone. The order also holds where the database enforces that reference.
    gdbApplication.execute(eng::SqlFragment("DELETE FROM tbl_zefra_persons_experience WHERE pe_incident_no = ?", {incidentNo}));
    gdbApplication.execute(eng::SqlFragment("DELETE FROM tbl_zefra_incidents WHERE incident_no = ?", {incidentNo}));
    tx.commit();
}

// ---- the window ----

frmPostExperience::frmPostExperience(QWidget* parent) : RecordScreen(ScreenGuard::object(QStringLiteral("frmPostExperience")), parent)
{
    setObjectName(QStringLiteral("frmPostExperience"));
    setWindowTitle(kCaption);
    // Fills the member pointers named in controls(). The rest of the constructor uses these grids,
    // lists and data controls, so nothing that touches one of them may move above this call.
    forms::build(this, controls());
    resize(platform::twipsToPixels(11580), platform::twipsToPixels(7800));

    menus = gRecordMenuBar_Make(this, 11580);
    mnuSortColumn = gMenu_Make(this, "mnuSortColumn", QStringLiteral("Sort Column"));
    mnuSortColumn_Cancel = gAction_Make(this, "mnuSortColumn_Cancel", QStringLiteral("&Cancel"));
    mnuSortColumn_Ascending = gAction_Make(this, "mnuSortColumn_Ascending", QStringLiteral("&Ascending"));
    mnuSortColumn_Descending = gAction_Make(this, "mnuSortColumn_Descending", QStringLiteral("&Descending"));
    mnuSortColumn->addAction(mnuSortColumn_Cancel);
    mnuSortColumn->addSeparator();
    mnuSortColumn->addAction(mnuSortColumn_Ascending);
    mnuSortColumn->addAction(mnuSortColumn_Descending);
    // The check marks show the direction a column is sorted in now; mSortColumn sets them just
    // before it opens the menu.
    for (QAction* a : {mnuSortColumn_Ascending, mnuSortColumn_Descending})
        a->setCheckable(true);
    const PropagateMenu propagate = gPropagateMenu_Make(this, "mnuPropagate_Effective_Date");
    mnuPropagate = propagate.menu;
    mnuPropagate_Cancel = propagate.cancel;
    mnuPropagate_Certifier = propagate.certifier;
    mnuPropagate_Effective_Date = propagate.effectiveDate;
    mnuPropagate_Both = propagate.both;

    ui::KeyedToolbar* tb = toolbar();
    placeTwips(tb, 0, 7080, 11580, 630);
    // This screen has no Duplicate: its button and menu item stay disabled and do nothing. The
    // button's action is disabled, not the button alone, which its action would enable again.
    tb->setButtonEnabled(QStringLiteral("Duplicate"), false);
    menus.mnuTB->duplicate->setEnabled(false);
    tb->addSeparator();
    Text1->setText(QStringLiteral("Incident Number Search:"));
    Text1->setReadOnly(true);
    Text1->setFrame(false);
    gToolbarCaption_Fit(Text1);
    tb->addWidget(Text1);
    tb->addWidget(SSDBCombo1);
    // The one data control the user sees: it stands in the toolbar as the navigator of the
    // experience rows. The others, hidden below, only feed grids and lists.
    datPersons->setVisible(true);
    datPersons->setCaption(QStringLiteral("Persons"));
    tb->addWidget(datPersons);
    for (ui::DataControl* hidden : {datFindIncident, datIncidents, datRiskType, datFuelType, datSizeClasses, datMgmtLevels,
                                    datName, datExptype, datJobCode, datEvaluation})
        hidden->setVisible(false);

    // Room for the headings that firstActivation splits with a carriage return, such as Risk over
    // Type.
    grdtIncidents->columns().setHeadLines(2);
    grdtPersons->columns().setHeadLines(2);
    for (int c : {pName, pType, pCode, pEval})
        grdtPersons->column(c)->setAutoDropDown(true);
    for (int c : {iRisk, iFuel, iSize, iMgmt})
        grdtIncidents->column(c)->setAutoDropDown(true);

    // The address is kept in a member and captured by handlers, so the pair has to stay where it
    // is when the second one is added below.
    mIncidents = &addPair(datIncidents, grdtIncidents);
    mIncidents->msGridErrorTitle = QStringLiteral("Incidents");
    mExperience = &addPair(datPersons, grdtPersons);
    // Matches the beginning of the created and modified columns of the experience table. The
    // incident pair is given no prefix.
    mExperience->msAuditPrefix = QStringLiteral("pe");
    // A refused cell's message stands for the close guard's.
    for (GridPair* p : {mIncidents, mExperience})
        p->meRefusedColumn = GridPair::RefusedColumn::CellsOwn;
    // An experience row and the qualification dates it extends are written as one unit.
    datPersons->setWriteInTransaction(true);
    // Another incident (or a new one) waits for the experience row typed.
    mDetailOf(datIncidents, *mExperience);
    for (GridPair* p : {mIncidents, mExperience}) {
        p->mbNoDuplicate = true;
        // The verbs act on the grid clicked last.
        mTargetByClick(*p);
        p->mDelete.namesGrid = true;
        // The caption is read when the name is asked for and not now, because mObtain_Persons_Exp
        // puts the current incident's number into the persons' caption each time it reads the
        // list.
        p->mDelete.name = [grid = p->grdt] { return plain(grid->caption()); };
    }
    // The incident and its experience rows go together, in one transaction, by the screen itself.
    mIncidents->mDelete.question = [] {
        return QStringLiteral("Deleting this Incident record will ALSO delete the listed Experience records. ") +
               QStringLiteral("This delete could effect information for individuals that you may not ") +
               QStringLiteral("have access to through your OLA. DO YOU WANT TO PROCEED WITH THIS DELETE? ");
    };
    // The function handed in is ignored on purpose: mbDeleteIncident takes the place of the delete
    // of the single row, because it also has to remove the experience rows. Its result tells
    // whether the incident was deleted.
    mIncidents->mDelete.around = [this](const std::function<bool()>&) { return mbDeleteIncident(); };
    // A crew's experience rows are selected together (and deleted together); an incident alone.
    mKeepsSeveralSelected(*mExperience);
    // Comes after the pairs have been made, because the mouse handlers capture their addresses.
    connectEvents();
}

// Sets the data filter before any query that depends on it, then reads the person list, the
// incidents and the experience rows. The filter limits the persons in the name list and, in
// another form, the experience rows; the incidents themselves are not limited by it.
void frmPostExperience::mLoad()
{
    gCenterForm(this);
    msAGO_DataFilter = gsAGO_ObtainDataFilter(QStringLiteral("frmPostExperience"));
    mDataFilter = gAGO_DataFilter_Persons(msAGO_DataFilter);
    // Starts empty, so that without a data filter mPersons_ExpSql appends nothing and the rows of
    // all persons are listed.
    mPersonFilter = {};
    eng::SqlFragment persons(" SELECT p_person_id, p_name_last_first_mi FROM tbl_zefra_persons ");
    if (!mDataFilter.sClause.isEmpty()) {
        persons += mDataFilter.sWhere_Clause;
        // The experience rows keep to the same persons.
        mPersonFilter = eng::SqlFragment(" AND ") + gsAGO_DataFilter_PersonRows(msAGO_DataFilter, QStringLiteral("pe_person_id"));
    }
    persons.append(QStringLiteral(" ORDER BY p_name_last_first_mi"));
    datName->setRecordSource(persons);
    // A failure here is reported and the load goes on, so the incidents and their experience rows
    // still appear when the person list cannot be read.
    try {
        datName->refresh();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".datName_Error"));
    }
    // The incidents have to be read first: the experience query takes its incident number from the
    // grid's current row.
    mObtain_Incidents();
    // The experience of the first incident at once, through the filter.
    mObtain_Persons_Exp(true);
}

void frmPostExperience::firstActivation()
{
    gMainWindow_NormalPointer(this);
    mPrep_grdt_RequiredColumns(grdtIncidents, QStringLiteral("IncidentsStyle"));
    mPrep_grdt_RequiredColumns(grdtPersons, QStringLiteral("PersonsStyle"));
    // OP has no asterisk and mbPersons_IsValid does not check it, so its heading must not look
    // like that of a required column.
    grdtPersons->column(pOp)->setHeadingStyle(QString());
    // Two-line headings; the messages name the columns as shown.
    grdtIncidents->column(iRisk)->setCaption(QStringLiteral("*Risk\rType"));
    grdtIncidents->column(iSize)->setCaption(QStringLiteral("Size \rClass"));
    grdtPersons->column(pType)->setCaption(QStringLiteral("*Exp.\rType"));
    grdtPersons->column(pCode)->setCaption(QStringLiteral("*Qual\rCode"));
    grdtPersons->column(pRisk)->setCaption(QStringLiteral("*Risk\rType"));
    grdtPersons->column(pDate)->setCaption(QStringLiteral("*Exp.\rDate"));
}

void frmPostExperience::mObtain_Incidents()
{
    try {
        // The sort text is either empty or a complete ORDER BY clause built by mSortColumn, so it
        // can follow the table name as it is.
        datIncidents->setRecordSource(eng::SqlFragment(QStringLiteral("SELECT * FROM tbl_zefra_incidents ") + msIncidentSort));
        datIncidents->refresh();
        // The search list keeps its own order by number, whatever the grid is sorted by. A
        // position in one list therefore means nothing in the other, and the search carries the
        // incident number across instead.
        datFindIncident->setRecordSource(eng::SqlFragment("SELECT * FROM tbl_zefra_incidents ORDER BY incident_no"));
        datFindIncident->refresh();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".mObtain_Incidents_Error"));
    }
}

// An empty result means that no stored incident is current: the grid is on its new row, nothing
// has been read, or the list is empty. beforeColEdit uses this to refuse an edit, mbDeleteIncident
// to do nothing, and the experience query to look for an empty number.
QString frmPostExperience::msCurrentIncident() const
{
    if (grdtIncidents->onAddNewRow() || !datIncidents->hasRecordset() || datIncidents->recordCount() == 0)
        return {};
    return grdtIncidents->column(iNo)->value().toString();
}

// A new incident has no stored start date to offer. The callers test isValid() and then leave the
// experience date as it is.
QVariant frmPostExperience::mvCurrentIncidentStart() const
{
    if (grdtIncidents->onAddNewRow())
        return {};
    return grdtIncidents->column(iStart)->value();
}

// The parts depend on their order: the person filter begins with AND and needs the WHERE before
// it, and the sort has to come last. Without a chosen sort the latest experience stands first. The
// number is bound as a parameter, so a quote in it cannot break the statement.
eng::SqlFragment frmPostExperience::mPersons_ExpSql(const QString& incident) const
{
    eng::SqlFragment sql("SELECT * FROM tbl_zefra_persons_experience WHERE pe_incident_no = ?", {incident});
    sql += mPersonFilter;
    sql.append(msExperienceSort.isEmpty() ? QStringLiteral(" ORDER BY pe_experience_date DESC") : msExperienceSort);
    return sql;
}

// Reads the experience rows of the current incident and names the grid after it. The caption and
// mbEmptyList change only after a successful refresh, so after a failure they still describe the
// list read before. With vbProcessError false the error goes on to the caller instead of being
// reported here.
void frmPostExperience::mObtain_Persons_Exp(bool vbProcessError)
{
    try {
        const QString incident = msCurrentIncident();
        datPersons->setRecordSource(mPersons_ExpSql(incident));
        datPersons->refresh();
        grdtPersons->setEnabled(true);
        grdtPersons->setCaption(kExperienceCaption + incident);
        mbEmptyList = datPersons->recordCount() == 0;
    } catch (const eng::RaisedError& e) {
        if (!vbProcessError)
            throw;
        gError_Handler(e, kCaption + QStringLiteral(".mObtain_Persons_Error"));
    }
}

// Ties the controls to the screen's methods. Column checks are not connected here; they arrive
// through the overridden beforeColUpdate and beforeColEdit.
void frmPostExperience::connectEvents()
{
    connect(menus.mnuFile_Exit, &QAction::triggered, this, [this] { close(); });
    connect(menus.mnuReports, &QAction::triggered, this, [this] { gReports_Show(this); });
    connect(menus.mnu_refdata, &QAction::triggered, this, [this] { mnu_refdata_Click(); });
    // A press on the persons' navigator (an arrow or its caption) drops the selected persons.
    connect(datPersons, &ui::DataControl::mouseDown, this, [this] { gGrid_SelBookmarks_Clear(grdtPersons); });

    // A new current incident lists its experience rows.
    connect(datIncidents, &ui::DataControl::reposition, this, [this] {
        // A chosen sort lasts only as long as its incident. It is cleared before the reread,
        // because mPersons_ExpSql takes it up at once; the new list then starts with the latest
        // date.
        msExperienceSort.clear();
        mObtain_Persons_Exp(true);
    });

    // Experience cells.
    connect(grdtPersons, &ui::RecordGrid::buttonClick, this, [this](int col) {
        // Resets the flag that writeWithRecord later hands to the qualification update, so a
        // warning from an earlier edit does not count for this one.
        mbCurrencyWarningShown = false;
        if (col == pQuality || col == pComments)
            mEditCell_InGEWA(*mExperience, col, grdtPersons->column(col));
    });
    // A picked person or position also writes the other half of its key.
    connect(ddtName, &ui::DropDownGrid::picked, this, [this](const ui::ListRow& person) {
        // The name column is bound to no field. The person id written here is what the row stores,
        // and the whole-row check relies on it being filled.
        datPersons->rowEdit()->setCell(pId, person.value(QStringLiteral("p_person_id")));
    });
    // A position is identified by code and risk type together, and mbPersons_IsValid checks them
    // as a pair. Taking both from the same list row keeps them matching.
    connect(ddtJobCode, &ui::DropDownGrid::picked, this, [this](const ui::ListRow& job) {
        datPersons->rowEdit()->setCell(pRisk, job.value(QStringLiteral("job_risk_type")));
    });
    grdtPersons->fetches().setUnboundColumnFetch([this](int row, const eng::Bookmark&, int col, QVariant& value) {
        if (col != pName)
            return;
        // Cleared before the lookup, so that a lookup that fails leaves an empty name and not a
        // value from before.
        value = QVariant();
        // The cell is addressed by its caption, read from the column at this moment, so a heading
        // changed later cannot break the lookup.
        const QVariant id = grdtPersons->cellValue(row, grdtPersons->column(pId)->caption());
        value = gdbApplication.lookup(
            eng::SqlFragment("SELECT p_name_last_first_mi FROM tbl_zefra_persons WHERE p_person_id = ?", {id}));
    }, gGridFetch_Failure(kCaption + QStringLiteral(".grdtPersons_UnboundColumnFetch_Error")));
    // Each handler captures its own pair, so one method serves both grids and knows which was
    // pressed.
    for (GridPair* pair : {mIncidents, mExperience}) {
        connect(pair->grdt, &ui::RecordGrid::mouseDown, this,
                [this, pair](int button, int, int x, int y) { mGrid_MouseDown(*pair, button, x, y); });
    }
    connect(grdtIncidents, &ui::RecordGrid::headClick, this, [this](int col) { mSortColumn(*mIncidents, col); });
    connect(grdtPersons, &ui::RecordGrid::headClick, this, [this](int col) { mSortColumn(*mExperience, col); });
    // The handler only adds the direction to the unfinished clause in msSortTag. mSortColumn reads
    // it once the menu has closed and takes a clause without a direction as a cancelled choice.
    connect(mnuSortColumn_Ascending, &QAction::triggered, this, [this] { msSortTag += QStringLiteral(" ASC "); });
    connect(mnuSortColumn_Descending, &QAction::triggered, this, [this] { msSortTag += QStringLiteral(" DESC "); });

    // The incident search: armed by the focus and by Enter, so that typing a number only opens the
    // list and Enter or a pick moves.
    gSearchBox_Declare(SSDBCombo1);
    connect(SSDBCombo1, &ui::DataCombo::gotFocus, this, [this] { mbSearchArmed = true; });
    connect(SSDBCombo1, &ui::DataCombo::keyDown, this, [this](int code, int) {
        // Set anew by each key, so a key other than Enter disarms a search that the focus had
        // armed. Without this the first digit typed would already move the incident grid.
        mbSearchArmed = code == 13 || code == Qt::Key_Return || code == Qt::Key_Enter;
    });
    connect(SSDBCombo1, &ui::DataCombo::click, this, [this] { mSearch_Click(); });
    connect(SSDBCombo1, &ui::DataCombo::keyPress, this, [this](int keyAscii) { mSearch_KeyPress(keyAscii); });
    connect(SSDBCombo1, &ui::DataCombo::closeUp, this, [this] { mSearch_CloseUp(); });
}

// Right button: over selected rows the propagate menu, on the current date cell the calendar. Either
// way the next column update goes unchecked; the save's row check still runs.
ui::Answer frmPostExperience::beforeColUpdate(ui::RecordGrid& grid, int col, const QVariant& oldValue)
{
    // The base class is asked first for either grid, and its answer is kept, so its handling takes
    // place even when this screen then skips its own checks.
    const ui::Answer answer = RecordScreen::beforeColUpdate(grid, col, oldValue);
    if (&grid == grdtIncidents) {
        // The flag is good for one update and is spent here. Even then the incident number is not
        // let through, because the experience rows depend on it.
        if (mbSkipValidation) {
            mbSkipValidation = false;
            if (col != iNo)
                return answer;
        }
        if (col == iNo) {
            // The number ties the experience rows to their incident.
            if (!oldValue.isNull() && !oldValue.toString().isEmpty() && !grdtIncidents->onAddNewRow()) {
                ui::msgBox(QStringLiteral("Cannot Edit the Incident No"), ui::OKOnly);
                // The old number is put back in the cell and the update is then let go on, so the
                // user is not held in the column. A number still empty, or one on the new row, can
                // be typed freely.
                datIncidents->rowEdit()->setCell(iNo, oldValue);
            }
            return answer;
        }
        const bool refused = !mbValidate(*mIncidents, col);
        return refused ? ui::Answer::Cancel : answer;
    }
    if (&grid != grdtPersons)
        return answer;
    if (mbSkipValidation) {
        mbSkipValidation = false;
        return answer;
    }
    const ui::GridColumn* date = grdtPersons->column(pDate);
    // An experience without a date takes the start date of its incident before any check runs. The
    // third test is for the empty date mask. With an incident that began on 06/01/2024, clearing
    // the date and leaving the cell brings 06/01/2024 back.
    if (date->value().isNull() || date->text().trimmed().isEmpty() || date->text() == u"  /  /    ")
        if (mvCurrentIncidentStart().isValid())
            datPersons->rowEdit()->setCell(pDate, mvCurrentIncidentStart());
    bool refused = answer == ui::Answer::Cancel;
    // These are the columns with a check of their own; for the others the base class's answer
    // stands. The duplicate lookup comes second, so it runs only when the value just typed is
    // acceptable in itself.
    if (col == pName || col == pType || col == pCode || col == pRisk || col == pDate || col == pEval) {
        refused = !mbValidate(*mExperience, col == pName ? kNameSelector : col);
        if (!refused)
            refused = mbDuplicateKey();
    }
    return refused ? ui::Answer::Cancel : ui::Answer::GoOn;
}

ui::Answer frmPostExperience::beforeColEdit(ui::RecordGrid& grid, int col, int keyAscii)
{
    const ui::Answer answer = RecordScreen::beforeColEdit(grid, col, keyAscii);
    if (&grid != grdtPersons)
        return answer;
    // An experience row is stored under an incident number, so without a current incident there is
    // nothing to attach it to and the edit is refused below.
    if (!msCurrentIncident().isEmpty()) {
        mbCurrencyWarningShown = false;
        return answer;
    }
    ui::msgBox(QStringLiteral("Incident must be selected first."), ui::OKOnly);
    // Both pairs forget their refused column, because the undo that follows also covers both
    // grids. The focus then goes to the incidents, where the user has to begin.
    for (GridPair* p : {mIncidents, mExperience})
        p->dat->rowEdit()->forgetColumnRefused();
    mTB_Undo();
    mExperience->mError_IgnoreNext.skipNext();
    grdtIncidents->setFocus();
    return ui::Answer::Cancel;
}

void frmPostExperience::mGrid_MouseDown(GridPair& pair, int button, int x, int y)
{
    ui::RecordGrid* grid = pair.grdt;
    grid->setFocus();
    if (button != Qt::RightButton)
        return;
    // The position arrives in twips, while indexAt expects pixels.
    const QModelIndex at = grid->indexAt(QPoint(platform::twipsToPixels(x), platform::twipsToPixels(y)));
    const int dateCol = &pair == mIncidents ? int(iStart) : int(pDate);
    try {
        // Selected rows decide which menu opens: with a selection and no pending change it is the
        // propagate menu, otherwise the calendar. The calendar opens only when the press hits the
        // cell that is already current and that cell is the date.
        if (!grid->selection().bookmarks().isEmpty() && !mbPairPending(pair)) {
            // A press below the rows or on the new row has no stored record to copy from, so no
            // menu opens.
            if (at.isValid() && at.row() < grid->dataRowCount()) {
                // Works on a clone, so that finding the pressed row does not move the grid's
                // current record. The bookmark of that row is left in the menu's Tag as bmSource
                // and marks the row to copy from.
                eng::ReadRecordset rs = pair.dat->cloneRecordset();
                rs.setAbsolutePosition(at.row());
                mnuPropagate->setProperty(
                    "Tag", gvTag_Set(mnuPropagate->property("Tag").toString(), QStringLiteral("bmSource"), rs.bookmark().key));
                gGrid_PopupMenu(this, grid, mnuPropagate);
            }
        } else if (at.isValid() && at.row() == grid->row() && at.column() == grid->col() && at.column() == dateCol) {
            // Set before the panel, because the date it writes may come through beforeColUpdate
            // while this call still runs. That would use up the flag, so it is set again at the
            // end.
            mbSkipValidation = true;
            mEditCell_InDatePanel(pair, grid->column(dateCol));
        }
    } catch (const eng::RaisedError& e) {
        mError_ByControl(pair.dat, e.number());
    }
    mbSkipValidation = true;
}

// A press on the grid, on a row or not, makes it the one the verbs address.
void frmPostExperience::mTargetClicked(GridPair& pair)
{
    // Empty until the first press on a grid. Add, Delete, the record moves and the reference menu
    // test for that, so they do nothing to a grid the user has not chosen; the text itself is not
    // compared here.
    msActiveGrid = &pair == mIncidents ? QStringLiteral("INCIDENT") : QStringLiteral("EXPERIENCE");
}

// ---- the incident search ----

void frmPostExperience::mSearch_Click()
{
    mbSearchRefused = false;
    // An unarmed click comes from typing and not from a choice. It arms the search for the next
    // event and moves nothing.
    if (!mbSearchArmed) {
        mbSearchArmed = true;
        return;
    }
    // A pending row holds the incident: the choice says why, and the search keeps the focus.
    if (mbPairPending(*mIncidents) || mbPairPending(*mExperience)) {
        // Remembered so that mSearch_CloseUp, which may follow the same choice, does not show the
        // message a second time.
        mbSearchRefused = true;
        mSearch_Refused(QStringLiteral("Incident"));
        return;
    }
    m_datIncidents_RepositionBySearch();
    grdtIncidents->setFocus();
}

void frmPostExperience::mSearch_KeyPress(int keyAscii)
{
    // Enter has armed the search: the click handling moves (or stays put while changes are pending).
    if (mbSearchArmed) {
        mSearch_Click();
        return;
    }
    // The search is not armed here, so this call only arms it and returns. After typing a 4 the
    // list then drops down and the last branch disarms the search again, so the incident grid has
    // not moved.
    mSearch_Click();
    SSDBCombo1->setDroppedDown(true);
    if (mbPairPending(*mExperience))
        return;
    if (keyAscii == 13)
        m_datIncidents_RepositionBySearch();
    else
        mbSearchArmed = false;
}

void frmPostExperience::mSearch_CloseUp()
{
    // A choice the click refused has said why already.
    const bool refused = std::exchange(mbSearchRefused, false);
    // Covers the choice that closes the list without a refusal by the click before it. Closing the
    // list without a choice gives no message.
    if (!refused && SSDBCombo1->closingOnChoice() && (mbPairPending(*mIncidents) || mbPairPending(*mExperience)))
        mSearch_Refused(QStringLiteral("Incident"));
    // Only the experience row is tested here; a pending incident is stopped inside the method
    // called, which makes the same test for both grids.
    if (!mbPairPending(*mExperience))
        m_datIncidents_RepositionBySearch();
}

void frmPostExperience::m_datIncidents_RepositionBySearch()
{
    // When not armed, the call only brings the focus back to the search box and arms it for the
    // next time.
    if (!mbSearchArmed) {
        SSDBCombo1->setFocus();
        mbSearchArmed = true;
        return;
    }
    // Moving to another incident would leave a row that is still being edited, so the search gives
    // way to pending changes in either grid.
    if (mbPairPending(*mIncidents) || mbPairPending(*mExperience))
        return;
    try {
        // The row the list stands on: the picked one, or the one the typed text found; a typed
        // number that begins no incident found none.
        if (!SSDBCombo1->dropDownList()->rowMatches())
            return;
        eng::Bookmark bm = SSDBCombo1->dropDownList()->list()->bookmark();
        // The list's own row comes first. Where the list has none, the row the combo itself stands
        // on is tried, and without either the search ends.
        if (!bm.valid)
            bm = SSDBCombo1->bookmark();
        if (!bm.valid || !datFindIncident->moveToBookmark(bm))
            return;
        // The bookmark belongs to the search list's records and cannot be used on the incident
        // grid, so the record is reached through its number.
        const QString number = datFindIncident->recordset().value(QStringLiteral("incident_no")).toString();
        // Disarmed before the text is set, so that events caused by the new text do not start
        // another search.
        mbSearchArmed = false;
        SSDBCombo1->setText(number);
        // Looks the number up in a clone and moves the real control once, to the place found. An
        // incident that is third in the search list may be fortieth in a grid sorted by date; the
        // move fires reposition, which lists its experience rows. An absent number moves nothing.
        eng::ReadRecordset find = datIncidents->cloneRecordset();
        if (find.findFirst(eng::Criteria::equal(QStringLiteral("incident_no"), number))) {
            datIncidents->moveTo(find.absolutePosition());
            // Rows selected before the move would otherwise still count as the selection, and a
            // right click would offer the propagate menu for them.
            gGrid_SelBookmarks_Clear(grdtIncidents);
        }
    } catch (const eng::RaisedError&) {
        // The search ends quietly; the incident grid stays where it was.
    }
}

// ---- the checks ----

// The save asks for the whole row: selector 1 for an experience row (0 is the name column alone).
bool frmPostExperience::mbIsValid(GridPair& pair, int sel)
{
    if (&pair == mIncidents)
        return mbIncidents_IsValid(sel);
    // Translates the column selectors: -1, the name, becomes 0; 0, the save, becomes 1; the rest
    // stay, so 5 still means the date. The order of the tests matters, because the name has to be
    // turned into 0 only after the incoming 0 has been told apart.
    return mbPersons_IsValid(sel == kNameSelector ? 0 : sel == 0 ? 1 : sel);
}

// Selector 0 checks the row for a save, another value the column at that position. The first
// failure is shown and ends the check, so the user gets one message at a time. The number has no
// selector of its own, since beforeColUpdate handles that column before it would come here.
bool frmPostExperience::mbIncidents_IsValid(int sel)
{
    const QString title = plain(grdtIncidents->caption()) + QStringLiteral(" -- Edit Warning");
    auto col = [this](int c) { return grdtIncidents->column(c); };
    auto empty = [&](int c) { return col(c)->text().trimmed().isEmpty(); };
    auto refuse = [&](int c, const QString& message, const QString& t) { return mbRefuse(*mIncidents, c, message, t); };
    auto inList = [&](int c, ui::DataControl* dat, const char* field) {
        const QString v = col(c)->text().trimmed();
        // An empty cell passes. A required column therefore has to test for emptiness first, as
        // the risk type does below, which also gives the user the more fitting message.
        return v.isEmpty() || gbPickList_Contains(dat, QLatin1String(field), v);
    };
    try {
        if (sel == 0 && empty(iNo))
            return refuse(iNo, gsMsg_MustEnter(col(iNo)->caption()), title);
        if ((sel == 0 || sel == 1) && empty(iName))
            return refuse(iName, gsMsg_MustEnter(col(iName)->caption()), title);
        if (sel == 0 || sel == 2) {
            if (empty(iRisk))
                return refuse(iRisk, gsMsg_MustEnter(col(iRisk)->caption()), title);
            if (!inList(iRisk, datRiskType, "risk_type"))
                return refuse(iRisk, gsMsg_MustSelectExisting(col(iRisk)->caption()), title);
        }
        if (sel == 0 || sel == 3) {
            // The date check returns its complaint as text, and an empty text means that the date
            // is accepted.
            const QString message = gsDate_Validate(col(iStart)->text(), true);
            if (!message.isEmpty())
                return refuse(iStart, message, gsStr_RemoveEach(col(iStart)->caption(), {"&", ":"}) + " -- Edit Warning");
        }
        // The last three columns are optional: an empty cell passes, and a value is compared with
        // its list when its own cell is left. The whole-row check, selector 0, does not look at
        // them.
        if (sel == 4 && !inList(iFuel, datFuelType, "fuel_type_code"))
            return refuse(iFuel, gsMsg_MustSelectExisting(col(iFuel)->caption()), title);
        if (sel == 5 && !inList(iSize, datSizeClasses, "size_class_code"))
            return refuse(iSize, gsMsg_MustSelectExisting(col(iSize)->caption()), title);
        if (sel == 6 && !inList(iMgmt, datMgmtLevels, "mgmt_level"))
            return refuse(iMgmt, gsMsg_MustSelectExisting(col(iMgmt)->caption()), title);
    } catch (const eng::RaisedError& e) {
        // A list that cannot be read counts as a refusal, so a value that could not be checked is
        // not let through.
        gError_Handler(e, kCaption + QStringLiteral(".mbIncidents_IsValid_Error"));
        return false;
    }
    return true;
}

// The selectors differ from those of the incident check: 0 is the name column alone and 1 the
// whole row, as mbIsValid translates them. The position of pId is free for this because that
// column is locked and not checked by itself.
bool frmPostExperience::mbPersons_IsValid(int sel)
{
    const QString title = plain(grdtPersons->caption()) + QStringLiteral(" -- Edit Warning");
    auto col = [this](int c) { return grdtPersons->column(c); };
    auto empty = [&](int c) { return col(c)->text().trimmed().isEmpty(); };
    auto refuse = [&](int c, const QString& message, const QString& t) { return mbRefuse(*mExperience, c, message, t); };
    try {
        // The name is checked only when its own cell is left. A save relies on the person id
        // instead, tested at the end, because the id is what the row stores.
        if (sel == 0 && !gbPickList_Contains(datName, QStringLiteral("p_name_last_first_mi"), col(pName)->text()))
            return refuse(-1, gsMsg_MustSelectExisting(col(pName)->caption()), title);
        if (sel == 1 || sel == 2) {
            if (empty(pType))
                return refuse(pType, gsMsg_MustEnter(col(pType)->caption()), title);
            if (!gbPickList_Contains(datExptype, QStringLiteral("exp_type"), col(pType)->text()))
                return refuse(pType, gsMsg_MustSelectExisting(col(pType)->caption()), title);
        }
        if (sel == 1 || sel == 3) {
            if (empty(pCode))
                return refuse(pCode, gsMsg_MustEnter(col(pCode)->caption()), title);
            if (!gbPickList_Contains(datJobCode, QStringLiteral("job_code"), col(pCode)->text()))
                return refuse(pCode, gsMsg_MustSelectExisting(col(pCode)->caption()), title);
        }
        if (sel == 1 || sel == 4) {
            // The risk type can be judged only together with its code, so a missing code is
            // reported first, even when it was the risk type that the user edited.
            if (empty(pCode))
                return refuse(pCode, gsMsg_MustEnter(col(pCode)->caption()), title);
            if (empty(pRisk))
                return refuse(pRisk, gsMsg_MustEnter(col(pRisk)->caption()), title);
            // Both values have to occur in the same list row. If a code is listed only with risk
            // type A, then B is refused for it, although B may be a valid risk type for other
            // codes.
            if (!gbPickList_ContainsPair(datJobCode, QStringLiteral("job_code"), col(pCode)->text(),
                                         QStringLiteral("job_risk_type"), col(pRisk)->text()))
                return refuse(pRisk,
                              QStringLiteral("You must enter a valid *Qual Code and '") + col(pRisk)->caption() +
                                  QStringLiteral("' combination."),
                              title);
        }
        if (sel == 1 || sel == 5) {
            const QString message = gsDate_Validate(col(pDate)->text(), true);
            if (!message.isEmpty())
                return refuse(pDate, message, gsStr_RemoveEach(col(pDate)->caption(), {"&", ":"}) + " -- Edit Warning");
        }
        if (sel == 1 || sel == 7) {
            if (empty(pEval))
                return refuse(pEval, gsMsg_MustEnter(col(pEval)->caption()), title);
            if (!gbPickList_Contains(datEvaluation, QStringLiteral("eval_code"), col(pEval)->text()))
                return refuse(pEval, gsMsg_MustSelectExisting(col(pEval)->caption()), title);
        }
        // The person is written by the name's list; a row cannot be saved without one.
        if (sel == 1 && empty(pId))
            return refuse(pName, gsMsg_MustSelectExisting(col(pName)->caption()), title);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".mbPersons_IsValid_Error"));
        return false;
    }
    return true;
}

// Tells whether another row already has this person, type, code, risk type and date for the
// current incident. For a stored row, changing only the evaluation leaves these values equal, so
// the method returns false without asking the database.
bool frmPostExperience::mbDuplicateKey()
{
    auto value = [this](int c) { return grdtPersons->column(c)->value(); };
    // Parsed once, so that the comparison with the stored row and the query below use the same
    // date and not the text as typed.
    const QDate date = rtDate(grdtPersons->column(pDate)->text());
    // A stored row is counted only when a key value differs from the one stored for it (as the
    // table compares them, without regard to case), so it is never its own duplicate.
    if (!grdtPersons->onAddNewRow()) {
        auto stored = [this](int c) { return grdtPersons->model()->storedValue(grdtPersons->row(), c); };
        // The date is compared as a date, because its text in the grid and its stored form can
        // differ while meaning the same day. The other key values are compared as text.
        bool changed = storedDate(stored(pDate)) != date;
        for (int c : {pId, pType, pCode, pRisk})
            changed = changed || textOf(stored(c)).compare(textOf(value(c)), Qt::CaseInsensitive) != 0;
        if (!changed)
            return false;
    }
    try {
        // The incident comes from the incident grid and not from the row, whose own incident cell
        // takes no part in this check.
        const int n = gdbApplication
                          .lookup(eng::SqlFragment(
                              "SELECT count(*) FROM tbl_zefra_persons_experience WHERE pe_person_id = ? AND pe_exp_type = ? "
                              "AND pe_job_risk_type = ? AND pe_job_code = ? AND pe_incident_no = ? AND pe_experience_date = ?",
                              {value(pId), value(pType), value(pRisk), value(pCode), msCurrentIncident(), date}))
                          .toInt();
        if (n == 0)
            return false;
    } catch (const eng::RaisedError& e) {
        // When the lookup fails the row is treated as a duplicate, so the update is refused after
        // the error has been shown.
        gError_Handler(e, kCaption + QStringLiteral(".m_grdtPersons_DuplicateKeyCheck_Error"));
        return true;
    }
    gSound_Beep(1);
    ui::msgBox(QStringLiteral("This record already exists."), ui::OKOnly | ui::Exclamation,
               QStringLiteral("Post Experience -- Duplicate Key"));
    // This refusal does not pass through mbRefuse, so the pair has to be told here that its
    // validation failed.
    mExperience->mbValidationFailed = true;
    return true;
}

// ---- saving ----

// The saved row keeps the person's qualifications current, in the unit of its write, which tells the
// user what was found once it has ended and the write lock is let go. The step follows only the
// write of a row its Validate let through (what mSaved holds).
void frmPostExperience::writeWithRecord(ui::DataControl& dat, ui::WriteUnit& unit)
{
    // The record is written before the qualifications are brought up to date. The update then uses
    // the unit's own database object, so that it belongs to the same write and an error in it does
    // not leave the experience row saved alone.
    RecordScreen::writeWithRecord(dat, unit);
    if (&dat == datPersons)
        gCurrency_UpdateAndCheck(unit.database(), kCaption, mSaved, mbCurrencyWarningShown);
}

ui::Validation frmPostExperience::dat_Validate(GridPair& pair, int action, bool save)
{
    // The values are taken from the grid before the base class validates and the write begins,
    // while the cells still show the row about to be saved. A delete is left out, since it has no
    // new experience to count.
    if (&pair == mExperience && save && action != ui::DataActionDelete) {
        // What the currency update reads once the row is written.
        auto text = [this](int c) { return grdtPersons->column(c)->text(); };
        mSaved = {text(pId), text(pType), text(pCode), text(pRisk), text(pEval), rtDate(text(pDate))};
    }
    return RecordScreen::dat_Validate(pair, action, save);
}

void frmPostExperience::mNewRowKeys(GridPair& pair, bool adding)
{
    // Column 14 is pe_incident_no, the last of the grid's fifteen columns counted from 0. Without
    // it a new row would belong to no incident and would not come back when the list is read
    // again.
    if (&pair == mExperience && adding)
        datPersons->rowEdit()->setCell(14, msCurrentIncident());
}

// ---- verbs ----

// Its buttons go straight to the verbs: Update checks only the grids that hold changes, and
// Duplicate does nothing.
// Delete acts on the grid clicked last: none clicked yet, nothing.
bool frmPostExperience::mbBeforeVerb(Verb verb) { return verb != Verb::Delete || !msActiveGrid.isEmpty(); }

// The menu follows the same rule as the toolbar buttons: Delete needs a grid that has been
// clicked, the other verbs pass.
bool frmPostExperience::mbBeforeMenuVerb(Verb verb) { return mbBeforeVerb(verb); }

void frmPostExperience::mTB_Add()
{
    if (msActiveGrid.isEmpty())
        return;
    // An incident still being typed is not stored yet, so no experience row can be added to it.
    // Adding is also refused while the target grid itself holds changes, so an unfinished row is
    // not left behind.
    if (mbPairPending(*mIncidents) && target().dat != datIncidents)
        return;
    if (mbPairPending(target()))
        return;
    RecordScreen::mTB_Add();
    // The incident's start date is the new row's default, not a change of the user's.
    if (&target() == mExperience && grdtPersons->onAddNewRow() && mvCurrentIncidentStart().isValid())
        grdtPersons->rowEdit()->setDefault(pDate, mvCurrentIncidentStart());
    // The base class has opened the new row by now; the entry starts at the name, whose list also
    // supplies the person id.
    if (&target() == mExperience)
        grdtPersons->setCol(pName);
}

void frmPostExperience::mTB_Update()
{
    ui::Hourglass busy;
    // The base class's update writes the target pair, so the loop switches the target and puts it
    // back afterwards. Without that, the next verb would act on the incidents, whichever grid the
    // user had clicked.
    GridPair& keep = target();
    for (GridPair* pair : {mExperience, mIncidents}) {
        // The pairs are independent: when the experience row fails its check it stays pending, and
        // the incident is still checked and written.
        setTarget(*pair);
        // Only a grid holding changes is checked and written.
        if (mbPairPending(*pair) && mbValidate(*pair, 0))
            RecordScreen::mTB_Update();
    }
    setTarget(keep);
}

// A clicked grid (mTargetClicked; the focus moved by the keyboard does not count) with a list.
void frmPostExperience::mProcess_mnuTB_DataControl(const QString& vsMove_Action)
{
    if (!msActiveGrid.isEmpty() && !target().dat->recordSource().isEmpty())
        RecordScreen::mProcess_mnuTB_DataControl(vsMove_Action);
}

void frmPostExperience::mTB_Undo()
{
    // Undo covers both grids whichever was clicked. As in the update, the target is switched for
    // the base class and restored.
    for (GridPair* pair : {mExperience, mIncidents}) {
        GridPair& keep = target();
        setTarget(*pair);
        RecordScreen::mTB_Undo();
        setTarget(keep);
    }
    // Undoing a new incident can bring the grid back to a stored one, so the experience rows are
    // read again for whatever incident is current now.
    mObtain_Persons_Exp(true);
}

// ---- selecting and deleting ----

bool frmPostExperience::mbDeleteIncident()
{
    // Taken before the delete, because afterwards the grid stands on another incident. Without a
    // stored incident there is nothing to delete and the answer is false.
    const QString incident = msCurrentIncident();
    if (incident.isEmpty())
        return false;
    try {
        // Remembered so that the grid can stay near the deleted row.
        const int position = datIncidents->position();
        {
            // The incident goes only as it was read; a conflict is reported as the path that asked
            // reports it.
            eng::Transaction tx(gdbApplication.workspace());
            // Raises an error when the row has been changed since it was read. It comes before the
            // deletes, so a conflict leaves the incident and its experience rows in place.
            datIncidents->recordset().checkUnchanged();
            gIncident_DeleteWithExperience(incident);
            // The inner block ends the transaction here, so the lists below are read after the
            // delete is final and outside the transaction.
            tx.commit();
        }
        datIncidents->refresh();
        datFindIncident->refresh();
        // The row after the deleted one moves into its place. Deleting the last of ten, position
        // 9, leaves nine rows, so the smaller of 9 and 8 selects the new last row. An empty list
        // has no row to move to.
        if (datIncidents->recordCount() > 0)
            datIncidents->moveTo(std::min(position, datIncidents->recordCount() - 1));
        msExperienceSort.clear();
        mObtain_Persons_Exp(true);
    } catch (const eng::RaisedError& e) {
        // A write conflict goes on to the caller, which reports it. Other errors are reported
        // here, and false tells the caller that the delete did not succeed.
        if (e.number() == eng::err::WriteConflict)
            throw;
        mReportVerbFailure(*mIncidents, e);
        return false;
    }
    return true;
}

// ---- sorting ----

void frmPostExperience::mSortColumn(GridPair& pair, int col)
{
    // Sorting reads the list again, which would lose a row being edited. The row is saved first,
    // and if it is still pending after that, for instance because a check refused it, the sort is
    // given up.
    if (mbPairPending(pair)) {
        setTarget(pair);
        RecordScreen::mTB_Update();
        if (mbPairPending(pair))
            return;
    }
    ui::RecordGrid* grid = pair.grdt;
    QString field = grid->column(col)->dataField();
    // The name is the person's: the rows are ordered by it in the query, nothing is written.
    if (&pair == mExperience && col == pName)
        field = QStringLiteral("(SELECT p_name_last_first_mi FROM tbl_zefra_persons WHERE p_person_id = pe_person_id)");
    // A column that is bound to no field cannot be sorted by the query. The name column has been
    // given its subquery above and so passes.
    if (field.isEmpty())
        return;
    // A reference, so that the assignment further down changes the sort of the grid that was
    // clicked and leaves the other one alone.
    QString& clause = &pair == mIncidents ? msIncidentSort : msExperienceSort;
    // A check mark appears only when the sort in force is on this very column. A list in its
    // default order has an empty clause, so neither direction is marked.
    const bool sorted = clause.contains(field, Qt::CaseInsensitive);
    mnuSortColumn_Ascending->setChecked(sorted && clause.endsWith(QStringLiteral(" ASC ")));
    mnuSortColumn_Descending->setChecked(sorted && !clause.endsWith(QStringLiteral(" ASC ")));
    // Only half of the clause. For the incident name, choosing Ascending turns it into ORDER BY
    // incident_name ASC; the chosen action adds the last word while the menu is open.
    msSortTag = QStringLiteral(" ORDER BY    ") + field;
    ui::popupMenu(mnuSortColumn, grid);
    // No direction was added, so the menu was cancelled: the clause in force is left as it was and
    // nothing is read again.
    if (!msSortTag.endsWith(QStringLiteral(" ASC ")) && !msSortTag.endsWith(QStringLiteral(" DESC ")))
        return;
    clause = msSortTag;
    msSortTag.clear();
    if (&pair == mIncidents)
        mObtain_Incidents();
    else
        mObtain_Persons_Exp(true);
}

// ---- reference data ----

void frmPostExperience::mnu_refdata_Click()
{
    // Before a grid has been clicked the menu opens unchecked, the lists as they were.
    if (!msActiveGrid.isEmpty()) {
        // Changes in the clicked grid are checked and saved before the menu opens. A failed check
        // ends here without opening the menu, so that the user can correct the row first.
        if (&target() == mIncidents && mbPairPending(*mIncidents)) {
            if (!mbIncidents_IsValid(0))
                return;
            // The screen's own update is called and not the base class's, so a pending row in the
            // other grid is checked and saved too.
            mTB_Update();
        } else if (&target() == mExperience && mbPairPending(*mExperience)) {
            if (!mbPersons_IsValid(1))
                return;
            mTB_Update();
        }
        for (ui::DataControl* d : {datFuelType, datSizeClasses, datMgmtLevels, datName, datExptype, datRiskType, datJobCode,
                                   datEvaluation}) {
            // Each list is refreshed in its own try, so one that fails is reported under its name
            // and the others are still brought up to date.
            try {
                d->refresh();
            } catch (const eng::RaisedError& e) {
                gError_Handler(e.number(), kCaption + QLatin1Char('.') + forms::sourceName(d) + QStringLiteral("_Error"));
            }
        }
    }
    gRefDataMenu_Popup(this);
    // Depends on the popup call having returned, so that a number changed through the menu is
    // already in the incident grid.
    mRefData_Returned();
}

// An incident number renamed through the menu has reached the incident shown and its experience
// rows (the engine carries the program's own changes): the rows stay as they are, named by the new
// number, and are read by it when they are read again (after a refusal).
void frmPostExperience::mRefData_Returned()
{
    // Without an experience list there is nothing to rename, and on the new incident row there is
    // no number to name it by.
    if (!datPersons->hasRecordset() || grdtIncidents->onAddNewRow())
        return;
    const QString incident = msCurrentIncident();
    // Only the source text changes, and no refresh follows. The sort chosen for this incident is
    // still in force and is built into the new query.
    datPersons->setRecordSource(mPersons_ExpSql(incident));
    grdtPersons->setCaption(kExperienceCaption + incident);
}

} // namespace zefra
