#include "rosters/RosterScreen.h"

#include "foundation/DateValidation.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/RecordValidation.h"
#include "foundation/SearchCombo.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/CellTips.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>

#include <utility>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

// A person id as typed ("222-22-2222") without every one of its dashes, as it is stored.
QString msPersonId_Bare(QString id) { return id.remove(QLatin1Char('-')); }

// A person's State-NWCG and organisation levels in one text, as the roster shows them.
const char* const kStateOrgLevels =
    "ifnull(p_state_nwcg, '') || '; ' || ifnull(p_org_level1, '') || '; ' || ifnull(p_org_level2, '') || '; ' || "
    "ifnull(p_org_level3, '') || '; ' || ifnull(p_org_level4, '')";

bool isEnterKey(int key) { return key == 13 || key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

RosterScreen::RosterScreen(ScreenGuard guard, Kind kind, const QString& caption, QWidget* parent)
    : RecordScreen(std::move(guard), parent), meKind(kind), msCaption(caption)
{
    setWindowTitle(caption);
}

void RosterScreen::mInit(int widthTwips, int toolbarTop)
{
    menus = gRecordMenuBar_Make(this, widthTwips);
    menus.mnuTB->remove->setEnabled(false);
    mnuNameAndOrgLevels = gMenu_Make(this, "mnuNameAndOrgLevels", QStringLiteral("Completed By and Org Leves"));
    mnuNameAndOrgLevels->addAction(gAction_Make(this, "mnuNameAndOrgLevels_Cancel", QStringLiteral("&Cancel")));
    mnuNameAndOrgLevels->addSeparator();
    mnuNameAndOrgLevels_Refresh =
        gAction_Make(this, "mnuNameAndOrgLevels_Refresh", QStringLiteral("&Refresh Completed By and Org Levels"));
    mnuNameAndOrgLevels->addAction(mnuNameAndOrgLevels_Refresh);

    ui::KeyedToolbar* tb = toolbar();
    placeTwips(tb, 0, toolbarTop, widthTwips, 630);
    tb->addSeparator();
    datScheduled_training->setVisible(true);
    datScheduled_training->setCaption(QStringLiteral("Scheduled Courses"));
    tb->addWidget(datScheduled_training);
    txtSearch->setText(QStringLiteral("Search:"));
    txtSearch->setReadOnly(true);
    txtSearch->setFrame(false);
    txtSearch->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tb->addWidget(txtSearch);
    cbosSearch->setToolTip(QStringLiteral("Search"));
    tb->addWidget(cbosSearch);
    for (ui::DataControl* hidden : {datPersons, datPersons_training})
        hidden->setVisible(false);

    // The scheduled courses are only read here: their pair exists for the move guard and the errors.
    mCourses = &addPair(datScheduled_training, grdtScheduled_training);
    mCourses->mbNoDuplicate = true;
    datScheduled_training->setReadOnly(true);
    grdtScheduled_training->permissions().setAllowAddNew(false);
    grdtScheduled_training->permissions().setAllowUpdate(false);
    grdtScheduled_training->permissions().setAllowDelete(false);
    grdtScheduled_training->columns().setHeadLines(2);
    grdtPersons_training->columns().setHeadLines(2);
    grdtPersons_training->permissions().setAllowDelete(false);

    mRoster = &addPair(datPersons_training, grdtPersons_training);
    mRoster->msAuditPrefix = QStringLiteral("ptra");
    mRoster->miFirstEditableCol = col("ptra_person_id")->index();
    // Neither roster grid deletes by itself (its own deleting is off). On Student Selections the
    // toolbar's and the menu's Delete take the highlighted row, else the current one, at once, never
    // while changes are pending; on Post Course Results nothing deletes a roster row.
    if (meKind == Kind::Selections) {
        mRoster->mDelete.byVerb = GridDelete::ByVerb::AtOnce;
        mRoster->mDelete.person = {mRoster};
    } else {
        mRoster->mDelete.byVerb = GridDelete::ByVerb::Nothing;
    }
    setTarget(*mRoster);
    // Another course waits for the roster's row.
    mDetailOf(datScheduled_training, *mRoster);
    connectCommon();
}

ui::GridColumn* RosterScreen::col(const char* field) const
{
    return grdtPersons_training->columns().byField(QLatin1String(field));
}

ui::GridColumn* RosterScreen::nameColumn() const
{
    return grdtPersons_training->column(meKind == Kind::Selections ? 1 : 0);
}

void RosterScreen::mProcess_mnuTB_DataControl(const QString& vsMove_Action)
{
    if (meKind == Kind::Selections && !mCurrentCourse())
        return;
    // Not a choice in the search combo: the combo follows this move.
    mbScheduled_NavByGrid = true;
    try {
        gDataControl_Navigate(datScheduled_training, vsMove_Action);
    } catch (const eng::RaisedError& e) {
        mError_ByControl(datScheduled_training, e);
    }
}

void RosterScreen::connectCommon()
{
    connect(menus.mnuFile_Exit, &QAction::triggered, this, [this] { close(); });
    connect(menus.mnuReports, &QAction::triggered, this, [this] { gReports_Show(this); });
    connect(mnuNameAndOrgLevels_Refresh, &QAction::triggered, this,
            [this] { m_grdtPersons_training_NameAndOrgs_SearchAndFmt(); });
    connect(datScheduled_training, &ui::DataControl::reposition, this, [this] {
        if (!mbReady)
            return;
        mCourseChanged();
        if (meKind == Kind::Results) {
            const auto c = mCurrentCourse();
            cbosSearch->setText(c ? c->code : QString());
            return;
        }
        if (datScheduled_training->recordCount() == 0)
            mbSearch_Syncing = true;
        if (!mbSearch_Syncing)
            m_cbosSearch_SyncWith_datScheduled_training();
    });
    connectSearch();

    // The person picked by name: its id (and on Student Selections its name and unit, shown before
    // the row is saved, and the course's date and place).
    connect(ddtPersons, &ui::DropDownGrid::picked, this, [this](const ui::ListRow& person) {
        ui::RowEdit* edit = datPersons_training->rowEdit();
        edit->setCell(col("ptra_person_id")->index(), person.value(QStringLiteral("p_person_id")));
        if (meKind != Kind::Selections)
            return;
        ui::GridColumn* orgs = grdtPersons_training->columns().column(QStringLiteral("State Org Levels"));
        for (auto [cell, field] : {std::pair{nameColumn(), "p_name_last_first_mi"}, std::pair{orgs, "xStateOrgLevels"}}) {
            const QVariant value = person.value(QLatin1String(field));
            if (cell && cell->value().toString() != value.toString())
                edit->setCell(cell->index(), value);
        }
        if (const auto c = mCurrentCourse()) {
            edit->setCell(col("ptra_planned_date")->index(), c->start);
            edit->setCell(col("ptra_course_location")->index(), c->facility);
        }
    });
    connect(grdtPersons_training, &ui::RecordGrid::rowColChange, this, [this](const eng::Bookmark&, int) {
        // A stored row keeps its person.
        col("ptra_person_id")->setLocked(!grdtPersons_training->onAddNewRow());
        if (datPersons_training->rowEdit()->pendingCell(col("ptra_person_id")->index(), nullptr))
            m_grdtPersons_training_NameAndOrgs_SearchAndFmt();
    });
    connect(grdtPersons_training, &ui::RecordGrid::buttonClick, this, [this](int column) {
        const QString field = grdtPersons_training->column(column)->dataField();
        if (field == u"ptra_comments" || (meKind == Kind::Selections && field == u"ptra_course_location"))
            mEditCell_InGEWA(roster(), column, grdtPersons_training->column(column));
    });
    grdtPersons_training->fetches().setCellTipFetch([this](int row, const eng::Bookmark&, int column, QString& tip) {
        // A cut cell shows its whole text as its tip; a cell shown in full has none.
        tip = ui::gridCutOffTip(grdtPersons_training, column,
                                grdtPersons_training->model()->index(row, column).data(Qt::DisplayRole).toString());
        if (meKind == Kind::Results && column == col("ptra_completed_date")->index())
            tip = QStringLiteral("Double-click to apply/clear 'Completed Date'");
    });
    grdtPersons_training->fetches().setUnboundColumnFetch([this](int, const eng::Bookmark& bm, int column, QVariant& value) {
        value = QVariant();
        const QString caption = grdtPersons_training->column(column)->caption();
        const bool name = column == nameColumn()->index();
        const bool orgs = caption == u"State Org Levels";
        const bool selected = meKind == Kind::Selections && caption == u"Selected";
        if (!name && !orgs && !selected)
            return;
        const auto person = mLookup_Read(col("ptra_person_id")->cellValue(bm).toString());
        if (!person)
            return;
        if (name)
            value = person->name;
        else if (orgs)
            value = person->orgs;
        else if (const auto c = mCurrentCourse())
            value = gbRoster_IsSelected(col("ptra_planned_date")->cellValue(bm), col("ptra_course_location")->cellValue(bm),
                                        col("ptra_course_code")->cellValue(bm).toString(),
                                        col("ptra_course_risk_type")->cellValue(bm).toString(), *c)
                        ? -1
                        : 0;
    }, [this](const eng::RaisedError& e, int column) {
        gGridFetch_Failure(msCaption + QStringLiteral(".grdtPersons_training_UnboundColumnFetch_Error"))(e, column);
    });
}

// ---- the scheduled courses ----

std::optional<ScheduledCourse> RosterScreen::mCurrentCourse() const
{
    if (!datScheduled_training->hasRecordset() || datScheduled_training->recordCount() == 0 || datScheduled_training->bof() ||
        datScheduled_training->eof())
        return std::nullopt;
    const eng::ReadRecordset& rs = datScheduled_training->recordset();
    auto text = [&](const char* f) { return rs.value(QLatin1String(f)).toString(); };
    ScheduledCourse c;
    c.code = text("ts_course_code");
    c.riskType = text("ts_risk_type");
    c.start = rs.value(QStringLiteral("ts_start_date")).toDate();
    c.end = rs.value(QStringLiteral("ts_end_date")).toDate();
    c.facility = text("ts_facility_name");
    c.instructor = text(meKind == Kind::Selections ? "p_name_last_first_mi" : "ts_instructor");
    c.sponsor = text("ts_sponsor_agency");
    c.hours = rs.value(QStringLiteral("ts_hours"));
    return c;
}

// ---- the search combo ----

void RosterScreen::connectSearch()
{
    // Its list reads the courses without moving them; only the steps below move them.
    cbosSearch->setDataControl(datScheduled_training);
    gSearchBox_Declare(cbosSearch);
    const bool selections = meKind == Kind::Selections;
    connect(cbosSearch, &ui::DataCombo::gotFocus, this, [this, selections] {
        if (selections)
            QCoreApplication::processEvents();
        mbSearch_Armed = true;
        mbScheduled_NavByGrid = false;
    });
    connect(cbosSearch, &ui::DataCombo::keyDown, this, [this](int key, int) {
        mbSearch_Armed = true;
        mbScheduled_NavByGrid = false;
        if (!isEnterKey(key))
            mbSearch_Armed = false;
    });
    connect(cbosSearch, &ui::DataCombo::keyPress, this, [this](int key) {
        cbosSearch->setDroppedDown(true);
        // Enter moves at once, to the course the typed code found (none: nowhere); the move's own
        // guard writes a pending roster row first (or stays).
        if (key != 13 || !cbosSearch->bookmark().valid)
            return;
        try {
            datScheduled_training->moveToBookmark(cbosSearch->bookmark());
        } catch (const eng::RaisedError& e) {
            mError_ByControl(datScheduled_training, e);
        }
    });
    connect(cbosSearch, &ui::DataCombo::keyUp, this, [this](int key, int) {
        if (!isEnterKey(key))
            mbSearch_Armed = false;
    });
    connect(cbosSearch, &ui::DataCombo::mouseDown, this, [this](int, int, int, int) { mbScheduled_NavByGrid = false; });
    connect(cbosSearch, &ui::DataCombo::click, this, [this] { mSearch_Click(); });
    connect(cbosSearch, &ui::DataCombo::closeUp, this, [this] { mSearch_CloseUp(); });
    if (!selections)
        return;
    // Moves made by the course grid or the data control's navigator: the combo follows them.
    auto byGrid = [this] { mbScheduled_NavByGrid = true; };
    connect(grdtScheduled_training, &ui::RecordGrid::gotFocus, this, byGrid);
    connect(grdtScheduled_training, &ui::RecordGrid::mouseDown, this, byGrid);
    connect(datScheduled_training, &ui::DataControl::mouseDown, this, byGrid);
}

ui::Answer RosterScreen::beforeColUpdate(ui::RecordGrid& grid, int column, const QVariant& oldValue)
{
    const ui::Answer answer = RecordScreen::beforeColUpdate(grid, column, oldValue);
    if (&grid != grdtPersons_training)
        return answer;
    const QString field = grdtPersons_training->column(column)->dataField();
    const int sel = field == u"ptra_person_id" ? 1 : field == u"ptra_planned_date" ? 2 : field == u"ptra_completed_date" ? 3 : 0;
    if (sel == 0 || (sel == 3 && meKind != Kind::Results))
        return answer;
    return mbValidate(roster(), sel) ? ui::Answer::GoOn : ui::Answer::Cancel;
}

int RosterScreen::keyDown(ui::RecordGrid& grid, int key, int shift)
{
    key = RecordScreen::keyDown(grid, key, shift);
    // Moves made by the course grid: the search combo follows them.
    if (&grid == grdtScheduled_training && meKind == Kind::Selections)
        mbScheduled_NavByGrid = true;
    if (&grid != grdtPersons_training || mbAGO_ReadOnly())
        return key;
    if (meKind == Kind::Results) {
        // A key pressed in the roster: the next time the focus leaves the grid the row is not
        // written (Update, a move to another course and the close guard still see it).
        roster().mGrid_LostFocus_Skip.skipNext();
        return key;
    }
    if (isEnterKey(key) && grdtPersons_training->col() == col("ptra_person_id")->index())
        m_grdtPersons_training_NameAndOrgs_SearchAndFmt();
    return key;
}

ui::Answer RosterScreen::selChange(ui::RecordGrid& grid)
{
    const ui::Answer answer = RecordScreen::selChange(grid);
    if (&grid == grdtScheduled_training && meKind == Kind::Selections)
        mbScheduled_NavByGrid = true;
    return answer;
}

void RosterScreen::mSearch_Click()
{
    mbSearch_Refused = false;
    if (meKind == Kind::Selections) {
        const bool armed = mbSearch_Armed;
        mbSearch_Armed = true;
        if (armed)
            m_datScheduled_training_RepositionBySearch();
        return;
    }
    if (!mbSearch_Armed) {
        mbSearch_Armed = true;
        return;
    }
    m_datScheduled_training_RepositionBySearch();
    if (!mbSearch_Refused && grdtPersons_training->isVisible())
        grdtPersons_training->setFocus();
}

void RosterScreen::mSearch_CloseUp()
{
    // A list closed by Esc or by leaving the combo moves nothing; a choice its click refused has
    // said why already.
    const bool refused = std::exchange(mbSearch_Refused, false);
    if (!cbosSearch->closingOnChoice())
        return;
    if (datPersons_training->rowEdit()->holdsPending()) {
        if (!refused)
            mSearch_Refused(QStringLiteral("Course"));
        return;
    }
    try {
        datScheduled_training->moveToBookmark(cbosSearch->bookmark());
        m_datScheduled_training_RepositionBySearch();
    } catch (const eng::RaisedError&) {
        // A choice that cannot be reached leaves the course as it was.
    }
}

void RosterScreen::m_datScheduled_training_RepositionBySearch()
{
    auto showCurrent = [this] {
        if (const auto c = mCurrentCourse())
            cbosSearch->setText(c->code);
    };
    if (meKind == Kind::Selections && !mbSearch_Armed) {
        cbosSearch->setFocus();
        mbSearch_Armed = true;
        return;
    }
    if (datPersons_training->rowEdit()->holdsPending()) {
        mbSearch_Refused = true;
        mSearch_Refused(QStringLiteral("Course"));
        return;
    }
    try {
        if (meKind == Kind::Selections || mbSearch_Armed)
            showCurrent();
        if (meKind == Kind::Results)
            mbSearch_Armed = false;
        datScheduled_training->moveToBookmark(cbosSearch->bookmark());
        showCurrent();
    } catch (const eng::RaisedError&) {
        // The course stays as it was.
    }
}

// After each move of the courses: the combo names the current course, and follows it when the
// move was made by the course grid or another way than the combo; after a choice in the combo the
// courses stand where the combo points.
void RosterScreen::m_cbosSearch_SyncWith_datScheduled_training()
{
    const auto course = mCurrentCourse();
    if (!course || datScheduled_training->recordset().value(QStringLiteral("ts_course_code")).isNull()) {
        mbSearch_Syncing = false;
        return;
    }
    mbSearch_Syncing = true;
    try {
        const eng::Bookmark current = datScheduled_training->recordset().bookmark();
        if (!mbSearch_FirstSync) {
            if (mbScheduled_NavByGrid || !cbosSearch->bookmark().valid)
                cbosSearch->setBookmark(current);
            else if (cbosSearch->bookmark() != current)
                datScheduled_training->moveToBookmark(cbosSearch->bookmark());
        }
    } catch (const eng::RaisedError&) {
        // The courses stay where the move left them.
    }
    if (const auto now = mCurrentCourse())
        cbosSearch->setText(now->code);
    mbSearch_FirstSync = false;
    mbSearch_Syncing = false;
}

// The courses are only read: their Validate only waits for the roster's row (mDetailOf).
ui::Validation RosterScreen::dat_Validate(GridPair& pair, int action, bool save)
{
    if (&pair != mCourses)
        return RecordScreen::dat_Validate(pair, action, save);
    return {action, save};
}

void RosterScreen::firstActivation()
{
    RecordScreen::firstActivation();
    const bool none = !mCurrentCourse();
    if (none) {
        grdtPersons_training->setStyleSheet(QStringLiteral("QTableView { background-color: palette(button); }"));
        for (const char* key : {"Add", "Update", "Delete", "Duplicate", "Undo"})
            if (QAction* a = toolbar()->button(QLatin1String(key)))
                a->setEnabled(false);
        menus.mnuTB->menu->menuAction()->setEnabled(false);
    }
    mPrep_grdt_RequiredColumns(grdtPersons_training, QStringLiteral("Persons_trainingStyle"));
    if (meKind == Kind::Selections && !none)
        m_cbosSearch_SyncWith_datScheduled_training();
    else if (const auto c = mCurrentCourse())
        cbosSearch->setText(c->code);
}

// ---- the roster ----

void RosterScreen::mObtain_Persons_training_Clear()
{
    datPersons_training->setRecordSource({});
    datPersons_training->close();
    grdtPersons_training->refetch();
}

void RosterScreen::mCourseChanged()
{
    if (mCurrentCourse())
        mObtain_Persons_training();
    else
        mObtain_Persons_training_Clear();
}

void RosterScreen::mRefData_Returned()
{
    mObtain_Persons(msDataFilter);
    // A course code, risk type or facility renamed through the menu has reached the current course
    // and the roster's rows as they are held (the engine carries the program's own changes): the
    // rows and their selection stay, and the roster is read for the course as it now stands when
    // it is read again (a move, a refusal), its search box naming it.
    if (const auto course = mCurrentCourse(); course && !datPersons_training->recordSource().isEmpty()) {
        const eng::SqlFragment sql = mRosterSql(*course);
        const eng::SqlFragment& before = datPersons_training->recordSource();
        if (sql.text() != before.text() || sql.values() != before.values()) {
            datPersons_training->setRecordSource(sql);
            cbosSearch->setText(course->code);
        }
    }
    grdtPersons_training->refetch();
}

void RosterScreen::mRoster_Refresh()
{
    try {
        datPersons_training->refresh();
    } catch (const eng::RaisedError& e) {
        mError_ByControl(datPersons_training, e);
    }
}

eng::SqlFragment RosterScreen::mDataFilterClause() const { return gAGO_DataFilter_Persons(msDataFilter).sClause; }

void RosterScreen::mObtain_Persons(const QString& dataFilter)
{
    msDataFilter = dataFilter;
    mPersons.clear();
    eng::SqlFragment sql(meKind == Kind::Selections
                             ? " SELECT p_person_id, p_name_last_first_mi, "
                             : " SELECT p_person_id, p_name_last_first_mi AS xName_LFM, ");
    sql.append(QLatin1String(kStateOrgLevels) + QStringLiteral(" AS xStateOrgLevels FROM tbl_zefra_persons "));
    const eng::SqlFragment filter = mDataFilterClause();
    if (!filter.isEmpty()) {
        sql.append(QStringLiteral(" WHERE "));
        sql += filter;
    }
    sql.append(QStringLiteral(" ORDER BY p_name_last_first_mi, p_person_id"));
    try {
        datPersons->setRecordSource(sql);
        datPersons->refresh();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, msCaption + QStringLiteral(".mObtain_Persons_Error"));
    }
}

