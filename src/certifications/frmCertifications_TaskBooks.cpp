// The task books tab: a person's training for a position, and what each save or delete of a task
// book does to the person's qualifications and target positions.
#include "certifications/frmCertifications_TaskBooks.h"

#include "certifications/TabRules.h"
#include "certifications/TaskBookService.h"
#include "foundation/AppDatabase.h"
#include "foundation/DateValidation.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/Globals.h"
#include "foundation/RecordMenus.h"
#include "foundation/RecordScreen.h"
#include "foundation/RecordValidation.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/Format.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

#include <QAction>
#include <QColor>
#include <QMenu>

#include <exception>
#include <utility>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;
namespace rt = platform::runtime;

namespace {

using T = TaskBooksTab;

// Keeps a person's task books and carries what a save or delete means over to qualifications and
// target positions. A save passes through four steps: beforeUpdate checks the certification and
// settles whether this save certifies the book, answersBeforeWrite asks the questions,
// mTaskBooks_RulesInUnit writes the dependent rows without asking, and mTaskBooks_AfterUpdate
// requeries the changed tabs and shows the messages after the commit. The steps share
// mbTaskBooks_NewlyCertified, the stored answers and the queues of changed tabs and messages, so
// their order matters. A delete goes its own way through mbTaskBooks_Delete, in one transaction.
const QString kRecalcTitle = QStringLiteral("Recalculate Task Book 'Expires' Date");

// Drops the time of day. A value that cannot be turned into a date gives a null QDate instead of
// an error, which lets an empty date cell travel on in the facts as "no date".
QDate dayOf(const QVariant& v)
{
    const auto when = rt::toDateTime(v);
    return when ? when->date() : QDate();
}

} // namespace

// The grid's columns are addressed elsewhere by position, through the kTbkCol constants and as
// plain 11 to 14, so their order here must match. Of the three drop-downs the grid names,
// ddtIssuers alone is made here; ddtJobs_skills and ddtCertifiers have to be on the form already.
QList<forms::Control> TaskBooksTab::controls()
{
    const QString date = QStringLiteral("##/##/####");
    const QString shown = QStringLiteral("mm/dd/yyyy");
    return {
        control(&T::datPersons_taskbooks, {.name = "datPersons_taskbooks", .table = "tbl_zefra_persons_taskbooks"}),
        control(&T::datIssuers, {.name = "datIssuers", .table = "tbl_zefra_issuers"}),
        control(&T::ddtIssuers, {.name = "ddtIssuers", .data = "datIssuers",
                                 .columns = {{.caption = "issuer_name", .field = "issuer_name", .width = 2500}},
                                 .listField = "issuer_name"}),
        control(&T::grdtPersons_taskbooks,
                {.name = "grdtPersons_taskbooks", .at = {60, 60, kCertificationsPageWidth, 4300}, .parent = "fraTab_TaskBooks", .data = "datPersons_taskbooks",
                 .columns = {{.caption = "ptas_person_id", .field = "ptas_person_id", .width = 2725},
                             {.caption = "*Qual", .field = "ptas_job_code", .width = 1402, .dropDown = "ddtJobs_skills"},
                             {.caption = "*Risk", .field = "ptas_job_risk_type", .width = 767},
                             {.caption = "Description", .width = 4048, .locked = true},
                             {.caption = "*Initiated", .field = "ptas_initiated_date", .width = 1799, .mask = date, .format = shown, .copy = true},
                             {.caption = "Expires", .field = "ptas_expiration_date", .width = 1799, .mask = date, .format = shown, .copy = true},
                             {.caption = "Issuer", .field = "ptas_issuer", .width = 2725, .dropDown = "ddtIssuers", .copy = true},
                             {.caption = "Completed", .field = "ptas_completed_date", .width = 1799, .mask = date, .format = shown, .copy = true},
                             {.caption = "Certifier", .field = "ptas_certifier", .width = 2725, .dropDown = "ddtCertifiers", .copy = true},
                             {.caption = "Certification", .field = "ptas_certification_date", .width = 1799, .mask = date, .format = shown, .copy = true},
                             {.caption = "Comments", .field = "ptas_comments", .width = 2725, .button = true, .copy = true},
                             {.caption = "ptas_created_by", .field = "ptas_created_by", .width = 2090},
                             {.caption = "ptas_modified_date", .field = "ptas_modified_date", .width = 2408},
                             {.caption = "ptas_modified_by", .field = "ptas_modified_by", .width = 2249},
                             {.caption = "ptas_created_date", .field = "ptas_created_date", .width = 2725}}}),
    };
}

TaskBooksTab::TaskBooksTab(CertificationsWorkspace& workspace)
    : CertificationsTab(workspace, kTabTaskBooks, QStringLiteral("Task Books"), QStringLiteral("tbl_zefra_persons_taskbooks"),
                        QStringLiteral("ptas_person_id"),
                        {{kTbkColQual, QStringLiteral("ptas_job_code")}, {kTbkColRisk, QStringLiteral("ptas_job_risk_type")}})
{
}

