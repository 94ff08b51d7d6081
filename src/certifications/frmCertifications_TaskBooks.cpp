// The task books tab: a person's training for a position, and what each save or delete of a task
// book does to the person's qualifications and target positions.
#include "certifications/frmCertifications.h"

#include "certifications/TabRules.h"
#include "certifications/TaskBookService.h"
#include "foundation/AppDatabase.h"
#include "foundation/DateValidation.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/Globals.h"
#include "foundation/RecordMenus.h"
#include "foundation/RecordValidation.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/Format.h"
#include "platform/ui/ColumnSort.h"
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

using forms::control;
using S = frmCertifications;

const QString kRecalcTitle = QStringLiteral("Recalculate Task Book 'Expires' Date");

QList<forms::Control> taskBookControls()
{
    const QString date = QStringLiteral("##/##/####");
    const QString shown = QStringLiteral("mm/dd/yyyy");
    return {
        control(&S::datPersons_taskbooks, {.name = "datPersons_taskbooks", .table = "tbl_zefra_persons_taskbooks"}),
        control(&S::datIssuers, {.name = "datIssuers", .table = "tbl_zefra_issuers"}),
        control(&S::ddtIssuers, {.name = "ddtIssuers", .data = "datIssuers",
                                 .columns = {{.caption = "issuer_name", .field = "issuer_name", .width = 2500}},
                                 .listField = "issuer_name"}),
        control(&S::grdtPersons_taskbooks,
                {.name = "grdtPersons_taskbooks", .at = {60, 60, S::kTabPageWidth, 4300}, .parent = "fraTab_TaskBooks", .data = "datPersons_taskbooks",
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

QDate dayOf(const QVariant& v)
{
    const auto when = rt::toDateTime(v);
    return when ? when->date() : QDate();
}

} // namespace

void frmCertifications::mTaskBooks_Build()
{
    forms::build(this, taskBookControls());
    // The active issuers: no inactive date, or one on or after the day of loading.
    datIssuers->setRecordSource(eng::SqlFragment("SELECT * FROM tbl_zefra_issuers WHERE issuer_inactive_date IS NULL OR "
                                                 "date(issuer_inactive_date) >= date(?) ORDER BY issuer_name",
                                                 {rt::Clock::today()}));
    ui::RecordGrid* g = grdtPersons_taskbooks;
    mTaskBooks = &addPair(datPersons_taskbooks, g);
    mTaskBooks->msAuditPrefix = QStringLiteral("ptas");
    // A certified task book and the qualification it converts are written as one unit; what asks
    // follows once it has committed (writeCommitted).
    datPersons_taskbooks->setWriteInTransaction(true);
    mTaskBooks->miFirstEditableCol = kTbkColQual;
    TabSlot& slot = mTabs[kTabTaskBooks];
    slot.pair = mTaskBooks;
    slot.sort = new ui::ColumnSort(g, datPersons_taskbooks, mSortMenu);
    slot.sort->onError = [this](const eng::RaisedError& e) { mError_ByControl(datPersons_taskbooks, e); };
    slot.table = QStringLiteral("tbl_zefra_persons_taskbooks");
    slot.personColumn = QStringLiteral("ptas_person_id");
    slot.keys = {{kTbkColQual, QStringLiteral("ptas_job_code")}, {kTbkColRisk, QStringLiteral("ptas_job_risk_type")}};

    g->setCaption(slot.caption);
    for (int c : {int(kTbkColPersonId), 11, 12, 13, 14})
        g->column(c)->setVisible(false);
    for (int c : {int(kTbkColQual), int(kTbkColIssuer), int(kTbkColCertifier)})
        g->column(c)->setAutoDropDown(true);
    for (int c : {int(kTbkColQual), int(kTbkColRisk), int(kTbkColIssuer), int(kTbkColCertifier)})
        g->column(c)->setDataWidth(255);
    g->setUnboundColumnFetch([this](int, const eng::Bookmark& bm, int col, QVariant& value) {
        if (col != kTbkColDescription)
            return;
        try {
            const QString code = grdtPersons_taskbooks->column(kTbkColQual)->cellText(bm);
            const QString risk = grdtPersons_taskbooks->column(kTbkColRisk)->cellText(bm);
            value = code.isEmpty() || risk.isEmpty() ? QVariant() : QVariant(mJobTitle(code, risk));
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), gsCertifications_Caption + QStringLiteral(".grdtPersons_taskbooks_UnboundColumnFetch_Error"));
        }
    });
    g->setCellStyleFetch([this](int, const eng::Bookmark& bm, int col, ui::GridStyle& style) {
        if (col != kTbkColExpires)
            return;
        const auto expires = rt::toDateTime(grdtPersons_taskbooks->column(kTbkColExpires)->cellValue(bm));
        const bool completed = rt::toDateTime(grdtPersons_taskbooks->column(kTbkColCompleted)->cellValue(bm)).has_value();
        const std::optional<QDate> day = expires ? std::optional<QDate>(expires->date()) : std::nullopt;
        switch (gTaskBook_Expiry(day, completed, rt::Clock::today(), mdPtas_Expire_Warn_mm)) {
        case TaskBookExpiry::Completed: style.backColor = QColor(0xFF, 0xFF, 0xFF); break;
        case TaskBookExpiry::Warning: style.backColor = QColor(0xFF, 0xFF, 0x00); break;
        case TaskBookExpiry::Expired: style.backColor = QColor(0xFF, 0x00, 0x00); break;
        case TaskBookExpiry::None: break;
        }
    });

    mnuPtasInitiatedDate = gMenu_Make(this, "mnuPtasInitiatedDate", QStringLiteral("ptas_initiated_date"));
    mnuPtasInitiatedDate->addAction(gAction_Make(mnuPtasInitiatedDate, "mnuPtasInitiatedDate_Cancel", QStringLiteral("&Cancel")));
    mnuPtasInitiatedDate->addSeparator();
    QAction* select = gAction_Make(mnuPtasInitiatedDate, "mnuPtasInitiatedDate_Select", QStringLiteral("&Select Initiated Date"));
    mnuPtasInitiatedDate->addAction(select);
    mnuPtasInitiatedDate->addSeparator();
    QAction* recalc = gAction_Make(mnuPtasInitiatedDate, "mnuPtasInitiatedDate_Recalc_PtasExpirationDate",
                                   QStringLiteral("&Recalculate Expires Date"));
    mnuPtasInitiatedDate->addAction(recalc);
    mnuPtasExpirationDate = gMenu_Make(this, "mnuPtasExpirationDate", QStringLiteral("ptas_expiration_date"));
    mnuPtasExpirationDate->addAction(gAction_Make(mnuPtasExpirationDate, "mnuPtasExpirationDate_Cancel", QStringLiteral("&Cancel")));
    mnuPtasExpirationDate->addSeparator();
    QAction* recalc2 = gAction_Make(mnuPtasExpirationDate, "mnuPtasExpirationDate_Recalc", QStringLiteral("&Recalculate Expires Date"));
    mnuPtasExpirationDate->addAction(recalc2);
    connect(select, &QAction::triggered, this, [this] {
        mEditCell_InDatePanel(*mTaskBooks, grdtPersons_taskbooks->column(kTbkColInitiated));
    });
    connect(recalc, &QAction::triggered, this, [this] { mRecalc_ptas_expiration_date(); });
    connect(recalc2, &QAction::triggered, this, [this] { mRecalc_ptas_expiration_date(); });

    connect(g, &ui::RecordGrid::rowColChange, this, [this](const eng::Bookmark&, int) { mTab_RowColChange(*mTaskBooks); });
    connect(g, &ui::RecordGrid::mouseDown, this, [this](int button, int, int x, int y) {
        int col = -1;
        bool current = false;
        const bool onRow = mbTab_MouseCell(grdtPersons_taskbooks, button, x, y, col, current);
        QMenu* popup = nullptr;
        if (onRow && current) {
            if (col == kTbkColInitiated)
                popup = mnuPtasInitiatedDate;
            else if (col == kTbkColExpires)
                popup = mnuPtasExpirationDate;
            else if (col == kTbkColQual || col == kTbkColRisk || col == kTbkColDescription)
                popup = mnuDescription;
            else if (col == kTbkColCompleted || col == kTbkColCertification)
                mEditCell_InDatePanel(*mTaskBooks, grdtPersons_taskbooks->column(col));
        } else if (onRow) {
            if (col == kTbkColDescription)
                popup = mnuDescription;
            else if (col == kTbkColExpires)
                popup = mnuPtasExpirationDate;
        }
        if (popup)
            gGrid_PopupMenu(this, grdtPersons_taskbooks, popup);
        // The right press lets one column check pass only while its own action runs.
        if (button == 2)
            mbSkipNextColumnCheck = false;
    });
    connect(g, &ui::RecordGrid::buttonClick, this, [this](int col) { mTab_EditComments(*mTaskBooks, col, kTbkColComments); });
    connect(datPersons_taskbooks, &ui::DataControl::writeCommitted, this, [this] { mTaskBooks_AfterUpdate(); });
    connect(g, &ui::RecordGrid::afterDelete, this, [this] { m_grdt_AfterDelete(*mTaskBooks); });
}

void frmCertifications::mObtain_Persons_taskbooks(bool vbProcessError, bool vbClear)
{
    mObtain_Tab(kTabTaskBooks, vbProcessError, vbClear, "mObtain_Persons_taskbooks");
}

bool frmCertifications::mbPersons_taskbooks_IsValid(int Sel)
{
    ui::RecordGrid* g = grdtPersons_taskbooks;
    return mbTab_Check(*mTaskBooks, "mbPersons_taskbooks_IsValid", [&] {
        TaskBookEntry row;
        row.qual = g->column(kTbkColQual)->text();
        row.risk = g->column(kTbkColRisk)->text();
        row.initiated = g->column(kTbkColInitiated)->text();
        row.expires = g->column(kTbkColExpires)->text();
        row.issuer = g->column(kTbkColIssuer)->text();
        row.completed = g->column(kTbkColCompleted)->text();
        row.certifier = g->column(kTbkColCertifier)->text();
        row.certification = g->column(kTbkColCertification)->text();
        TaskBookLists lists;
        lists.qualExists = [this](const QString& q) { return gbPickList_Contains(datJobs_skills, QStringLiteral("job_code"), q); };
        lists.positionExists = [this](const QString& q, const QString& r) {
            return gbPickList_ContainsPair(datJobs_skills, QStringLiteral("job_code"), q, QStringLiteral("job_risk_type"), r);
        };
        lists.issuerListed = [this](const QString& name) { return mbListedExactly(datIssuers, QStringLiteral("issuer_name"), name); };
        lists.certifierListed = [this](const QString& name) { return mbCertifierListed(name); };
        return gTaskBook_Check(row, Sel, lists);
    });
}

void frmCertifications::mRecalc_ptas_expiration_date()
{
    // A recalculation changes the row: not for a read-only user.
    if (mbReadOnly())
        return;
    ui::RecordGrid* g = grdtPersons_taskbooks;
    try {
        const QString initiated = g->column(kTbkColInitiated)->text();
        const QString dateMessage = gsDate_Validate(initiated, false);
        auto refuse = [](const QString& text) {
            gSound_Beep(1);
            ui::msgBox(text, ui::OKOnly | ui::Exclamation, kRecalcTitle);
        };
        if (!dateMessage.isEmpty()) {
            refuse(QStringLiteral("The Task Book 'Expires' Date cannot be recalculated because: ") + gsCrLf(2) + dateMessage);
            return;
        }
        const QVariant duration = gdbApplication.lookup(
            eng::SqlFragment("SELECT PT_Value FROM tbl_zefra_parameters WHERE PT_Key = ?", {QStringLiteral("ptas--duration_mm")}));
        const std::optional<QDate> expires =
            gdTaskBook_Expires(rt::parseDate(initiated.trimmed()).value_or(QDate()), duration.isNull() ? QString() : duration.toString());
        if (!expires) {
            refuse(QStringLiteral("The Task Book 'Expires' Date cannot be recalculated because the ") +
                   QStringLiteral("tbl_zefra_parameters 'ptas--duration_mm' value either could not be ") +
                   QStringLiteral("found or the value found is not numeric."));
            return;
        }
        g->rowEdit()->setCellText(kTbkColExpires, rt::formatDate(*expires, QStringLiteral("mm/dd/yyyy")));
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), gsCertifications_Caption + QStringLiteral(".mRecalc_ptas_expiration_date_Error"));
    }
}

