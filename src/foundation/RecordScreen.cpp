#include "foundation/RecordScreen.h"

#include "foundation/AppDatabase.h"
#include "foundation/DataControlErrors.h"
#include "foundation/DatabaseFiles.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/Globals.h"
#include "foundation/RecordValidation.h"
#include "foundation/SearchCombo.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/EndSignals.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"
#include "platform/ui/RowEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

const QString kViewOnly = QStringLiteral("You only have View privileges for this table.");

// A wheel notch or a press over a combo master takes the focus before the combo acts on it: when
// the detail grid left for it refused (its row still pending, the grid given the focus back after
// its message), the notch turns nothing and the press opens no list.
class MasterPressGuard : public QObject {
public:
    MasterPressGuard(QComboBox* combo, std::function<bool()> detailsPending)
        : QObject(combo), mCombo(combo), mDetailsPending(std::move(detailsPending))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched != mCombo || (type != QEvent::Wheel && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick))
            return false;
        const QWidget* focus = mCombo->window()->focusWidget();
        const bool tookFocus = focus && (focus == mCombo || mCombo->isAncestorOf(focus));
        return !tookFocus && mDetailsPending();
    }

private:
    QComboBox* mCombo;
    std::function<bool()> mDetailsPending;
};

// Tells when the user points at a grid: a press of the left button on any part of it (its rows, row
// selectors, headings, frame), unless the control the press would leave refused to be left (the
// window's focus stays there, as the grid's own press handling judges it), or the focus coming to
// it by the mouse.
class GridPointedAt : public QObject {
public:
    GridPointedAt(ui::RecordGrid* grid, std::function<void()> pointed) : QObject(grid), mGrid(grid), mPointed(std::move(pointed))
    {
        grid->installEventFilter(this);
        for (QWidget* part : grid->findChildren<QWidget*>())
            part->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const QWidget* focus = mGrid->window()->focusWidget();
            if (!focus || focus == mGrid || mGrid->isAncestorOf(focus))
                mPointed();
        } else if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
            mPointed();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ui::RecordGrid* mGrid;
    std::function<void()> mPointed;
};

} // namespace

RecordScreen::RecordScreen(ScreenGuard guard, QWidget* parent) : Form<QWidget>(std::move(guard), parent, Qt::Window) {}

RecordScreen::~RecordScreen()
{
    // The controls outlive this part of the screen (and its pairs): what they signal as they go (a
    // grid losing the focus) must not reach it.
    for (QObject* child : findChildren<QObject*>()) {
        child->disconnect(this);
        // Nor what a grid would ask.
        if (auto* grid = qobject_cast<ui::RecordGrid*>(child); grid && grid->events() == this)
            grid->setEvents(nullptr);
    }
}

GridPair& RecordScreen::addPair(ui::DataControl* dat, ui::RecordGrid* grdt)
{
    mOwned.push_back(std::make_unique<GridPair>());
    GridPair& pair = *mOwned.back();
    pair.dat = dat;
    pair.grdt = grdt;
    mPairs.append(&pair);
    if (!mTarget)
        mTarget = &pair;
    connectPair(pair);
    applyReadOnly(pair);
    return pair;
}

void RecordScreen::applyReadOnly(GridPair& pair)
{
    pair.dat->setReadOnly(mbReadOnly);
    // Locks over what the screen declared, so a grid it closed to deleting stays closed for everyone.
    if (pair.grdt)
        pair.grdt->permissions().setWriteLocked(mbReadOnly);
}

bool RecordScreen::load()
{
    mApplyDatabase();
    QList<const QObject*> paired;
    for (const GridPair* p : mPairs)
        paired << p->dat;
    forms::routeListErrors(this, paired);
    forms::refreshLists(this);
    try {
        mLoad();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), windowTitle() + QStringLiteral(".Form_Load_Error"));
    }
    return true;
}

void RecordScreen::connectPair(GridPair& pair)
{
    GridPair* p = &pair;
    pair.dat->setEvents(this);
    // A refused write raises no second error: the skip-once flag ends with the refusal.
    connect(pair.dat, &ui::DataControl::actionCancelled, this, [p] { p->mError_IgnoreNext.clear(); });
    if (!pair.grdt)
        return;
    ui::RecordGrid* grid = pair.grdt;
    grid->setEvents(this);
    connect(grid, &ui::RecordGrid::lostFocus, this, [this, p] { grdt_LostFocus(*p); });
    // One selected row, following the current row, unless the screen says the grid keeps several.
    grid->selection().setFollowsRow(true);
    // The Del key deletes by the pair's policy, as the verb does.
    grid->setDeleteSteps([this, p] { return mDeleteSteps(*p, DeleteBy::Grid); });
}

GridPair* RecordScreen::pairOf(const QObject* control) const
{
    if (!control)
        return nullptr;
    for (GridPair* p : mPairs) {
        if (p->dat == control || (p->grdt && p->grdt == control))
            return p;
    }
    return nullptr;
}

void RecordScreen::mTargetByClick(GridPair& pair)
{
    if (!pair.grdt)
        return;
    GridPair* p = &pair;
    new GridPointedAt(pair.grdt, [this, p] {
        setTarget(*p);
        mTargetClicked(*p);
    });
}

