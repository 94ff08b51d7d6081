#include "refdata/frmRefData.h"

#include "foundation/AppDatabase.h"
#include "foundation/DataControlErrors.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/RecordValidation.h"
#include "foundation/ScreenFactories.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <functional>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

using platform::pixelsToTwips;
using platform::twipsToPixels;

namespace {

using forms::control;
using forms::item;
using S = frmRefData;

// The design: the grid at 240,240 (below the menu bar), 9705 x 5505, in a window 10020 wide.
constexpr int kGridLeft = 240;
constexpr int kGridTop = 240;
constexpr int kGridWidth = 9705;
constexpr int kGridHeight = 5505;
constexpr int kWindowWidth = 10020;
constexpr int kToolbarHeight = 480;
// The grid's two design columns; what the grid is wider than they are is its margin (record
// selectors, scroll bar), which the fitting keeps.
constexpr int kDesignColumnWidth = 4590;
// What asking for a list beyond the editor's own raises.
constexpr int kSubscriptOutOfRange = 9;

QList<forms::Control> controls()
{
    QList<forms::Control> list = {
        control(&S::datRefData, {.name = "datRefData"}),
        control(&S::grdtRefData, {.name = "grdtRefData", .caption = "Reference Data", .data = "datRefData"}),
    };
    for (int k = 0; k < kRefData_DropDownCount; ++k) {
        list << item(&S::datDropDown, k, 0, {.name = "datDropDown"});
        list << item(&S::ddtDropDown, k, 0, {.name = "ddtDropDown", .data = QStringLiteral("datDropDown(%1)").arg(k)});
    }
    return list;
}

} // namespace

frmRefData::frmRefData(QWidget* parent) : RecordScreen(ScreenGuard::namedByOpener(), parent)
{
    setObjectName(QStringLiteral("frmRefData"));
    setWindowTitle(QStringLiteral("Zefra  Reference Data"));

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    mnuFile = menuBar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileExit = mnuFile->addAction(QStringLiteral("&Exit"));
    mnuFileExit->setObjectName(QStringLiteral("mnuFileExit"));
    mnuReports = menuBar->addAction(QStringLiteral("&Reports"));
    mnuReports->setObjectName(QStringLiteral("mnuReports"));
    connect(mnuFileExit, &QAction::triggered, this, [this] { unload(); });
    connect(mnuReports, &QAction::triggered, this, [this] { mReports(); });

    forms::build(this, controls());
    const int menuTop = pixelsToTwips(menuBar->sizeHint().height());
    menuBar->setGeometry(0, 0, twipsToPixels(kWindowWidth), menuBar->sizeHint().height());
    placeTwips(grdtRefData, kGridLeft, menuTop + kGridTop, kGridWidth, kGridHeight);
    grdtRefData->columns().add(QStringLiteral("Column0"), QString(), kDesignColumnWidth);
    grdtRefData->columns().add(QStringLiteral("Column1"), QString(), kDesignColumnWidth);
    for (ui::DataControl* dat : datDropDown) {
        dat->setReadOnly(true);
        dat->hide();
    }
    datRefData->hide();
    for (ui::DropDownGrid* ddt : ddtDropDown)
        ddt->hide();

    const int toolbarTop = menuTop + kGridTop + kGridHeight + 120;
    resize(twipsToPixels(kWindowWidth), twipsToPixels(toolbarTop + kToolbarHeight));
    ui::KeyedToolbar* toolbar = mMakeToolbar(ui::RecordTooltips::A, Flavour::Toolbar1);
    placeTwips(toolbar, 0, toolbarTop, kWindowWidth, kToolbarHeight);

    mPair = &addPair(datRefData, grdtRefData);
    mPair->meConflict = GridPair::Conflict::ShowCurrent;
    // No close guard: closing writes a typed row as leaving it does; a refused row keeps the window.
    mSetOnClose(OnClose::WriteRow);
    // The list check runs in the Validate event of every save: the row check before Update and
    // Duplicate (mbIsValid) passes every row.

    // The lists and their data controls: a failure is a configuration error while the screen is
    // being prepared.
    for (int k = 0; k < kRefData_DropDownCount; ++k) {
        datDropDown[static_cast<size_t>(k)]->setEvents(this);
        ddtDropDown[static_cast<size_t>(k)]->setEvents(this);
    }
}

