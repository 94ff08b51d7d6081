// The Experience tab of the certifications workspace.
#include "certifications/frmCertifications_Experience.h"

#include "certifications/CurrencyService.h"
#include "certifications/TabRules.h"
#include "foundation/ErrorReporting.h"
#include "foundation/RecordMenus.h"
#include "foundation/RecordScreen.h"
#include "foundation/RecordValidation.h"
#include "foundation/UnitNotices.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/DateParse.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/RecordGrid.h"

#include <QAction>
#include <QMenu>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;
namespace rt = platform::runtime;

namespace {

using T = ExperienceTab;

// The order of this list sets each column's index, starting at 0: Type is 1, Description 4,
// Incident Name 6, Quality 10 and Comments 11. The kExpCol constants have to agree with it, and
// build() hides the last four by the plain numbers 12 to 15, so a column put in ahead of them
// shifts what gets hidden. Description and Incident Name carry no field; build() supplies their
// text through the unbound fetch.
QList<forms::Column> experienceColumns()
{
    return {
        {.caption = "pe_person_id", .field = "pe_person_id", .width = 1900},
        {.caption = "*Type", .field = "pe_exp_type", .width = 700, .dropDown = "ddtExp_types"},
        {.caption = "*Qual", .field = "pe_job_code", .width = 900, .dropDown = "ddtJobs_skills", .copy = true},
        {.caption = "*Risk", .field = "pe_job_risk_type", .width = 700, .copy = true},
        // As wide as the qualifications tab's: the same position titles, whole.
        {.caption = "Description", .width = 3200, .locked = true, .copy = true},
        {.caption = "*Incident#", .field = "pe_incident_no", .width = 1300, .dropDown = "ddtIncidents", .copy = true, .growsToData = true},
        {.caption = "Incident Name", .width = 2000, .locked = true, .copy = true},
        {.caption = "*Date", .field = "pe_experience_date", .width = 1100, .mask = "##/##/####", .format = "mm/dd/yyyy", .copy = true},
        {.caption = "OP", .field = "pe_operational_periods", .width = 500, .copy = true},
        {.caption = "*Eval", .field = "pe_evaluation", .width = 700, .dropDown = "ddtEvaluations", .copy = true},
        {.caption = "Quality", .field = "pe_quality", .width = 1500, .button = true, .copy = true},
        {.caption = "Comments", .field = "pe_comments", .width = 2000, .button = true, .copy = true},
        {.caption = "pe_created_by", .field = "pe_created_by", .width = 1900},
        {.caption = "pe_modified_date", .field = "pe_modified_date", .width = 1900},
        {.caption = "pe_modified_by", .field = "pe_modified_by", .width = 1900},
        {.caption = "pe_created_date", .field = "pe_created_date", .width = 1900},
    };
}

} // namespace

ExperienceTab::ExperienceTab(CertificationsWorkspace& workspace)
    : CertificationsTab(workspace, kTabExperience, QStringLiteral("Experience"), QStringLiteral("tbl_zefra_persons_experience"),
                        QStringLiteral("pe_person_id"),
                        {{kExpColType, QStringLiteral("pe_exp_type")},
                         {kExpColQual, QStringLiteral("pe_job_code")},
                         {kExpColRisk, QStringLiteral("pe_job_risk_type")},
                         {kExpColIncident, QStringLiteral("pe_incident_no")},
                         {kExpColDate, QStringLiteral("pe_experience_date")}})
{
}

