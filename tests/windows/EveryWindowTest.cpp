// Every window of the screen table, opened on the demo installation as an administrator sees it
// and in the program's own font, on each page of its tabs: its grids show their rows, and every
// row's text whole in each column (free texts edited in the text editor aside), none of the
// columns they carry only for a row's keys and audit stamps, and every column taking a typed date
// on a date field; its controls lie inside their parents
// and clear of one another, its captions and its title fit, and its multi-line boxes show their
// first line. A picture of each window goes into the test's output folder.
#include "foundation/InstalledFixture.h"
#include "support/DemoUser.h"

#include "access/frmLogonAndPassword.h"
#include "exchange/RossScreens.h"
#include "foundation/AppDatabase.h"
#include "foundation/DatabaseFiles.h"
#include "foundation/ExchangeModes.h"
#include "foundation/Form.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "foundation/TextHelpers.h"
#include "foundation/frmDBEngineErrors.h"
#include "foundation/frmDateFmts.h"
#include "foundation/frmDatePanel.h"
#include "foundation/frmSelectFileWithNetworkOption.h"
#include "foundation/frmTimePanel.h"
#include "foundation/ScreenFactories.h"
#include "platform/engine/Recordset.h"
#include "platform/ui/ArrayGrid.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/GridCellStyle.h"
#include "platform/ui/Forms.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/RecordGrid.h"
#include "shell/frmAbout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollBar>
#include <QTableWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

namespace {

namespace eng = platform::engine;
namespace ui = platform::ui;

// A free-text column edited in the text editor (its cell's button opens it) may cut what it holds:
// the whole text is a click away.
bool editedInTextEditor(const QTableView* table, int col)
{
    if (const auto* grid = qobject_cast<const ui::RecordGrid*>(table))
        return col < grid->columnCount() && grid->column(col)->button();
    if (const auto* grid = qobject_cast<const ui::ArrayGrid*>(table))
        return grid->column(col).button;
    return false;
}

// The grid shows on the window, or would on its tab's page: only pages of tabs are hidden above it.
bool shownOnItsPage(const QWidget* table, const QWidget* window)
{
    for (const QWidget* w = table; w && w != window; w = w->parentWidget()) {
        const QWidget* stack = w->parentWidget();
        const bool page = stack && qobject_cast<const QTabWidget*>(stack->parentWidget());
        if (w->isHidden() && !page)
            return false;
    }
    return true;
}

// A column too narrow for the longest text of its rows, or wider than the grid's rows area, which
// is too narrow for that text.
struct CutText {
    QString column; // grid[heading]
    int row = 0;
    QString text;
    int need = 0;
    int width = 0;
    bool byRowsArea = false;
    QString fault() const
    {
        return QStringLiteral("%1: row %2's \"%3\" is cut (needs %4, has %5%6)")
            .arg(column)
            .arg(row + 1)
            .arg(text)
            .arg(need)
            .arg(width)
            .arg(byRowsArea ? QStringLiteral(" in the rows area of the grid") : QString());
    }
};

// Every other column of a grid holds the longest text of all its rows, not only of the rows in
// view: scrolling must not bring a cut text into sight, nor can it show a text wider than the
// grid's rows area whole. With onEveryPage, the grids on the pages of tabs not in front are held
// to it too.
QList<CutText> longestTextCuts(const QWidget* window, bool onEveryPage)
{
    QList<CutText> cuts;
    for (const QTableView* table : window->findChildren<QTableView*>()) {
        const QAbstractItemModel* model = table->model();
        if (table->objectName().isEmpty() || !model || !(onEveryPage ? shownOnItsPage(table, window) : table->isVisibleTo(window)))
            continue;
        for (int col = 0; col < model->columnCount(); ++col) {
            if (table->isColumnHidden(col) || table->columnWidth(col) <= 0 || editedInTextEditor(table, col))
                continue;
            const int width = ui::gridColumnShownWidth(table, col);
            int need = 0;
            QModelIndex longest;
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, col);
                if (const int n = ui::gridCellNeed(table, index); n > need) {
                    need = n;
                    longest = index;
                }
            }
            if (need > width)
                cuts << CutText{QStringLiteral("%1[%2]").arg(table->objectName(), model->headerData(col, Qt::Horizontal).toString().replace(u'\n', u' ')),
                                longest.row(), longest.data().toString(), need, width, width < table->columnWidth(col)};
        }
    }
    return cuts;
}

// The grid columns a drop-down list fills, each too narrow for the longest value a pick puts into
// it, over all the list's rows, as the list shows it: the column the list serves takes the list's
// bound column, a column declared filled by a pick of the list takes the field declared.
QList<CutText> servedColumnCuts(const QWidget* window, const ui::DropDownGrid* list)
{
    const ui::RecordGrid* rows = list->list();
    QHash<const QWidget*, QList<zefra::forms::Column>> declaredColumns;
    for (const zefra::forms::Built& built : zefra::forms::declared(window))
        declaredColumns.insert(built.widget, built.control.columns);
    // The list's column whose value a pick puts into the grid's column, if any.
    const auto pickedInto = [&](const ui::RecordGrid* grid, int col) -> const ui::GridColumn* {
        if (ui::DropDownGrid::of(grid->column(col)->dropDown()) == list)
            return rows->columns().byField(list->listField());
        const QList<zefra::forms::Column> columns = declaredColumns.value(grid);
        if (col >= columns.size() || columns[col].filledByPick.first.isEmpty() ||
            columns[col].filledByPick.first != list->objectName())
            return nullptr;
        const ui::GridColumn* from = rows->columns().byField(columns[col].filledByPick.second);
        if (!from)
            ADD_FAILURE() << grid->objectName().toStdString() << '[' << columns[col].caption.toStdString() << "] is filled from "
                          << list->objectName().toStdString() << "'s field " << columns[col].filledByPick.second.toStdString()
                          << ", which the list does not show";
        return from;
    };
    QList<CutText> cuts;
    for (const ui::RecordGrid* grid : window->findChildren<ui::RecordGrid*>()) {
        if (grid->objectName().isEmpty() || !shownOnItsPage(grid, window) || qobject_cast<const ui::DropDownGrid*>(grid->parentWidget()))
            continue;
        for (int col = 0; col < grid->columnCount(); ++col) {
            const ui::GridColumn* bound = pickedInto(grid, col);
            if (!bound || grid->isColumnHidden(col) || grid->columnWidth(col) <= 0)
                continue;
            const int width = grid->columnWidth(col);
            const int shown = ui::gridColumnShownWidth(grid, col);
            CutText widest{QStringLiteral("%1[%2]").arg(grid->objectName(), grid->column(col)->caption().replace(u'\r', u' ')), 0, {}, 0, shown,
                           shown < width};
            for (int row = 0; row < rows->model()->rowCount(); ++row) {
                const QString text = ui::gridCellText(rows, rows->model()->index(row, bound->index()));
                if (const int need = ui::textNeed(grid->font(), text) + width - ui::cellTextRoom(grid, width); need > widest.need) {
                    widest.row = row;
                    widest.text = text;
                    widest.need = need;
                }
            }
            if (widest.need > shown) {
                widest.column += QStringLiteral(" from ") + list->objectName();
                cuts << widest;
            }
        }
    }
    return cuts;
}