int frmRefData::dataError(ui::DataControl& dat, int dataErr)
{
    const auto at = std::find(datDropDown.cbegin(), datDropDown.cend(), &dat);
    if (at == datDropDown.cend())
        return RecordScreen::dataError(dat, dataErr);
    mConfigurationError(dataErr, Obj_name + QStringLiteral(".datDropDown_Error(%1)").arg(at - datDropDown.cbegin()));
    return ui::kDataErrContinue;
}

int frmRefData::listError(ui::DropDownGrid& list, int dataErr)
{
    const auto at = std::find(ddtDropDown.cbegin(), ddtDropDown.cend(), &list);
    if (at == ddtDropDown.cend())
        return RecordScreen::listError(list, dataErr);
    mConfigurationError(dataErr, Obj_name + QStringLiteral(".ddtDropDown_Error(%1)").arg(at - ddtDropDown.cbegin()));
    return ui::kDataErrContinue;
}

QWidget* frmRefData::create(const ScreenArgs& args)
{
    auto* screen = new frmRefData;
    screen->Obj_name = args.value(QStringLiteral("Obj_name")).toString();
    screen->Table_name = args.value(QStringLiteral("Table_name")).toString();
    screen->GridCaption = args.value(QStringLiteral("GridCaption")).toString();
    // The reference table's own object guards the editor.
    screen->setPermissionObject(screen->Obj_name);
    return screen;
}

// ---- load and first activation ----

bool frmRefData::load()
{
    ui::setWindowHourglass(this, true);
    gCenterForm(this);
    mApplyDatabase();
    mPrep_grdtRefData();
    gCenterForm(this);
    mOpenDataControls();
    return true;
}

void frmRefData::mOpenDataControls()
{
    // Each data control with a source opens now; its failure is reported as its error event would.
    auto open = [](ui::DataControl* dat, const std::function<void(const eng::RaisedError&)>& failed) {
        if (dat->recordSource().isEmpty())
            return;
        try {
            dat->refresh();
        } catch (const eng::RaisedError& e) {
            failed(e);
        }
    };
    const int used = std::min(miDropDowns_Used_, kRefData_DropDownCount);
    for (int k = 0; k < used; ++k) {
        open(datDropDown[static_cast<size_t>(k)], [this, k](const eng::RaisedError& e) {
            mConfigurationError(e.number(), Obj_name + QStringLiteral(".datDropDown_Error(%1)").arg(k));
        });
    }
    open(datRefData, [this](const eng::RaisedError& e) {
        mbConfigurationError_ = true;
        mReportVerbFailure(*mPair, e);
    });
}

void frmRefData::firstActivation()
{
    mbActivated = true;
    ui::setWindowHourglass(this, false);
    if (QWidget* main = ui::findForm(QStringLiteral("frmZefra_Main")))
        ui::setWindowHourglass(main, false);
    if (!mbConfigurationError_)
        return;
    gSound_Beep(1);
    ui::msgBox(QStringLiteral("Configuration errors were encountered while preparing ") + Obj_name + QStringLiteral("' for display") +
                   gsCrLf(2) + QStringLiteral("If this problem persists, contact the Zefra Technical Support Staff."),
               ui::OKOnly | ui::Critical, Obj_name + QStringLiteral(" -- Error"));
    // After the show that activated it has finished.
    QMetaObject::invokeMethod(this, [this] { unload(); }, Qt::QueuedConnection);
}

void frmRefData::mConfigurationError(int number, const QString& source)
{
    if (!mbActivated)
        mbConfigurationError_ = true;
    gError_Handler(number, source);
}

// ---- the build ----