std::optional<RosterScreen::LookupPerson> RosterScreen::mLookup(const QString& personId) const
{
    try {
        return mLookup_Read(personId);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, msCaption + QStringLiteral(".grdtPersons_training_UnboundColumnFetch_Error"));
        return std::nullopt;
    }
}

std::optional<RosterScreen::LookupPerson> RosterScreen::mLookup_Read(const QString& personId) const
{
    if (personId.isEmpty())
        return std::nullopt;
    const QString key = personId.toUpper();
    if (const auto it = mPersons.constFind(key); it != mPersons.constEnd())
        return *it;
    std::optional<LookupPerson> found;
    eng::SqlFragment sql(QStringLiteral("SELECT p_name_last_first_mi, ") + QLatin1String(kStateOrgLevels) +
                             QStringLiteral(" FROM tbl_zefra_persons WHERE p_person_id = ? "),
                         {personId});
    const eng::SqlFragment filter = mDataFilterClause();
    if (!filter.isEmpty()) {
        sql.append(QStringLiteral(" AND ("));
        sql += filter;
        sql.append(QStringLiteral(")"));
    }
    eng::Recordset rs = datPersons->database().openRecordset(sql, eng::dbOpenForwardOnly);
    if (!rs.eof())
        found = LookupPerson{rs.value(0).toString(), rs.value(1).toString()};
    mPersons.insert(key, found);
    return found;
}

