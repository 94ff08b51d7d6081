/*
 * Builds the controls that the ROSS export and deletion screens have in common and runs the steps
 * behind them. RossPicker keeps a ticked list of persons and a name-ordered copy of the chosen
 * ones, and each flip goes through mFlip, whether it comes from a double-click, Enter or a row
 * selection. An export goes from gbRoss_ExportAllowed and gRoss_Options to gRoss_ExportRun, which
 * asks for the file name, fetches the persons, and stops at a short-id listing or a lack of
 * records before it writes the document. The two organisation codes are kept in globals, which
 * must be set before the default file name is built. Refusals are shown where they are found, so
 * the callers get only a bool or an empty optional back.
 */
#include "exchange/RossScreens.h"

#include "exchange/ExchangeState.h"
#include "exchange/ExportDialog.h"
#include "exchange/RossDelete.h"
#include "foundation/Globals.h"

#include "foundation/FormHelpers.h"
#include "foundation/Form.h"
#include "foundation/frmNotepad.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Timer.h"
#include "platform/ui/TypeAhead.h"
#include "foundation/AppDatabase.h"
#include "foundation/AppVersion.h"
#include "platform/ui/Modal.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>

#include <algorithm>

namespace zefra::exchange {

namespace eng = platform::engine;
namespace ui = platform::ui;
namespace rt = platform::runtime;

namespace {

const QString kRossTitle = QStringLiteral("Zefra");
// Serves as the heading of the name column and also as the mark by which gRoss_FitPeopleColumns
// finds that column, so a grid with another wording gets no stretching column.
const QString kRossNameCaption = QStringLiteral("Name (Last, First, Mid)");

// Makes an empty read-only table in which a click selects one whole row. The headings are set
// before the fit, because the fit looks the name column up by its heading. `window` owns the table
// as its Qt parent.
QTableWidget* rossGrid(QWidget* window, const QString& name, const QStringList& captions)
{
    auto* grid = new QTableWidget(0, static_cast<int>(captions.size()), window);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(captions);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    gRoss_FitPeopleColumns(grid);
    return grid;
}

} // namespace

// Picks the resize mode per column by comparing the model's heading text with kRossNameCaption.
// The model and its headings must therefore be in place before the call. It works on any
// QTableView, and so serves both the picker's grid and the plain tables.
void gRoss_FitPeopleColumns(QTableView* grid)
{
    // Headings whole: the name takes the room the tick and the id leave.
    QHeaderView* head = grid->horizontalHeader();
    // A stretching last section would take a share of the free width from the name column.
    head->setStretchLastSection(false);
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const bool name = grid->model()->headerData(c, Qt::Horizontal).toString() == kRossNameCaption;
        head->setSectionResizeMode(c, name ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
}

// The new item belongs to the caller until a table takes it over through setItem.
QTableWidgetItem* gRoss_TickItem(bool ticked)
{
    auto* item = new QTableWidgetItem;
    gRoss_SetTicked(item, ticked);
    return item;
}

// Reads the stored value, not the check box. A null item counts as not ticked; an item whose value
// is anything but "N", even one that was never set, counts as ticked.
bool gbRoss_Ticked(const QTableWidgetItem* item) { return item && item->data(Qt::UserRole).toString() != u"N"; }

// Writes the tick twice: "Y" or "N" under UserRole, which gbRoss_Ticked reads, and the check
// state, which only draws the box. Setting one without the other would make the screen show
// something else than what is read.
void gRoss_SetTicked(QTableWidgetItem* item, bool ticked)
{
    item->setData(Qt::UserRole, ticked ? QStringLiteral("Y") : QStringLiteral("N"));
    item->setData(Qt::CheckStateRole, ticked ? Qt::Checked : Qt::Unchecked);
    // A double-click flips it, not a click on the box.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
}

namespace {

// Puts fresh items into consecutive cells from `firstColumn` on. The row must already exist in the
// grid; setItem deletes the item that was in the cell before.
void rossSetRow(QTableWidget* grid, int row, const QStringList& cells, int firstColumn = 0)
{
    for (int c = 0; c < cells.size(); ++c)
        grid->setItem(row, firstColumn + c, new QTableWidgetItem(cells[c]));
}

// Enter released in the type-ahead list flips the current person.
class RossEnterFilter : public QObject {
public:
    RossEnterFilter(QObject* parent, std::function<void()> onEnter) : QObject(parent), mOnEnter(std::move(onEnter)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Acts on the release of the main or the keypad Enter key and then passes the event on to
        // the base class, so the watched box still handles the key itself.
        if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                mOnEnter();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> mOnEnter;
};

// The Save As dialog until a name passes its checks; nothing when cancelled.
std::optional<QString> askXmlPath()
{
    // Each pass builds the request anew, so after a refused name the dialog opens with the default
    // name again, not with the refused one.
    for (;;) {
        ui::FileOpenRequest request;
        request.title = QStringLiteral("Save As");
        // The default name is made from the two organisation globals and today's date;
        // gRoss_ExportRun sets the globals before it comes here.
        request.initialDir =
            gsExchange_SaveStart(gsRoss_DefaultFileName(gsROSS_DispatchOrg, gsROSS_ProvidingOrg, rt::Clock::today()));
        request.filter = QStringLiteral("XML Files (*.xml)|*.xml|All Files (*.*)|*.*");
        // The default name is the same all day: an earlier export is replaced only on a Yes.
        request.flags = ui::kFileOverwritePrompt;
        request.cancelError = true;
        const ui::FileDialogResult answer = ui::showSave(request);
        if (answer.error == ui::kCancelError)
            return std::nullopt;
        // A refusal shows its message and asks again, while a notice is only shown and the name
        // stands. The path returned is the one from the check, not the one typed, since the check
        // may hand back a different one.
        const RossPathCheck check = gRoss_CheckPath(answer.path);
        if (!check.accepted) {
            ui::msgBox(check.message, ui::OKOnly | ui::Information, kRossTitle);
            continue;
        }
        if (!check.notice.isEmpty())
            ui::msgBox(check.notice, ui::OKOnly | ui::Information, kRossTitle);
        return check.path;
    }
}

} // namespace

// Lays out two columns in twips: the picker is 4800 wide, and the second column starts at left +
// 4920, leaving a gap of 120, and is 3600 wide, so the whole takes 8520. Both grids end at top +
// height, because each takes its own offset (300 or 720) off the height.
RossPicker::RossPicker(QWidget* window, int left, int top, int height) : QObject(window)
{
    lblPeople = new QLabel(window);
    lblPeople->setObjectName(QStringLiteral("lblPeople"));
    FormCore::placeTwips(lblPeople, left, top, 4800, 255);
    grdPeople = new ui::ArrayGrid(window);
    grdPeople->setObjectName(QStringLiteral("grdPeople"));
    grdPeople->addColumn(QStringLiteral("Selected"), 0, 800, true);
    grdPeople->addColumn(kRossNameCaption, 1, 2400);
    grdPeople->addColumn(QStringLiteral("Person ID"), 2, 1100);
    // The grid is given the address of the array, so later changes to mxaPeople show up through
    // rebind or refreshRow. The fit follows once the columns and their headings exist.
    grdPeople->setArray(&mxaPeople);
    gRoss_FitPeopleColumns(grdPeople);
    FormCore::placeTwips(grdPeople, left, top + 300, 4800, height - 300);
    lblNames = new QLabel(QStringLiteral("Type in name wanted"), window);
    lblNames->setObjectName(QStringLiteral("lblNames"));
    FormCore::placeTwips(lblNames, left + 4920, top, 3600, 255);
    cboPC = new QComboBox(window);
    cboPC->setObjectName(QStringLiteral("cboPC"));
    cboPC->setEditable(true);
    cboPC->setInsertPolicy(QComboBox::NoInsert);
    ui::openListAtTypedText(cboPC);
    FormCore::placeTwips(cboPC, left + 4920, top + 300, 3600, 315);
    SelGrid = rossGrid(window, QStringLiteral("SelGrid"), {kRossNameCaption, QStringLiteral("Person ID")});
    FormCore::placeTwips(SelGrid, left + 4920, top + 720, 3600, height - 720);
    FormCore::setBackColour(SelGrid, QColor(0xC0, 0xFF, 0xC0));

    tmrSelPersons = new ui::Timer(window);
    tmrSelPersons->setObjectName(QStringLiteral("tmrSelPersons"));
    tmrSelPersons->setInterval(5);
    connect(tmrSelPersons, &ui::Timer::timeout, this, [this] { mSelPersons_Timer(); });
    // The release only arms the timer. Which rows are flipped is decided when the timer fires and
    // mSelPersons_Timer reads the selection.
    connect(grdPeople, &ui::ArrayGrid::mouseUp, this, [this](int, int shift) {
        if (!grdPeople->selectedRows().isEmpty() || shift == 2)
            tmrSelPersons->setEnabled(true);
    });
    connect(grdPeople, &ui::ArrayGrid::dblClick, this, [this] { toggle(grdPeople->row()); });
    // The index in the list is also the grid row, because fill adds the names in the order of the
    // rows, duplicates included.
    connect(cboPC, &QComboBox::activated, this, [this](int k) { grdPeople->setRow(k); });
    // Enter flips the person the typed name names; a name that names nobody flips nobody.
    cboPC->installEventFilter(new RossEnterFilter(this, [this] {
        // Looks for the typed text in column 1, the names. The grid moves to the row before the
        // flip, so the flipped person is also the current one; if the move fails, nothing is
        // flipped.
        const int row = grdPeople->findRow(1, cboPC->currentText());
        if (row >= 0 && grdPeople->setRow(row))
            toggle(row);
    }));
}

// Starts over with a new list and drops all earlier choices. Row r of mxaPeople, entry r of cboPC
// and mListed[r] must stay the same person, since mFlip and the list's handler go from one to the
// other by index alone.
void RossPicker::fill(const QList<RossPerson>& persons)
{
    mListed = persons;
    mChosen.clear();
    const int n = static_cast<int>(persons.size());
    // The bounds are inclusive: three persons give rows 0 to 2, and an empty list gives an upper
    // bound of -1.
    mxaPeople.redim(0, n - 1, 0, 2);
    cboPC->clear();
    for (int r = 0; r < n; ++r) {
        mxaPeople.setValue(r, 0, 0);
        mxaPeople.setValue(r, 1, persons[r].name);
        mxaPeople.setValue(r, 2, persons[r].personId);
        cboPC->addItem(persons[r].name);
    }
    grdPeople->rebind();
    // Qt makes the first item added to an empty combo box the current one, which would leave the
    // first person's name in the edit field, and Enter would then flip that person.
    cboPC->setEditText(QString());
    lblPeople->clear();
    mSelGridRow = 0;
    mSelGrid_Refresh();
}

void RossPicker::toggle(int row) { toggleRows({row}); }

// Collects whether at least one row was really flipped and updates the caption and the chosen list
// once at the end. A row that occurs twice in `rows` is flipped twice and ends as it began.
void RossPicker::toggleRows(const QList<int>& rows)
{
    bool flipped = false;
    // mFlip stands on the left of the || so that it runs for each row; the other way round, the
    // first successful flip would keep the remaining rows from being flipped.
    for (const int row : rows)
        flipped = mFlip(row) || flipped;
    if (!flipped)
        return;
    lblPeople->setText(QStringLiteral("Person(s) selected: ") + QString::number(mChosen.size()));
    mSelGrid_Refresh();
}

void RossPicker::mSelPersons_Timer()
{
    // Switched off before anything else, so that one release of the mouse leads to one pass.
    tmrSelPersons->setEnabled(false);
    const QList<int> rows = grdPeople->selectedRows();
    if (rows.isEmpty())
        return;
    toggleRows(rows);
    // Rows left selected would be found again at the next mouse release and flipped back.
    grdPeople->clearSelectedRows();
}

// Changes the tick in mxaPeople and the entry in mChosen together, so that the two agree. A row
// outside the list changes nothing and returns false, which covers an empty picker. The caller
// refreshes the caption and the chosen list.
bool RossPicker::mFlip(int row)
{
    if (row < 0 || row >= mListed.size())
        return false;
    const RossPerson& person = mListed[row];
    if (mxaPeople.value(row, 0).toInt() == 0) {
        mxaPeople.setValue(row, 0, 1);
        // Name order by character code; equal names keep the order they were chosen in.
        qsizetype at = mChosen.size();
        // Finds the first chosen name that sorts after the new one. With "Adams, Bob" and "Clark,
        // Ann" chosen, "Baker, Joe" stops at i = 1 and goes in between; without such a name, `at`
        // stays at the end. Capitals sort before small letters, so "de Silva" comes after "Young".
        for (qsizetype i = 0; i < mChosen.size(); ++i)
            if (QString::compare(mChosen[i].name, person.name, Qt::CaseSensitive) > 0) {
                at = i;
                break;
            }
        mChosen.insert(at, person);
        mSelGridRow = at;
    } else {
        mxaPeople.setValue(row, 0, 0);
        // The removal goes by person id, because the place in the name order tells nothing about
        // the row in the picker.
        mChosen.removeIf([&](const RossPerson& p) { return p.personId == person.personId; });
    }
    grdPeople->refreshRow(row);
    return true;
}

// The query runs to its end before fill touches the picker, so when it raises an error the earlier
// list and choices are still there. Only RaisedError is handled here; other exceptions go on to
// the caller.
void RossPicker::load(const std::function<QList<RossPerson>()>& query)
{
    ui::Hourglass hourglass;
    try {
        const QList<RossPerson> persons = query();
        fill(persons);
        if (persons.isEmpty())
            ui::msgBox(QStringLiteral("No data matches your selection criteria."), ui::OKOnly, kRossTitle);
    } catch (const eng::RaisedError& e) {
        ui::msgBox(QString::number(e.number()) + QStringLiteral(" : ") + e.description(), ui::OKOnly);
    }
}

// The ids come in the name order of mChosen, not in the order of ticking.
QStringList RossPicker::chosenIds() const
{
    QStringList ids;
    for (const RossPerson& p : mChosen)
        ids << p.personId;
    return ids;
}

void RossPicker::mSelGrid_Refresh()
{
    // The row count is set first, since rossSetRow needs the rows to exist; shrinking it also
    // removes the rows of persons no longer chosen.
    SelGrid->setRowCount(static_cast<int>(mChosen.size()));
    for (int r = 0; r < mChosen.size(); ++r)
        rossSetRow(SelGrid, r, {mChosen[r].name, mChosen[r].personId});
    // Back to the person added last, or to the first row when that place is gone.
    if (!mChosen.isEmpty())
        SelGrid->setCurrentCell(mSelGridRow < mChosen.size() ? static_cast<int>(mSelGridRow) : 0, 0);
}

// The QRects only carry numbers in twips; placeTwips does the conversion. The "Index" property
// lets a handler tell the two buttons apart.
std::array<QPushButton*, 2> gRoss_cmdSelPeople(QWidget* window, const QString& first, const QString& second,
                                               const std::array<QRect, 2>& at)
{
    std::array<QPushButton*, 2> buttons{new QPushButton(first, window), new QPushButton(second, window)};
    for (int i = 0; i < 2; ++i) {
        QPushButton* b = buttons[static_cast<size_t>(i)];
        b->setObjectName(QStringLiteral("cmdSelPeople(%1)").arg(i));
        b->setProperty("Index", i);
        // In a QDialog, Qt makes push buttons auto-default, and Enter in another field could then
        // press Export, for example.
        b->setAutoDefault(false);
        const QRect& r = at[static_cast<size_t>(i)];
        FormCore::placeTwips(b, r.x(), r.y(), r.width(), r.height());
    }
    return buttons;
}

// The panel's caption is the window title at the moment of the call, so the title has to be set
// beforehand.
OrgFilterPanel* gRoss_UnitPanel(QWidget* window, OrgFilterControls& controls, const QString& objectName)
{
    OrgFilterOptions options;
    options.objectName = objectName;
    options.caption = window->windowTitle();
    options.rule = {.testState = true, .focusOnLevelFailure = true, .testOla = false};
    options.unitChoice = true;
    return new OrgFilterPanel(window, controls, options);
}

// The silent counterpart of gbRoss_UnitComplete: it shows no message, and a value of blanks alone
// counts as empty here too.
bool gbRoss_UnitFilled(const OrgUnitChoice& unit)
{
    return !unit.state.trimmed().isEmpty() &&
           std::none_of(unit.levels.begin(), unit.levels.end(), [](const QString& l) { return l.trimmed().isEmpty(); });
}

// Stops at the first gap, the State before the levels, so at most one message appears even when
// several fields are blank.
bool gbRoss_UnitComplete(const OrgUnitChoice& unit, const QString& levelsMessage)
{
    if (unit.state.trimmed().isEmpty()) {
        ui::msgBox(QStringLiteral("You must select a State/NWCG to Export."), ui::OKOnly | ui::Information, kRossTitle);
        return false;
    }
    for (const QString& level : unit.levels)
        if (level.trimmed().isEmpty()) {
            ui::msgBox(levelsMessage, ui::OKOnly | ui::Information, kRossTitle);
            return false;
        }
    return true;
}

// Runs the deletion inside an inner block and reports after it, so the progress line is finished
// and the long job is over before a message box opens. `line` may be null; the deletion then runs
// without a progress display. An exception skips both messages.
void gDelete_PersonsAndReport(const eng::SqlFragment& where, ui::ProgressLine* line)
{
    // Declared outside the block because the messages need it after the job has ended.
    DeleteOutcome done;
    {
        ui::LongJob job(line ? line->shower() : ui::LongJob::Show{});
        // Declared after `job` and therefore destroyed before it: the line is finished while the
        // job still exists, also when the deletion throws.
        const auto finish = qScopeGuard([line] {
            if (line)
                line->finish();
        });
        done = gDelete_Persons(gdbApplication, where, gsDeleteLog_Path(gsApplicationMdb_Dir), gsLogon_User_Id,
                               rt::Clock::now(), [&job](qint64 persons, qint64 total) { job.step(persons, total); });
    }
    ui::msgBox(QString::number(done.deleted) +
                   QStringLiteral(" Personnel successfully deleted. Some information pertaining to these individuals is "
                                  "stored in text file: ") +
                   done.auditPath,
               ui::OKOnly, kRossTitle);
    if (!done.auditProblem.isEmpty())
        ui::msgBox(done.auditProblem, ui::OKOnly | ui::Exclamation, kRossTitle);
}

// Checks the dispatch code first and gives only the first refusal. Only the length counts and
// blanks are not trimmed: "COFTC" with its five characters passes, a code of seven does not.
QString gsRoss_OrgRefusal(const QString& dispatchOrg, const QString& providingOrg)
{
    if (dispatchOrg.isEmpty() || dispatchOrg.size() > 6)
        return QStringLiteral("Please enter a valid Dispatch Organization.");
    if (providingOrg.isEmpty() || providingOrg.size() > 6)
        return QStringLiteral("Please enter a valid Processing Organization.");
    return {};
}

bool gbRoss_DeleteRefusedReadOnly(bool readOnly)
{
    if (!readOnly)
        return false;
    ui::msgBox(QStringLiteral("You have read-only access to this screen: you cannot delete individuals."),
               ui::OKOnly | ui::Information, kRossTitle);
    return true;
}

// The order matters: the organisations are stored first because the default file name needs them,
// and `persons` is called only after a name was accepted, so cancelling the dialog costs no query.
// An empty optional means that no document was reported as written, whereas 0 means a document
// without rows.
std::optional<qint64> gRoss_ExportRun(const RossExportOptions& options, const QString& noData,
                                      const std::function<std::optional<RossRunPersons>()>& persons)
{
    // Kept for the session: the file name and the document are addressed with them.
    gsROSS_DispatchOrg = options.dispatchOrg;
    gsROSS_ProvidingOrg = options.providingOrg;
    const std::optional<QString> path = askXmlPath();
    if (!path)
        return std::nullopt;
    const std::optional<RossRunPersons> run = persons();
    if (!run)
        return std::nullopt;
    // Lives outside the try block so that the handler can still remove a listing when a later step
    // raises an error.
    QString listing;
    try {
        // Held in an optional so that it can be ended before a message or the notepad opens, while
        // the rest of the block goes on.
        std::optional<ui::Hourglass> hourglass;
        hourglass.emplace();
        // Taken once, so that the short-id check, the count and the document all work with the
        // same moment.
        const QDateTime now = rt::Clock::now();
        const QList<RossShortId> shortIds = gRoss_ShortIds(gdbApplication, run->checkedIds, options.levels, now);
        if (!shortIds.isEmpty()) {
            hourglass.reset();
            // The path is noted before the file is written; if writing fails with a RaisedError,
            // the handler below knows what to remove.
            listing = gsRoss_ListingPath(*path);
            QFile::remove(listing);
            gRoss_WriteFile(listing, gRoss_EncodeCp1252(gsRoss_ShortIdListing(shortIds), false));
            ui::msgBox(gsRoss_ShortIdMessage(shortIds.size()), ui::OKOnly, kRossTitle);
            gNotepad_ShowThenDelete(listing);
            // One short id among the checked persons is enough to end the run here, before the
            // document is started.
            return std::nullopt;
        }
        // A null pointer stands for an unset scope, which means every person; an empty list is
        // passed on as a list and is not the same thing.
        const QStringList* scope = run->scopeIds ? &*run->scopeIds : nullptr;
        if (gRoss_CountQualifying(gdbApplication, scope, options.levels, now) == 0) {
            hourglass.reset();
            ui::msgBox(noData, ui::OKOnly | ui::Information, kRossTitle);
            return std::nullopt;
        }
        // Records exist but none of the exported persons has one (all unticked, or the levels leave
        // theirs out): the file still goes out, with no ROW.
        return gRoss_WriteDocumentFile(*path, gdbApplication, run->exportIds, options, now).rows;
    } catch (const eng::RaisedError& e) {
        // Leaving the try block has already ended the hourglass, so the message appears without
        // it.
        if (!listing.isEmpty())
            QFile::remove(listing);
        ui::msgBox(e.description(), ui::OKOnly);
        return std::nullopt;
    }
}

// Stacks the controls in one column 2400 twips wide, by fixed offsets from `top`. The four checks
// start at 2640 and stand 300 apart, so the last ends at 3825, above the heading at 3930. A change
// of one height means moving the offsets below it, and `bottom` too: Help starts at 5520 and is
// 435 high, which gives 5955.
RossOptionControls gRoss_OptionControls(QWidget* window, int left, int top, const QString& helpName)
{
    RossOptionControls c;
    // The two organisation prompts wrap onto three lines in the column's width; the headings take one.
    const auto label = [window](const char* name, const QString& caption, int x, int y, int w, int h, bool bold) {
        auto* l = new QLabel(caption, window);
        l->setObjectName(QLatin1String(name));
        l->setWordWrap(true);
        // Bottom alignment keeps a short caption close to the box below it, whatever number of
        // lines the caption takes.
        l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        FormCore::placeTwips(l, x, y, w, h);
        return l;
    };
    const auto box = [window](const char* name, int x, int y) {
        auto* t = new QLineEdit(window);
        t->setObjectName(QLatin1String(name));
        FormCore::setBackColour(t, QColor(0xC0, 0xFF, 0xC0));
        FormCore::placeTwips(t, x, y, 1200, 315);
        // The text box is also the connection's context object, so the connection ends with it.
        // Calling setText here does not raise editingFinished again.
        QObject::connect(t, &QLineEdit::editingFinished, t, [t] { t->setText(t->text().toUpper()); });
        return t;
    };
    c.doLbl = label("doLbl", QStringLiteral("Enter the Dispatch Organization for this Export:"), left, top, 2400, 720, false);
    c.txtDO = box("txtDO", left, top + 750);
    c.POlbl = label("POlbl", QStringLiteral("Enter the Providing Organization for this Export:"), left, top + 1140, 2400, 720, false);
    c.txtPO = box("txtPO", left, top + 1890);
    c.Label1 = label("Label1", QStringLiteral("Export Cert. Options"), left, top + 2310, 2400, 315, true);
    for (int i = 0; i < 4; ++i) {
        c.Check[i] = new QCheckBox(kRossLevelNames[i], window);
        c.Check[i]->setObjectName(QStringLiteral("Check%1").arg(i + 1));
        FormCore::placeTwips(c.Check[i], left, top + 2640 + i * 300, 2400, 285);
    }
    c.Label2 = label("Label2", QStringLiteral("Upload Options"), left, top + 3930, 2400, 315, true);
    const QString captions[2] = {QStringLiteral("Replace All"), QStringLiteral("Update ")};
    const QString tips[2] = {QStringLiteral("This option replaces all the data for this organization with the current selections."),
                             QStringLiteral("This option will update and add the current selections for this organization.")};
    for (int i = 0; i < 2; ++i) {
        c.Option1[i] = new QRadioButton(captions[i], window);
        c.Option1[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        c.Option1[i]->setProperty("Index", i);
        c.Option1[i]->setToolTip(tips[i]);
        FormCore::placeTwips(c.Option1[i], left, top + 4260 + i * 300, 2400, 285);
    }
    // Radio buttons under one parent exclude each other in Qt, so a choice always exists from here
    // on, and Update is the one that replaces nothing unasked. Another radio button placed
    // directly on `window` would join this group.
    c.Option1[1]->setChecked(true);
    c.cmdSelPeople = gRoss_cmdSelPeople(window, QStringLiteral("Export"), QStringLiteral("Cancel"),
                                        {QRect(left, top + 4980, 1140, 435), QRect(left + 1260, top + 4980, 1140, 435)});
    c.cmdHelp = new QPushButton(QStringLiteral("Help"), window);
    c.cmdHelp->setObjectName(helpName);
    c.cmdHelp->setAutoDefault(false);
    FormCore::placeTwips(c.cmdHelp, left, top + 5520, 1140, 435);
    c.bottom = top + 5955;
    QObject::connect(c.cmdHelp, &QPushButton::clicked, window, [window] { gRoss_ShowHelp(window); });
    return c;
}

// Takes a snapshot of the controls without checking them; gbRoss_ExportAllowed does that. The
// codes are upper-cased here as well, so the result does not depend on the boxes having raised
// editingFinished.
RossExportOptions gRoss_Options(const RossOptionControls& c)
{
    RossExportOptions o;
    o.dispatchOrg = c.txtDO->text().toUpper();
    o.providingOrg = c.txtPO->text().toUpper();
    o.partial = c.Option1[1]->isChecked();
    for (size_t i = 0; i < 4; ++i)
        o.levels[i] = c.Check[i]->isChecked();
    o.interfaceVersion = appVersionMajor();
    o.letters = gsRoss_PersonIdLetters(gdbApplication);
    return o;
}

bool gbRoss_ExportAllowed(const RossOptionControls& c, const QString& replaceQuestion)
{
    const QString refusal = gsRoss_OrgRefusal(c.txtDO->text(), c.txtPO->text());
    if (!refusal.isEmpty()) {
        ui::msgBox(refusal, ui::OKOnly | ui::Critical, kRossTitle);
        return false;
    }
    // With Update chosen, the || ends before the question and the export goes on at once. With
    // Replace All, any answer but Yes stops it.
    return c.Option1[1]->isChecked() || ui::msgBox(replaceQuestion, ui::YesNo, kRossTitle) == ui::Yes;
}

// Lays the window out from top to bottom with `y` as the running position, and sizes it at the end
// from where the last text and the button finish. The texts are read as Latin-1, so other
// characters in the table would come out wrong.
QDialog* gRoss_MakeHelp(QWidget* owner)
{
    auto* help = new QDialog(owner);
    ui::setDialogFrame(help, false, true);
    help->setObjectName(QStringLiteral("frmExportHelp"));
    help->setWindowTitle(QStringLiteral("ROSS Export Help"));
    // The dialog deletes itself when it closes, so a caller must not use the pointer after that.
    help->setAttribute(Qt::WA_DeleteOnClose);
    // Headings on the left, their texts on the right; the grey box and the note stand alone.
    enum Kind { Row, Box, Note };
    const struct {
        Kind kind;
        const char* head;
        const char* body;
    } rows[] = {
        {Row, "Dispatch Organization - ",
         "Enter the valid State-NWCG organization that is the dispatch center for the individuals in this export file "
         "(for example COFTC)."},
        {Row, "Providing Organization - ",
         "Enter the valid State-NWCG organization that is the providing organization for the individuals in this export "
         "file (for example COBLM). This will usually be the State-NWCG given for them in Zefra; when they carry more than "
         "one, decide on one for ROSS."},
        {Box, "", "The combination of Dispatch Organization and Providing Organization must be valid within ROSS.  "},
        {Row, "Export Cert. Options - ",
         "check one or more certification levels to export only certifications of the level(s) indicated.  Leaving all "
         "blank will select all certifications regardless of level including those with no level defined."},
        {Row, "Upload Options - ", ""},
        {Row, "Replace All - ",
         "if this option is checked, when this file is imported into ROSS, all individuals belonging to this providing "
         "organization will replaced by those in this export file."},
        {Row, "Update - ",
         "if this option is checked, when this file is imported into ROSS it will update the individuals belonging to this "
         "providing organization with the data in this file.  New individuals contained in this file will also be added."},
        {Note, "", "NOTE: The ROSS import requires the Person ID of all exported persons to contain ALL NUMBERS.  If you are "
                   "using characters (a through z) in the Zefra person id, the person id should be changed to contain all "
                   "numbers before exporting those individuals for ROSS.  In place of a 2-letter state identifier, please "
                   "use the numeric state FIPS code.  For example instead of CO for Colorado, the FIPS code is 08. The FIPS "
                   "5-2 state codes are published by the National Institute of Standards and Technology."},
    };
    const int margin = platform::twipsToPixels(120);
    QFont bold = help->font();
    bold.setBold(true);
    int headWidth = 0; // the widest heading, in the font it shows in
    // All headings share the widest one's width plus 4 pixels, so the texts on the right line up.
    // It is measured in bold, which runs wider than the normal font.
    for (const auto& row : rows)
        headWidth = std::max(headWidth, QFontMetrics(bold).horizontalAdvance(QLatin1String(row.head)) + 4);
    const int width = platform::twipsToPixels(8100);
    const int textLeft = margin + headWidth;
    const int gap = platform::twipsToPixels(120);
    // Each text is as tall as its lines at its width, so nothing is cut whatever the font.
    const auto text = [help](const QString& name, const char* body, int x, int y, int w) {
        auto* b = new QLabel(QLatin1String(body), help);
        b->setObjectName(name);
        b->setWordWrap(true);
        b->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        b->setGeometry(x, y, w, b->heightForWidth(w));
        return b;
    };
    int y = margin;
    int n = 0;
    for (const auto& row : rows) {
        // Counts every row, the box and the note included, so the object names have gaps: the box
        // is row 3, and lblHeading2 is followed by lblHeading4.
        ++n;
        if (row.kind == Note) {
            // QRect::bottom() is the last pixel inside, hence the + 1: a label at 10 with a height
            // of 20 has its bottom at 29, and the next free pixel is 30.
            y = text(QStringLiteral("lblNote"), row.body, margin, y + gap, width - 2 * margin)->geometry().bottom() + 1 + gap;
            continue;
        }
        if (row.kind == Box) {
            // The grey box: a sunken panel with its text inside.
            auto* box = text(QStringLiteral("lblCombination"), row.body, textLeft, y, width - margin - textLeft);
            box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            box->setMargin(3);
            // The frame and the margin take room away from the text, so the height is worked out
            // again after they are set; the height from `text` was for a bare label.
            box->setGeometry(textLeft, y, box->width(), box->heightForWidth(box->width()));
            FormCore::setBackColour(box, QColor(0xC0, 0xC0, 0xC0));
            y = box->geometry().bottom() + 1 + gap;
            continue;
        }
        auto* h = new QLabel(QLatin1String(row.head), help);
        h->setObjectName(QStringLiteral("lblHeading%1").arg(n));
        h->setFont(bold);
        h->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        h->setGeometry(margin, y, headWidth, h->sizeHint().height());
        int bottom = h->geometry().bottom();
        // The row ends at the lower of heading and text. "Upload Options" has no text, so no label
        // is made for it and its heading alone sets the height.
        if (*row.body)
            bottom = std::max(bottom, text(QStringLiteral("lblText%1").arg(n), row.body, textLeft, y, width - margin - textLeft)->geometry().bottom());
        y = bottom + 1 + gap;
    }
    auto* close = new QPushButton(QStringLiteral("Close"), help);
    close->setObjectName(QStringLiteral("Command1"));
    const QSize button(platform::twipsToPixels(1200), platform::twipsToPixels(435));
    close->setGeometry((width - button.width()) / 2, y, button.width(), button.height());
    QObject::connect(close, &QPushButton::clicked, help, &QDialog::close);
    // `y` already includes the gap below the note, so only the button and the bottom margin are
    // added.
    help->setFixedSize(width, y + button.height() + margin);
    return help;
}

void gRoss_ShowHelp(QWidget* owner) { ui::showModal(gRoss_MakeHelp(owner), owner); }

} // namespace zefra::exchange