void RecordScreen::mApplyDatabase() { gApplyDatabase(this); }

void RecordScreen::mPrep_grdt_RequiredColumns(ui::RecordGrid* grid, const QString& styleName)
{
    grid->columns().setRequiredHeadingStyle(styleName, QColor(0xC0, 0xFF, 0xC0));
}

void RecordScreen::mEditCell_InGEWA(GridPair& pair, int colIndex, ui::GridColumn* column)
{
    gGrid_EditCell_InGEWA(pair.dat->rowEdit(), colIndex, column, pair.mGrid_LostFocus_Skip, !mbReadOnly);
}

void RecordScreen::mEditCell_InDatePanel(GridPair& pair, ui::GridColumn* column)
{
    gGrid_EditCell_InDatePanel(pair.dat->rowEdit(), column, pair.mGrid_LostFocus_Skip, !mbReadOnly);
}

// ---- toolbar ----

ui::KeyedToolbar* RecordScreen::mMakeToolbar(ui::RecordTooltips tooltips, Flavour flavour, const QString& objectName)
{
    mFlavour = flavour;
    mToolbar = new ui::KeyedToolbar(this);
    mToolbar->setObjectName(objectName);
    mToolbar->addRecordButtons(tooltips);
    connect(mToolbar, &ui::KeyedToolbar::buttonClick, this, &RecordScreen::Toolbar_ButtonClick);
    if (mbReadOnly)
        mSetReadOnly(true);
    return mToolbar;
}

ui::RecordToolbarMenu* RecordScreen::mMakeToolbarMenu(bool withDuplicate)
{
    mMenu = std::make_unique<ui::RecordToolbarMenu>(ui::makeRecordToolbarMenu(this, withDuplicate));
    auto move = [this](QAction* item, const char* action) {
        connect(item, &QAction::triggered, this, [this, action] { mProcess_mnuTB_DataControl(QLatin1String(action)); });
    };
    move(mMenu->first, "MoveFirst");
    move(mMenu->previous, "MovePrevious");
    move(mMenu->next, "MoveNext");
    move(mMenu->last, "MoveLast");
    connect(mMenu->add, &QAction::triggered, this, [this] { mRunMenuVerb(Verb::Add); });
    connect(mMenu->update, &QAction::triggered, this, [this] { mRunMenuVerb(Verb::Update); });
    connect(mMenu->remove, &QAction::triggered, this, [this] { mRunMenuVerb(Verb::Delete); });
    if (mMenu->duplicate)
        connect(mMenu->duplicate, &QAction::triggered, this, [this] { mRunMenuVerb(Verb::Duplicate); });
    connect(mMenu->undo, &QAction::triggered, this, [this] { mRunMenuVerb(Verb::Undo); });
    if (mbReadOnly) {
        for (QAction* verb : mMenu->verbs())
            verb->setEnabled(false);
    }
    return mMenu.get();
}

void RecordScreen::Toolbar_ButtonClick(const QString& key)
{
    emit buttonDispatched(key);
    mForgetRefusedColumns();
    static const std::pair<const char*, Verb> kVerbs[] = {
        {"Add", Verb::Add}, {"Update", Verb::Update}, {"Delete", Verb::Delete}, {"Duplicate", Verb::Duplicate}, {"Undo", Verb::Undo}};
    const auto* found = std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const auto& v) { return key == QLatin1String(v.first); });
    if (found == std::end(kVerbs))
        return;
    const Verb verb = found->second;
    GridPair& pair = target();
    bool ran = false;
    try {
        // Read-only refuses before the screen's own steps, which may already change the record.
        if (!mbVerbRefusedReadOnly() && mbBeforeVerb(verb))
            ran = mbRunVerb(verb);
    } catch (const eng::RaisedError& e) {
        ran = false;
        mReportVerbFailure(pair, e);
    }
    try {
        mAfterVerb(verb, ran);
    } catch (const eng::RaisedError& e) {
        mReportVerbFailure(pair, e);
    }
}

bool RecordScreen::mbRunVerb(Verb verb)
{
    // Held back here, so no screen's own verb needs to ask.
    if (mbVerbRefusedReadOnly())
        return false;
    mCallVerb(verb);
    return true;
}

void RecordScreen::mRunMenuVerb(Verb verb)
{
    // Read-only refuses before the screen's own steps.
    if (mbVerbRefusedReadOnly() || !mbBeforeMenuVerb(verb))
        return;
    mCallVerb(verb);
}

bool RecordScreen::mbRunOwnVerb(Verb verb)
{
    if (mbReadOnly)
        return false;
    mCallVerb(verb);
    return true;
}

void RecordScreen::mCallVerb(Verb verb)
{
    switch (verb) {
    case Verb::Add: mTB_Add(); break;
    case Verb::Update: mTB_Update(); break;
    case Verb::Delete: mTB_Delete(); break;
    case Verb::Duplicate: mTB_Duplicate(); break;
    case Verb::Undo: mTB_Undo(); break;
    }
}