void TaskBooksTab::build()
{
    // The active issuers: no inactive date, or one on or after the day of loading.
    datIssuers->setRecordSource(eng::SqlFragment("SELECT * FROM tbl_zefra_issuers WHERE issuer_inactive_date IS NULL OR "
                                                 "date(issuer_inactive_date) >= date(?) ORDER BY issuer_name",
                                                 {rt::Clock::today()}));
    ui::RecordGrid* g = grdtPersons_taskbooks;
    // The pair has to be made before the delete hook is put on it and before the handlers below,
    // which go through pair().
    makePair(datPersons_taskbooks, g, QStringLiteral("ptas"), kTbkColQual);
    // A task book and the qualification and target position rows its rules write are one unit (the
    // pair's); their questions come before it (Validate), what they tell once it has committed.
    // A confirmed delete takes the trainee qualification (and the target position, when wanted) along.
    pair()->mDelete.around = [this](const std::function<bool()>&) { return mbTaskBooks_Delete(); };
    // Columns 11 to 14, counted from 0, are the created and modified stamps. Hidden with them is
    // the person id, which still has to be in the grid because the rules read the person from its
    // cell.
    for (int c : {int(kTbkColPersonId), 11, 12, 13, 14})
        g->column(c)->setVisible(false);
    for (int c : {int(kTbkColQual), int(kTbkColIssuer), int(kTbkColCertifier)})
        g->column(c)->setAutoDropDown(true);
    for (int c : {int(kTbkColQual), int(kTbkColRisk), int(kTbkColIssuer), int(kTbkColCertifier)})
        g->column(c)->setDataWidth(255);
    fetchPositionTitle("grdtPersons_taskbooks_UnboundColumnFetch_Error", kTbkColQual, kTbkColRisk);
    g->fetches().setCellStyleFetch([this](int, const eng::Bookmark& bm, int col, ui::GridStyle& style) {
        if (col != kTbkColExpires)
            return;
        // Both dates are read through the bookmark, because the style is fetched for whichever row
        // is being drawn and not just for the current one.
        const auto expires = rt::toDateTime(grdtPersons_taskbooks->column(kTbkColExpires)->cellValue(bm));
        const bool completed = rt::toDateTime(grdtPersons_taskbooks->column(kTbkColCompleted)->cellValue(bm)).has_value();
        // A row without an expiry date passes an empty optional, so that the rule can tell a
        // missing date from a real one.
        const std::optional<QDate> day = expires ? std::optional<QDate>(expires->date()) : std::nullopt;
        // The day is taken anew at each fetch, so a row drawn again after midnight is judged by
        // the new date. Completed paints white, Warning yellow and Expired red; None leaves the
        // style as the grid passed it in.
        switch (gTaskBook_Expiry(day, completed, rt::Clock::today(), mdPtas_Expire_Warn_mm)) {
        case TaskBookExpiry::Completed: style.backColor = QColor(0xFF, 0xFF, 0xFF); break;
        case TaskBookExpiry::Warning: style.backColor = QColor(0xFF, 0xFF, 0x00); break;
        case TaskBookExpiry::Expired: style.backColor = QColor(0xFF, 0x00, 0x00); break;
        case TaskBookExpiry::None: break;
        }
    });

    mnuPtasInitiatedDate = gMenu_Make(window(), "mnuPtasInitiatedDate", QStringLiteral("ptas_initiated_date"));
    // No handler is connected to the Cancel entries: choosing one closes the menu and changes
    // nothing.
    mnuPtasInitiatedDate->addAction(gAction_Make(mnuPtasInitiatedDate, "mnuPtasInitiatedDate_Cancel", QStringLiteral("&Cancel")));
    mnuPtasInitiatedDate->addSeparator();
    QAction* select = gAction_Make(mnuPtasInitiatedDate, "mnuPtasInitiatedDate_Select", QStringLiteral("&Select Initiated Date"));
    mnuPtasInitiatedDate->addAction(select);
    mnuPtasInitiatedDate->addSeparator();
    QAction* recalc = gAction_Make(mnuPtasInitiatedDate, "mnuPtasInitiatedDate_Recalc_PtasExpirationDate",
                                   QStringLiteral("&Recalculate Expires Date"));
    mnuPtasInitiatedDate->addAction(recalc);
    mnuPtasExpirationDate = gMenu_Make(window(), "mnuPtasExpirationDate", QStringLiteral("ptas_expiration_date"));
    mnuPtasExpirationDate->addAction(gAction_Make(mnuPtasExpirationDate, "mnuPtasExpirationDate_Cancel", QStringLiteral("&Cancel")));
    mnuPtasExpirationDate->addSeparator();
    QAction* recalc2 = gAction_Make(mnuPtasExpirationDate, "mnuPtasExpirationDate_Recalc", QStringLiteral("&Recalculate Expires Date"));
    mnuPtasExpirationDate->addAction(recalc2);
    connect(select, &QAction::triggered, this, [this] {
        mWorkspace.editCellDate(*pair(), grdtPersons_taskbooks->column(kTbkColInitiated));
    });
    connect(recalc, &QAction::triggered, this, [this] { mRecalc_ptas_expiration_date(); });
    // Both menus lead to the same method, so a recalculation started from the Expires column still
    // takes the initiated date as its source.
    connect(recalc2, &QAction::triggered, this, [this] { mRecalc_ptas_expiration_date(); });

    connect(g, &ui::RecordGrid::rowColChange, this, [this](const eng::Bookmark&, int) { rowColChange(); });
    connect(g, &ui::RecordGrid::mouseDown, this, [this](int button, int, int x, int y) {
        int col = -1;
        bool current = false;
        const bool onRow = mouseCell(button, x, y, col, current);
        QMenu* popup = nullptr;
        // On the current row the column decides. Completed and Certification have no menu: the
        // date editor opens at once and popup stays null, so the call further down is skipped.
        if (onRow && current) {
            if (col == kTbkColInitiated)
                popup = mnuPtasInitiatedDate;
            else if (col == kTbkColExpires)
                popup = mnuPtasExpirationDate;
            else if (col == kTbkColQual || col == kTbkColRisk || col == kTbkColDescription)
                popup = mWorkspace.descriptionMenu();
            else if (col == kTbkColCompleted || col == kTbkColCertification)
                mWorkspace.editCellDate(*pair(), grdtPersons_taskbooks->column(col));
        } else if (onRow) {
            // On a row that is not current just two columns answer, Description and Expires; the
            // date editor and the menus of the other columns stay closed there.
            if (col == kTbkColDescription)
                popup = mWorkspace.descriptionMenu();
            else if (col == kTbkColExpires)
                popup = mnuPtasExpirationDate;
        }
        // The popup has to come before the pass for the column check is taken back below: an entry
        // chosen in it may cause the column to be left, and that is what the pass is for.
        if (popup)
            gGrid_PopupMenu(window(), grdtPersons_taskbooks, popup);
        // The right press lets one column check pass only while its own action runs.
        if (button == 2)
            mWorkspace.passNextColumnCheck(false);
    });
    connect(g, &ui::RecordGrid::buttonClick, this, [this](int col) { editComments(col, kTbkColComments); });
    // Tied to the commit and not to the writing of the row: the messages and requeries must speak
    // of rows that will stay, and until the commit the rules' rows could still be undone.
    connect(datPersons_taskbooks, &ui::DataControl::writeCommitted, this, [this] { mTaskBooks_AfterUpdate(); });
    connect(g, &ui::RecordGrid::afterDelete, this, [this] { mWorkspace.rowsDeleted(*pair()); });
}