QStringList longestTextFaults(const QWidget* window)
{
    QStringList faults;
    for (const CutText& cut : longestTextCuts(window, false))
        faults << cut.fault();
    return faults;
}

// What the window shows as it stands: its controls, its grids' columns, its title (the window
// system elides a title wider than the window) and its multi-line boxes, which show a record from
// its first line.
QStringList shownFaults(const QWidget* window)
{
    QStringList faults = zefra::forms::layoutFaults(window) + ui::gridColumnFaults(window) + longestTextFaults(window);
    if (const int need = zefra::giWindow_CaptionNeed(window); need > window->width())
        faults << QStringLiteral("the title \"%1\" needs %2, the window is %3 wide").arg(window->windowTitle()).arg(need).arg(window->width());
    for (const QAbstractScrollArea* box : window->findChildren<QAbstractScrollArea*>()) {
        if (!qobject_cast<const QPlainTextEdit*>(box) && !qobject_cast<const QTextEdit*>(box))
            continue;
        const QScrollBar* bar = box->verticalScrollBar();
        if (!box->objectName().isEmpty() && box->isVisibleTo(window) && bar->value() != bar->minimum())
            faults << QStringLiteral("%1: shows its text from line %2, not from its first").arg(box->objectName()).arg(bar->value() + 1);
    }
    return faults;
}

// Each record of the window's list shown in turn (a person, say, whose rows fill the tabs): the
// grids on every page hold the longest text of each column over all the records. Each cut column
// is named once, with the record that needs it widest. The window goes back to its first record.
QStringList everyRecordFaults(QWidget* window, const QString& dataControl, const QString& keyField)
{
    auto* records = window->findChild<ui::DataControl*>(dataControl);
    if (!records || !records->hasRecordset())
        return {QStringLiteral("%1: no records to show").arg(dataControl)};
    QList<std::pair<CutText, QString>> worst; // by column, in the order first found
    eng::ReadRecordset walk = records->cloneRecordset();
    for (walk.moveFirst(); !walk.eof(); walk.moveNext()) {
        const QString key = walk.value(keyField).toString();
        if (!records->moveToBookmark(walk.bookmark()))
            return {QStringLiteral("%1: refused to move to %2").arg(dataControl, key)};
        QCoreApplication::processEvents();
        for (const CutText& cut : longestTextCuts(window, true)) {
            auto at = std::find_if(worst.begin(), worst.end(), [&](const auto& w) { return w.first.column == cut.column; });
            if (at == worst.end())
                worst.append({cut, key});
            else if (cut.need - cut.width > at->first.need - at->first.width)
                *at = {cut, key};
        }
    }
    records->moveFirst();
    QCoreApplication::processEvents();
    QStringList faults;
    for (const auto& [cut, key] : worst)
        faults << QStringLiteral("%1 (%2 %3)").arg(cut.fault(), keyField, key);
    return faults;
}

// A column a grid carries only for its row's other fields (its keys, its audit stamps) is captioned
// with the field's own name. Such a column never shows, on any page, so no click, key or Tab
// reaches it, except on the few grids whose screens show those names, where it takes no typing; and
// an audit column (`pe_created_by`, `ptra_modified_date`, ...), the program's own stamp, takes no
// typing wherever it shows.
QStringList carriedColumnFaults(const QWidget* window)
{
    static const QStringList showNames = {QStringLiteral("frmPostExperience.grdtPersons"), QStringLiteral("frmStation_info.grdtStation_info"),
                                          QStringLiteral("frmStation_info.grdtOrg"), QStringLiteral("frmRptReq_Generic.grdtTraining_Needs")};
    static const QRegularExpression audit(QStringLiteral("^[a-z]+_(created|modified)_(by|date)$"), QRegularExpression::CaseInsensitiveOption);
    QStringList faults;
    for (const ui::RecordGrid* grid : window->findChildren<ui::RecordGrid*>()) {
        // A drop-down's list takes no typing; its headings are its screen's.
        if (grid->objectName().isEmpty() || qobject_cast<const ui::DropDownGrid*>(grid->parentWidget()))
            continue;
        const bool typing = (grid->permissions().allowUpdate() || grid->permissions().allowAddNew()) && grid->dataControl() && !grid->dataControl()->readOnly();
        const bool namesShown = showNames.contains(window->objectName() + QLatin1Char('.') + grid->objectName(), Qt::CaseInsensitive);
        for (const ui::GridColumn* c : grid->columns().all()) {
            const QString field = c->dataField();
            if (field.isEmpty() || !c->visible())
                continue;
            const QString where = QStringLiteral("%1[%2]").arg(grid->objectName(), c->caption().replace(u'\r', u' '));
            const bool byName = c->caption().compare(field, Qt::CaseInsensitive) == 0;
            if (byName && !namesShown)
                faults << where + QStringLiteral(": shows a column captioned with its field's name");
            else if ((byName || audit.match(field).hasMatch()) && typing && !c->locked())
                faults << where + QStringLiteral(": takes typing into ") + field;
        }
    }
    return faults;
}