// The three lookup lists carry their own SELECT, while datPersons_experience is declared without
// one because its rows depend on the person shown. The parts refer to each other by name: a
// drop-down names its data control, and experienceColumns() names the drop-downs, so renaming one
// means changing both places. Incidents are listed newest first, with incident_no settling equal
// start dates.
QList<forms::Control> ExperienceTab::controls()
{
    return {
        control(&T::datPersons_experience, {.name = "datPersons_experience", .table = "tbl_zefra_persons_experience"}),
        control(&T::datExp_types, {.name = "datExp_types", .table = "tbl_zefra_exp_types",
                                   .source = eng::SqlFragment("SELECT * FROM tbl_zefra_exp_types")}),
        control(&T::datIncidents, {.name = "datIncidents", .table = "tbl_zefra_incidents",
                                   .source = eng::SqlFragment("SELECT * FROM tbl_zefra_incidents ORDER BY incident_start_date DESC, incident_no")}),
        control(&T::datEvaluations, {.name = "datEvaluations", .table = "tbl_zefra_evaluations",
                                     .source = eng::SqlFragment("SELECT * FROM tbl_zefra_evaluations")}),
        control(&T::ddtExp_types, {.name = "ddtExp_types", .data = "datExp_types",
                                   .columns = {{.caption = "Type", .field = "exp_type", .width = 700},
                                               {.caption = "Description", .field = "exp_type_description", .width = 2500}},
                                   .listField = "exp_type"}),
        control(&T::ddtIncidents, {.name = "ddtIncidents", .data = "datIncidents",
                                   .columns = {{.caption = "Incident#", .field = "incident_no", .width = 1300},
                                               {.caption = "Incident Name", .field = "incident_name", .width = 2500},
                                               {.caption = "Date", .field = "incident_start_date", .width = 1100, .format = "mm/dd/yyyy"}},
                                   .listField = "incident_no"}),
        control(&T::ddtEvaluations, {.name = "ddtEvaluations", .data = "datEvaluations",
                                     .columns = {{.caption = "Code", .field = "eval_code", .width = 700},
                                                 {.caption = "Description", .field = "eval_description", .width = 2500}},
                                     .listField = "eval_code"}),
        control(&T::grdtPersons_experience, {.name = "grdtPersons_experience", .at = {60, 60, kCertificationsPageWidth, 4300},
                                             .parent = "fraTab_Experience", .data = "datPersons_experience",
                                             .columns = experienceColumns()}),
    };
}

// Needs the controls to exist already, since the member pointers start out null and are used here
// at once. It pairs the grid with its data control, then hooks up the computed columns, the
// incident menu and the grid's events.
void ExperienceTab::build()
{
    ui::RecordGrid* g = grdtPersons_experience;
    makePair(datPersons_experience, g, QStringLiteral("pe"), kExpColType);
    // An experience row and the qualification dates it extends are written as one unit (the pair's).

    for (int c : {int(kExpColPersonId), 12, 13, 14, 15})
        g->column(c)->setVisible(false);
    // Quality gets a data width of 255; Comments, though opened through the same editor, is given
    // none here.
    g->column(kExpColQuality)->setDataWidth(255);
    for (int c : {int(kExpColType), int(kExpColQual), int(kExpColIncident), int(kExpColEval)})
        g->column(c)->setAutoDropDown(true);
    // Fills the two columns that have no field. The fetch can be for any row on show, so the codes
    // are read through the bookmark and not from the current cell. Description needs both code and
    // risk: with code filled in and risk blank the value is a null variant and no title is looked
    // up. For other columns the value is left as it came.
    g->fetches().setUnboundColumnFetch([this](int, const eng::Bookmark& bm, int col, QVariant& value) {
        ui::RecordGrid* grid = grdtPersons_experience;
        if (col == kExpColDescription) {
            const QString code = grid->column(kExpColQual)->cellText(bm);
            const QString risk = grid->column(kExpColRisk)->cellText(bm);
            value = code.isEmpty() || risk.isEmpty() ? QVariant() : QVariant(mWorkspace.lists().jobTitle(code, risk));
        } else if (col == kExpColIncidentName) {
            const QString incident = grid->column(kExpColIncident)->cellText(bm);
            value = incident.isEmpty() ? QVariant() : QVariant(mIncidentName(incident));
        }
    }, [this](const eng::RaisedError& e, int col) {
        // Told under the look-up that failed.
        gGridFetch_Failure(gsCertifications_Caption + QLatin1Char('.') +
                           (col == kExpColDescription       ? QStringLiteral("m_grdtPersons_experience_UnboundColumnFetch_Courses_Error")
                            : col == kExpColIncidentName ? QStringLiteral("m_grdtPersons_experience_UnboundColumnFetch_Incidents_Error")
                                                         : QStringLiteral("grdtPersons_experience_UnboundColumnFetch_Error")))(e, col);
    });

    mnuIncident = gMenu_Make(window(), "mnuIncident", QStringLiteral("Incident"));
    mnuIncident->addAction(gAction_Make(mnuIncident, "mnuIncident_Cancel", QStringLiteral("&Cancel")));
    mnuIncident->addSeparator();
    QAction* refresh = gAction_Make(mnuIncident, "mnuIncident_Refresh", QStringLiteral("&Refresh Incident Name and Date"));
    mnuIncident->addAction(refresh);
    // With the incident list open, the highlighted row is taken, even if the cell holds a
    // different number. With it closed, the number in the cell is looked up. Either way the date
    // is replaced too.
    connect(refresh, &QAction::triggered, this, [this] {
        if (ddtIncidents->isOpen())
            m_grdt_IncidentInfo_FmtFromIncidents(ddtIncidents->currentRow());
        else
            m_grdt_IncidentInfo_SearchAndFmtFromIncidents(true);
    });

    // A changed cell makes the row new matter for the currency update, so its warning may be shown
    // again.
    connect(g, &ui::RecordGrid::afterColUpdate, this, [this](int) { mbCurrencyWarningShown = false; });
    // Passing false keeps the date as the user entered it: moving between cells may refresh the
    // incident name but must not put the incident's start date over a typed one. The test for a
    // pending edit keeps plain browsing from writing text into rows nobody has changed.
    connect(g, &ui::RecordGrid::rowColChange, this, [this](const eng::Bookmark&, int) {
        rowColChange();
        if (grdtPersons_experience->rowEdit()->holdsPending())
            m_grdt_IncidentInfo_SearchAndFmtFromIncidents(false);
    });
    connect(g, &ui::RecordGrid::mouseDown, this, [this](int button, int, int x, int y) { mouseDown(button, x, y); });
    // A click in any column but Quality passes kExpColComments as the second argument, next to the
    // column that was actually clicked.
    connect(g, &ui::RecordGrid::buttonClick, this,
            [this](int col) { editComments(col, col == kExpColQuality ? kExpColQuality : kExpColComments); });
    connect(g, &ui::RecordGrid::afterDelete, this, [this] { mWorkspace.rowsDeleted(*pair()); });
    // The picked row is not used. The search reads the number from the incident cell, so the cell
    // must hold the pick by the time this runs.
    connect(ddtIncidents, &ui::DropDownGrid::picked, this, [this](const ui::ListRow&) { m_grdt_IncidentInfo_SearchAndFmtFromIncidents(true); });
}