CertificationsTab::PositionColumns TaskBooksTab::positionColumns() const { return {kTbkColQual, kTbkColRisk, kTbkColDescription}; }

// Collects the eight texts the rule looks at from the cells as they stand, typed but unsaved ones
// included; Sel tells gTaskBook_Check which check to make.
bool TaskBooksTab::isValid(int Sel)
{
    ui::RecordGrid* g = grdtPersons_taskbooks;
    return check("mbPersons_taskbooks_IsValid", [&] {
        TaskBookEntry row;
        row.qual = g->column(kTbkColQual)->text();
        row.risk = g->column(kTbkColRisk)->text();
        row.initiated = g->column(kTbkColInitiated)->text();
        row.expires = g->column(kTbkColExpires)->text();
        row.issuer = g->column(kTbkColIssuer)->text();
        row.completed = g->column(kTbkColCompleted)->text();
        row.certifier = g->column(kTbkColCertifier)->text();
        row.certification = g->column(kTbkColCertification)->text();
        CertificationLists& shared = mWorkspace.lists();
        TaskBookLists lists;
        lists.qualExists = [&shared](const QString& q) { return shared.qualExists(q); };
        lists.positionExists = [&shared](const QString& q, const QString& r) { return shared.positionExists(q, r); };
        // Issuers are looked up in this tab's own list, the other names and codes in the lists the
        // workspace shares. Since datIssuers is loaded with the active issuers, a name that was
        // inactive by then is not found.
        lists.issuerListed = [this](const QString& name) {
            return CertificationLists::listedExactly(datIssuers, QStringLiteral("issuer_name"), name);
        };
        lists.certifierListed = [&shared](const QString& name) { return shared.certifierListed(name); };
        return gTaskBook_Check(row, Sel, lists);
    });
}