// A column that takes a typed date (the date mask) is bound to a field its grid reads as a date:
// there a date typed without its year is completed, and what its check accepts is the day shown
// and stored (RecordGrid::valueText); on any other field it would be stored as typed.
QStringList dateColumnFaults(const QWidget* window)
{
    QStringList faults;
    for (const ui::RecordGrid* grid : window->findChildren<ui::RecordGrid*>()) {
        if (!grid->dataControl() || !grid->dataControl()->hasRecordset())
            continue;
        for (const ui::GridColumn* c : grid->columns().all())
            if (c->editMask() == u"##/##/####" && !c->dataField().trimmed().isEmpty() &&
                grid->model()->fieldType(c->index()) != eng::dbDate)
                faults << QStringLiteral("%1[%2]: takes a typed date into %3, which is no date field")
                              .arg(grid->objectName(), c->caption().simplified(), c->dataField());
    }
    return faults;
}

// The faults of every page of the window's tabs, each tab made current in turn (a fault of the
// controls outside the tabs is named once).
QStringList windowFaults(QWidget* window)
{
    QStringList faults = shownFaults(window) + carriedColumnFaults(window) + dateColumnFaults(window);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (tabs->objectName().isEmpty() || !tabs->isVisibleTo(window))
            continue;
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == current || !tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            for (int n = 0; n < 3; ++n)
                QCoreApplication::processEvents();
            if (tabs->currentIndex() != i)
                continue;
            for (const QString& fault : shownFaults(window) + dateColumnFaults(window))
                if (!faults.contains(fault))
                    faults << fault;
        }
        tabs->setCurrentIndex(current);
        QCoreApplication::processEvents();
    }
    return faults;
}

// The first row a query reads from the open application database; empty when it reads none.
QVariantList firstRow(const char* sql)
{
    eng::Recordset rs = zefra::gdbApplication.openRecordset(eng::SqlFragment(sql), eng::dbOpenSnapshot);
    QVariantList row;
    for (int i = 0; !rs.eof() && i < rs.fieldCount(); ++i)
        row << rs.value(i);
    rs.close();
    return row;
}

class EveryWindow : public InstalledFixture {
protected:
    static void SetUpTestSuite()
    {
        // Under ctest the pictures go beside the build's other test output; else into the working folder.
        const QString build = qEnvironmentVariable("ZEFRA_TEST_BINARY_DIR");
        shots = QDir(build.isEmpty() ? QDir::currentPath() : build + QStringLiteral("/tests")).filePath(QStringLiteral("every-window"));
        QDir().mkpath(shots);
        // The program's own font (as Main installs it): what the window shows on a display.
        platform::ui::installClassicFonts();
    }
    void SetUp() override
    {
        zefra::InstallOptions options;
        options.demo = true;
        // A long installation path, whatever the machine's temporary folder: the windows that show
        // it must show it whole there too.
        makeInstallation(options, QStringLiteral("a-folder-with-a-deliberately-long-name-as-shared-installations-have/") +
                                      QStringLiteral("corvantis-qualification-records-demo-installation-for-window-tests"));
        zefra::gOpenApplicationDatabase(install.applicationMdb);
        zefra::gsUser_Id = QStringLiteral("admin");
        zefra::gAGO_Establish();
    }
    void TearDown() override
    {
        InstalledFixture::TearDown();
        zefra::gsUser_Id.clear();
    }

    // Opens the screen as the main window does (load, then show), checks it and takes its picture.
    // beforeLoad sets what a caller sets before showing; shown does what a user does first.
    void check(const QString& name, const QString& picture, const zefra::ScreenArgs& args = {},
               const std::function<void(QWidget*)>& beforeLoad = {}, const std::function<void(QWidget*)>& shown = {})
    {
        SCOPED_TRACE(picture.toStdString());
        QPointer<QWidget> window = zefra::createScreen(name, args);
        ASSERT_TRUE(window) << "no factory";
        if (window->objectName().isEmpty())
            window->setObjectName(name);
        if (beforeLoad)
            beforeLoad(window);
        zefra::FormCore* form = zefra::FormCore::of(window);
        if (form && !form->ensureLoaded()) {
            ADD_FAILURE() << "refused to load";
            ui::unloadForm(window);
            delete window;
            return;
        }
        window->show();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(window) << "closed itself on showing";
        if (shown) {
            shown(window);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        }
        for (const QString& fault : windowFaults(window)) {
            ADD_FAILURE() << picture.toStdString() << '.' << fault.toStdString();
            summary << QStringLiteral("FAULT ") + picture + QLatin1Char('.') + fault;
        }
        // Each drop-down list opened: its columns show their headings and every row whole, not only
        // the rows in view, and the grid columns it serves hold the longest value a pick puts there.
        for (ui::DropDownGrid* list : window->findChildren<ui::DropDownGrid*>()) {
            QWidget* owner = list->parentWidget();
            if (!owner || !owner->isVisibleTo(window) || !list->dataControl()->hasRecordset())
                continue;
            list->openUnder(owner);
            QCoreApplication::processEvents();
            const QString named = picture + QLatin1Char('.') + owner->objectName() + QStringLiteral(" list.");
            QStringList faults = ui::gridColumnFaults(list);
            for (const CutText& cut : longestTextCuts(list, false))
                if (faults.filter(cut.column + QLatin1Char(':')).isEmpty())
                    faults << cut.fault();
            for (const QString& fault : faults) {
                ADD_FAILURE() << named.toStdString() << fault.toStdString();
                summary << QStringLiteral("FAULT ") + named + fault;
            }
            for (const CutText& cut : servedColumnCuts(window, list)) {
                ADD_FAILURE() << picture.toStdString() << '.' << cut.fault().toStdString();
                summary << QStringLiteral("FAULT ") + picture + QLatin1Char('.') + cut.fault();
            }
            list->close();
        }
        window->grab().save(QDir(shots).filePath(picture + QStringLiteral(".png")));
        summary << picture + QStringLiteral(": grids showing rows: ") + ui::gridsShowingRows(window).join(QStringLiteral(", "));
        ui::unloadForm(window);
        delete window;
    }
    // A screen loaded and shown as the main window opens it; null (with a failure) when it refuses.
    static QPointer<QWidget> openShown(const QString& name)
    {
        QPointer<QWidget> window = zefra::createScreen(name, {});
        zefra::FormCore* form = window ? zefra::FormCore::of(window) : nullptr;
        if (!form || !form->ensureLoaded()) {
            ADD_FAILURE() << name.toStdString() << " did not load";
            delete window;
            return nullptr;
        }
        window->show();
        QCoreApplication::processEvents();
        return window;
    }
    // Opens a screen as the main window does, lets the test look at it, and closes it again, also
    // when an assertion ended the look early.
    static void withShown(const QString& name, const std::function<void(QWidget*)>& look)
    {
        QPointer<QWidget> window = openShown(name);
        if (!window)
            return;
        look(window);
        if (window) {
            ui::unloadForm(window);
            delete window;
        }
    }
    void writeSummary(const QString& file)
    {
        QFile out(QDir(shots).filePath(file));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(summary.join(QLatin1Char('\n')).toUtf8() + '\n');
    }