// The same three columns are given for kTabExperience in frmCertifications::mPositionColumns, so a
// change here has to be made there as well.
CertificationsTab::PositionColumns ExperienceTab::positionColumns() const { return {kExpColQual, kExpColRisk, kExpColDescription}; }

// The flag is dropped before the refetch because the refetch asks mIncidentName() for names again;
// the other way round, rows could be filled from the old map. The map itself is emptied at the
// next lookup.
void ExperienceTab::lookupsRefreshed()
{
    mbIncidentsRead = false;
    grdtPersons_experience->refetch();
}

void ExperienceTab::mouseDown(int button, int x, int y)
{
    int col = -1;
    bool current = false;
    if (!mouseCell(button, x, y, col, current))
        return;
    QMenu* popup = nullptr;
    // The locked Description and Incident Name cells offer their menu without being the current
    // cell. The editable code, risk and incident cells offer it only when they are current.
    if (col == kExpColDescription || (current && (col == kExpColQual || col == kExpColRisk)))
        popup = mWorkspace.descriptionMenu();
    else if (col == kExpColIncidentName || (current && col == kExpColIncident))
        popup = mnuIncident;
    else if (current && col == kExpColDate)
        mWorkspace.editCellDate(*pair(), grdtPersons_experience->column(kExpColDate));
    // The date cell leaves popup null, since its editor has been called directly above, and so no
    // menu opens for it.
    if (popup)
        gGrid_PopupMenu(window(), grdtPersons_experience, popup);
}

ui::Answer ExperienceTab::beforeColUpdate(int col)
{
    // Maps a column's field name to the selector that isValid() takes, so that leaving one cell
    // runs only that cell's rule. Built on the first call and kept. A column that gains a rule
    // needs an entry here and a matching selector; Quality and Comments have none.
    static const QHash<QString, int> selectors{{QStringLiteral("pe_exp_type"), kExpCheckType},
                                               {QStringLiteral("pe_evaluation"), kExpCheckEval},
                                               {QStringLiteral("pe_job_code"), kExpCheckQual},
                                               {QStringLiteral("pe_job_risk_type"), kExpCheckRisk},
                                               {QStringLiteral("pe_incident_no"), kExpCheckIncident},
                                               {QStringLiteral("pe_experience_date"), kExpCheckDate},
                                               {QStringLiteral("pe_operational_periods"), kExpCheckOP}};
    return columnCheck(col, selectors);
}