void TaskBooksTab::mRecalc_ptas_expiration_date()
{
    // A recalculation changes the row: not for a read-only user.
    if (mWorkspace.readOnly())
        return;
    ui::RecordGrid* g = grdtPersons_taskbooks;
    try {
        // Taken from the cell's text, so a date just typed counts before the row is saved.
        const QString initiated = g->column(kTbkColInitiated)->text();
        // The answer is a message, empty when the date can be used. It becomes the second half of
        // the refusal, after a fixed sentence saying what could not be done.
        const QString dateMessage = gsDate_Validate(initiated, false);
        auto refuse = [](const QString& text) {
            gSound_Beep(1);
            ui::msgBox(text, ui::OKOnly | ui::Exclamation, kRecalcTitle);
        };
        if (!dateMessage.isEmpty()) {
            refuse(QStringLiteral("The Task Book 'Expires' Date cannot be recalculated because: ") + gsCrLf(2) + dateMessage);
            return;
        }
        // The duration is read from the parameters table at each recalculation, so a changed value
        // takes effect without reopening the window.
        const QVariant duration = gdbApplication.lookup(
            eng::SqlFragment("SELECT PT_Value FROM tbl_zefra_parameters WHERE PT_Key = ?", {QStringLiteral("ptas--duration_mm")}));
        // Missing input is passed on in an empty form, a null date or an empty string, and is left
        // to the rule to judge. Its empty answer leads to the refusal below, which names the
        // parameter; the Expires cell then keeps its old value.
        const std::optional<QDate> expires =
            gdTaskBook_Expires(rt::parseDate(initiated.trimmed()).value_or(QDate()), duration.isNull() ? QString() : duration.toString());
        if (!expires) {
            refuse(QStringLiteral("The Task Book 'Expires' Date cannot be recalculated because the ") +
                   QStringLiteral("tbl_zefra_parameters 'ptas--duration_mm' value either could not be ") +
                   QStringLiteral("found or the value found is not numeric."));
            return;
        }
        // The new date goes into the row's edit and not straight to the table, so it is saved or
        // undone together with the rest of the row.
        g->rowEdit()->setCellText(kTbkColExpires, rt::formatDate(*expires, QStringLiteral("mm/dd/yyyy")));
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), gsCertifications_Caption + QStringLiteral(".mRecalc_ptas_expiration_date_Error"));
    }
}

// Before a task book is written: a certification must be complete and in order; whether this save
// certifies it is decided here, against the row as stored.
ui::Answer TaskBooksTab::beforeColUpdate(int col)
{
    // There is one selector for each of the eight texts that isValid collects, keyed by the field
    // name in lower case, as mTab_ColumnCheck looks it up. A field not listed, such as
    // ptas_comments, has no check of its own.
    static const QHash<QString, int> selectors{{QStringLiteral("ptas_job_code"), kTbkCheckQual},
                                               {QStringLiteral("ptas_job_risk_type"), kTbkCheckRisk},
                                               {QStringLiteral("ptas_initiated_date"), kTbkCheckInitiated},
                                               {QStringLiteral("ptas_completed_date"), kTbkCheckCompleted},
                                               {QStringLiteral("ptas_issuer"), kTbkCheckIssuer},
                                               {QStringLiteral("ptas_certifier"), kTbkCheckCertifier},
                                               {QStringLiteral("ptas_expiration_date"), kTbkCheckExpires},
                                               {QStringLiteral("ptas_certification_date"), kTbkCheckCertification}};
    return columnCheck(col, selectors);
}

// Enter in a position column shows its description, in the initiated date its expiration.
void TaskBooksTab::keyDown(int keyCode)
{
    if (mWorkspace.readOnly() || (keyCode != Qt::Key_Return && keyCode != Qt::Key_Enter))
        return;
    const int col = grdtPersons_taskbooks->col();
    if (col == kTbkColQual || col == kTbkColRisk)
        refreshDescription();
    else if (col == kTbkColInitiated)
        mRecalc_ptas_expiration_date();
}