// Before a task book is written: a certification must be complete and in order; whether this save
// certifies it is decided here, against the row as stored.
ui::Answer frmCertifications::mTaskBooks_BeforeColUpdate(int col)
{
    static const QHash<QString, int> selectors{{QStringLiteral("ptas_job_code"), kTbkCheckQual},
                                               {QStringLiteral("ptas_job_risk_type"), kTbkCheckRisk},
                                               {QStringLiteral("ptas_initiated_date"), kTbkCheckInitiated},
                                               {QStringLiteral("ptas_completed_date"), kTbkCheckCompleted},
                                               {QStringLiteral("ptas_issuer"), kTbkCheckIssuer},
                                               {QStringLiteral("ptas_certifier"), kTbkCheckCertifier},
                                               {QStringLiteral("ptas_expiration_date"), kTbkCheckExpires},
                                               {QStringLiteral("ptas_certification_date"), kTbkCheckCertification}};
    return mTab_ColumnCheck(*mTaskBooks, col, selectors);
}

// Enter in a position column shows its description, in the initiated date its expiration.
void frmCertifications::mTaskBooks_KeyDown(int keyCode)
{
    if (mbReadOnly() || (keyCode != Qt::Key_Return && keyCode != Qt::Key_Enter))
        return;
    const int col = grdtPersons_taskbooks->col();
    if (col == kTbkColQual || col == kTbkColRisk)
        mDescription_Refresh(kTabTaskBooks);
    else if (col == kTbkColInitiated)
        mRecalc_ptas_expiration_date();
}