void frmRefData::mPrep_grdtRefData()
{
    grdtRefData->setCaption(GridCaption);
    int designWidth = 0;
    for (int i = grdtRefData->columnCount() - 1; i >= 0; --i) {
        designWidth += grdtRefData->column(i)->width();
        grdtRefData->columns().remove(i);
    }
    const int gridWidth = pixelsToTwips(grdtRefData->width());
    const int gridMargin = gridWidth - designWidth;
    int builtWidth = 0;
    try {
        const QList<RefDataColumn> rows = gRefData_ReadColumns(gdbApplication, Obj_name);
        if (rows.isEmpty())
            return;
        // Names from the metadata are checked against the schema before any of them reaches SQL.
        const QString table = gdbApplication.checkTable(Table_name);
        mTableDef = gdbApplication.tableDef(table);
        if (gbRefData_TwoHeadLines(Table_name))
            grdtRefData->columns().setHeadLines(2);
        QStringList fields;
        for (const RefDataColumn& row : rows) {
            const RefDataColumnLook look = gRefData_ColumnLook(Table_name, row.datafield, row.caption, row.width);
            ui::GridColumn* column = grdtRefData->columns().add(look.heading, QString(), look.widthTwips);
            const eng::FieldDef* field = mTableDef.field(row.datafield);
            if (!field)
                gdbApplication.checkColumn(table, row.datafield); // the engine's "item not found"
            fields << field->name;
            column->setDataField(field->name);
            column->setNumberFormat(look.format);
            column->setEditMask(look.mask);
            column->setLocked(row.locked);
            column->setCopyable(true); // Duplicate copies the whole row, locked columns too
            builtWidth += look.widthTwips + pixelsToTwips(1);
            column->setVisible(true);
            if (!row.dropdownName.isEmpty())
                mPrep_grdtRefData_DropDowns(column, row);
            column->setDataWidth(giRefData_DataWidth(*field));
        }
        grdtRefData->setDataControl(datRefData);
        datRefData->setRecordSource(gRefData_SelectFrom(gdbApplication, table, fields) + gRefData_RecordSourceClause(Table_name));

        const RefDataFit fit =
            gRefData_FitWidths(gridWidth, pixelsToTwips(width()), builtWidth, gridMargin, pixelsToTwips(grdtRefData->x()), 0);
        grdtRefData->resize(twipsToPixels(fit.gridWidth), grdtRefData->height());
        // A narrow table's window still shows its caption whole.
        resize(std::max(twipsToPixels(fit.windowWidth), giWindow_CaptionNeed(this)), height());
        toolbar()->resize(width(), toolbar()->height());
        menuBar->resize(width(), menuBar->height());
    } catch (const eng::RaisedError& e) {
        mbConfigurationError_ = true;
        gError_Handler(e, windowTitle() + u'/' + Obj_name + QStringLiteral(".mPrep_grdtRefData"));
    }
}

void frmRefData::mPrep_grdtRefData_DropDowns(ui::GridColumn* column, const RefDataColumn& row)
{
    try {
        const std::optional<RefDataDropDown> dd = gRefData_ReadDropDown(gdbApplication, row.dropdownName);
        if (!dd)
            return;
        const int k = miDropDowns_Used_++;
        if (k >= kRefData_DropDownCount)
            throw eng::RaisedError(kSubscriptOutOfRange, eng::standardDescription(kSubscriptOutOfRange));
        ui::DropDownGrid* ddt = ddtDropDown[static_cast<size_t>(k)];
        const QString table = gdbApplication.checkTable(dd->table);
        const QString bound = gdbApplication.checkColumn(table, row.boundColumn);
        ddt->setColumnHeaders(dd->captions);
        ddt->setListField(bound);
        QString tag = gvTag_Set(QString(), QStringLiteral("LimitToList"), row.limitToList);
        column->setDropDown(ddt);
        tag = gvTag_Set(tag, QStringLiteral("grdt_ColIndex"), column->index());
        ddt->setProperty("Tag", tag);
        mLists[static_cast<size_t>(k)] = {row.limitToList, column->index(), bound};
        for (int i = ddt->list()->columnCount() - 1; i >= 0; --i)
            ddt->list()->columns().remove(i);
        if (dd->columns.isEmpty()) {
            // A list with nothing to read cannot check a value: every save would be refused.
            if (row.limitToList == -1 || row.limitToList == -2)
                throw eng::RaisedError(eng::err::ItemNotFound, eng::standardDescription(eng::err::ItemNotFound));
            return;
        }
        int listWidth = 210;
        QStringList fields;
        for (const RefDataListColumn& lc : dd->columns) {
            const QString field = gdbApplication.checkColumn(table, lc.datafield);
            const int twips = static_cast<int>(std::lround(lc.width * 1440));
            ddt->addColumn(lc.caption, field, twips);
            listWidth += twips + pixelsToTwips(1);
            fields << field;
        }
        // The list check searches the bound field, which the list need not show.
        if (!fields.contains(bound, Qt::CaseInsensitive))
            fields << bound;
        ddt->resize(twipsToPixels(listWidth), ddt->height());
        ddt->setDataControl(datDropDown[static_cast<size_t>(k)]);
        datDropDown[static_cast<size_t>(k)]->setRecordSource(gRefData_SelectFrom(gdbApplication, table, fields));
    } catch (const eng::RaisedError& e) {
        mbConfigurationError_ = true;
        gError_Handler(e, windowTitle() + u'/' + Obj_name + QStringLiteral(".mPrep_grdtRefData_DropDowns"));
    }
}

// ---- editing ----

