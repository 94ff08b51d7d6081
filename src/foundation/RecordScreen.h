#pragma once

#include "foundation/DataControlErrors.h"
#include "foundation/Form.h"
#include "foundation/SkipOnce.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/GridEvents.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/RowEdit.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QComboBox;

#include <functional>
#include <initializer_list>
#include <memory>

namespace platform::engine {
class RaisedError;
struct Bookmark;
} // namespace platform::engine
namespace platform::ui {
class DataControl;
class GridColumn;
class RecordGrid;
} // namespace platform::ui

namespace zefra {

struct GridPair;

// The ways a row is deleted: the toolbar's or the T&oolbar menu's Delete (the verb), or the grid's
// Del key.
enum class DeleteBy { Verb, Grid };

// How the delete of a pair reads and what runs around it. One policy serves every pair, from the
// verb and from the grid's Del key (RecordScreen::mDeleteSteps), and every delete of a data control
// goes through its row edit (RowEdit::deleteRow): nothing is asked while there are no rows; on the
// new row nothing stored is deleted (a typed row is refused as pending, an untouched one passes
// without a word); pending changes refuse; the one highlighted row is made current; then the
// question, and on Yes the delete with the steps around it and after it. What differs per pair is
// this data.
struct GridDelete {
    // The texts name the grid: "'<name>' cannot be Deleted while there are pending changes.  " titled
    // "Delete '<name>'  -- Warning"; "Are you sure you want to Delete the selected '<name>'? " with one
    // beep and the question icon, titled "Delete '<name>'  -- Confirmation". Otherwise the plain
    // words: "'<name>' cannot be Deleted while there are pending changes." titled "Delete -- Warning";
    // "Are you sure you want to delete this record?" titled "Zefra", without icon or beep.
    bool namesGrid = false;
    // Where the name comes from (a tab's caption, say); unset, the grid's caption (without its "&" in
    // the plain words). A tbDB screen's "You must select the '<name>' to be Deleted." says it too.
    std::function<QString()> name;
    // The refusal ends with "Either '<Undo>' or '<Update>' and try again." (msDelete_TryAgain).
    bool tryAgain = false;
    // The screen's own texts in place of the wording's; the icons, the beep and the other texts stay.
    // The question is read when it is asked (it may name the row).
    QString pending;
    QString pendingTitle;
    std::function<QString()> question;
    QString questionTitle;
    // What the toolbar's and the menu's Delete do: ask first, with "You must select ..." when no row
    // is highlighted (Ask); delete the highlighted row, else the current one, at once, without a
    // question and without the steps around (AtOnce); or nothing (Nothing).
    enum class ByVerb { Ask, AtOnce, Nothing };
    ByVerb byVerb = ByVerb::Ask;
    // A person's delete from the verb: pending changes of any of these pairs (the pair's own among
    // them) refuse it with "This Person cannot be Deleted while there are pending changes.  Either
    // ... and try again.", the critical icon, titled with the Delete button's tooltip. The grid's Del
    // key keeps the words above.
    QList<const GridPair*> person;
    // The verb's delete takes a stored row whose only changes are in the bound boxes beside the
    // grid, those changes dropped with it; a changed cell or an add begun still refuses it.
    bool boxesGoWithRow = false;
    // After Yes, around the delete of the stored rows: given the delete, whether the rows went (a
    // question of its own, a statement in one transaction with it; or the rows deleted its own way,
    // with their dependants). Unset: the delete alone.
    std::function<bool(const std::function<bool()>& remove)> around;
    // After the rows went, by the given way: the rows shown again, counts read again, a screen that
    // closes.
    std::function<void(DeleteBy by)> afterDelete;
};

// One data control over one table and the grid bound to it (none on a record screen that edits
// through bound boxes), with the pair's flags and what the verbs need to know of it.
struct GridPair {
    platform::ui::DataControl* dat = nullptr;
    platform::ui::RecordGrid* grdt = nullptr;
    // The pair's next error report is passed over (the screen already explained it). Cleared by the
    // cancel that follows a refusal, so it never silences a later real error.
    SkipOnce mError_IgnoreNext;
    // Armed while a window of the screen's own (database errors, text editor, calendar) has the
    // focus: the grid's lost-focus handling passes once.
    SkipOnce mGrid_LostFocus_Skip;
    // The reference editor's field label for the data control's errors.
    QString msFieldLabel;
    // Audit columns <prefix>_created_by ... stamped on save; empty for tables without them.
    QString msAuditPrefix;
    // The column the Add verb makes current on the new row.
    int miFirstEditableCol = 0;
    // Duplicate copies the grid's columns declared copyable (forms::Column::copy), nothing else:
    // never an audit column nor msIdentityField (the row's own id, given when it is saved). The
    // cursor then lands in miDuplicateCol (-1: the Add verb's column). A pair that Duplicate never
    // reaches, or where it does nothing, says so with mbNoDuplicate.
    int miDuplicateCol = -1;
    QString msIdentityField;
    bool mbNoDuplicate = false;
    // While its recordset is empty, closing writes this pair's pending row (a first row typed) as
    // leaving the row writes it, rather than the guard refusing (RecordScreen::OnClose::WriteRow).
    bool mbCloseWritesFirstRow = false;
    // What a cell that a column check of this pair's grid refused (its row edit's columnRefused, the
    // one state of it) does to the next close; every toolbar button and the close guard forget it.
    enum class RefusedColumn {
        Pending,    // nothing of its own: a row holding something pending refuses with the guard's message
        CellsOwn,   // the cell's message stands for the guard's: a pending row refuses the close without one, once
        HoldsOnce,  // refused once with the guard's message, even with nothing pending, then let go
    };
    RefusedColumn meRefusedColumn = RefusedColumn::Pending;
    // The last validation of this pair refused: cleared at the start of each validation, read by
    // the Update verb (a refused row has shown its message; its failed commit is not reported).
    bool mbValidationFailed = false;
    // How the delete of the pair reads and what runs around it (see GridDelete).
    GridDelete mDelete;
    // The grid keeps several selected rows as the user made them (its screen acts on every selected
    // row; RecordScreen::mKeepsSeveralSelected). Otherwise it keeps one, which follows the current
    // row.
    bool mbSeveralSelected = false;