ui::Answer frmCertifications::mTaskBooks_BeforeUpdate()
{
    ui::RecordGrid* g = grdtPersons_taskbooks;
    for (int c : {int(kTbkColCertification), int(kTbkColCompleted)}) {
        if (g->column(c)->text() == u"  /  /    ")
            g->rowEdit()->setCellText(c, QString());
    }
    TaskBookEntry row;
    row.completed = g->column(kTbkColCompleted)->text();
    row.certifier = g->column(kTbkColCertifier)->text();
    row.certification = g->column(kTbkColCertification)->text();
    const Certification verdict = gTaskBook_Certification(row);
    if (verdict != Certification::Ok) {
        ui::msgBox(gsTaskBook_CertificationMessage(verdict), ui::OKOnly, QString());
        mbTaskBooks_NewlyCertified = false;
        return ui::Answer::Cancel;
    }
    QString stored;
    if (!gbRecord_IsAdding(datPersons_taskbooks, g) && datPersons_taskbooks->hasRecordset() && !datPersons_taskbooks->eof())
        stored = datPersons_taskbooks->recordset().value(QStringLiteral("ptas_certifier")).toString();
    mbTaskBooks_NewlyCertified = !row.certifier.isEmpty() && stored.isEmpty();
    return ui::Answer::GoOn;
}

