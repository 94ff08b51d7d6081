// The Qualifications tab of the certifications workspace.
#include "certifications/frmCertifications_Quals.h"

#include "certifications/QualRules.h"
#include "foundation/ErrorReporting.h"
#include "foundation/RecordMenus.h"
#include "foundation/RecordScreen.h"
#include "foundation/RecordValidation.h"
#include "foundation/Sound.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/EngineError.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

#include <QAction>
#include <QColor>
#include <QMenu>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;
namespace rt = platform::runtime;

namespace {

using T = QualificationsTab;

// The order here fixes the column numbers: the kQualCol constants and the literal numbers in
// build() index the grid by position, so a column inserted or moved shifts them. Counting from 0,
// Type is 1, Description 4, Comments 10 and the created and modified fields 11 to 14. Description
// has no field; its text comes from the fetch set up in build().
QList<forms::Column> qualColumns()
{
    // Only the two date columns take this mask. mbKeyFree() treats a key cell with an edit mask as
    // a possible date, and none of this tab's key columns has one, so they are compared as text.
    const QString date = QStringLiteral("##/##/####");
    return {
        {.caption = "pq_person_id", .field = "pq_person_id", .width = 1900},
        {.caption = "*Type", .field = "pq_qual_type", .width = 700, .dropDown = "ddtQual_Types"},
        {.caption = "*Qual", .field = "pq_qual_code", .width = 900, .dropDown = "ddtJobs_skills", .copy = true},
        {.caption = "*Risk", .field = "pq_qual_risk_type", .width = 700, .copy = true},
        {.caption = "Description", .width = 3200, .locked = true, .copy = true},
        {.caption = "*Effective", .field = "pq_effective_date", .width = 1100, .mask = date, .copy = true},
        {.caption = "*Expires", .field = "pq_expiration_date", .width = 1100, .mask = date, .copy = true},
        {.caption = "Certifier", .field = "pq_certifier", .width = 2725, .dropDown = "ddtCertifiers", .copy = true},
        {.caption = "Qual Level", .field = "pq_qualification_level", .width = 1100, .dropDown = "ddtStandards_picklist", .copy = true},
        {.caption = "PP", .field = "pq_preferrred_position", .width = 400, .copy = true},
        {.caption = "Comments", .field = "pq_comments", .width = 2200, .button = true, .copy = true},
        {.caption = "pq_created_by", .field = "pq_created_by", .width = 1900},
        {.caption = "pq_modified_date", .field = "pq_modified_date", .width = 1900},
        {.caption = "pq_modified_by", .field = "pq_modified_by", .width = 1900},
        {.caption = "pq_created_date", .field = "pq_created_date", .width = 1900},
    };
}

// The action is returned so that the caller can connect it. The Cancel items drop it: nothing is
// connected to them, so choosing one runs no command of the tab.
QAction* popupItem(QMenu* m, const char* name, const QString& caption)
{
    QAction* a = gAction_Make(m, name, caption);
    m->addAction(a);
    return a;
}

// The row as the grid shows it, its cells as typed.
QualEntry shownRow(ui::RecordGrid* g)
{
    QualEntry row;
    row.type = g->column(kQualColType)->text();
    row.qual = g->column(kQualColQual)->text();
    row.risk = g->column(kQualColRisk)->text();
    // Both dates stay text in the entry; the recalculation parses the effective date itself.
    row.effective = g->column(kQualColEffective)->text();
    row.expires = g->column(kQualColExpires)->text();
    row.certifier = g->column(kQualColCertifier)->text();
    row.level = g->column(kQualColLevel)->text();
    return row;
}

} // namespace

// The three key columns handed to the base are what mbKeyFree() looks for among the person's rows
// and what keepKey() remembers. A second row with the same type and qual but another risk type is
// a different key; one with the same three values is refused.
QualificationsTab::QualificationsTab(CertificationsWorkspace& workspace)
    : CertificationsTab(workspace, kTabQuals, QStringLiteral("Qualifications"), QStringLiteral("tbl_zefra_persons_quals"),
                        QStringLiteral("pq_person_id"),
                        {{kQualColType, QStringLiteral("pq_qual_type")},
                         {kQualColRisk, QStringLiteral("pq_qual_risk_type")},
                         {kQualColQual, QStringLiteral("pq_qual_code")}})
{
}