// Runs before answersBeforeWrite and prepares its main branch. Cancel refuses the save, so a wrong
// certification is stopped before a question is asked or a dependent row is touched.
ui::Answer TaskBooksTab::beforeUpdate()
{
    ui::RecordGrid* g = grdtPersons_taskbooks;
    // A masked date cell left blank reads as the bare slashes of its mask. It is changed to an
    // empty text first; otherwise the certification check below would take the slashes in
    // Completed for something entered.
    for (int c : {int(kTbkColCertification), int(kTbkColCompleted)}) {
        if (g->column(c)->text() == u"  /  /    ")
            g->rowEdit()->setCellText(c, QString());
    }
    // Three fields are enough here: the verdict concerns the completed date, the certifier and the
    // certification date together. The other fields of the entry stay empty.
    TaskBookEntry row;
    row.completed = g->column(kTbkColCompleted)->text();
    row.certifier = g->column(kTbkColCertifier)->text();
    row.certification = g->column(kTbkColCertification)->text();
    const Certification verdict = gTaskBook_Certification(row);
    if (verdict != Certification::Ok) {
        ui::msgBox(gsTaskBook_CertificationMessage(verdict), ui::OKOnly, QString());
        // Reset on refusal too, so that a true left from an earlier save cannot steer a later
        // step.
        mbTaskBooks_NewlyCertified = false;
        return ui::Answer::Cancel;
    }
    // Stays empty for a row being added, so a new task book entered with its certifier straight
    // away counts as newly certified.
    QString stored;
    if (!gbRecord_IsAdding(datPersons_taskbooks, g) && datPersons_taskbooks->hasRecordset() && !datPersons_taskbooks->eof())
        stored = datPersons_taskbooks->recordset().value(QStringLiteral("ptas_certifier")).toString();
    // What counts is the step from no certifier to one. Stored empty and now filled gives true;
    // one name replaced by another gives false, and so does a name removed. The two later steps
    // branch on this flag.
    mbTaskBooks_NewlyCertified = !row.certifier.isEmpty() && stored.isEmpty();
    return ui::Answer::GoOn;
}

// Reports twice on purpose: the error under the procedure's name, then a message in the words of
// the rule. It shows a box, so inside the unit it is reached through mTaskBooks_FailedInUnit and
// not directly.
void TaskBooksTab::mTaskBook_Failed(const eng::RaisedError& e, const char* procedure, const QString& message, const QString& title)
{
    gError_Handler(e, gsCertifications_Caption + QLatin1Char('.') + QLatin1String(procedure) + QStringLiteral("_Error"));
    gSound_Beep(1);
    ui::msgBox(message, ui::OKOnly | ui::Exclamation, title);
}

TaskBookFacts TaskBooksTab::mTaskBooks_WrittenFacts() const
{
    TaskBookFacts f;
    ui::RecordGrid* g = grdtPersons_taskbooks;
    // The written row is found through lastModified and not as the current row, because a row just
    // added need not be the current one. The method therefore makes sense only after a write.
    const eng::Bookmark bm = datPersons_taskbooks->recordset().lastModified();
    auto cell = [&](int col) { return g->column(col)->cellValue(bm); };
    f.personId = cell(kTbkColPersonId).toString();
    f.jobCode = cell(kTbkColQual).toString();
    f.jobRiskType = cell(kTbkColRisk).toString();
    f.initiated = dayOf(cell(kTbkColInitiated));
    f.certifier = cell(kTbkColCertifier).toString();
    f.certification = dayOf(cell(kTbkColCertification));
    return f;
}

// Before the task book's unit: the questions of its rules, on the row about to be written. A
// check that cannot be read here reports as its rule; that rule then writes nothing.
void TaskBooksTab::answersBeforeWrite()
{
    // Emptied before the early returns below, so that answers or messages left by a save that
    // failed cannot be used for this one.
    mTaskBooks_Answers = {};
    mTaskBooks_Told.clear();
    mTaskBooks_Changed.clear();
    ui::RecordGrid* g = grdtPersons_taskbooks;
    // Person, position and risk are filled in, which is what the existence checks here ask about;
    // the dates and the certifier are read later from the written row.
    TaskBookFacts f;
    f.personId = g->column(kTbkColPersonId)->value().toString();
    f.jobCode = g->column(kTbkColQual)->value().toString();
    f.jobRiskType = g->column(kTbkColRisk)->value().toString();
    const QString title = QStringLiteral("Certification - TaskBooks");
    Answers& a = mTaskBooks_Answers;
    // A stored task book changed or deleted elsewhere is not asked about: its write is refused in its
    // unit, and the questions are for a write that can go.
    if (datPersons_taskbooks->editMode() != eng::dbEditAdd && !g->onAddNewRow() && !datPersons_taskbooks->currentAsRead())
        return;
    // The two questions have separate try blocks, so a failed look at the qualification does not
    // keep the target question from being asked.
    if (mbTaskBooks_NewlyCertified) {
        try {
            // The order of the terms decides whether a box appears: with a qualification already
            // there the question is skipped and addQualified is false, and it is true only after
            // OK.
            a.addQualified = !gbTaskBook_QualificationExists(gdbApplication, f) &&
                             ui::msgBox(QStringLiteral("Your Qualification Effective and Expiration dates will be updated"), ui::OKCancel,
                                        QString()) == ui::OK;
        } catch (const eng::RaisedError& e) {
            // Keeps a failed check apart from a refusal. After Cancel addQualified is false but
            // gTaskBook_Certify still runs and gets that answer; with this flag set the unit
            // leaves the certification out altogether.
            a.certifyFailed = true;
            mTaskBook_Failed(e, "m_grdtPersons_taskbooks_CertifiedUpdate_pq",
                             QStringLiteral("Unable to Update the 'Qualification' Certification this 'Task Book'."),
                             QStringLiteral("Update Persons' Qualification Certification -- Error"));
        }
        try {
            // Asked when a target position exists. If the look fails, deleteTarget keeps its false
            // from the reset above and the target position stays.
            a.deleteTarget = gbTaskBook_TargetExists(gdbApplication, f) &&
                             ui::msgBox(QStringLiteral("Do you want to delete the associated Target Position?"), ui::YesNo, title) == ui::Yes;
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), gsCertifications_Caption + QStringLiteral(".m_grdtPersons_taskbooks_DeleteTargetPos_Error"));
        }
        // A book being certified has no use for a new target position, so the question further
        // down is not for it.
        return;
    }
    // With a certifier that was there before this save, neither branch applies and nothing is
    // asked.
    if (!g->column(kTbkColCertifier)->text().isEmpty())
        return;
    try {
        // A person already qualified is told so after the write, and offered nothing.
        bool qualified = false;
        // The inner try keeps a failed qualification check from ending the outer one: qualified
        // stays false and the target question is still put.
        try {
            qualified = gbTaskBook_AlreadyQualified(gdbApplication, f, rt::Clock::today());
        } catch (const eng::RaisedError&) {
            // Its rule reports it in the unit; a failed check refuses nothing.
        }
        // Becomes true when the person is not qualified, no target position stands and the answer
        // is Yes. The terms run in that order, so the box appears after both checks have passed.
        a.addTarget = !qualified && !gbTaskBook_TargetExists(gdbApplication, f) &&
                      ui::msgBox(QStringLiteral("A target position does not exist for this task book. ") + QLatin1Char('\n') +
                                     QStringLiteral("Do you want to create one?"),
                                 ui::YesNo, QString()) == ui::Yes;
    } catch (const eng::RaisedError& e) {
        mTaskBook_Failed(e, "m_grdtPersons_taskbooks_MakeTargetPos", QStringLiteral("Problem creating Target Position for the new TaskBook"),
                         QStringLiteral("Certification - TaskBooks -- Error"));
    }
}