void RosterScreen::m_grdtPersons_training_NameAndOrgs_SearchAndFmt()
{
    // A stored row's cells are computed from its stored id (which cannot be changed): showing the
    // row again reads them anew.
    if (!grdtPersons_training->onAddNewRow()) {
        grdtPersons_training->refetchRow(grdtPersons_training->row());
        return;
    }
    // The new row's id, typed (perhaps still in its editor after a refusal) or picked, is not stored
    // yet, so nothing fetches for it: its person, or nobody, goes into the cells themselves.
    ui::GridColumn* orgs = grdtPersons_training->columns().column(QStringLiteral("State Org Levels"));
    const auto person = mLookup(msPersonId_Bare(col("ptra_person_id")->text()).trimmed());
    for (auto [cell, value] : {std::pair{nameColumn(), person ? QVariant(person->name) : QVariant()},
                               std::pair{orgs, person ? QVariant(person->orgs) : QVariant()}}) {
        if (cell && cell->value().toString() != value.toString())
            datPersons_training->rowEdit()->setCell(cell->index(), value);
    }
}

void RosterScreen::mRoster_MouseDown(int button, int x, int y, const QList<const char*>& dateFields)
{
    grdtPersons_training->setFocus();
    if (button != 2)
        return;
    const QModelIndex at = grdtPersons_training->indexAt(QPoint(platform::twipsToPixels(x), platform::twipsToPixels(y)));
    if (!at.isValid() || at.row() != grdtPersons_training->row())
        return;
    const QString field = grdtPersons_training->column(at.column())->dataField();
    const QString caption = grdtPersons_training->column(at.column())->caption();
    if (at.column() == grdtPersons_training->col()) {
        if (field == u"ptra_person_id")
            gGrid_PopupMenu(this, grdtPersons_training, mnuNameAndOrgLevels);
        for (const char* date : dateFields)
            if (field == QLatin1String(date))
                mEditCell_InDatePanel(roster(), grdtPersons_training->column(at.column()));
        return;
    }
    if (at.column() == nameColumn()->index() || caption == u"State Org Levels")
        gGrid_PopupMenu(this, grdtPersons_training, mnuNameAndOrgLevels);
}