// The two pick lists read a fixed select, while datPersons_Quals starts without one: its rows
// depend on the person, so obtain() supplies the query. The parts are tied by name, so renaming a
// control means changing the strings that refer to it, here and in qualColumns().
QList<forms::Control> QualificationsTab::controls()
{
    return {
        control(&T::datPersons_Quals, {.name = "datPersons_Quals", .table = "tbl_zefra_persons_quals"}),
        control(&T::datQual_types, {.name = "datQual_types", .table = "tbl_zefra_qual_types",
                                    .source = eng::SqlFragment("SELECT * FROM tbl_zefra_qual_types")}),
        control(&T::datStandards_picklist, {.name = "datStandards_picklist", .table = "tbl_zefra_standards_picklist",
                                            .source = eng::SqlFragment("SELECT * FROM tbl_zefra_standards_picklist")}),
        control(&T::ddtQual_Types, {.name = "ddtQual_Types", .data = "datQual_types",
                                    .columns = {{.caption = "Type", .field = "qual_type", .width = 700},
                                                {.caption = "Description", .field = "qual_type_description", .width = 2500}},
                                    .listField = "qual_type"}),
        control(&T::ddtStandards_picklist, {.name = "ddtStandards_picklist", .data = "datStandards_picklist",
                                            .columns = {{.caption = "standard_name", .field = "standard_name", .width = 2000}},
                                            .listField = "standard_name"}),
        control(&T::grdtPersons_Quals, {.name = "grdtPersons_Quals", .at = {60, 60, kCertificationsPageWidth, 4300}, .parent = "fraTab_Quals",
                                        .data = "datPersons_Quals", .columns = qualColumns()}),
    };
}

// Must run after the controls have been made, since it works on their pointers at once. The
// connections come last because they need the menu actions created just before them.
void QualificationsTab::build()
{
    // Comes first because fetchPositionTitle() below reaches the grid through grid(), which reads
    // the pair that makePair() sets.
    makePair(datPersons_Quals, grdtPersons_Quals, QStringLiteral("pq"), kQualColType);
    ui::RecordGrid* g = grdtPersons_Quals;
    // Numbers 11 to 14 are the created and modified fields that end qualColumns(); a column added
    // before them means these numbers have to move too.
    for (int c : {int(kQualColPersonId), 11, 12, 13, 14})
        g->column(c)->setVisible(false);
    g->column(kQualColEffective)->setNumberFormat(QStringLiteral("mm/dd/yyyy"));
    g->column(kQualColExpires)->setNumberFormat(QStringLiteral("mm/dd/yyyy"));
    g->column(kQualColPP)->setDataWidth(1);
    // These are the same four columns that name a drop-down in qualColumns().
    for (int c : std::initializer_list<int>{kQualColType, kQualColQual, kQualColCertifier, kQualColLevel})
        g->column(c)->setAutoDropDown(true);

    fetchPositionTitle("grdtPersons_Quals_UnboundColumnFetch_Error", kQualColQual, kQualColRisk);
    g->fetches().setCellStyleFetch([this](int, const eng::Bookmark& bm, int col, ui::GridStyle& style) {
        if (col != kQualColExpires)
            return;
        // The date is read through the bookmark because the row being styled need not be the
        // current one. A cell that yields no date passes an empty day to gQual_Expiry().
        const auto when = rt::toDateTime(grdtPersons_Quals->column(kQualColExpires)->cellValue(bm));
        const std::optional<QDate> day = when ? std::optional<QDate>(when->date()) : std::nullopt;
        // The warning months are read from the member at each fetch, not copied into the lambda,
        // so a value given by setWarnMonths() after build() still counts.
        switch (gQual_Expiry(day, rt::Clock::today(), mdPq_Expire_Warn_mm)) {
        case Expiry::Expired: style.backColor = QColor(0xFF, 0x00, 0x00); break;
        case Expiry::Warning: style.backColor = QColor(0xFF, 0xFF, 0x00); break;
        case Expiry::None: break;
        }
    });
    // Columns other than PP get an empty tip, which clears whatever was there; for a negative row
    // the tip is left as it came.
    g->fetches().setCellTipFetch([](int row, const eng::Bookmark&, int col, QString& tip) {
        if (row >= 0)
            tip = col == kQualColPP ? QStringLiteral("Priority Position") : QString();
    });

    QWidget* w = window();
    mnuEffectiveDate = gMenu_Make(w, "mnuEffectiveDate", QStringLiteral("Effective Date"));
    popupItem(mnuEffectiveDate, "mnuEffectiveDate_Cancel", QStringLiteral("&Cancel"));
    mnuEffectiveDate->addSeparator();
    mnuEffectiveDate_Select = popupItem(mnuEffectiveDate, "mnuEffectiveDate_Select", QStringLiteral("&Select Effective Date"));
    mnuEffectiveDate->addSeparator();
    mnuEffectiveDate_Recalc = popupItem(mnuEffectiveDate, "mnuEffectiveDate_Recalc", QStringLiteral("&Recalculate Expiration Date"));
    mnuExpirationDate = gMenu_Make(w, "mnuExpirationDate", QStringLiteral("Expiration Date"));
    popupItem(mnuExpirationDate, "mnuExpirationDate_Cancel", QStringLiteral("&Cancel"));
    mnuExpirationDate->addSeparator();
    mnuExpirationDate_Recalc = popupItem(mnuExpirationDate, "mnuExpirationDate_Recalc", QStringLiteral("&Recalculate Expiration Date"));

    connect(g, &ui::RecordGrid::rowColChange, this, [this](const eng::Bookmark&, int) { rowColChange(); });
    connect(g, &ui::RecordGrid::mouseDown, this, [this](int button, int, int x, int y) { mouseDown(button, x, y); });
    // The clicked column goes along with the comments column, and editComments() ignores a click
    // on a different one.
    connect(g, &ui::RecordGrid::buttonClick, this, [this](int col) { editComments(col, kQualColComments); });
    connect(g, &ui::RecordGrid::afterDelete, this, [this] { mWorkspace.rowsDeleted(*pair()); });
    connect(mnuEffectiveDate_Select, &QAction::triggered, this, [this] {
        mWorkspace.editCellDate(*pair(), grdtPersons_Quals->column(kQualColEffective));
    });
    connect(mnuEffectiveDate_Recalc, &QAction::triggered, this, [this] { mRecalc_pe_expiration_date(); });
    connect(mnuExpirationDate_Recalc, &QAction::triggered, this, [this] { mRecalc_pe_expiration_date(); });
}