    // How the pair's errors read (the shared handlers do the rest, so no screen copies them):
    // the titles' source of the grid's errors (empty: the grid's name), and of a multi-user
    // conflict where it names what the pair holds instead (empty: the same) ...
    QString msGridErrorTitle;
    QString msConflictTitle;
    // ... what a multi-user conflict does with the rows: read them all again, or show the current
    // record again from the database ...
    enum class Conflict { Requery, ShowCurrent } meConflict = Conflict::Requery;
    // ... whether the data control's own error event goes to gError_Handler ("<caption>.<name>_Error",
    // a conflict titled msDataErrorTitle) rather than the shared data control handler ...
    bool mbDataErrorsToHandler = false;
    QString msDataErrorTitle;
    // ... and whether a failed commit of the Update verb reads as the grid's own error.
    bool mbUpdateFailureAsGrid = false;
};

// The common ground of the record screens: a top-level window with one or more grid pairs, the
// record toolbar and its five verbs acting on the target pair, the permission of the screen's object
// ("None" refuses to show the screen, "RO" refuses every write), the data controls' Validate
// convention (validation, blank-to-Null, audit stamps), error routing to the shared handlers, the
// grids' lost-focus commit and single selection, and the close guard.
//
// Two phases. The constructor declares: the guard (its permission object, given to the base), the
// controls (forms::build), the pairs, the toolbar. load(), run before the first show (openScreen,
// showModal, a test fixture), then applies in this order: the permission (FormCore: "None" refuses,
// "RO" makes the screen read-only), the application database, the first refresh of the lists, and
// the screen's own mLoad(). Read-only holds for whatever is declared, before or after.
class RecordScreen : public Form<QWidget>,
                     protected platform::ui::GridEvents,
                     protected platform::ui::DataEvents,
                     protected platform::ui::DropDownEvents {
    Q_OBJECT
public:
    enum class Flavour {
        Toolbar1, // read-only verbs answer "You only have View privileges for this table."
        tbDB,     // read-only users find the buttons and the T&oolbar verbs disabled
    };

    explicit RecordScreen(ScreenGuard guard, QWidget* parent = nullptr);
    ~RecordScreen() override;

    // Pairs. The first pair added is the target until setTarget.
    GridPair& addPair(platform::ui::DataControl* dat, platform::ui::RecordGrid* grdt);
    const QList<GridPair*>& pairs() const { return mPairs; }
    GridPair* pairOf(const QObject* control) const;
    GridPair& target() const { return *mTarget; }
    void setTarget(GridPair& pair) { mTarget = &pair; }
    // The verbs follow the user's pointing: a press of the left button anywhere on the pair's grid
    // (a cell, a row selector, the headings, the frame) or the focus coming to it by the mouse makes
    // the pair the target, before the press does anything else; mTargetClicked tells the screen.
    void mTargetByClick(GridPair& pair);

    // Every data control of the window on the application database (gApplyDatabase: by its file
    // name, sharing the open gdbApplication).
    void mApplyDatabase();

    // The record toolbar (and, for tbDB, its T&oolbar menu); its buttons dispatch the verbs.
    platform::ui::KeyedToolbar* mMakeToolbar(platform::ui::RecordTooltips tooltips, Flavour flavour,
                                             const QString& objectName = QStringLiteral("Toolbar1"));
    platform::ui::RecordToolbarMenu* mMakeToolbarMenu(bool withDuplicate = true);
    platform::ui::KeyedToolbar* toolbar() const { return mToolbar; }
    Flavour flavour() const { return mFlavour; }
    // The T&oolbar menu keeps only Record Position: its five verb items stay disabled.
    void mMenuVerbs_Off();

    // Read-only: the guard's "RO", or set by mSetReadOnly.
    bool mbAGO_ReadOnly() const { return mbReadOnly; }
    // Makes every pair read-only: data controls refuse writes, grids allow no adding, changing or
    // deleting (the Del key included), tbDB buttons and menu verbs disabled. Pairs, toolbars and
    // menus made later follow the state. While read-only, the base also holds back every button and
    // menu verb (before the screen's own), every save of a pair's Validate and every delete of a
    // pair's grid, whatever the screen's overrides do, and the cell editors open without Done.
    void mSetReadOnly(bool readOnly);

    // Button dispatch by key ("Add", "Update", "Delete", "Duplicate", "Undo"): clears the column-
    // refused flag, then mbBeforeVerb, the verb (mTB_...; a read-only screen refuses it), mAfterVerb. Screens declare their own
    // steps in the two hooks; none replaces the dispatch or leaves out its guards. A failure is
    // reported on the target pair and still ends with mAfterVerb.
    enum class Verb { Add, Update, Delete, Duplicate, Undo };
    void Toolbar_ButtonClick(const QString& key);
    // The record verbs on the target pair.
    virtual void mTB_Add();
    virtual void mTB_Update();
    virtual void mTB_Delete();
    virtual void mTB_Duplicate();
    virtual void mTB_Undo();
    // The T&oolbar menu's Record Position items ("MoveFirst" ...): by default they move the target
    // pair's data control. A screen whose items move another list (the person of a workspace, the
    // courses above a roster) or need one first overrides this.
    virtual void mProcess_mnuTB_DataControl(const QString& vsMove_Action);

    // Routes a failure of a data control or grid of a pair to the shared handlers; other controls
    // are ignored. An error event hands its number; a failure trapped in code is handed over whole.
    virtual void mError_ByControl(QObject* rocControl, const ReportedError& error);

    // The columns Duplicate copies on the pair, in grid order (see GridPair).
    static QList<int> maDuplicateCols(const GridPair& pair);

    // What closing does with a pair's pending row: the close guard refuses with its message (Guard),
    // or the row is written as leaving the row writes it, with its checks (WriteRow): a refusal or a
    // failure shows why and the window stays open with the row, so what is typed never goes without
    // a word. Read-only, nothing is written.
    enum class OnClose { Guard, WriteRow };
    void mSetOnClose(OnClose onClose) { meOnClose = onClose; }
    OnClose onClose() const { return meOnClose; }

    // Whether any pair (or the screen's own state) holds changes not yet written.
    bool mbPendingChanges() const;
    bool mbPairPending(const GridPair& pair) const;

    // Master and detail: the detail's rows belong to the master's current record (a data control,
    // or another list such as a user combo). Every move of the master first writes the detail's row
    // holding something pending, as leaving its grid does; a refused row cancels the move (its
    // message shown, the row still pending, its grid given the focus). A row holding only what the
    // program put into a new row is not written. A data control's Validate does this on every move
    // (its arrows, Record Position, a click or key on its grid, Add, Duplicate, a search), before
    // the pair's own checks; any other master asks mbDetails_Written before it moves. Details are
    // written in the order they were declared. A failure of the write reads as the grid's own, as
    // when the grid is left, or as the Update verb's on the pair (AsUpdate: the person workspaces,
    // whose tabs keep the focus rather than write when they are left).
    enum class WriteFailure { AsGrid, AsUpdate };
    void mDetailOf(QObject* master, GridPair& detail, WriteFailure failure = WriteFailure::AsGrid);
    bool mbDetails_Written(const QObject* master);
    // A combo master's choice, made before it is asked: the combo goes back to the text `shown` (and
    // its item) before the details' rows are written, so a refusal's message shows the master
    // unmoved; written, the choice comes back. False when a row was refused. A wheel over the combo
    // whose leave of a detail grid was refused (the grid kept the focus and said why) changes nothing.
    bool mbMasterChoice_Written(QComboBox* master, const QString& shown);
    // Writes the pair's pending row as leaving its grid does: false when it stays pending (a refusal
    // has shown its message, a failure is reported; the grid has the focus, unless it was left for
    // a search box).
    bool mbWriteRow(GridPair& pair, WriteFailure failure = WriteFailure::AsGrid);
    // A search's choice refused while changes are pending says why (a SearchCombo's refused hook):
    // "You cannot choose another <what> until the pending changes are either committed/Updated or
    // Undone.", one beep, titled with the window's caption.
    void mSearch_Refused(const QString& what);
    // The master–detail pairs declared (mDetailOf), in declared order.
    struct MasterDetail {
        const QObject* master;
        GridPair* detail;
        WriteFailure failure;
    };
    const QList<MasterDetail>& masterDetails() const { return mMasterDetails; }

    // Refuses a field: marks the pair's validation failed, makes the column current (grid) or
    // focuses the box, beeps once and shows the message under the title. Returns false.
    bool mbRefuse(GridPair& pair, int column, const QString& message, const QString& title);
    bool mbRefuse(GridPair& pair, QWidget* field, const QString& message, const QString& title);

    // The named heading style (back colour light green) on the grid's required columns ("*").
    static void mPrep_grdt_RequiredColumns(platform::ui::RecordGrid* grid, const QString& styleName);

    // The cell editors of a pair's grid, with its lost-focus commit held meanwhile: the text editor
    // (only for the column's own button, colIndex) and the calendar. Done only while the screen
    // may write.
    void mEditCell_InGEWA(GridPair& pair, int colIndex, platform::ui::GridColumn* column);
    void mEditCell_InDatePanel(GridPair& pair, platform::ui::GridColumn* column);

    // The validation as the verbs and the Validate event run it: clears the pair's last-validation
    // flag, runs mbIsValid, sets the flag on a refusal. A record another workstation deleted is not
    // checked: a column passes (its write reports the record), the whole row is refused with the
    // report of its write.
    bool mbValidate(GridPair& pair, int sel);

signals:
    // A button's key has reached the dispatch, before its guards and verb (none replaces it).
    void buttonDispatched(const QString& key);

protected:
    // The two-phase load (see the class comment); false: refused, never shown.
    bool load() override;
    // The screen's own load steps: record sources, defaults, the first refresh of its pairs.
    virtual void mLoad() {}
    // A verb the screen's own code runs outside the buttons and the menu (an empty list waiting with
    // a new row, the save before another screen opens, a search's undo): held back while read-only,
    // without the message a button gets; false then. The screen's verbs ask nothing of the
    // permission: what runs them is the dispatch, this, or a verb or hook the dispatch let through.
    bool mbRunOwnVerb(Verb verb);
    // Before a button's verb: false holds the verb back. By default Update and Duplicate check the
    // target's whole row first (selector 0), pending or not; the T&oolbar menu's verbs skip it. A
    // screen whose button goes straight to the verb says so here.
    virtual bool mbBeforeVerb(Verb verb);
    // After a button's verb; ran is false when mbBeforeVerb held it back or it failed.
    virtual void mAfterVerb(Verb verb, bool ran) { (void)verb, (void)ran; }
    // Before a T&oolbar menu item's verb (no row check runs there): false holds it back. A screen
    // whose menu verb needs something first (a list to act on) says so here.
    virtual bool mbBeforeMenuVerb(Verb verb)
    {
        (void)verb;
        return true;
    }
    // The validation function of a pair: selector 0 checks every field in order, n only field n.
    virtual bool mbIsValid(GridPair& pair, int sel);
    // Validate event of a pair's data control: the convention (read-only drop, validation, blank-to-
    // Null, audit stamps, keys of new rows), answered with what is to happen and whether to save.
    // Screens extend the hooks rather than replace it.
    virtual platform::ui::Validation dat_Validate(GridPair& pair, int action, bool save);
    virtual void mNormalise(GridPair& pair) { (void)pair; }
    virtual void mBlankToNull(GridPair& pair);
    virtual void mNewRowKeys(GridPair& pair, bool adding) { (void)pair, (void)adding; }
    // Error events: the response (kDataErrContinue once reported).
    virtual int dat_Error(GridPair& pair, int dataErr);
    // The Error of a pair's grid: the response (kDataErrContinue once reported).
    virtual int grdt_Error(GridPair& pair, int dataErr);
    // A failure of a commit or delete the screen ran from code (a verb, the lost-focus commit).
    virtual void mReportVerbFailure(GridPair& pair, const platform::engine::RaisedError& error);
    virtual void mReportGridFailure(GridPair& pair, const platform::engine::RaisedError& error);
    // A failed commit of the Update verb (as a rule: mReportVerbFailure).
    virtual void mReportUpdateFailure(GridPair& pair, const platform::engine::RaisedError& error);
    // The grid's lost focus: consumes the pair's skip pass, or, when the grid was left
    // (mbGridLeft), runs grdt_Left.
    virtual void grdt_LostFocus(GridPair& pair);
    // The grid was left for another control of its window: commits its pending row.
    virtual void grdt_Left(GridPair& pair);
    // A refused row takes the focus back to its grid; not while the grid is being left for a search
    // box, which keeps the focus so that the keys typed there search rather than land in a cell.
    void mGrid_FocusBack(GridPair& pair);
    // The grid's lost focus is a leaving: no skip pass is armed, its own drop-down is not open and
    // the focus did not go to a box, a popup or another window (which give it back when they close).
    bool mbGridLeft(const GridPair& pair) const;
    // The grid's selection change: one selected row (gGrid_SelBookmarks_Reduce), which then follows
    // the current row; nothing on a grid that keeps several.
    virtual platform::ui::Answer grdt_SelChange(GridPair& pair);
    // What the grids ask (GridEvents): every grid a pair's or the screen's own (setEvents(this))
    // answers here. A pair's grid follows the pair (grdt_Error, grdt_SelChange, no delete while
    // read-only); every other question goes on. A screen answering for a grid overrides these and
    // asks the base first.
    platform::ui::Answer beforeDelete(platform::ui::RecordGrid& grid) override;
    platform::ui::Answer selChange(platform::ui::RecordGrid& grid) override;
    int error(platform::ui::RecordGrid& grid, int dataErr) override;
    // What the data controls ask (DataEvents): every pair's and every master's answers here. A pair's
    // runs its master's check, then dat_Validate and dat_Error; any other, the master's check and
    // the report of a list's failure. A screen answering for one overrides these and asks the base
    // first.
    platform::ui::Validation validate(platform::ui::DataControl& dat, int action, bool save) override;
    int dataError(platform::ui::DataControl& dat, int dataErr) override;
    // A drop-down list the screen answers for (setEvents(this)): reported as any list's.
    int listError(platform::ui::DropDownGrid& list, int dataErr) override;
    // The pair's grid keeps several selected rows as the user made them (its Part acts on each).
    void mKeepsSeveralSelected(GridPair& pair);
    // A write over the pair's selected rows (a propagation) as one unit, the window answering and
    // counting `counted` along its bottom edge: every row in `written` still as shown, in sight or
    // not, or nothing is written and the multi-user message shows the rows as stored now (false).
    // Then the selected rows show what was written, selected and in place. Any other failure reaches
    // the caller with the unit undone.
    using SelectedRowsWork = std::function<void(const std::function<void(qint64 done, qint64 total)>& step)>;
    bool mbSelectedRows_Write(GridPair& pair, const QList<platform::engine::Bookmark>& written, const QString& counted,
                              const SelectedRowsWork& work);
    // The pair's delete policy (GridDelete) as the row edit's steps, for the verb or the Del key.
    platform::ui::RowEdit::DeleteSteps mDeleteSteps(GridPair& pair, DeleteBy by);
    // The pair's refusal while its row edit refuses a delete as pending (RowEdit::deleteVerdict; an
    // untouched new row's defaults are none of the user's), in its GridDelete words: one beep and
    // the box; true then, and the changes stay pending.
    bool mbDelete_RefusedPending(const GridPair& pair);
    // A person's delete refused while any of the pairs holds such changes: "This Person cannot be
    // Deleted while there are pending changes.  Either ... and try again.", the critical icon, titled
    // with the Delete button's tooltip.
    bool mbDelete_RefusedPending_Person(const QList<const GridPair*>& pairs);
    // What the refusals advise, after two line breaks, naming the toolbar's buttons by their
    // tooltips: "Either '<Undo>' or '<Update>' and try again."
    QString msDelete_TryAgain() const;
    // A toolbar button's tooltip as messages name it; its key when the toolbar has no such button.
    QString msButtonTip(const QString& key) const;
    // A press on the grid of a pair that follows clicks (mTargetByClick) has made it the target.
    virtual void mTargetClicked(GridPair& pair) { (void)pair; }
    // The close guard; the unload closes the pairs' data controls.
    bool queryUnload() override;
    void unloading() override;
    // The guard's "RO": the whole screen read-only before its load.
    void permissionReadOnly() override { mSetReadOnly(true); }

private:
    void connectPair(GridPair& pair);
    // Every pair's refused column forgotten (the guard has refused once, or a toolbar button ran).
    void mForgetRefusedColumns();
    void applyReadOnly(GridPair& pair);
    bool mbVerbRefusedReadOnly();
    // A button's verb: false when read-only refused it.
    bool mbRunVerb(Verb verb);
    // A T&oolbar menu item's verb: read-only, then mbBeforeMenuVerb, may hold it back.
    void mRunMenuVerb(Verb verb);
    void mCallVerb(Verb verb);
    // The name the pair's delete texts give its grid (GridDelete::name).
    QString msDeleteName(const GridPair& pair) const;
    bool mbDelete_Confirmed(const GridPair& pair);
    // The pair's one selected row made its current row before the question; false when the move
    // was refused.
    bool mbDelete_SelectedMadeCurrent(const GridPair& pair);
    bool mbDelete_Refused(const QList<const GridPair*>& pairs, const QString& text, int style, const QString& title);
    QString msDelete_PersonPending() const;
    QString msDelete_PersonPendingTitle() const;
    // Closing writes this pair's pending row (OnClose, mbCloseWritesFirstRow).
    bool mbCloseWrites(const GridPair& pair) const;
    // The close's write of the row, as mbWriteRow (a pair without a grid: its failure read as the
    // Update verb's): false when it stays pending (its refusal or failure shown).
    bool mbWriteRow_OnClose(GridPair& pair);
    // A master data control's Validate: a move waits for its details' rows (mDetailOf).
    void mMaster_Validate(const QObject* master, int& action);
    bool mbDetailsPending(const QObject* master) const;
    QList<GridPair*> mPairs;
    QList<MasterDetail> mMasterDetails; // in declared order
    std::vector<std::unique_ptr<GridPair>> mOwned;
    GridPair* mTarget = nullptr;
    QPointer<platform::ui::KeyedToolbar> mToolbar;
    std::unique_ptr<platform::ui::RecordToolbarMenu> mMenu;
    Flavour mFlavour = Flavour::Toolbar1;
    OnClose meOnClose = OnClose::Guard;
    bool mbMenuVerbsOff = false;
    bool mbReadOnly = false;
    bool mbCommitting = false;
    bool mbLeftForSearch = false; // within grdt_Left: the focus went to a search box
};

} // namespace zefra
