#include "refdata/RuleEditor.h"

#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/RecordValidation.h"
#include "foundation/ScreenFactories.h"
#include "foundation/Sound.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/SqlFragment.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>

#include <algorithm>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

RuleEditor::RuleEditor(ScreenGuard guard, QWidget* parent) : RecordScreen(std::move(guard), parent) {}

RuleEditor::~RuleEditor() = default;

RuleEditor::Detail* RuleEditor::detailOf(const GridPair& pair) const
{
    for (const auto& d : mDetails) {
        if (d->pair == &pair)
            return d.get();
    }
    return nullptr;
}

void RuleEditor::setMaster(ui::DataControl* dat, ui::RecordGrid* grdt, const QStringList& keyFields)
{
    mMaster = &addPair(dat, grdt);
    mMaster->mbNoDuplicate = true;
    msMasterKeys = keyFields;
    dat->setReadOnly(true);
    grdt->permissions().setAllowAddNew(false);
    grdt->permissions().setAllowUpdate(false);
    grdt->permissions().setAllowDelete(false);
    grdt->columns().setHeadLines(2);
    // The course or position the details belong to shows as its whole row.
    grdt->setHighlightsCurrentRow(true);
    connect(dat, &ui::DataControl::reposition, this, [this] { mObtain_Details(); });
}

RuleEditor::Detail& RuleEditor::addDetail(ui::DataControl* dat, ui::RecordGrid* grdt, Detail spec, const QString& toolbarName,
                                          int toolbarIndex, ui::RecordTooltips tooltips, int left, int top, int width, int height)
{
    mDetails.push_back(std::make_unique<Detail>(std::move(spec)));
    Detail& d = *mDetails.back();
    d.pair = &addPair(dat, grdt);
    if (mMaster)
        mDetailOf(mMaster->dat, *d.pair);
    d.pair->mDelete.namesGrid = mMaster != nullptr; // under a master the texts name the detail grid
    // The first visible column: the key columns come first and are hidden.
    d.pair->miFirstEditableCol = static_cast<int>(d.keyFields.size());
    // A copy lands in column 0, the master's key columns too.
    d.pair->miDuplicateCol = 0;
    for (const QString& key : d.keyFields) {
        if (ui::GridColumn* c = grdt->columns().byField(key))
            c->setVisible(false);
    }
    grdt->columns().setHeadLines(2);
    d.toolbar = new ui::KeyedToolbar(this);
    d.toolbar->setObjectName(toolbarName);
    if (toolbarIndex >= 0)
        d.toolbar->setProperty("Index", toolbarIndex);
    d.toolbar->addRecordButtons(tooltips);
    placeTwips(d.toolbar, left, top, width, height);
    // Every button shows: a narrower bar folds the last ones behind its "more" arrow.
    d.toolbar->resize(std::max(d.toolbar->width(), d.toolbar->sizeHint().width()), d.toolbar->height());
    connectDetail(d);
    return d;
}

void RuleEditor::connectDetail(Detail& d)
{
    Detail* detail = &d;
    const int index = static_cast<int>(mDetails.size()) - 1;
    connect(d.toolbar, &ui::KeyedToolbar::buttonClick, this, [this, index](const QString& key) { mToolbar_ButtonClick(index, key); });
    ui::RecordGrid* grid = d.pair->grdt;
    // A pick of a position or course brings its risk type into the column on the right.
    QList<ui::DropDownGrid*> picks;
    for (ui::GridColumn* c : grid->columns().all()) {
        ui::DropDownGrid* ddt = ui::DropDownGrid::of(c->dropDown());
        if (ddt && !picks.contains(ddt) && ddt->list()->columns().column(QStringLiteral("Risk"))) {
            picks.append(ddt);
            connect(ddt, &ui::DropDownGrid::picked, this, [this, detail, ddt](const ui::ListRow& picked) { mDescriptionAndCode_Fmt(*detail, ddt, picked); });
        }
    }
}

ui::Answer RuleEditor::beforeColUpdate(ui::RecordGrid& grid, int col, const QVariant& oldValue)
{
    const ui::Answer answer = RecordScreen::beforeColUpdate(grid, col, oldValue);
    const auto found = std::find_if(mDetails.begin(), mDetails.end(), [&grid](const auto& d) { return d->pair->grdt == &grid; });
    if (found == mDetails.end())
        return answer;
    Detail* detail = found->get();
    detail->pair->mbValidationFailed = false;
    const ui::GridColumn* column = grid.column(col);
    if (!column)
        return answer;
    // A column with a value list refuses anything else at once; empty waits for the row check.
    QStringList words;
    for (const ui::ValueItem& item : column->valueItems())
        words << item.display << item.value.toString();
    if (!words.isEmpty() && !gbValueList_Holds(words, grid.cellEdit().text())) {
        mbRefuse(*detail->pair, col, gsMsg_MustSelectExisting(column->caption()), grid.caption() + QStringLiteral(" Edit"));
        return ui::Answer::Cancel;
    }
    for (const auto& [field, sel] : gaRule_ColumnSelectors(detail->checks)) {
        if (column->dataField().compare(field, Qt::CaseInsensitive) == 0)
            return mbValidate(*detail->pair, sel) ? ui::Answer::GoOn : ui::Answer::Cancel;
    }
    return answer;
}