// Naming these columns switches on the base class's description handling: with the default of -1,
// describe() and describeFromPick() return without touching the row.
CertificationsTab::PositionColumns QualificationsTab::positionColumns() const { return {kQualColQual, kQualColRisk, kQualColDescription}; }

// Description cells have no field behind them, so a refetch is what gets their titles looked up
// again after the lists change.
void QualificationsTab::lookupsRefreshed() { grdtPersons_Quals->refetch(); }

// Gathers the typed row and the lookups, lets gQual_Check() decide, and shows its refusal on the
// column it names. An engine failure during a lookup is reported and returns false, so a row that
// could not be checked does not count as valid.
bool QualificationsTab::isValid(int Sel)
{
    // Cleared first so that an earlier refusal does not stand for this check; columnCheck() sets
    // the flag again from the result.
    mWorkspace.setColumnCheckFailed(false);
    ui::RecordGrid* g = grdtPersons_Quals;
    QualVerdict v;
    try {
        const QualEntry row = shownRow(g);
        CertificationLists& shared = mWorkspace.lists();
        // The lookups go in as functions, so the rules need not know the controls. They capture
        // local references, which is fine because the struct is used only within this call.
        QualLists lists;
        lists.typeExists = [this](const QString& t) { return gbPickList_Contains(datQual_types, QStringLiteral("qual_type"), t); };
        lists.qualExists = [&shared](const QString& q) { return shared.qualExists(q); };
        lists.positionExists = [&shared](const QString& q, const QString& r) { return shared.positionExists(q, r); };
        lists.certifierListed = [&shared](const QString& c) { return shared.certifierListed(c); };
        lists.levelExists = [this](const QString& l) {
            return gbPickList_Contains(datStandards_picklist, QStringLiteral("standard_name"), l);
        };
        lists.skipCertifier = mWorkspace.certifierCheckSkipped();
        v = gQual_Check(row, Sel, lists);
    } catch (const eng::RaisedError& e) {
        error(QStringLiteral("mbPersons_Quals_IsValid_Error"), e.number());
        return false;
    }
    if (!v.ok) {
        const bool typeBox = v.column == kQualColType;
        // The hold is taken only for a refusal on the Type column, and it lives until the return,
        // so it spans the whole of refuse().
        std::optional<SkipOnce::Hold> hold;
        if (typeBox)
            hold.emplace(pair()->mGrid_LostFocus_Skip);
        mWorkspace.refuse(*pair(), v.column, v.message, v.title);
        return false;
    }
    // Only the check of the effective date column recalculates. A check of the whole row, selector
    // 0, leaves the expiration date as it stands, so a date typed by hand is not overwritten by
    // it.
    if (Sel == kQualCheckEffective)
        mRecalc_pe_expiration_date();
    return true;
}