bool RecordScreen::mbBeforeVerb(Verb verb)
{
    // The common dispatch checks the row before Update and Duplicate, pending or not (an untouched
    // new row is refused too); the T&oolbar menu's verbs do not.
    if (verb != Verb::Update && verb != Verb::Duplicate)
        return true;
    return mbValidate(target(), 0);
}

// ---- read-only ----

void RecordScreen::mSetReadOnly(bool readOnly)
{
    mbReadOnly = readOnly;
    for (GridPair* p : mPairs)
        applyReadOnly(*p);
    if (mFlavour == Flavour::tbDB && mToolbar) {
        for (const char* key : {"Add", "Update", "Delete", "Duplicate", "Undo"})
            mToolbar->setButtonEnabled(QLatin1String(key), !readOnly);
    }
    if (mMenu) {
        for (QAction* verb : mMenu->verbs())
            verb->setEnabled(!readOnly && !mbMenuVerbsOff);
    }
}

void RecordScreen::mMenuVerbs_Off()
{
    mbMenuVerbsOff = true;
    if (mMenu) {
        for (QAction* verb : mMenu->verbs())
            verb->setEnabled(false);
    }
}

bool RecordScreen::mbVerbRefusedReadOnly()
{
    if (!mbReadOnly)
        return false;
    if (mFlavour == Flavour::Toolbar1)
        ui::msgBox(kViewOnly, ui::OKOnly | ui::Information, QStringLiteral("Zefra"));
    return true;
}

// ---- verbs ----

void RecordScreen::mTB_Add()
{
    GridPair& pair = target();
    if (pair.dat->hasRecordset() && pair.dat->rowEdit()->holdsPending())
        return;
    if (mbVerbRefusedReadOnly())
        return;
    try {
        if (!pair.grdt) {
            pair.dat->addNew();
            return;
        }
        // The grid takes the focus first, so that what is typed next goes into its new row and not
        // into the control the user was in (a search combo, another grid).
        if (pair.grdt->isVisible())
            pair.grdt->setFocus();
        if (pair.grdt->goToAddNewRow())
            pair.grdt->setCol(pair.miFirstEditableCol);
    } catch (const eng::RaisedError& e) {
        mReportVerbFailure(pair, e);
    }
}

void RecordScreen::mTB_Update()
{
    GridPair& pair = target();
    if (mbVerbRefusedReadOnly())
        return;
    try {
        ui::RowEdit* edit = pair.dat->rowEdit();
        if (!pair.grdt) {
            edit->commit();
            return;
        }
        if (!edit->holdsPending())
            return;
        // A refusal (a column rule, BeforeUpdate, Validate) has shown its own message already.
        if (!edit->commit() && pair.grdt->isVisible())
            pair.grdt->setFocus();
    } catch (const eng::RaisedError& e) {
        if (pair.grdt && pair.grdt->isVisible())
            pair.grdt->setFocus();
        // A refused row has shown its message already.
        if (pair.mbValidationFailed || pair.mError_IgnoreNext.armed()) {
            pair.mError_IgnoreNext.clear();
            eng::clearCurrentError();
            return;
        }
        mReportUpdateFailure(pair, e);
    }
}

void RecordScreen::mTB_Delete()
{
    GridPair& pair = target();
    const GridDelete& policy = pair.mDelete;
    if (policy.byVerb == GridDelete::ByVerb::Nothing || mbVerbRefusedReadOnly())
        return;
    // On the new row below stored rows the row edit answers (nothing stored is highlighted there):
    // an untouched row goes, a typed one is refused as pending. An empty list keeps the warning.
    const bool onNewRowAfterRows = pair.grdt && pair.grdt->onAddNewRow() && pair.dat->hasRecordset() && pair.dat->recordCount() > 0;
    if (pair.grdt && pair.grdt->selection().bookmarks().isEmpty() && !onNewRowAfterRows && policy.byVerb == GridDelete::ByVerb::Ask) {
        gSound_Beep(1);
        const QString text = mFlavour == Flavour::tbDB
                                 ? QStringLiteral("You must select the '") + (policy.name ? policy.name() : pair.grdt->caption()) +
                                       QStringLiteral("' to be Deleted.")
                                 : QStringLiteral("You must select the Record to be Deleted.");
        ui::msgBox(text, ui::OKOnly | ui::Exclamation, QStringLiteral("Delete -- Warning"));
        return;
    }
    try {
        if (!pair.dat->hasRecordset() || pair.dat->recordCount() <= 0)
            return;
        // A person's other pairs refuse as its own does; the pair's own changes held only in its
        // boxes go with its row where the policy says so (the row edit judges those).
        QList<const GridPair*> person = policy.person;
        if (policy.boxesGoWithRow)
            person.removeAll(&pair);
        if (mbDelete_RefusedPending_Person(person))
            return;
        const ui::RowEdit::DeleteSteps steps = mDeleteSteps(pair, DeleteBy::Verb);
        if (pair.grdt)
            pair.grdt->deleteSelected(steps);
        else
            pair.dat->rowEdit()->deleteRow(steps);
    } catch (const eng::RaisedError& e) {
        mReportVerbFailure(pair, e);
    }
}