    static inline QString shots;
    QStringList summary; // the fixture's prompt recorder gives a window that asks on opening the safe answer
};

TEST_F(EveryWindow, ScreensShowWhole)
{
    // Plan Training is opened for a target position whose prerequisites are not all planned yet, as
    // the certifications workspace opens it; Organisation Level Access shows a demo user's rows.
    const QVariantList position = firstRow("SELECT ptar_person_id, ptar_job_code, ptar_job_risk_type FROM tbl_zefra_persons_targets "
                                           "WHERE EXISTS (SELECT 1 FROM tbl_zefra_jobs_prereq_training WHERE jpt_job_code = ptar_job_code "
                                           "AND jpt_risk_type = ptar_job_risk_type) ORDER BY ptar_person_id LIMIT 1");
    ASSERT_EQ(position.size(), 3);
    const auto planFor = [&](QWidget* w) {
        w->setProperty("Person_id", position[0].toString());
        w->setProperty("Job_Code", position[1].toString());
        w->setProperty("Job_risk_type", position[2].toString());
    };
    // The screens whose grids show one record's rows (a person's, a need's persons) show every
    // record in turn: each grid's columns (each tab's, on Certifications) hold the longest text of
    // that column over all the records.
    const QHash<QString, std::pair<QString, QString>> recordScreens = {
        {QStringLiteral("frmcertifications"), {QStringLiteral("datPersons"), QStringLiteral("p_person_id")}},
        {QStringLiteral("frmpersonorginfo"), {QStringLiteral("datPersons"), QStringLiteral("p_person_id")}},
        {QStringLiteral("frmtraining_instructorquals"), {QStringLiteral("datPersons"), QStringLiteral("pi_person_id")}},
        {QStringLiteral("frmtraining_needsanalysis"), {QStringLiteral("datTraining_needs"), QStringLiteral("tn_job_code")}}};
    const auto showEveryRecord = [&](const QString& name) {
        return [this, name, records = recordScreens.value(name)](QWidget* w) {
            for (const QString& fault : everyRecordFaults(w, records.first, records.second)) {
                ADD_FAILURE() << name.toStdString() << '.' << fault.toStdString();
                summary << QStringLiteral("FAULT ") + name + QLatin1Char('.') + fault;
            }
        };
    };
    for (const QString& name : zefra::screenNames()) {
        if (name == u"frmrefdata")
            continue; // opened per table below
        if (name == u"frmplantraining")
            check(name, name, {}, planFor);
        else if (recordScreens.contains(name))
            check(name, name, {}, {}, showEveryRecord(name));
        else if (name == u"frmexporgsel") {
            // As the table-group export opens it, and as the individual export does (its own caption).
            check(name, name);
            zefra::gbExport_IndividualMode = true;
            check(name, name + QStringLiteral("-individual"));
            zefra::gbExport_IndividualMode = false;
        }
        else if (name == u"frmola_user_org")
            check(name, name, {}, {}, testsupport::chooseDemoUser);
        else if (name == u"frmlogonandpassword") {
            // As the log-on opens it (no preset) and as the password change does.
            check(name, name);
            check(name, name + QStringLiteral("-changepassword"), {},
                  [](QWidget* w) {
                      w->setProperty("ChangePasswordMode", true);
                      w->setProperty("User_Id", QStringLiteral("admin"));
                      w->setProperty("PassWord", QString());
                  });
        }
        else
            check(name, name);
    }
    writeSummary(QStringLiteral("screens.txt"));
}

// A grid column that a drop-down list fills holds the longest value a pick puts into it: the column
// the list serves takes the list's bound column over all its rows, a column declared filled by the
// pick the list's field declared. The student roster's "*Name" at its first width (1800 twips) cuts
// the longest name the demo's persons list offers, its "State Org Levels" at 2200 the longest unit;
// at 2025 and 4400 they hold them.
TEST_F(EveryWindow, AColumnAListFillsHoldsTheListsLongestValue)
{
    struct Window : QWidget {
        ui::DataControl* datPersons = nullptr;
        ui::DropDownGrid* ddtPersons = nullptr;
        ui::DataControl* datRoster = nullptr;
        ui::RecordGrid* grdtRoster = nullptr;
    };
    using zefra::forms::control;
    const struct {
        int nameWidth;
        int orgsWidth;
        QStringList cut; // column: text
    } cases[] = {
        {1800, 2200, {QStringLiteral("grdtRoster[*Name] from ddtPersons: Dapplecombe, Mordecai G"),
                      QStringLiteral("grdtRoster[State Org Levels] from ddtPersons: ZQLAKE; RG2; (Placeholder); "
                                     "(Placeholder); (Placeholder)")}},
        {2025, 4400, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orgsWidth);
        Window window;
        window.setObjectName(QStringLiteral("frmTest"));
        window.resize(700, 200);
        zefra::forms::build(&window, {
            control(&Window::datPersons, {.name = "datPersons", .table = "tbl_zefra_persons",
                                          .source = eng::SqlFragment("SELECT p_person_id, p_name_last_first_mi, p_state_nwcg || '; ' || "
                                                                     "p_org_level1 || '; ' || p_org_level2 || '; ' || p_org_level3 || "
                                                                     "'; ' || p_org_level4 AS xStateOrgLevels FROM tbl_zefra_persons")}),
            control(&Window::ddtPersons, {.name = "ddtPersons", .data = "datPersons",
                                          .columns = {{.caption = "Name", .field = "p_name_last_first_mi", .width = 2400},
                                                      {.caption = "State Org Levels", .field = "xStateOrgLevels", .width = 2200}},
                                          .listField = "p_name_last_first_mi"}),
            control(&Window::datRoster, {.name = "datRoster", .table = "tbl_zefra_persons_training",
                                         .source = eng::SqlFragment("SELECT * FROM tbl_zefra_persons_training WHERE 0 = 1")}),
            control(&Window::grdtRoster, {.name = "grdtRoster", .at = {0, 0, 10000, 2000}, .data = "datRoster",
                                          .columns = {{.caption = "*Name", .width = c.nameWidth, .dropDown = "ddtPersons"},
                                                      {.caption = "State Org Levels", .width = c.orgsWidth,
                                                       .filledByPick = {"ddtPersons", "xStateOrgLevels"}}}}),
        });
        zefra::gApplyDatabase(&window);
        zefra::forms::refreshLists(&window);
        window.show();
        QCoreApplication::processEvents(); // the check at first show, with the list closed
        window.ddtPersons->openUnder(window.grdtRoster);
        QCoreApplication::processEvents();
        QStringList cut;
        for (const CutText& text : servedColumnCuts(&window, window.ddtPersons))
            cut << text.column + QStringLiteral(": ") + text.text;
        window.ddtPersons->close();
        EXPECT_EQ(cut.join(u'\n').toStdString(), c.cut.join(u'\n').toStdString());
    }
}