bool frmRefData::mbRefData_IsValid()
{
    const QString title = Obj_name + QStringLiteral(" -- Edit Warning");
    const int used = std::min(miDropDowns_Used_, kRefData_DropDownCount);
    for (int k = 0; k < used; ++k) {
        const ListUse& use = mLists[static_cast<size_t>(k)];
        ui::GridColumn* column = grdtRefData->column(use.colIndex);
        if (!column || use.boundField.isEmpty())
            continue;
        const QString text = column->text();
        if (!gbRefData_ListCheckApplies(use.limitToList, text))
            continue;
        if (gbPickList_Contains(datDropDown[static_cast<size_t>(k)], use.boundField, text))
            continue;
        return mbRefuse(*mPair, use.colIndex, gsMsg_MustSelectValid(column->caption()), title);
    }
    return true;
}

ui::Validation frmRefData::dat_Validate(GridPair& pair, int action, bool save)
{
    if (!save)
        return {action, save};
    const QString source = Obj_name + QStringLiteral(".datRefData_Validate");
    pair.mbValidationFailed = false;
    try {
        if (!mbRefData_IsValid()) {
            pair.mError_IgnoreNext.skipNext();
            return {ui::DataActionCancel, false};
        }
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, source);
    }
    msRequiredCaption.clear();
    try {
        for (const ui::GridColumn* column : grdtRefData->columns().all()) {
            QString text = column->text();
            // An empty date cell reads as its mask.
            if (text == QLatin1String(kGrid_EmptyDate))
                text.clear();
            if (!text.isEmpty())
                continue;
            grdtRefData->rowEdit()->setCell(column->index(), QVariant());
            if (const eng::FieldDef* field = mTableDef.field(column->dataField()); field && field->required) {
                // The heading's first line: a date column's second line is its format.
                msRequiredCaption = column->caption().section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0);
                break;
            }
        }
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, source);
    }
    pair.msFieldLabel = msRequiredCaption;
    return {action, save};
}

// ---- errors ----

void frmRefData::mError_datRefData(const ReportedError& error, bool fromVerb)
{
    const int number = error.number();
    // A failed write: the engine's own error names the cause, unless the shared handler has a
    // message of its own for it (an empty required field, a value of the wrong type).
    int reported = number;
    if (number == ui::kDataErrDataControl || number == ui::kDataErrGrid) {
        const eng::Errors& errors = eng::DBEngine::instance().errors();
        const int first = errors.isEmpty() ? 0 : errors.at(0).number;
        const bool ownMessage = first == 0 || (first == eng::err::RequiredField && !mPair->msFieldLabel.isEmpty()) ||
                                first == eng::err::DataTypeConversion;
        reported = ownMessage ? ui::kDataErrDataControl : first;
    }
    // The data control's own error event names the object; a verb's failure is titled as the shared
    // handler titles it, by the window's caption.
    gError_ByControl(error.as(reported), mPair->mError_IgnoreNext, datRefData, grdtRefData, mPair->msFieldLabel,
                     {(fromVerb ? windowTitle() : Obj_name) + QStringLiteral(".datRefData"), true});
}

int frmRefData::dat_Error(GridPair&, int dataErr)
{
    if (!mbActivated)
        mbConfigurationError_ = true;
    mError_datRefData(dataErr);
    return ui::kDataErrContinue;
}

// The grid raises the failures of the writes the user started (leaving a changed row, its Del key):
// they are the data control's to report.
int frmRefData::grdt_Error(GridPair&, int dataErr)
{
    mError_datRefData(dataErr);
    return ui::kDataErrContinue;
}

namespace {
ReportedError asDataControlError(const eng::RaisedError& error)
{
    const bool engineFailure = dynamic_cast<const eng::EngineError*>(&error) != nullptr;
    return ReportedError(error).as(engineFailure ? ui::kDataErrDataControl : error.number());
}
} // namespace

void frmRefData::mReportVerbFailure(GridPair&, const eng::RaisedError& error)
{
    mError_datRefData(asDataControlError(error), true);
}

// Leaving the grid and closing write the row as leaving the row does: the data control's own error.
void frmRefData::mReportGridFailure(GridPair&, const eng::RaisedError& error)
{
    mError_datRefData(asDataControlError(error), false);
}

// ---- menus ----

void frmRefData::mReports()
{
    ui::setWindowHourglass(this, true);
    openScreen({QStringLiteral("frmRptReq_Generic"), {}, QString(), QStringLiteral("Reports"), this, true, true});
    ui::setWindowHourglass(this, false);
}

} // namespace zefra