// Works out the expiration date of the current row from its type, its effective date and the
// position's certification period, and puts it in the cell. It is reached from both date menus,
// from Enter in the effective date cell and from a passed check of that column.
void QualificationsTab::mRecalc_pe_expiration_date()
{
    // A recalculation changes the row: not for a read-only user.
    if (mWorkspace.readOnly())
        return;
    ui::RecordGrid* g = grdtPersons_Quals;
    const QString title = gsQual_RecalcTitle;
    try {
        const QualEntry row = shownRow(g);
        // There are two levels of absence: no optional value means that code or risk is blank or
        // the position was not found, while a Null inside the optional means the position exists
        // but has no period. The check below asks only about the first.
        const std::optional<QVariant> period =
            row.qual.isEmpty() || row.risk.isEmpty() ? std::nullopt : mWorkspace.lists().jobCertPeriod(row.qual, row.risk);
        const QualRecalcVerdict check = gQual_RecalcCheck(row, period.has_value());
        if (!check.ok) {
            if (check.focusEffective)
                g->setCol(kQualColEffective);
            gSound_Beep(1);
            ui::msgBox(check.message, ui::OKOnly | ui::Exclamation, title);
            return;
        }
        const auto effective = rt::parseDate(row.effective.trimmed());
        std::optional<int> years;
        // A Null or blank period must stay without a value, because toInt() would turn it into 0
        // years. A period of "3" gives 3; "" leaves years empty.
        if (period && !period->isNull() && !period->toString().trimmed().isEmpty())
            years = period->toInt();
        const std::optional<QDate> expires = gdQual_Expiration(row.type, effective.value_or(QDate()), years);
        if (!expires) {
            // A position without a certification period: nothing to compute from.
            error(QStringLiteral("mRecalc_pe_expiration_date_Error"), 94);
            return;
        }
        // Goes through the row's edit, so the new date is part of the pending row and is written
        // to the table only when that row is saved.
        g->rowEdit()->setCellText(kQualColExpires, rt::formatDate(*expires, QStringLiteral("mm/dd/yyyy")));
    } catch (const eng::RaisedError& e) {
        error(QStringLiteral("mRecalc_pe_expiration_date_Error"), e.number());
    }
}

ui::Answer QualificationsTab::beforeColUpdate(int col)
{
    // The keys are field names in lower case because columnCheck() lowers the column's field
    // before looking it up. Columns left out, such as PP and Comments, are not checked when left.
    static const QHash<QString, int> selectors{{QStringLiteral("pq_qual_type"), kQualCheckType},
                                               {QStringLiteral("pq_qual_code"), kQualCheckQual},
                                               {QStringLiteral("pq_qual_risk_type"), kQualCheckRisk},
                                               {QStringLiteral("pq_effective_date"), kQualCheckEffective},
                                               {QStringLiteral("pq_expiration_date"), kQualCheckExpires},
                                               {QStringLiteral("pq_certifier"), kQualCheckCertifier},
                                               {QStringLiteral("pq_qualification_level"), kQualCheckLevel}};
    return columnCheck(col, selectors);
}

// Enter does one of two things: in Qual or Risk it fills in the position's description, in the
// effective date it recalculates the expiration date. Qual and Risk are not the date column, so
// the two never run for one key press.
void QualificationsTab::keyDown(int keyCode)
{
    const int col = grdtPersons_Quals->col();
    ui::DropDownGrid* jobs = mWorkspace.lists().jobsList();
    enterInCode(
        keyCode, {kQualColQual, kQualColRisk}, jobs, [this, jobs] { describeFromPick(jobs->currentRow()); }, [this] { describe(); });
    if ((keyCode == Qt::Key_Return || keyCode == Qt::Key_Enter) && col == kQualColEffective)
        mRecalc_pe_expiration_date();
}

// Picks the popup for a right-button press from the cell under the pointer and the grid's current
// cell. Other buttons leave at once and do not touch the column check pass.
void QualificationsTab::mouseDown(int button, int x, int y)
{
    if (button != 2)
        return;
    ui::RecordGrid* g = grdtPersons_Quals;
    // The event gives its position in twips, while indexAt() needs pixels.
    const QModelIndex at = g->indexAt(QPoint(platform::twipsToPixels(x), platform::twipsToPixels(y)));
    QMenu* popup = nullptr;
    // The menu commands act on the current row, so a press on another row gets no popup.
    if (at.isValid() && at.row() == g->row()) {
        const int col = at.column();
        // Qual, Risk and the effective date offer their menus only when already the current cell.
        // Description offers its menu either way, since its commands work from the row's code and
        // risk and not from the cell.
        if (col == g->col()) {
            if (col == kQualColEffective) {
                mWorkspace.passNextColumnCheck(true);
                popup = mnuEffectiveDate;
            } else if (col == kQualColQual || col == kQualColRisk || col == kQualColDescription) {
                popup = mWorkspace.descriptionMenu();
            }
        } else if (col == kQualColDescription) {
            popup = mWorkspace.descriptionMenu();
        } else if (col == kQualColExpires) {
            popup = mnuExpirationDate;
        }
    }
    // Given before the popup opens, and also when there is none to show; the next columnCheck()
    // uses it up.
    mWorkspace.passNextColumnCheck(true);
    if (popup)
        gGrid_PopupMenu(window(), g, popup);
}

} // namespace zefra