QList<int> RecordScreen::maDuplicateCols(const GridPair& pair)
{
    QList<int> cols;
    if (!pair.grdt || pair.mbNoDuplicate)
        return cols;
    for (int i = 0; i < pair.grdt->columnCount(); ++i) {
        const ui::GridColumn* c = pair.grdt->column(i);
        if (!c || !c->copyable() || gbField_IsAudit(c->dataField()))
            continue;
        if (!pair.msIdentityField.isEmpty() && c->dataField().compare(pair.msIdentityField, Qt::CaseInsensitive) == 0)
            continue;
        cols.append(i);
    }
    return cols;
}

void RecordScreen::mTB_Duplicate()
{
    GridPair& pair = target();
    if (pair.mbNoDuplicate || mbVerbRefusedReadOnly() || !pair.grdt)
        return;
    ui::RecordGrid* grid = pair.grdt;
    const QList<int> cols = maDuplicateCols(pair);
    QList<QVariant> kept;
    for (int c : cols)
        kept.append(grid->column(c)->value());
    if (grid->selection().bookmarks().isEmpty()) {
        gSound_Beep(1);
        const QString text = mFlavour == Flavour::tbDB
                                 ? QStringLiteral("You must select the '") + grid->caption() + QStringLiteral("' to be Duplicated.")
                                 : QStringLiteral("You must select the Record to be Duplicated.");
        ui::msgBox(text, ui::OKOnly | ui::Exclamation, QStringLiteral("Duplicate -- Warning"));
        return;
    }
    mTB_Update();
    ui::RowEdit* edit = pair.dat->rowEdit();
    if (edit->holdsPending() || grid->onAddNewRow() || pair.dat->recordCount() == 0)
        return;
    mTB_Add();
    if (!grid->onAddNewRow())
        return;
    try {
        // The copy is an add the user began: pending, whatever was copied.
        edit->beginAdd();
        for (int i = 0; i < cols.size(); ++i)
            edit->setCell(cols[i], kept[i]);
        grid->setCol(pair.miDuplicateCol >= 0 ? pair.miDuplicateCol : pair.miFirstEditableCol);
    } catch (const eng::RaisedError& e) {
        mReportVerbFailure(pair, e);
    }
}

void RecordScreen::mTB_Undo()
{
    GridPair& pair = target();
    if (mbVerbRefusedReadOnly())
        return;
    try {
        // The take-back of Esc on the row, shown as the record current in the data control.
        pair.dat->rowEdit()->takeBackRecord(ui::RowEdit::Show::Current);
    } catch (const eng::RaisedError& e) {
        mReportVerbFailure(pair, e);
    }
}

void RecordScreen::mProcess_mnuTB_DataControl(const QString& vsMove_Action)
{
    GridPair& pair = target();
    if (!pair.dat->hasRecordset())
        return;
    try {
        gDataControl_Navigate(pair.dat, vsMove_Action);
    } catch (const eng::RaisedError& e) {
        mReportVerbFailure(pair, e);
    }
}

// ---- validation and saving ----

bool RecordScreen::mbIsValid(GridPair&, int) { return true; }

bool RecordScreen::mbValidate(GridPair& pair, int sel)
{
    pair.mbValidationFailed = false;
    // Its cells read blank where nothing was typed: checked, it would be refused for what it never
    // held.
    if (pair.dat->recordDeleted()) {
        if (sel != 0)
            return true;
        pair.mbValidationFailed = true;
        try {
            pair.dat->requireRecordStored();
        } catch (const eng::RaisedError& e) {
            mReportUpdateFailure(pair, e);
        }
        return false;
    }
    if (mbIsValid(pair, sel))
        return true;
    pair.mbValidationFailed = true;
    return false;
}

bool RecordScreen::mbRefuse(GridPair& pair, int column, const QString& message, const QString& title)
{
    pair.mbValidationFailed = true;
    if (pair.grdt && column >= 0) {
        try {
            // The refused cell shows with the message, though a move under way holds the grid
            // where it stands sideways.
            pair.grdt->setRefusedCol(column);
        } catch (const eng::RaisedError&) {
            // The message matters more than the column; the grid stays where it is.
        }
    }
    gSound_Beep(1);
    ui::msgBox(message, ui::OKOnly | ui::Exclamation, title);
    return false;
}

bool RecordScreen::mbRefuse(GridPair& pair, QWidget* field, const QString& message, const QString& title)
{
    pair.mbValidationFailed = true;
    if (field)
        field->setFocus();
    gSound_Beep(1);
    ui::msgBox(message, ui::OKOnly | ui::Exclamation, title);
    return false;
}

void RecordScreen::mBlankToNull(GridPair& pair)
{
    if (!pair.grdt)
        return;
    gGrid_BlankCellsToNull(pair.grdt);
    gGrid_BlankDatesToNull(pair.grdt);
}

ui::Validation RecordScreen::validate(ui::DataControl& dat, int action, bool save)
{
    // A master moves only once its details' rows are written.
    mMaster_Validate(&dat, action);
    GridPair* p = pairOf(&dat);
    if (!p)
        return {action, save};
    if (action == ui::DataActionCancel)
        return {action, false};
    // Read-only writes nothing, whatever the screen's own Validate would do.
    if (save && mbReadOnly)
        return {action, false};
    return dat_Validate(*p, action, save);
}