void RuleEditor::mMakeMenus(int widthTwips, int heightTwips)
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    QMenu* mnuFile = menuBar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuExit = mnuFile->addAction(QStringLiteral("Exit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    mnuReports = menuBar->addAction(QStringLiteral("&Reports"));
    mnuReports->setObjectName(QStringLiteral("mnuReports"));
    connect(mnuExit, &QAction::triggered, this, [this] { close(); });
    connect(mnuReports, &QAction::triggered, this, [this] { mnuReports_Click(); });
    // The positions list keeps the certification period out of sight.
    for (ui::DropDownGrid* ddt : findChildren<ui::DropDownGrid*>()) {
        if (ui::GridColumn* period = ddt->list()->columns().byField(QStringLiteral("job_cert_period")))
            period->setVisible(false);
    }
    // The layouts' twips count from below the menu bar.
    const int bar = menuBar->sizeHint().height();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != menuBar && !child->isWindow())
            child->move(child->x(), child->y() + bar);
    }
    menuBar->setGeometry(0, 0, platform::twipsToPixels(widthTwips), bar);
    // The size set at load is the whole window's, menu bar included.
    resize(platform::twipsToPixels(widthTwips), platform::twipsToPixels(heightTwips));
}

void RuleEditor::mnuReports_Click()
{
    ui::setWindowHourglass(this, true);
    openScreen({QStringLiteral("frmRptReq_Generic"), {}, QString(), QStringLiteral("Reports"), this, true, true});
    ui::setWindowHourglass(this, false);
}

void RuleEditor::mLoad()
{
    gCenterForm(this);
    // The first refresh of the master has loaded the details already; a master that could not be
    // read leaves them empty.
    mObtain_Details();
}

void RuleEditor::firstActivation()
{
    int count = 0;
    try {
        if (mMaster)
            count = mMaster->dat->hasRecordset() ? mMaster->dat->recordCount() : 0;
        else
            count = 1;
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), windowTitle() + QStringLiteral(".Form_Activate_Error"));
    }
    if (count <= 0) {
        // Nothing to hang rules on: nothing can be edited.
        for (const auto& d : mDetails) {
            for (const char* key : {"Add", "Update", "Delete", "Duplicate", "Undo"})
                d->toolbar->setButtonEnabled(QLatin1String(key), false);
            d->pair->grdt->permissions().setAllowAddNew(false);
            d->pair->grdt->permissions().setAllowUpdate(false);
            QPalette grey = d->pair->grdt->palette();
            grey.setColor(QPalette::Base, grey.color(QPalette::Button));
            d->pair->grdt->setPalette(grey);
        }
    }
    mFirstActivation();
}

// ---- master and details ----

bool RuleEditor::mbMasterEmpty() const
{
    if (!mMaster || !mMaster->dat->hasRecordset())
        return true;
    return mMaster->dat->bof() || mMaster->dat->eof();
}

QVariant RuleEditor::mMasterKey(int i) const { return mMaster->dat->recordset().value(msMasterKeys.value(i)); }

void RuleEditor::mObtain_Details()
{
    if (!mMaster)
        return;
    bool empty = true;
    try {
        empty = mbMasterEmpty();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), windowTitle() + QLatin1Char('.') + forms::sourceName(mMaster->dat) + QStringLiteral("_Reposition_Error"));
    }
    for (const auto& d : mDetails)
        mObtain(*d, empty);
}

void RuleEditor::mObtain(Detail& d, bool vbClear)
{
    if (d.keyFields.size() != 2)
        return;
    ui::DataControl* dat = d.pair->dat;
    try {
        if (vbClear) {
            dat->setRecordSource({});
        } else {
            // The master's key is bound: a code holding a quote is a value like any other.
            dat->setRecordSource(eng::SqlFragment(QStringLiteral(" SELECT * FROM %1 WHERE %2 = ? AND %3 = ? %4")
                                                      .arg(d.table, d.keyFields[0], d.keyFields[1], d.orderBy),
                                                  {mMasterKey(0), mMasterKey(1)}));
        }
        dat->refresh();
        d.pair->grdt->refetch();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), windowTitle() + QLatin1Char('.') + d.obtainName + QStringLiteral("_Error"));
    }
}