void TaskBooksTab::mTaskBooks_FailedInUnit(const char* procedure, const QString& message, const QString& title)
{
    // Must be called from inside a catch block, where current_exception has the failure to hold;
    // the lambda keeps it alive after the block ends and rethrows it later to get back its type.
    // The texts are copied, but procedure is kept as a bare pointer, so pass a string literal.
    mTaskBooks_Told << [this, failure = std::current_exception(), procedure, message, title] {
        try {
            std::rethrow_exception(failure);
        } catch (const eng::RaisedError& e) {
            mTaskBook_Failed(e, procedure, message, title);
        }
    };
}

// The task book is written, its unit still open: an open one keeps a trainee qualification (and
// the target position wanted), a newly certified one qualifies the person (and drops the target
// position wanted). Nothing here asks; each rule is its own part of the unit, so a rule's failure
// leaves its rows and the task book stands, the failure told as the rule's own once it committed.
void TaskBooksTab::mTaskBooks_RulesInUnit(ui::WriteUnit& unit)
{
    // The exchange makes the answers good for one write: a second unit without new questions finds
    // the defaults, which add and delete nothing on request.
    const Answers a = std::exchange(mTaskBooks_Answers, Answers{});
    mTaskBooks_Told.clear();
    mTaskBooks_Changed.clear();
    // The rules read and write through the unit's database, so they see the task book just written
    // and their rows stand or fall with it. The questions, asked before the unit, used
    // gdbApplication.
    eng::Database& db = unit.database();
    TaskBookFacts f;
    try {
        f = mTaskBooks_WrittenFacts();
    } catch (const eng::RaisedError& e) {
        // Without the facts no rule can run, but the failure is queued and not thrown, so the task
        // book itself is still written. The number is copied because the exception is gone by the
        // time the message is shown.
        mTaskBooks_Told << [number = e.number()] {
            gError_Handler(number, gsCertifications_Caption + QStringLiteral(".grdtPersons_taskbooks_AfterUpdate_Error"));
        };
        return;
    }
    // Whatever the rules have to say is queued here; a box shown at this point would hold the unit
    // open until it was answered.
    auto tell = [this](std::function<void()> told) { mTaskBooks_Told << std::move(told); };
    // One rule's rows: kept, or gone with its failure alone.
    auto rule = [&](const std::function<void()>& write) {
        // A transaction inside the unit's. When write throws, commit is passed by and the error
        // goes on to the catch of the rule that called, which queues its own message.
        eng::Transaction part(db.workspace());
        write();
        part.commit();
    };

    if (mbTaskBooks_NewlyCertified) {
        if (!a.certifyFailed) {
            try {
                rule([&] {
                    // A position for which no period is found is certified with 0. The last
                    // argument answers with the reply given before the write, so the rule can ask
                    // its question without opening a box.
                    const std::optional<QVariant> period = mWorkspace.lists().jobCertPeriod(f.jobCode, f.jobRiskType);
                    gTaskBook_Certify(db, f, period ? period->toInt() : 0, gsUser_Id, rt::Clock::now(), [&a] { return a.addQualified; });
                });
                // Reached after the rule's part has committed, so a failed rule marks no tab for
                // reading again.
                mTaskBooks_Changed << kTabQuals;
            } catch (const eng::RaisedError&) {
                mTaskBooks_FailedInUnit("m_grdtPersons_taskbooks_CertifiedUpdate_pq",
                                        QStringLiteral("Unable to Update the 'Qualification' Certification this 'Task Book'."),
                                        QStringLiteral("Update Persons' Qualification Certification -- Error"));
            }
        }
        // Stands outside the certification's try: the target position goes when that was wanted,
        // even if the qualification could not be written.
        if (a.deleteTarget) {
            try {
                rule([&] { gTaskBook_DeleteTarget(db, f); });
                mTaskBooks_Changed << kTabTargets;
                tell([] {
                    ui::msgBox(QStringLiteral("The Target Position for this Task Book has been deleted.") + QLatin1Char('\n') +
                                   QStringLiteral("Please go to the Target Positions tab and re-order your target priorities."),
                               ui::OKOnly, QString());
                });
            } catch (const eng::RaisedError& e) {
                tell([number = e.number()] {
                    gError_Handler(number, gsCertifications_Caption + QStringLiteral(".m_grdtPersons_taskbooks_DeleteTargetPos_Error"));
                });
            }
        }
        // The rest is for open task books: a newly certified one gets neither a trainee
        // qualification nor a target position.
        return;
    }
    // A task book certified earlier and now edited again ends here, with no dependent row written.
    if (!f.certifier.isEmpty())
        return;
    bool qualified = false;
    try {
        // Checked again although answersBeforeWrite did so, now within the unit and with its
        // failure told. A qualified person gets the warning and the method ends, with no trainee
        // qualification and no target position added.
        qualified = gbTaskBook_AlreadyQualified(db, f, rt::Clock::today());
        if (qualified) {
            tell([] {
                gSound_Beep(1);
                ui::msgBox(QStringLiteral("This Person is already 'Qualified' for this Task Book Position.") + gsCrLf(2) +
                               QStringLiteral("The Task Book for this qualification cannot be issued."),
                           ui::OKOnly | ui::Exclamation, QStringLiteral("Qualification Status Check -- Warning"));
            });
            return;
        }
    } catch (const eng::RaisedError&) {
        // After a failed check the method goes on with qualified still false, so the trainee
        // qualification and the wanted target position are still written.
        mTaskBooks_FailedInUnit("m_grdtPersons_taskbooks_CurrencyCheck_pq",
                                QStringLiteral("Unable to confirm 'Qualification' status for this Task Book Position."),
                                QStringLiteral("Qualification Status Check -- Error"));
    }
    try {
        rule([&] {
            // The rule calls its last argument when it has an expired qualification to change to
            // TRN. The callback queues the notice, since the rule's transaction is open at that
            // moment.
            gTaskBook_MakeTrainee(db, f, gsUser_Id, rt::Clock::now(), [&tell] {
                tell([] {
                    ui::msgBox(QStringLiteral("Expired Job Qualification will be changed to 'TRN'"), ui::OKOnly | ui::Information,
                               QStringLiteral("Zefra"));
                });
            });
        });
        mTaskBooks_Changed << kTabQuals;
    } catch (const eng::RaisedError&) {
        mTaskBooks_FailedInUnit("m_grdtPersons_taskbooks_Cr8_pq_TRN", QStringLiteral("Unable to Create Qualification 'TRN' Entry for this 'Task Book'."),
                                QStringLiteral("Create Qualification 'TRN' Entry -- Error"));
    }
    try {
        // This check reads and writes nothing, so it needs no part of its own to undo. One other
        // risk type is enough for the notice.
        if (giTaskBook_OtherRiskTypes(db, f) >= 1) {
            tell([] {
                gSound_Beep(1);
                ui::msgBox(QStringLiteral("Other 'Risk Areas' exist for this Task Book 'Position'."), ui::OKOnly | ui::Information,
                           QStringLiteral("Other 'Risk Areas' for Task Book 'Position' Check"));
            });
        }
    } catch (const eng::RaisedError&) {
        mTaskBooks_FailedInUnit("m_grdtPersons_taskbooks_OtherRiskAreasCheck_pq",
                                QStringLiteral("Unable to confirm if other 'Risk Areas' exist for this Task Book 'Position'."),
                                QStringLiteral("Other 'Risk Areas' for Task Book 'Position' Check -- Error"));
    }
    // False stands for a No, and equally for a question that was not put or could not be decided.
    if (!a.addTarget)
        return;
    try {
        rule([&] {
            // Wanted when none stood; another workstation may have made it since.
            if (!gbTaskBook_TargetExists(db, f))
                gTaskBook_AddTarget(db, f, gsUser_Id, rt::Clock::now());
        });
        mTaskBooks_Changed << kTabTargets;
        tell([] {
            ui::msgBox(QStringLiteral("A target position has been created for this book.") + QLatin1Char('\n') +
                           QStringLiteral("Please go to the Target Positions tab and enter ") + QLatin1Char('\n') +
                           QStringLiteral("a priority for this taskbook."),
                       ui::OKOnly, QString());
        });
    } catch (const eng::RaisedError&) {
        mTaskBooks_FailedInUnit("m_grdtPersons_taskbooks_MakeTargetPos", QStringLiteral("Problem creating Target Position for the new TaskBook"),
                                QStringLiteral("Certification - TaskBooks -- Error"));
    }
}