int RecordScreen::dataError(ui::DataControl& dat, int dataErr)
{
    GridPair* p = pairOf(&dat);
    if (!p)
        return forms::reportListError(this, &dat, dataErr);
    return dat_Error(*p, dataErr);
}

int RecordScreen::listError(ui::DropDownGrid& list, int dataErr) { return forms::reportListError(this, &list, dataErr); }

ui::Validation RecordScreen::dat_Validate(GridPair& pair, int action, bool save)
{
    if (!save)
        return {action, save};
    auto refuse = [&]() -> ui::Validation {
        pair.mError_IgnoreNext.skipNext();
        return {ui::DataActionCancel, false};
    };
    try {
        if (!mbValidate(pair, 0))
            return refuse();
        const bool adding = gbRecord_IsAdding(pair.dat, pair.grdt);
        mNormalise(pair);
        if (!pair.msAuditPrefix.isEmpty())
            gRecord_StampAudit(pair.dat, pair.grdt, pair.msAuditPrefix);
        mBlankToNull(pair);
        mNewRowKeys(pair, adding);
    } catch (const eng::RaisedError& e) {
        mError_ByControl(pair.dat, e);
        return refuse();
    }
    return {action, save};
}

// ---- errors ----

namespace {

ErrorRouting gridRouting(const GridPair& pair)
{
    return {pair.msGridErrorTitle, pair.meConflict == GridPair::Conflict::ShowCurrent, pair.msConflictTitle};
}

} // namespace

void RecordScreen::mError_ByControl(QObject* rocControl, const ReportedError& error)
{
    GridPair* pair = pairOf(rocControl);
    if (!pair)
        return;
    if (rocControl == pair->dat)
        gError_ByControl(error, pair->mError_IgnoreNext, pair->dat, pair->grdt, pair->msFieldLabel,
                         {QString(), pair->meConflict == GridPair::Conflict::ShowCurrent});
    else
        gError_ByControl_Grid(error, pair->mError_IgnoreNext, pair->mGrid_LostFocus_Skip, pair->dat, pair->grdt, nullptr,
                              gridRouting(*pair));
}

int RecordScreen::dat_Error(GridPair& pair, int dataErr)
{
    if (!pair.mbDataErrorsToHandler) {
        mError_ByControl(pair.dat, dataErr);
        return ui::kDataErrContinue;
    }
    if (gbDBEngineErrors_Contains(eng::err::WriteConflict)) {
        SkipOnce ignore;
        gError_ByControl(dataErr, ignore, pair.dat, pair.grdt,
                         {pair.msDataErrorTitle, pair.meConflict == GridPair::Conflict::ShowCurrent});
        return ui::kDataErrContinue;
    }
    SkipOnce::Hold hold(pair.mGrid_LostFocus_Skip);
    gError_Handler(dataErr, windowTitle() + QLatin1Char('.') + forms::sourceName(pair.dat) + QStringLiteral("_Error"));
    return ui::kDataErrContinue;
}

int RecordScreen::grdt_Error(GridPair& pair, int dataErr)
{
    mError_ByControl(pair.grdt, dataErr);
    return ui::kDataErrContinue;
}

void RecordScreen::mReportVerbFailure(GridPair& pair, const eng::RaisedError& error) { mError_ByControl(pair.dat, error); }

void RecordScreen::mReportUpdateFailure(GridPair& pair, const eng::RaisedError& error)
{
    if (pair.mbUpdateFailureAsGrid)
        mReportGridFailure(pair, error);
    else
        mReportVerbFailure(pair, error);
}

void RecordScreen::mReportGridFailure(GridPair& pair, const eng::RaisedError& error)
{
    // Reported as the grid reports a failed commit of its own.
    const bool engineFailure = dynamic_cast<const eng::EngineError*>(&error) != nullptr;
    const int number = engineFailure ? ui::kDataErrGrid : error.number();
    gError_ByControl_Grid(ReportedError(error).as(number), pair.mError_IgnoreNext, pair.mGrid_LostFocus_Skip, pair.dat,
                          pair.grdt, &error.description(), gridRouting(pair));
}

// ---- grids ----

bool RecordScreen::mbGridLeft(const GridPair& pair) const
{
    // Judged by the loss's own reason (another program taking the activation leaves no window of
    // ours active to compare with) and by where the focus is now (a menu still open).
    return !pair.mGrid_LostFocus_Skip.armed() && !pair.grdt->openDropDown() && !ui::focusCrossesWindows(pair.grdt) &&
           !ui::focusCrossesWindows(pair.grdt, pair.grdt->lostFocusReason());
}

void RecordScreen::grdt_LostFocus(GridPair& pair)
{
    if (pair.mGrid_LostFocus_Skip.consume())
        return;
    // A refusal shown during the commit takes the focus too: the grid is not being left then.
    if (mbCommitting || !mbGridLeft(pair))
        return;
    const QScopedValueRollback forSearch(mbLeftForSearch, gbSearchBox(QApplication::focusWidget()));
    grdt_Left(pair);
}