// The master is read-only: its Validate only waits for the details' rows (mDetailOf).
ui::Validation RuleEditor::dat_Validate(GridPair& pair, int action, bool save)
{
    if (&pair != mMaster)
        return RecordScreen::dat_Validate(pair, action, save);
    return {action, save};
}

void RuleEditor::mNewRowKeys(GridPair& pair, bool adding)
{
    const Detail* d = detailOf(pair);
    if (!adding || !d || d->keyFields.size() != 2 || mbMasterEmpty())
        return;
    for (int i = 0; i < 2; ++i)
        gRecord_SetField(pair.dat, pair.grdt, d->keyFields[i], mMasterKey(i));
}

// ---- checks ----

bool RuleEditor::mbIsValid(GridPair& pair, int sel)
{
    const Detail* d = detailOf(pair);
    if (!d)
        return true;
    ui::RecordGrid* grid = pair.grdt;
    RuleRow row;
    row.text = [this, d, grid](const QString& field) -> QString {
        // A new row has no key yet: it belongs to the master's current row.
        const int key = static_cast<int>(d->keyFields.indexOf(field));
        if (key >= 0 && !mbMasterEmpty())
            return mMasterKey(key).toString();
        const ui::GridColumn* c = grid->columns().byField(field);
        return c ? c->value().toString() : QString();
    };
    row.caption = [grid](const QString& field) {
        const ui::GridColumn* c = grid->columns().byField(field);
        return c ? c->caption() : field;
    };
    RuleVerdict verdict;
    try {
        verdict = gRule_Check(d->checks, sel, row);
        for (const auto& [field, code] : verdict.rewrites)
            pair.dat->rowEdit()->setCell(grid->columns().byField(field)->index(), code);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), windowTitle() + QLatin1Char('.') + d->validName + QStringLiteral("_Error"));
        return false;
    }
    if (verdict.ok)
        return true;
    const ui::GridColumn* failing = grid->columns().byField(verdict.field);
    return mbRefuse(pair, failing ? failing->index() : -1, verdict.message, gsEditWarning_Title(grid->caption()));
}

void RuleEditor::mDescriptionAndCode_Fmt(Detail& d, ui::DropDownGrid* ddt, const ui::ListRow& row)
{
    ui::RecordGrid* grid = d.pair->grdt;
    try {
        const ui::GridColumn* code = grid->column(grid->col());
        const ui::GridColumn* risk = grid->column(grid->col() + 1);
        if (!code || code->dropDown() != ddt || !risk)
            return;
        const ui::GridColumn* listed = ddt->list()->columns().column(QStringLiteral("Risk"));
        const QString picked = listed ? row.value(listed->dataField()).toString() : QString();
        if (risk->text() != picked)
            d.pair->dat->rowEdit()->setCell(risk->index(), picked);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), windowTitle() + QLatin1Char('.') + d.pickName + QStringLiteral("_Error"));
    }
}

// ---- toolbars and verbs ----

void RuleEditor::mToolbar_ButtonClick(int Indx, const QString& key)
{
    if (Indx < 0 || Indx >= static_cast<int>(mDetails.size()))
        return;
    GridPair& pair = *mDetails[static_cast<size_t>(Indx)]->pair;
    pair.mbValidationFailed = false;
    // The base's row check before Update and Duplicate runs on that pair.
    setTarget(pair);
    Toolbar_ButtonClick(key);
}

void RuleEditor::mTB_Add()
{
    RecordScreen::mTB_Add();
    const Detail* d = detailOf(target());
    ui::RecordGrid* grid = target().grdt;
    if (!d || !grid || !grid->onAddNewRow() || target().dat->rowEdit()->holdsPending())
        return;
    try {
        // The program's value, no change of the user's: the untouched row shows no edit mark, holds
        // no close, is not written when the grid is left and is deleted without a word.
        if (d->defaultCol >= 0)
            target().dat->rowEdit()->setDefault(d->defaultCol, d->defaultValue);
        grid->setFocus();
    } catch (const eng::RaisedError& e) {
        mReportVerbFailure(target(), e);
    }
}

// ---- grids ----

void RuleEditor::grdt_Left(GridPair& pair)
{
    const Detail* d = detailOf(pair);
    if (d && !d->finishEditing.isEmpty() && pair.grdt->onAddNewRow() && pair.dat->rowEdit()->holdsPending()) {
        ui::msgBox(d->finishEditing, ui::OKOnly);
        pair.grdt->setFocus();
        return;
    }
    RecordScreen::grdt_Left(pair);
}

} // namespace zefra