// Enter in a position column shows its description, in the incident its name and dates.
void ExperienceTab::keyDown(int keyCode)
{
    // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are
    // accepted.
    if (mWorkspace.readOnly() || (keyCode != Qt::Key_Return && keyCode != Qt::Key_Enter))
        return;
    // For the incident column the open list is tested first: its highlighted row wins over the
    // number in the cell, which is searched only when the list is closed.
    const int col = grdtPersons_experience->col();
    if (col == kExpColQual || col == kExpColRisk)
        refreshDescription();
    else if (col == kExpColIncident && ddtIncidents->isOpen())
        m_grdt_IncidentInfo_FmtFromIncidents(ddtIncidents->currentRow());
    else if (col == kExpColIncident)
        m_grdt_IncidentInfo_SearchAndFmtFromIncidents(true);
}

bool ExperienceTab::isValid(int Sel)
{
    ui::RecordGrid* g = grdtPersons_experience;
    return check("mbPersons_experience_IsValid", [&] {
        // The trimmed text is put back in the grid, not just into the checked copy, so what is
        // checked and what is saved agree: " 3 " becomes "3". Text that is already trimmed is not
        // rewritten. This has to come before the row is read below.
        if (Sel == kExpCheckAll || Sel == kExpCheckOP) {
            const ui::GridColumn* op = g->column(kExpColOP);
            if (op->text() != op->text().trimmed())
                g->rowEdit()->setCellText(kExpColOP, op->text().trimmed());
        }
        // The whole row is collected even when Sel asks for one column, because a rule may need
        // its neighbours: a position is looked up by code and risk together.
        ExperienceEntry row;
        row.type = g->column(kExpColType)->text();
        row.qual = g->column(kExpColQual)->text();
        row.risk = g->column(kExpColRisk)->text();
        row.incident = g->column(kExpColIncident)->text();
        row.date = g->column(kExpColDate)->text();
        row.op = g->column(kExpColOP)->text();
        row.eval = g->column(kExpColEval)->text();
        CertificationLists& shared = mWorkspace.lists();
        ExperienceLists lists;
        // The lists are handed over as functions, which keeps gExperience_Check free of grids and
        // data controls. Types, evaluations and incidents are looked up in this tab's own lists,
        // codes and positions in the ones the workspace shares.
        lists.typeExists = [this](const QString& t) { return gbPickList_Contains(datExp_types, QStringLiteral("exp_type"), t); };
        lists.evalExists = [this](const QString& e) { return gbPickList_Contains(datEvaluations, QStringLiteral("eval_code"), e); };
        lists.qualExists = [&shared](const QString& q) { return shared.qualExists(q); };
        lists.positionExists = [&shared](const QString& q, const QString& r) { return shared.positionExists(q, r); };
        lists.incidentExists = [this](const QString& i) { return gbPickList_Contains(datIncidents, QStringLiteral("incident_no"), i); };
        return gExperience_Check(row, Sel, lists);
    });
}

// The incidents by number, read once per refresh of the lookups.
QString ExperienceTab::mIncidentName(const QString& incident, QVariant* startDate)
{
    // The unbound fetch asks for a name row by row, so the list is read once into a hash instead
    // of being walked each time. The flag is set even when there is no recordset or no rows; names
    // then stay empty until lookupsRefreshed() clears it.
    if (!mbIncidentsRead) {
        mIncidents.clear();
        if (datIncidents->hasRecordset()) {
            eng::ReadRecordset rs = datIncidents->cloneRecordset();
            if (rs.recordCount() > 0) {
                for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
                    const QString key = rs.value(QStringLiteral("incident_no")).toString().toUpper();
                    // Keys are upper-cased, so "ab-12" and "AB-12" are the same incident. The
                    // first one read is kept, which under the list's order is the one with the
                    // latest start date.
                    if (!mIncidents.contains(key))
                        mIncidents.insert(key, {rs.value(QStringLiteral("incident_name")).toString(),
                                                rs.value(QStringLiteral("incident_start_date"))});
                }
            }
        }
        mbIncidentsRead = true;
    }
    // On a miss the name comes back empty and startDate is left untouched, so the caller's variant
    // stays invalid.
    const auto found = mIncidents.constFind(incident.toUpper());
    if (found == mIncidents.constEnd())
        return {};
    if (startDate)
        *startDate = found->second;
    return found->first;
}