// After the task book's unit committed: the tabs its rules changed read their rows anew, and what
// the rules have to tell is told, in their order.
void TaskBooksTab::mTaskBooks_AfterUpdate()
{
    // Both lists are taken out of their members before the loops start, because a requery or an
    // open message box may let other work of this tab run and change the members meanwhile. The
    // tabs are read first, so they are up to date when a message sends the user there.
    for (CertificationsTabIndex tab : std::exchange(mTaskBooks_Changed, {}))
        mWorkspace.requery(tab);
    for (const std::function<void()>& told : std::exchange(mTaskBooks_Told, {}))
        told();
}

// A confirmed delete: the target position is offered first; then the task book, its trainee
// qualification and (when wanted) the target position go in one transaction, so a failure leaves
// all three, by statements (the grid's own delete is not needed); false when it failed (reported).
bool TaskBooksTab::mbTaskBooks_Delete()
{
    // The key is read from the current row before anything is deleted; once the row is gone there
    // would be nothing left to name its qualification and target position by.
    TaskBookFacts f;
    ui::RecordGrid* g = grdtPersons_taskbooks;
    f.personId = g->column(kTbkColPersonId)->value().toString();
    f.jobCode = g->column(kTbkColQual)->value().toString();
    f.jobRiskType = g->column(kTbkColRisk)->value().toString();
    bool withTarget = false;
    try {
        // A task book changed elsewhere is refused before its target is asked about.
        datPersons_taskbooks->recordset().checkUnchanged();
        // Asked before the transaction opens, so that it does not stay open while the box waits
        // for an answer. The box appears when a target position exists; otherwise withTarget is
        // false.
        withTarget = gbTaskBook_TargetExists(gdbApplication, f) &&
                     ui::msgBox(QStringLiteral("Do you want to delete the associated Target Position?"), ui::YesNo,
                                QStringLiteral("Certification - TaskBooks")) == ui::Yes;
        // The task book goes only as it was read; a conflict is reported as the path that asked
        // reports it.
        eng::Transaction tx(gdbApplication.workspace());
        // The second check covers the time the question was on screen, in which another
        // workstation may have changed the task book. Inside the transaction, it stands directly
        // before the delete.
        datPersons_taskbooks->recordset().checkUnchanged();
        gTaskBook_Delete(gdbApplication, f, withTarget);
        // The stamp is written through a unit inside the same transaction and before its commit,
        // so a failure to stamp takes the delete back as well.
        ui::WriteUnit unit(gdbApplication);
        mWorkspace.stampQualsUpdated(unit);
        tx.commit();
    } catch (const eng::RaisedError& e) {
        // A conflict leaves through the throw and can come from either check. Other errors are
        // told here as this rule's failure and end in false, with the transaction not committed.
        if (e.number() == eng::err::WriteConflict)
            throw;
        mTaskBook_Failed(e, "m_grdtPersons_taskbooks_DeleteQualification",
                         QStringLiteral("Problem Deleting Qualification related to TaskBook deletion"),
                         QStringLiteral("Certification - TaskBooks -- Error"));
        return false;
    }
    // Both tabs are read again whatever was answered about the target position.
    for (CertificationsTabIndex tab : {kTabQuals, kTabTargets})
        mWorkspace.requery(tab);
    if (withTarget)
        ui::msgBox(QStringLiteral("The Target Position for this Task Book has been deleted.") + QLatin1Char('\n') +
                       QStringLiteral("Please go to the Target Positions tab and re-order your target priorities."),
                   ui::OKOnly, QString());
    // The row was deleted by statements behind the grid's back, so the grid shows it until this
    // refresh. A failed refresh is reported but the result stays true, since the delete has been
    // committed by then.
    try {
        datPersons_taskbooks->refresh();
    } catch (const eng::RaisedError& e) {
        mWorkspace.reportError(datPersons_taskbooks, e.number());
    }
    return true; // the grid's after-delete shows the stamp
}

} // namespace zefra