// The reference-data editor, once for every table the menu lists; a narrow table's window is still
// wide enough for its caption.
TEST_F(EveryWindow, ReferenceDataEditorsShowWhole)
{
    const auto captionWhole = [](QWidget* window) {
        EXPECT_GE(window->width(), zefra::giWindow_CaptionNeed(window)) << window->windowTitle().toStdString();
    };
    eng::Recordset rs = zefra::gdbApplication.openRecordset(
        eng::SqlFragment("SELECT rdo_obj_name, rdo_table_name, rdo_menu_caption FROM tbl_zefra_refdata_objects ORDER BY rdo_menu_seq"),
        eng::dbOpenSnapshot);
    int tables = 0;
    for (; !rs.eof(); rs.moveNext(), ++tables)
        check(QStringLiteral("frmRefData"), QStringLiteral("frmRefData-") + rs.value(1).toString(),
              {{QStringLiteral("Obj_name"), rs.value(0)},
               {QStringLiteral("Table_name"), rs.value(1)},
               // As the main window passes it: the menu caption without its access key.
               {QStringLiteral("GridCaption"), zefra::gsStr_RemoveEach(rs.value(2).toString(), {QStringLiteral("&"), QStringLiteral("...")})}},
              {}, captionWhole);
    rs.close();
    EXPECT_GT(tables, 0);
    writeSummary(QStringLiteral("refdata.txt"));
}

// The report request opens in the middle of the screen (within the frame the window system adds).
TEST_F(EveryWindow, ReportRequestOpensCentred)
{
    withShown(QStringLiteral("frmRptReq_Generic"), [](QWidget* window) {
        const QPoint off = window->frameGeometry().center() - window->screen()->geometry().center();
        EXPECT_LE(off.manhattanLength(), 4) << off.x() << "," << off.y();
    });
}

// The report request's pages show whole behind every tab of the index (the window check sees the
// first one only), its three rows of tabs with every caption whole whichever row is in front.
TEST_F(EveryWindow, ReportRequestShowsEveryTabWhole)
{
    withShown(QStringLiteral("frmRptReq_Generic"), [](QWidget* window) {
        auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("vstRptReq"));
        ASSERT_TRUE(tabs);
        ASSERT_EQ(tabs->count(), 12);
        for (int i = 0; i < tabs->count(); ++i) {
            SCOPED_TRACE(tabs->tabText(i).toStdString());
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            EXPECT_EQ(zefra::forms::layoutFaults(window).join(u'\n').toStdString(), "");
        }
    });
}

// The report request's step lists show their rows whole where the grid has room: the scheduled
// courses (Location, Host Agency) and the training needs of the default unit (Job Title).
TEST_F(EveryWindow, ReportRequestStepListsShowTheirRowsWhole)
{
    withShown(QStringLiteral("frmRptReq_Generic"), [](QWidget* window) {
        auto* reports = window->findChild<ui::ArrayGrid*>(QStringLiteral("grdtReports"));
        auto* next = window->findChild<QPushButton*>(QStringLiteral("cmdNext"));
        auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("vstRptReq"));
        ASSERT_TRUE(reports && next && tabs);
        const struct {
            const char* report;
            int nexts;
            const char* grid;
        } cases[] = {{"Course Roster", 1, "grdtScheduled_training"}, {"Training Needs Summary", 2, "grdtTraining_Needs"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.report);
            while (window->findChild<QPushButton*>(QStringLiteral("cmdPrevious"))->isEnabled())
                window->findChild<QPushButton*>(QStringLiteral("cmdPrevious"))->click();
            bool found = false;
            // View row i is the list's row i + 1.
            for (int i = 0; i < reports->model()->rowCount() && !found; ++i)
                if (reports->model()->index(i, 0).data().toString() == QLatin1String(c.report))
                    found = reports->setRow(i + 1);
            ASSERT_TRUE(found);
            for (int i = 0; i < c.nexts; ++i)
                next->click();
            QCoreApplication::processEvents();
            auto* grid = window->findChild<QTableView*>(QLatin1String(c.grid));
            ASSERT_TRUE(grid && grid->isVisible()) << tabs->tabText(tabs->currentIndex()).toStdString();
            ASSERT_GT(grid->model()->rowCount(), 0);
            QStringList cut;
            for (const QString& fault : ui::gridColumnFaults(window))
                if (fault.startsWith(QLatin1String(c.grid)))
                    cut << fault;
            EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
            window->grab().save(QDir(shots).filePath(QStringLiteral("frmrptreq_generic-") + QLatin1String(c.grid) + QStringLiteral(".png")));
        }
    });
}