// ---- the row check and the write ----

bool RosterScreen::mbIsValid(GridPair& pair, int sel)
{
    if (&pair != mRoster)
        return true;
    return mbPersons_training_IsValid(sel);
}

bool RosterScreen::mbPersons_training_IsValid(int sel)
{
    const QString t = gsStr_RemoveEach(grdtPersons_training->caption(), {QStringLiteral("&")}) + QStringLiteral(" -- Edit Warning");
    ui::GridColumn* id = col("ptra_person_id");
    if (sel == 0 || sel == 1) {
        const QString text = msPersonId_Bare(id->text());
        if (text.trimmed().isEmpty())
            return mbRefuse(roster(), id->index(), QStringLiteral("You must enter a '") + id->caption() + QStringLiteral("' value."), t);
        // The look-up list holds only the persons the data filter allows.
        if (!mLookup(text))
            return mbRefuse(roster(), id->index(),
                            QStringLiteral("You must enter or select an existing '") + id->caption() + QStringLiteral("' value."), t);
    }
    auto dateCheck = [&](ui::GridColumn* c) -> std::optional<bool> {
        const QString text = c->text();
        if (text.trimmed().isEmpty() || text == u"  /  /    ")
            return std::nullopt;
        const QString m = gsDate_Validate(text, false);
        if (m.isEmpty())
            return true;
        const QString title = gsStr_RemoveEach(c->caption(), {QStringLiteral("&"), QStringLiteral(":")}).replace(u'\r', u' ')
                              + QStringLiteral(" -- Edit Warning");
        return mbRefuse(roster(), c->index(), m, title);
    };
    if (sel == 0 || sel == 2) {
        ui::GridColumn* planned = col("ptra_planned_date");
        const auto ok = dateCheck(planned);
        if (ok && !*ok)
            return false;
        if (!ok) {
            if (meKind == Kind::Selections) {
                roster().mbValidationFailed = true;
                ui::msgBox(QStringLiteral("Please enter the Planned Date."), ui::OKOnly | ui::Exclamation, QStringLiteral("Zefra"));
                return false;
            }
            return mbRefuse(roster(), planned->index(), QStringLiteral("Please enter a valid date"),
                            QStringLiteral("*Planned Date -- Edit Warning"));
        }
    }
    if (meKind == Kind::Results && (sel == 0 || sel == 3)) {
        const auto ok = dateCheck(col("ptra_completed_date"));
        if (ok && !*ok)
            return false;
    }
    return true;
}

void RosterScreen::mNormalise(GridPair& pair)
{
    if (&pair != mRoster)
        return;
    ui::GridColumn* id = col("ptra_person_id");
    const QString bare = msPersonId_Bare(id->value().toString());
    if (bare != id->value().toString())
        gRecord_SetField(datPersons_training, grdtPersons_training, QStringLiteral("ptra_person_id"), bare);
    mCopyFromCourse();
}

void RosterScreen::mNewRowKeys(GridPair& pair, bool adding)
{
    if (&pair != mRoster || !adding)
        return;
    if (const auto c = mCurrentCourse()) {
        gRecord_SetField(datPersons_training, grdtPersons_training, QStringLiteral("ptra_course_code"), c->code);
        gRecord_SetField(datPersons_training, grdtPersons_training, QStringLiteral("ptra_course_risk_type"), c->riskType);
    }
}

} // namespace zefra