void RecordScreen::mGrid_FocusBack(GridPair& pair)
{
    // A search box keeps the focus it took: what is typed there searches, never a cell.
    if (!mbLeftForSearch && pair.grdt && pair.grdt->isVisible())
        pair.grdt->setFocus();
}

void RecordScreen::grdt_Left(GridPair& pair)
{
    // The program's defaults alone are nothing to write.
    if (pair.dat->rowEdit()->holdsPending())
        mbWriteRow(pair);
}

bool RecordScreen::mbWriteRow(GridPair& pair, WriteFailure failure)
{
    const QScopedValueRollback committing(mbCommitting, true);
    try {
        if (pair.dat->rowEdit()->commit())
            return true;
        mGrid_FocusBack(pair);
    } catch (const eng::RaisedError& e) {
        mGrid_FocusBack(pair);
        if (failure == WriteFailure::AsUpdate)
            mReportUpdateFailure(pair, e);
        else
            mReportGridFailure(pair, e);
    }
    return false;
}

// ---- master and details ----

void RecordScreen::mDetailOf(QObject* master, GridPair& detail, WriteFailure failure)
{
    const bool known =
        std::any_of(mMasterDetails.cbegin(), mMasterDetails.cend(), [master](const MasterDetail& d) { return d.master == master; });
    mMasterDetails.append({master, &detail, failure});
    if (auto* combo = qobject_cast<QComboBox*>(master); combo && !known)
        combo->installEventFilter(new MasterPressGuard(combo, [this, combo] { return mbDetailsPending(combo); }));
    auto* dat = qobject_cast<ui::DataControl*>(master);
    if (!dat || known)
        return;
    // A pair's own Validate runs it before the pair's checks; any other data control's runs it alone.
    dat->setEvents(this);
}

bool RecordScreen::mbDetails_Written(const QObject* master)
{
    for (const MasterDetail& d : std::as_const(mMasterDetails)) {
        // The program's own values in a new row are no change to keep: the reload drops them.
        if (d.master == master && d.detail->dat->rowEdit()->holdsPending() && !mbWriteRow(*d.detail, d.failure))
            return false;
    }
    return true;
}

bool RecordScreen::mbDetailsPending(const QObject* master) const
{
    return std::any_of(mMasterDetails.cbegin(), mMasterDetails.cend(), [master](const MasterDetail& d) {
        return d.master == master && d.detail->dat->rowEdit()->holdsPending();
    });
}

bool RecordScreen::mbMasterChoice_Written(QComboBox* master, const QString& shown)
{
    if (!mbDetailsPending(master))
        return true;
    const int chosen = master->currentIndex();
    const QString chosenText = master->currentText();
    const int caret = master->lineEdit() ? master->lineEdit()->cursorPosition() : 0;
    auto showChoice = [master](int index, const QString& text) {
        const QSignalBlocker block(master);
        master->setCurrentIndex(index);
        master->setEditText(text);
    };
    showChoice(master->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive), shown);
    if (!mbDetails_Written(master))
        return false;
    showChoice(chosen, chosenText);
    if (master->lineEdit())
        master->lineEdit()->setCursorPosition(caret);
    return true;
}

void RecordScreen::mMaster_Validate(const QObject* master, int& action)
{
    // Its own write, delete or close is no move: the details' rows stay theirs (the close guard and
    // the delete refuse them as pending).
    static constexpr int kStays[] = {ui::DataActionCancel, ui::DataActionUpdate, ui::DataActionDelete, ui::DataActionClose,
                                     ui::DataActionUnload};
    if (std::find(std::begin(kStays), std::end(kStays), action) != std::end(kStays))
        return;
    if (!mbDetails_Written(master))
        action = ui::DataActionCancel;
}

ui::Answer RecordScreen::grdt_SelChange(GridPair& pair)
{
    if (pair.mbSeveralSelected)
        return ui::Answer::GoOn;
    try {
        return gGrid_SelBookmarks_Reduce(pair.grdt);
    } catch (const eng::RaisedError& e) {
        mReportGridFailure(pair, e);
        return ui::Answer::Cancel;
    }
}

ui::Answer RecordScreen::beforeDelete(ui::RecordGrid& grid)
{
    if (pairOf(&grid) && mbReadOnly && !grid.permissions().lockKeepsDeleteKey())
        return ui::Answer::Cancel;
    return GridEvents::beforeDelete(grid);
}

ui::Answer RecordScreen::selChange(ui::RecordGrid& grid)
{
    if (GridPair* p = pairOf(&grid))
        return grdt_SelChange(*p);
    return GridEvents::selChange(grid);
}

int RecordScreen::error(ui::RecordGrid& grid, int dataErr)
{
    if (GridPair* p = pairOf(&grid))
        return grdt_Error(*p, dataErr);
    return GridEvents::error(grid, dataErr);
}

void RecordScreen::mKeepsSeveralSelected(GridPair& pair)
{
    pair.mbSeveralSelected = true;
    if (pair.grdt)
        pair.grdt->selection().setFollowsRow(false);
}