void frmCertifications::mTaskBook_Failed(const eng::RaisedError& e, const char* procedure, const QString& message, const QString& title)
{
    gError_Handler(e, gsCertifications_Caption + QLatin1Char('.') + QLatin1String(procedure) + QStringLiteral("_Error"));
    gSound_Beep(1);
    ui::msgBox(message, ui::OKOnly | ui::Exclamation, title);
}

TaskBookFacts frmCertifications::mTaskBooks_WrittenFacts() const
{
    TaskBookFacts f;
    ui::RecordGrid* g = grdtPersons_taskbooks;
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

// The task book is written, its unit still open: a newly certified one turns the person's trainee
// qualification into the qualified one in it. Nothing here asks: a qualification to add is asked for
// after the unit. The task book stays written whatever the rule meets; its failure is told then.
void frmCertifications::mTaskBooks_CertifyInUnit(ui::WriteUnit& unit)
{
    mTaskBooks_CertifiedInUnit.reset();
    mTaskBooks_CertifyFailure = nullptr;
    if (!mbTaskBooks_NewlyCertified)
        return;
    try {
        const TaskBookFacts f = mTaskBooks_WrittenFacts();
        const std::optional<QVariant> period = mJobCertPeriod(f.jobCode, f.jobRiskType);
        mTaskBooks_CertifiedInUnit = gTaskBook_Certify(unit.database(), f, period ? period->toInt() : 0, gsUser_Id, rt::Clock::now(), {});
    } catch (const eng::RaisedError&) {
        mTaskBooks_CertifyFailure = std::current_exception();
    }
}

// After a task book is written: an open one keeps a trainee qualification and offers a target
// position; a newly certified one qualifies the person and offers to drop the target position.
void frmCertifications::mTaskBooks_AfterUpdate()
{
    TaskBookFacts f;
    QString certifier;
    try {
        f = mTaskBooks_WrittenFacts();
        certifier = f.certifier;
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), gsCertifications_Caption + QStringLiteral(".grdtPersons_taskbooks_AfterUpdate_Error"));
        mUpdate_p_quals_updated();
        return;
    }
    const QString title = QStringLiteral("Certification - TaskBooks");
    auto requery = [this](ui::DataControl* dat) {
        try {
            dat->refresh();
        } catch (const eng::RaisedError& e) {
            mError_ByControl(dat, e.number());
        }
    };
    auto offerTargetDelete = [&] {
        try {
            if (!gbTaskBook_TargetExists(gdbApplication, f))
                return;
            if (ui::msgBox(QStringLiteral("Do you want to delete the associated Target Position?"), ui::YesNo, title) != ui::Yes)
                return;
            gTaskBook_DeleteTarget(gdbApplication, f);
            requery(datPersons_Targets);
            ui::msgBox(QStringLiteral("The Target Position for this Task Book has been deleted.") + QLatin1Char('\n') +
                           QStringLiteral("Please go to the Target Positions tab and re-order your target priorities."),
                       ui::OKOnly, QString());
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), gsCertifications_Caption + QStringLiteral(".m_grdtPersons_taskbooks_DeleteTargetPos_Error"));
        }
    };

    if (mbTaskBooks_NewlyCertified) {
        try {
            if (const std::exception_ptr failed = std::exchange(mTaskBooks_CertifyFailure, nullptr))
                std::rethrow_exception(failed);
            // Neither trainee nor qualified in the unit: the qualification is added once asked for.
            const std::optional<CertifyOutcome> inUnit = std::exchange(mTaskBooks_CertifiedInUnit, std::nullopt);
            if (!inUnit || *inUnit == CertifyOutcome::Declined) {
                const std::optional<QVariant> period = mJobCertPeriod(f.jobCode, f.jobRiskType);
                gTaskBook_Certify(gdbApplication, f, period ? period->toInt() : 0, gsUser_Id, rt::Clock::now(), [] {
                    return ui::msgBox(QStringLiteral("Your Qualification Effective and Expiration dates will be updated"), ui::OKCancel,
                                      QString()) == ui::OK;
                });
            }
            requery(datPersons_Quals);
        } catch (const eng::RaisedError& e) {
            mTaskBook_Failed(e, "m_grdtPersons_taskbooks_CertifiedUpdate_pq",
                             QStringLiteral("Unable to Update the 'Qualification' Certification this 'Task Book'."),
                             QStringLiteral("Update Persons' Qualification Certification -- Error"));
        }
        offerTargetDelete();
    } else if (certifier.isEmpty()) {
        bool qualified = false;
        try {
            qualified = gbTaskBook_AlreadyQualified(gdbApplication, f, rt::Clock::today());
            if (qualified) {
                gSound_Beep(1);
                ui::msgBox(QStringLiteral("This Person is already 'Qualified' for this Task Book Position.") + gsCrLf(2) +
                               QStringLiteral("The Task Book for this qualification cannot be issued."),
                           ui::OKOnly | ui::Exclamation, QStringLiteral("Qualification Status Check -- Warning"));
            }
        } catch (const eng::RaisedError& e) {
            mTaskBook_Failed(e, "m_grdtPersons_taskbooks_CurrencyCheck_pq",
                             QStringLiteral("Unable to confirm 'Qualification' status for this Task Book Position."),
                             QStringLiteral("Qualification Status Check -- Error"));
        }
        if (!qualified) {
            try {
                gTaskBook_MakeTrainee(gdbApplication, f, gsUser_Id, rt::Clock::now(), [] {
                    ui::msgBox(QStringLiteral("Expired Job Qualification will be changed to 'TRN'"), ui::OKOnly | ui::Information,
                               QStringLiteral("Zefra"));
                });
                requery(datPersons_Quals);
            } catch (const eng::RaisedError& e) {
                mTaskBook_Failed(e, "m_grdtPersons_taskbooks_Cr8_pq_TRN",
                                 QStringLiteral("Unable to Create Qualification 'TRN' Entry for this 'Task Book'."),
                                 QStringLiteral("Create Qualification 'TRN' Entry -- Error"));
            }
            try {
                if (giTaskBook_OtherRiskTypes(gdbApplication, f) >= 1) {
                    gSound_Beep(1);
                    ui::msgBox(QStringLiteral("Other 'Risk Areas' exist for this Task Book 'Position'."), ui::OKOnly | ui::Information,
                               QStringLiteral("Other 'Risk Areas' for Task Book 'Position' Check"));
                }
            } catch (const eng::RaisedError& e) {
                mTaskBook_Failed(e, "m_grdtPersons_taskbooks_OtherRiskAreasCheck_pq",
                                 QStringLiteral("Unable to confirm if other 'Risk Areas' exist for this Task Book 'Position'."),
                                 QStringLiteral("Other 'Risk Areas' for Task Book 'Position' Check -- Error"));
            }
            try {
                if (!gbTaskBook_TargetExists(gdbApplication, f) &&
                    ui::msgBox(QStringLiteral("A target position does not exist for this task book. ") + QLatin1Char('\n') +
                                   QStringLiteral("Do you want to create one?"),
                               ui::YesNo, QString()) == ui::Yes) {
                    gTaskBook_AddTarget(gdbApplication, f, gsUser_Id, rt::Clock::now());
                    requery(datPersons_Targets);
                    ui::msgBox(QStringLiteral("A target position has been created for this book.") + QLatin1Char('\n') +
                                   QStringLiteral("Please go to the Target Positions tab and enter ") + QLatin1Char('\n') +
                                   QStringLiteral("a priority for this taskbook."),
                               ui::OKOnly, QString());
                }
            } catch (const eng::RaisedError& e) {
                mTaskBook_Failed(e, "m_grdtPersons_taskbooks_MakeTargetPos",
                                 QStringLiteral("Problem creating Target Position for the new TaskBook"),
                                 QStringLiteral("Certification - TaskBooks -- Error"));
            }
        }
    }
    mUpdate_p_quals_updated();
}