// The ROSS export's help window, opened by its screens' Help button: its texts show whole and the
// combination rule stands in its grey box.
TEST_F(EveryWindow, RossExportHelpShowsWhole)
{
    QPointer<QDialog> help = zefra::exchange::gRoss_MakeHelp(nullptr);
    help->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(zefra::forms::layoutFaults(help).join(u'\n').toStdString(), "");
    const auto* box = help->findChild<QLabel*>(QStringLiteral("lblCombination"));
    ASSERT_TRUE(box);
    EXPECT_NE(box->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(box->autoFillBackground());
    EXPECT_NE(box->palette().color(box->backgroundRole()), help->palette().color(help->backgroundRole()));
    help->grab().save(QDir(shots).filePath(QStringLiteral("frmexporthelp.png")));
    delete help;
}

// The windows made as fixed dialogs have the same frame: no minimise or maximise button, a size the
// user cannot change, and a minimise that a window manager offers anyway is taken back.
TEST_F(EveryWindow, FixedDialogsCannotBeMinimisedMaximisedOrResized)
{
    const std::vector<std::pair<const char*, std::function<QWidget*()>>> dialogs = {
        {"frmDBEngineErrors", [] { return new zefra::frmDBEngineErrors; }},
        {"frmLogonAndPassword", [] { return new zefra::frmLogonAndPassword; }},
        {"frmDatePanel", [] { return new zefra::frmDatePanel; }},
        {"frmTimePanel", [] { return new zefra::frmTimePanel; }},
        {"frmDateFmts", [] { return new zefra::frmDateFmts; }},
        {"frmSelectFileWithNetworkOption", [] { return new zefra::frmSelectFileWithNetworkOption; }},
        {"frmAbout", [] { return new zefra::frmAbout; }},
        {"frmExportHelp", [] { return zefra::exchange::gRoss_MakeHelp(nullptr); }},
    };
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        std::unique_ptr<QWidget> dialog(make());
        dialog->show();
        QCoreApplication::processEvents();
        const Qt::WindowFlags flags = dialog->windowFlags();
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_FALSE(dialog->size().isEmpty());
        EXPECT_EQ(dialog->minimumSize(), dialog->size());
        EXPECT_EQ(dialog->maximumSize(), dialog->size());
        dialog->setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        EXPECT_FALSE(dialog->isMinimized());
        EXPECT_TRUE(dialog->isVisible());
    }
}

// A size set at load is the whole window's: its menu bar lies inside it, not on top.
TEST_F(EveryWindow, WindowsTakeTheSizeSetAtLoad)
{
    const struct {
        const char* screen;
        QSize size;
    } cases[] = {
        {"frmRefData_jobs_prereq", {740, 557}},
        {"frmRefData_jobs_currency", {514, 446}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        withShown(QString::fromLatin1(c.screen), [&](QWidget* window) {
            EXPECT_EQ(window->size(), c.size);
            EXPECT_TRUE(zefra::forms::layoutFaults(window).isEmpty()) << zefra::forms::layoutFaults(window).join(u'\n').toStdString();
        });
    }
}

// A window with its record toolbar docked at the bottom ends with it (no empty band under it), and
// its first controls stand right under its menu bar.
TEST_F(EveryWindow, NoEmptyBandsUnderToolbarOrMenu)
{
    for (const char* screen : {"frmTraining_InstructorQuals", "frmCertifications", "frmTraining_PostCourseResults",
                               "frmTraining_StudentSelections", "frmPersonOrgInfo"}) {
        SCOPED_TRACE(screen);
        withShown(QString::fromLatin1(screen), [](QWidget* window) {
            auto* toolbar = window->findChild<ui::KeyedToolbar*>(QString(), Qt::FindDirectChildrenOnly);
            auto* menu = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_TRUE(toolbar && menu);
            EXPECT_LE(window->height() - (toolbar->geometry().bottom() + 1), 2);
            int firstTop = window->height();
            for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (child != menu && child != toolbar && child->isVisible())
                    firstTop = std::min(firstTop, child->y());
            EXPECT_LE(firstTop - (menu->geometry().bottom() + 1), 6);
        });
    }
}

// The boxes of the certifications header stand inside their frames, clear of the frames' edges.
TEST_F(EveryWindow, CertificationsHeaderBoxesKeepInsideTheirFrames)
{
    withShown(QStringLiteral("frmCertifications"), [](QWidget* window) {
        int boxes = 0;
        for (const char* frame : {"fraPersonOrg", "fraFitness", "fraDates"}) {
            auto* f = window->findChild<QWidget*>(QLatin1String(frame));
            ASSERT_TRUE(f);
            for (QLineEdit* box : f->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (!box->isVisible())
                    continue;
                ++boxes;
                EXPECT_LE(box->geometry().right(), f->width() - 4) << box->objectName().toStdString();
            }
        }
        EXPECT_GE(boxes, 9);
    });
}

// The person searches in a record toolbar: each caption leaves a little room before its combo.
TEST_F(EveryWindow, SearchCaptionsStandClearOfTheirCombos)
{
    const struct {
        const char* screen;
        const char* caption;
        const char* combo;
    } cases[] = {
        {"frmTraining_InstructorQuals", "txtSearch_Persons", "cbosSearch_Persons"},
        {"frmTraining_InstructorQuals", "Text1", "SSDBCombo1"},
        {"frmPersonOrgInfo", "txtSearch_Persons", "cbosSearch_Persons"},
        {"frmPersonOrgInfo", "txtPersonID", "cbosSearch_PersonsSSN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + "." + c.caption);
        withShown(QString::fromLatin1(c.screen), [&](QWidget* window) {
            auto* caption = window->findChild<QWidget*>(QLatin1String(c.caption));
            auto* combo = window->findChild<QWidget*>(QLatin1String(c.combo));
            ASSERT_TRUE(caption && combo);
            QString text;
            int textLeft = 0;
            if (auto* label = qobject_cast<QLabel*>(caption)) {
                text = label->text();
                textLeft = label->contentsRect().left();
            } else if (auto* box = qobject_cast<QLineEdit*>(caption)) {
                text = box->text();
                textLeft = 2; // the box's own margin before its text
            }
            const int textEnd = caption->mapTo(window, QPoint(textLeft, 0)).x() + caption->fontMetrics().horizontalAdvance(text);
            EXPECT_GE(combo->mapTo(window, QPoint()).x() - textEnd, 3);
        });
    }
}

// The export's table lists show all four columns whole without scrolling sideways, the persons
// list with its detail tables too.
TEST_F(EveryWindow, TheExportListsShowEveryColumnWhole)
{
    withShown(QStringLiteral("frmExport"), [](QWidget* window) {
        auto* persons = window->findChild<QTableWidget*>(QStringLiteral("grdPersonsInfo"));
        ASSERT_TRUE(persons);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "Persons Info alone" : "with its detail tables");
            for (const QTableWidget* grid : window->findChildren<QTableWidget*>()) {
                EXPECT_GT(grid->rowCount(), 0) << grid->objectName().toStdString();
                EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << grid->objectName().toStdString();
            }
            const QStringList faults = zefra::forms::layoutFaults(window) + ui::gridColumnFaults(window);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
            emit persons->cellDoubleClicked(0, 1);
            QCoreApplication::processEvents();
        }
    });
}