bool RecordScreen::mbSelectedRows_Write(GridPair& pair, const QList<eng::Bookmark>& written, const QString& counted,
                                        const SelectedRowsWork& work)
{
    try {
        // No click starts anything meanwhile.
        const auto line = std::make_unique<ui::ProgressLine>(counted, this);
        line->setGeometry(0, height() - line->sizeHint().height(), width(), line->sizeHint().height());
        ui::LongJob job(line->shower());
        eng::Transaction tx(gdbApplication.workspace());
        pair.dat->recordset().checkUnchanged(written);
        work([&job](qint64 done, qint64 total) { job.step(done, total); });
        tx.commit();
    } catch (const eng::RaisedError& e) {
        if (e.number() != eng::err::WriteConflict)
            throw;
        // Told once the unit is undone: nothing written, the rows as stored now.
        mReportVerbFailure(pair, e);
        return false;
    }
    // No re-query: the rows stay in view, selected, showing what was written.
    gGrid_SelBookmarks_Reread(pair.grdt);
    return true;
}

ui::RowEdit::DeleteSteps RecordScreen::mDeleteSteps(GridPair& pair, DeleteBy by)
{
    const GridDelete& policy = pair.mDelete;
    const bool atOnce = by == DeleteBy::Verb && policy.byVerb == GridDelete::ByVerb::AtOnce;
    const bool person = by == DeleteBy::Verb && !policy.person.isEmpty();
    GridPair* p = &pair;
    ui::RowEdit::DeleteSteps steps;
    steps.boxesGo = by == DeleteBy::Verb && policy.boxesGoWithRow;
    // The row edit's rule: the stored rows go only after the question, never from the new row, and
    // never with pending changes dropped without a word.
    steps.refuse = [this, p, person] {
        if (person)
            mbDelete_Refused({p}, msDelete_PersonPending(), ui::OKOnly | ui::Critical, msDelete_PersonPendingTitle());
        else
            mbDelete_RefusedPending(*p);
    };
    steps.confirm = [this, p, atOnce] { return mbDelete_SelectedMadeCurrent(*p) && (atOnce || mbDelete_Confirmed(*p)); };
    steps.around = [p, by, atOnce](const std::function<bool()>& remove) {
        const GridDelete& words = p->mDelete;
        const bool gone = words.around && !atOnce ? words.around(remove) : remove();
        if (gone && words.afterDelete)
            words.afterDelete(by);
        return gone;
    };
    return steps;
}

bool RecordScreen::mbDelete_SelectedMadeCurrent(const GridPair& pair)
{
    // A move (Record Position, the arrow keys) leaves the highlighted row where it was: the one row
    // the user pointed at becomes current, so what the question shows and the step after it act on it.
    if (!pair.grdt || pair.grdt->selection().bookmarks().size() != 1)
        return true;
    const eng::Bookmark pointed = pair.grdt->selection().bookmarks().first();
    return pair.grdt->bookmark() == pointed || pair.grdt->setBookmark(pointed);
}

QString RecordScreen::msDeleteName(const GridPair& pair) const
{
    const GridDelete& words = pair.mDelete;
    if (words.name)
        return words.name();
    if (words.namesGrid && pair.grdt)
        return pair.grdt->caption();
    return gsStr_RemoveEach(pair.grdt ? pair.grdt->caption() : windowTitle(), {QStringLiteral("&")});
}

bool RecordScreen::mbDelete_Confirmed(const GridPair& pair)
{
    const GridDelete& words = pair.mDelete;
    const QString name = msDeleteName(pair);
    if (words.namesGrid) {
        gSound_Beep(1);
        return ui::msgBox(words.question ? words.question()
                                         : QStringLiteral("Are you sure you want to Delete the selected '") + name + QStringLiteral("'? "),
                          ui::YesNo | ui::Question,
                          words.questionTitle.isEmpty() ? QStringLiteral("Delete '") + name + QStringLiteral("'  -- Confirmation")
                                                        : words.questionTitle) == ui::Yes;
    }
    return ui::msgBox(words.question ? words.question() : QStringLiteral("Are you sure you want to delete this record?"),
                      ui::YesNo, words.questionTitle.isEmpty() ? QStringLiteral("Zefra") : words.questionTitle) == ui::Yes;
}

bool RecordScreen::mbDelete_RefusedPending(const GridPair& pair)
{
    const GridDelete& words = pair.mDelete;
    const QString name = msDeleteName(pair);
    QString text = words.pending;
    if (text.isEmpty())
        text = QLatin1Char('\'') + name +
               (words.namesGrid ? QStringLiteral("' cannot be Deleted while there are pending changes.  ")
                                : QStringLiteral("' cannot be Deleted while there are pending changes."));
    if (words.tryAgain)
        text += msDelete_TryAgain();
    QString title = words.pendingTitle;
    if (title.isEmpty())
        title = words.namesGrid ? QStringLiteral("Delete '") + name + QStringLiteral("'  -- Warning") : QStringLiteral("Delete -- Warning");
    return mbDelete_Refused({&pair}, text, ui::OKOnly | ui::Exclamation, title);
}