// A confirmed delete: the target position is offered first; then the task book, its trainee
// qualification and (when wanted) the target position go in one transaction, so a failure leaves
// all three, by statements (the grid's own delete is not needed); false when it failed (reported).
bool frmCertifications::mbTaskBooks_Delete()
{
    TaskBookFacts f;
    ui::RecordGrid* g = grdtPersons_taskbooks;
    f.personId = g->column(kTbkColPersonId)->value().toString();
    f.jobCode = g->column(kTbkColQual)->value().toString();
    f.jobRiskType = g->column(kTbkColRisk)->value().toString();
    bool withTarget = false;
    try {
        withTarget = gbTaskBook_TargetExists(gdbApplication, f) &&
                     ui::msgBox(QStringLiteral("Do you want to delete the associated Target Position?"), ui::YesNo,
                                QStringLiteral("Certification - TaskBooks")) == ui::Yes;
        // The task book goes only as it was read; a conflict is reported as the path that asked
        // reports it.
        eng::Transaction tx(gdbApplication.workspace());
        datPersons_taskbooks->recordset().checkUnchanged();
        gTaskBook_Delete(gdbApplication, f, withTarget);
        tx.commit();
    } catch (const eng::RaisedError& e) {
        if (e.number() == eng::err::WriteConflict)
            throw;
        mTaskBook_Failed(e, "m_grdtPersons_taskbooks_DeleteQualification",
                         QStringLiteral("Problem Deleting Qualification related to TaskBook deletion"),
                         QStringLiteral("Certification - TaskBooks -- Error"));
        return false;
    }
    for (ui::DataControl* dat : {datPersons_Quals, datPersons_Targets}) {
        try {
            dat->refresh();
        } catch (const eng::RaisedError& e) {
            mError_ByControl(dat, e.number());
        }
    }
    if (withTarget)
        ui::msgBox(QStringLiteral("The Target Position for this Task Book has been deleted.") + QLatin1Char('\n') +
                       QStringLiteral("Please go to the Target Positions tab and re-order your target priorities."),
                   ui::OKOnly, QString());
    try {
        datPersons_taskbooks->refresh();
    } catch (const eng::RaisedError& e) {
        mError_ByControl(datPersons_taskbooks, e.number());
    }
    return true; // the grid's after-delete stamps the person
}

} // namespace zefra