// Copies a row of the incident list into the current grid row. Unlike the search below it also
// writes the number, since the highlighted row need not be the one in the cell. An invalid row
// changes nothing.
void ExperienceTab::m_grdt_IncidentInfo_FmtFromIncidents(const ui::ListRow& rs)
{
    try {
        if (!rs.isValid())
            return;
        ui::RecordGrid* g = grdtPersons_experience;
        // The start date goes through the date column's own display format, so it can be compared
        // with the cell's text: 5 March 2024 becomes "03/05/2024", and a cell already showing that
        // is left alone.
        const std::pair<int, QString> cells[] = {
            {kExpColIncident, rs.value(QStringLiteral("incident_no")).toString()},
            {kExpColIncidentName, rs.value(QStringLiteral("incident_name")).toString()},
            {kExpColDate, g->column(kExpColDate)->displayText(rs.value(QStringLiteral("incident_start_date")))}};
        for (const auto& [col, text] : cells) {
            if (g->column(col)->text() != text)
                g->rowEdit()->setCellText(col, text);
        }
    } catch (const eng::RaisedError& e) {
        error(QStringLiteral("m_grdt_IncidentInfo_FmtFromIncidents_Error"), e.number());
    }
}

// Brings the name, and with setDate the date, into line with the number in the incident cell. A
// blank number skips the lookup and is handled like one that is not listed.
void ExperienceTab::m_grdt_IncidentInfo_SearchAndFmtFromIncidents(bool setDate)
{
    try {
        ui::RecordGrid* g = grdtPersons_experience;
        const ui::GridColumn* name = g->column(kExpColIncidentName);
        const ui::GridColumn* date = g->column(kExpColDate);
        ui::RowEdit* edit = g->rowEdit();
        const QString incident = g->column(kExpColIncident)->text();
        QVariant start;
        const QString found = incident.isEmpty() ? QString() : mIncidentName(incident, &start);
        // A valid start means the lookup found a date to go with the name. Each cell is written
        // only if its text differs, so a row that already agrees is not touched.
        if (start.isValid()) {
            if (name->text() != found)
                edit->setCellText(kExpColIncidentName, found);
            const QString day = date->displayText(start);
            if (setDate && date->text() != day)
                edit->setCellText(kExpColDate, day);
            return;
        }
        // An empty name means no earlier incident has to be wiped, so a date typed beside an
        // unlisted number stays. If a name was showing, it belonged to another number and is
        // cleared, and with setDate its date goes too.
        if (name->text().isEmpty())
            return;
        edit->setCellText(kExpColIncidentName, QString());
        if (setDate)
            edit->setCellText(kExpColDate, QString());
    } catch (const eng::RaisedError& e) {
        error(QStringLiteral("m_grdt_IncidentInfo_SearchAndFmtFromIncidents_Error"), e.number());
    }
}

// After a row is written, in the unit of its write: the person's qualifications follow it. Once the
// unit has ended the qualifications list shows the new dates and then the user is told what the
// update found; the experience row stands whatever happens here.
void ExperienceTab::m_grdtPersons_experience_CurrencyUpdate_pq(ui::WriteUnit& unit)
{
    // Queued before anything can fail, so the qualifications list is requeried even when reading
    // the row below ends in the early return. It also puts the requery ahead of notices queued
    // later.
    gUnitNotice([this] { mWorkspace.requery(kTabQuals); });
    ExperienceFacts facts;
    try {
        ui::RecordGrid* g = grdtPersons_experience;
        // The row just written is found by its bookmark, because the grid's current row may be a
        // different one by now.
        const eng::Bookmark bm = datPersons_experience->recordset().lastModified();
        auto cell = [&](int col) { return g->column(col)->cellValue(bm); };
        facts.personId = cell(kExpColPersonId).toString();
        facts.expType = cell(kExpColType).toString();
        facts.jobCode = cell(kExpColQual).toString();
        facts.jobRiskType = cell(kExpColRisk).toString();
        facts.evaluation = cell(kExpColEval).toString();
        // A date that cannot be parsed becomes a null QDate, not an error.
        const auto when = rt::toDateTime(cell(kExpColDate));
        facts.experienceDate = when ? when->date() : QDate();
    } catch (const eng::RaisedError&) {
        // The failure is queued as a notice and not thrown on, so it does not undo the experience
        // row being written in the same unit.
        gUnitNotice_ErrorHandler(gsCertifications_Caption + QStringLiteral(".m_grdtPersons_experience_CurrencyUpdate_pq_Error"));
        return;
    }
    // Runs on the unit's own database, so the qualification dates are written together with the
    // experience row. The warning flag goes along with the facts; an edited cell or beforeVerb()
    // sets it back to false.
    gCurrency_UpdateAndCheck(unit.database(), gsCertifications_Caption, facts, mbCurrencyWarningShown);
}

} // namespace zefra