// The colour most of a picture's inside shows (a box's fill around its text).
QColor mostShown(const QImage& shot, int margin)
{
    QHash<QRgb, int> seen;
    for (int x = margin; x < shot.width() - margin; ++x)
        for (int y = margin; y < shot.height() - margin; ++y)
            ++seen[shot.pixel(x, y)];
    QRgb most = 0;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        if (it.value() > seen.value(most))
            most = it.key();
    return QColor::fromRgb(most);
}

// The colours the screens give their boxes show on the screen, read from each box as drawn: the
// light green of required and ROSS organisation boxes, the grey of the locked station boxes, the
// red of an expired fitness; and the station grid's "Zip" heading is green like the other
// required headings.
TEST_F(EveryWindow, BoxColoursShow)
{
    const QColor green(0xC0, 0xFF, 0xC0), grey(0xF0, 0xF0, 0xF0), red(0xFF, 0x00, 0x00);
    const auto drawn = [](QWidget* window, const char* name) {
        auto* box = window->findChild<QWidget*>(QLatin1String(name));
        if (auto* combo = qobject_cast<ui::DataCombo*>(box))
            box = combo->lineEdit();
        if (!box) {
            ADD_FAILURE() << "no " << name;
            return QString();
        }
        return mostShown(box->grab().toImage(), 3).name();
    };
    const struct {
        const char* screen;
        std::vector<std::pair<const char*, QColor>> boxes;
    } cases[] = {
        {"frmPersonOrgInfo",
         {{"medPerson_Id", green}, {"txtLast_Name", green}, {"cbosState_nwcg", green}, {"cbosOrg_Level(4)", green},
          {"txtStation_address_line1", grey}, {"txtStation_address_zip", grey}}},
        {"frmIndividualRossSel", {{"txtDO", green}, {"txtPO", green}}},
        {"frmGroupRossExport", {{"txtDO", green}, {"txtPO", green}}},
        {"frmInstrCoord", {{"mIC_Id", green}, {"txtFirst_Name", green}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        withShown(QString::fromLatin1(c.screen), [&](QWidget* window) {
            for (const auto& [name, colour] : c.boxes)
                EXPECT_EQ(drawn(window, name).toStdString(), colour.name().toStdString()) << name;
        });
    }
    withShown(QStringLiteral("frmCertifications"), [&](QWidget* window) {
        auto* expires = window->findChild<QLineEdit*>(QStringLiteral("txtFitness_Expiration_Date"));
        ASSERT_TRUE(expires);
        expires->setText(QStringLiteral("01/31/2001"));
        EXPECT_EQ(drawn(window, "txtFitness_Expiration_Date").toStdString(), red.name().toStdString());
    });
    withShown(QStringLiteral("frmStation_info"), [&](QWidget* window) {
        auto* grid = window->findChild<ui::RecordGrid*>(QStringLiteral("grdtStation_info"));
        ASSERT_TRUE(grid);
        QHeaderView* header = grid->horizontalHeader();
        for (int col = 1; col <= 4; ++col) {
            const QRect section(header->sectionViewportPosition(col), 0, header->sectionSize(col), header->height());
            const QColor shown = mostShown(header->grab(section).toImage(), 2);
            // The heading's style shades its colour: green is what stands out.
            EXPECT_GT(shown.green() - shown.red(), 20) << col << " " << shown.name().toStdString();
            EXPECT_GT(shown.green() - shown.blue(), 20) << col << " " << shown.name().toStdString();
        }
    });
}

// The grid shows its rows and its columns from the first through `caption` side by side: none
// scrolled out of sight to the left, none cut at the right.
void expectColumnsShowThrough(const ui::RecordGrid* grid, const char* caption)
{
    ASSERT_TRUE(grid);
    ASSERT_GT(grid->dataRowCount(), 0);
    const int last = grid->columns().column(QLatin1String(caption))->index();
    EXPECT_EQ(grid->columnViewportPosition(0), 0);
    EXPECT_LE(grid->columnViewportPosition(last) + grid->columnWidth(last), grid->viewport()->width()) << caption;
}

// Student Selections: the course list shows every column, Students Selected too, without scrolling;
// the candidates' frame, once shown, shows its own controls whole and hides the controls under it
// (the Add Persons button there shows nowhere through it).
TEST_F(EveryWindow, StudentSelectionsShowsItsCoursesAndItsFrameHidesWhatLiesUnder)
{
    withShown(QStringLiteral("frmTraining_StudentSelections"), [](QWidget* window) {
        auto* courses = window->findChild<ui::RecordGrid*>(QStringLiteral("grdtScheduled_training"));
        expectColumnsShowThrough(courses, "Students Selected");
        EXPECT_EQ(courses->horizontalScrollBar()->maximum(), 0);

        auto* frame = window->findChild<QWidget*>(QStringLiteral("fraReqClass"));
        auto* under = window->findChild<QWidget*>(QStringLiteral("cmdAddPersons"));
        ASSERT_TRUE(frame && under);
        frame->setVisible(true);
        frame->raise();
        QCoreApplication::processEvents();
        // Its own controls show whole, its buttons clear of its border and level with each other.
        EXPECT_EQ(zefra::forms::layoutFaults(frame).join(u'\n').toStdString(), "");
        auto* add = frame->findChild<QWidget*>(QStringLiteral("cmdAddStudents"));
        auto* cancel = frame->findChild<QWidget*>(QStringLiteral("cmdCancelStudents"));
        ASSERT_TRUE(add && cancel);
        EXPECT_EQ(add->geometry().top(), cancel->geometry().top());
        EXPECT_EQ(add->height(), cancel->height());
        // The button's left end: clear of the frame's border and of its count labels.
        const QRect button(under->mapTo(window, QPoint(10, 3)), QSize(40, under->height() - 6));
        const QImage shot = window->grab(button).toImage();
        // The frame's own face, where nothing lies on it (inside its left border, halfway down).
        const QColor face = window->grab(QRect(frame->mapTo(window, QPoint(10, frame->height() / 2)), QSize(1, 1))).toImage().pixelColor(0, 0);
        int differing = 0;
        for (int x = 0; x < shot.width(); ++x)
            for (int y = 0; y < shot.height(); ++y)
                differing += shot.pixelColor(x, y) != face;
        EXPECT_EQ(differing, 0) << "the button shows through the frame";
        frame->setVisible(false);
    });
}

// Student Selections' roster shows its columns through Comments, its last, side by side in the
// window, with nothing to scroll to sideways.
TEST_F(EveryWindow, StudentSelectionsShowsItsRosterColumnsWithinTheWindow)
{
    withShown(QStringLiteral("frmTraining_StudentSelections"), [](QWidget* window) {
        auto* roster = window->findChild<ui::RecordGrid*>(QStringLiteral("grdtPersons_training"));
        expectColumnsShowThrough(roster, "Comments");
        EXPECT_EQ(roster->horizontalScrollBar()->maximum(), 0);
        EXPECT_LE(roster->mapTo(window, QPoint(roster->width(), 0)).x(), window->width());
    });
}

// Organization Level Access shows a user's rows with every column, Comment too, within its grid.
TEST_F(EveryWindow, OrganizationLevelAccessShowsEveryColumn)
{
    withShown(QStringLiteral("frmOLA_User_Org"), [](QWidget* window) {
        testsupport::chooseDemoUser(window);
        auto* grid = window->findChild<ui::RecordGrid*>(QStringLiteral("grdtOla_User_Org"));
        expectColumnsShowThrough(grid, "Comment");
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
    });
}

// Schedule Training opens with every column through "*Facility" whole, beside the vertical scroll
// bar of a schedule longer than the grid shows: a check that makes the facility current (every
// save's) then never scrolls the grid sideways.
TEST_F(EveryWindow, ScheduleTrainingShowsItsColumnsThroughTheFacility)
{
    // The demo's courses again, a year later: more rows than the grid shows at once.
    zefra::gdbApplication.execute(eng::SqlFragment(
        "INSERT INTO tbl_zefra_training_scheduled (ts_course_code, ts_risk_type, ts_start_date, ts_end_date, ts_facility_name) "
        "SELECT ts_course_code, ts_risk_type, date(ts_start_date, '+1 year'), date(ts_end_date, '+1 year'), ts_facility_name "
        "FROM tbl_zefra_training_scheduled"));
    withShown(QStringLiteral("frmTraining_scheduled"), [](QWidget* window) {
        auto* grid = window->findChild<ui::RecordGrid*>(QStringLiteral("grdtScheduledTraining"));
        ASSERT_TRUE(grid);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
        expectColumnsShowThrough(grid, "*Facility");
    });
}

// The schedule's instructor and coordinator pick lists show the roster's Yes/No flags as ticks, not
// as -1 and 0.
TEST_F(EveryWindow, RosterFlagsInTheSchedulePickListsShowAsTicks)
{
    withShown(QStringLiteral("frmTraining_scheduled"), [](QWidget* window) {
        for (const char* name : {"cboInstructors", "cboCoord"}) {
            SCOPED_TRACE(name);
            auto* combo = window->findChild<ui::DataCombo*>(QLatin1String(name));
            ASSERT_TRUE(combo);
            ui::RecordGrid* list = combo->dropDownList()->list();
            ASSERT_GT(list->model()->rowCount(), 0);
            for (const char* flag : {"Instructor", "Coordinator"}) {
                const QModelIndex cell = list->model()->index(0, list->columns().column(QLatin1String(flag))->index());
                EXPECT_TRUE(cell.data(Qt::CheckStateRole).isValid()) << flag;
                EXPECT_EQ(cell.data(Qt::DisplayRole).toString().toStdString(), "") << flag;
            }
        }
    });
}

// The people lists of the exchange are chosen by a double-click: a click on a tick box must not tick
// it, or a person shows as chosen and is not exported.
TEST_F(EveryWindow, PeopleTicksTurnOnlyByDoubleClick)
{
    withShown(QStringLiteral("frmIndividualSel"), [](QWidget* window) {
        auto* people = window->findChild<QTableWidget*>(QStringLiteral("grdPeople"));
        ASSERT_TRUE(people);
        ASSERT_GT(people->rowCount(), 0);
        for (int row = 0; row < people->rowCount(); ++row)
            EXPECT_FALSE(people->item(row, 0)->flags() & Qt::ItemIsUserCheckable) << row;
    });
}

// The person screen's phone grid, for a person with three numbers: the three rows show whole, with
// no scroll bar across the grid taking their room.
TEST_F(EveryWindow, ThreePhoneNumbersShowWhole)
{
    withShown(QStringLiteral("frmPersonOrgInfo"), [](QWidget* window) {
        auto* persons = window->findChild<ui::DataControl*>(QStringLiteral("datPersons"));
        auto* phones = window->findChild<ui::DataControl*>(QStringLiteral("datPersons_Phone_Numbers"));
        auto* grid = window->findChild<ui::RecordGrid*>(QStringLiteral("grdtPersons_Phone_Numbers"));
        ASSERT_TRUE(persons && phones && grid);
        const QString person = persons->recordset().value(QStringLiteral("p_person_id")).toString();
        zefra::gdbApplication.execute(eng::SqlFragment("DELETE FROM tbl_zefra_persons_phone_numbers WHERE pph_person_id = ?", {person}));
        zefra::gdbApplication.execute(eng::SqlFragment(
            "INSERT INTO tbl_zefra_persons_phone_numbers (pph_person_id, pph_phone_number_type, pph_phone_number) "
            "VALUES (?, 'WORK', '406-555-0101'), (?, 'HOME', '406-555-0102'), (?, 'PAGER', '406-555-0103')",
            {person, person, person}));
        phones->refresh();
        // The grid lays itself out again in steps (its scroll bars come and go), as it does on a display.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        ASSERT_EQ(grid->dataRowCount(), 3);
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
        for (int row = 0; row < 3; ++row) {
            const QRect shown = grid->visualRect(grid->model()->index(row, 2));
            EXPECT_GE(shown.top(), 0) << row;
            EXPECT_LE(shown.bottom(), grid->viewport()->height() - 1) << row;
        }
    });
}

} // namespace