bool RecordScreen::mbDelete_RefusedPending_Person(const QList<const GridPair*>& pairs)
{
    return mbDelete_Refused(pairs, msDelete_PersonPending(), ui::OKOnly | ui::Critical, msDelete_PersonPendingTitle());
}

QString RecordScreen::msDelete_PersonPending() const
{
    return QStringLiteral("This Person cannot be Deleted while there are pending changes.  ") + msDelete_TryAgain();
}

void RecordScreen::mSearch_Refused(const QString& what)
{
    gSound_Beep(1);
    ui::msgBox(QStringLiteral("You cannot choose another ") + what +
                   QStringLiteral(" until the pending changes are either committed/Updated or Undone."),
               ui::OKOnly | ui::Information, windowTitle());
}

QString RecordScreen::msDelete_PersonPendingTitle() const { return msButtonTip(QStringLiteral("Delete")) + QStringLiteral(" -- Warning"); }

bool RecordScreen::mbDelete_Refused(const QList<const GridPair*>& pairs, const QString& text, int style, const QString& title)
{
    if (std::none_of(pairs.begin(), pairs.end(),
                     [](const GridPair* p) { return p && p->dat->rowEdit()->deleteVerdict() == ui::RowEdit::Delete::RefusedPending; }))
        return false;
    gSound_Beep(1);
    ui::msgBox(text, style, title);
    return true;
}

QString RecordScreen::msButtonTip(const QString& key) const
{
    const QAction* button = mToolbar ? mToolbar->button(key) : nullptr;
    return button ? button->toolTip() : key;
}

QString RecordScreen::msDelete_TryAgain() const
{
    return gsCrLf(2) + QStringLiteral("Either '") + msButtonTip(QStringLiteral("Undo")) + QStringLiteral("' or '") +
           msButtonTip(QStringLiteral("Update")) + QStringLiteral("' and try again.");
}

// ---- pending changes and lifecycle ----

bool RecordScreen::mbPairPending(const GridPair& pair) const
{
    try {
        if (pair.mbCloseWritesFirstRow && pair.dat->hasRecordset() && pair.dat->recordCount() == 0)
            return false;
        return pair.dat->rowEdit()->holdsPending();
    } catch (const eng::RaisedError&) {
        return false; // a state that cannot be read does not keep the screen open
    }
}

bool RecordScreen::mbPendingChanges() const
{
    for (const GridPair* p : mPairs) {
        if (mbPairPending(*p) || (p->meRefusedColumn == GridPair::RefusedColumn::HoldsOnce && p->dat->rowEdit()->columnRefused()))
            return true;
    }
    return false;
}

void RecordScreen::mForgetRefusedColumns()
{
    for (GridPair* p : mPairs)
        p->dat->rowEdit()->forgetColumnRefused();
}

bool RecordScreen::mbCloseWrites(const GridPair& pair) const
{
    if (mbReadOnly)
        return false;
    try {
        if (!pair.dat->hasRecordset() || !pair.dat->rowEdit()->holdsPending())
            return false;
        return meOnClose == OnClose::WriteRow || (pair.mbCloseWritesFirstRow && pair.dat->recordCount() == 0);
    } catch (const eng::RaisedError&) {
        return false;
    }
}

bool RecordScreen::mbWriteRow_OnClose(GridPair& pair)
{
    // A write asked for, as leaving the grid asks it: a first row that leaving the row keeps back
    // (an empty schedule) is written too.
    if (pair.grdt)
        return mbWriteRow(pair);
    const QScopedValueRollback committing(mbCommitting, true);
    try {
        return pair.dat->rowEdit()->commit();
    } catch (const eng::RaisedError& e) {
        mReportVerbFailure(pair, e);
    }
    return false;
}

bool RecordScreen::queryUnload()
{
    // The system ends the program: a row being edited goes unwritten, and nobody is asked.
    if (platform::runtime::gbEnd_Requested())
        return true;
    // The rows closing writes go first, as a move would write them; one refused keeps the window.
    if (!permissionRefused()) {
        for (GridPair* p : mPairs) {
            if (mbCloseWrites(*p) && !mbWriteRow_OnClose(*p))
                return false;
        }
        if (meOnClose == OnClose::WriteRow) {
            mForgetRefusedColumns();
            return true;
        }
    }
    // A refused cell whose edit was dropped since (Undo from the menu) holds nothing back.
    if (permissionRefused() || !mbPendingChanges()) {
        mForgetRefusedColumns();
        return true;
    }
    // Right after a refused cell its message stands for the guard's, once.
    const bool cellsOwn = std::any_of(mPairs.begin(), mPairs.end(), [](const GridPair* p) {
        return p->meRefusedColumn == GridPair::RefusedColumn::CellsOwn && p->dat->rowEdit()->columnRefused();
    });
    if (!cellsOwn) {
        gSound_Beep(1);
        ui::msgBox(QStringLiteral("You cannot Exit this screen until the pending changes are either committed/Updated or Undone."),
                   ui::OKOnly | ui::Information, windowTitle());
    }
    mForgetRefusedColumns();
    return false;
}

void RecordScreen::unloading()
{
    for (GridPair* p : mPairs)
        p->dat->close();
}

} // namespace zefra
