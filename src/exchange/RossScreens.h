#pragma once

#include "exchange/RossExport.h"
#include "foundation/OrgFilterPanel.h"
#include "platform/ui/ArrayGrid.h"
#include "platform/ui/LongJob.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace platform::ui {
class Timer;
}

// What the ROSS export and the deletion screens share: the person picker of the screens that
// pick persons one by one, and the export run from the file dialog to the finished file.
namespace zefra::exchange {

// The picker: the listed persons with a tick (`grdPeople`), the chosen ones in name order
// (`SelGrid`) and a type-ahead list of the names (`cboPC`). A double-click flips the current
// person, Enter in the list the person its text names; rows selected by their row selectors or with
// Ctrl or Shift are flipped together by `tmrSelPersons` once the button is released. A name chosen
// in the list only moves to its row.
class RossPicker : public QObject {
    Q_OBJECT
public:
    // Makes the controls on `window` at the given twips: the picker at the left, the chosen list
    // and the type-ahead list beside it.
    RossPicker(QWidget* window, int left, int top, int height);

    platform::ui::ArrayGrid* grdPeople = nullptr;
    QLabel* lblPeople = nullptr; // the picker's caption: "Person(s) selected: <n>"
    QLabel* lblNames = nullptr;
    QComboBox* cboPC = nullptr;
    QTableWidget* SelGrid = nullptr;
    platform::ui::Timer* tmrSelPersons = nullptr; // 5 ms, off until the mouse is released over rows

    void fill(const QList<RossPerson>& persons);
    // Fills the picker from the query under the hourglass; says so when nobody is found and shows
    // an error as "<number> : <description>" (the picker then stays empty).
    void load(const std::function<QList<RossPerson>()>& query);
    void toggle(int row);
    // Flips the rows in the order given, then shows the chosen list once.
    void toggleRows(const QList<int>& rows);
    const QList<RossPerson>& chosen() const { return mChosen; }
    QStringList chosenIds() const;

private:
    // Flips one row; a person added becomes the one the chosen list returns to.
    bool mFlip(int row);
    void mSelPersons_Timer();
    void mSelGrid_Refresh();
    QList<RossPerson> mListed;
    platform::ui::GridArray mxaPeople; // per listed person: the tick (0 or 1), the name, the person id
    QList<RossPerson> mChosen;
    qsizetype mSelGridRow = 0; // the chosen-list position of the person added last
};

// The button array `cmdSelPeople` (indices 0 and 1) with its captions, each at its twips rectangle.
std::array<QPushButton*, 2> gRoss_cmdSelPeople(QWidget* window, const QString& first, const QString& second,
                                               const std::array<QRect, 2>& at);

// The organisation unit choice of the group screens: the panel's unit-choice variant on the screen's
// controls, for the data filter of `objectName`; the row rule tests the State-NWCG first and moves
// the focus to a refused level.
OrgFilterPanel* gRoss_UnitPanel(QWidget* window, OrgFilterControls& controls, const QString& objectName);
// Whether the State-NWCG and the four levels all hold a value.
bool gbRoss_UnitFilled(const OrgUnitChoice& unit);
// The same as a check: otherwise the refusal is shown (the State-NWCG's own, or `levelsMessage`) and
// false returned.
bool gbRoss_UnitComplete(const OrgUnitChoice& unit, const QString& levelsMessage);

// Deletes the persons that meet `where` with their audit lines in ZefraDeletes.txt beside the
// application database, and tells how many went. Errors go to the caller.
// `line` shows the persons deleted so far while the deletion runs as a long job (the windows repaint,
// no input reaches them).
void gDelete_PersonsAndReport(const platform::engine::SqlFragment& where, platform::ui::ProgressLine* line);

// The Dispatch and Providing Organizations: one to six characters each. The refusal to show, or empty.
QString gsRoss_OrgRefusal(const QString& dispatchOrg, const QString& providingOrg);

// The options both ROSS screens carry at their right: the two organisations (upper-cased when left),
// the certification levels, Replace All or Update, Export and Cancel, Help.
struct RossOptionControls {
    QLabel* doLbl = nullptr;
    QLineEdit* txtDO = nullptr;
    QLabel* POlbl = nullptr;
    QLineEdit* txtPO = nullptr;
    QLabel* Label1 = nullptr;
    std::array<QCheckBox*, 4> Check{}; // Check1 to Check4
    QLabel* Label2 = nullptr;
    std::array<QRadioButton*, 2> Option1{}; // 0 Replace All, 1 Update
    std::array<QPushButton*, 2> cmdSelPeople{}; // 0 Export, 1 Cancel
    QPushButton* cmdHelp = nullptr;
    int bottom = 0; // twips: the window's client area reaches below it
};
RossOptionControls gRoss_OptionControls(QWidget* window, int left, int top, const QString& helpName);
// The export's options as the controls hold them (the letter table from the installation).
RossExportOptions gRoss_Options(const RossOptionControls& c);
// The checks of Export before anything is asked: the organisations, then (Replace All) the
// question; true when the export may go on.
bool gbRoss_ExportAllowed(const RossOptionControls& c, const QString& replaceQuestion);
// The tick column of the person grids: the value "Y" or "N" (as the screens read it), shown as a
// ticked or an empty box.
QTableWidgetItem* gRoss_TickItem(bool ticked);
// The person grids' columns: the name stretches, the others fit their headings and values.
void gRoss_FitPeopleColumns(QTableView* grid);
bool gbRoss_Ticked(const QTableWidgetItem* item);
void gRoss_SetTicked(QTableWidgetItem* item, bool ticked);

// The help window of the ROSS export screens, built and not shown; gRoss_ShowHelp shows it modally.
QDialog* gRoss_MakeHelp(QWidget* owner);
void gRoss_ShowHelp(QWidget* owner);

// A deletion screen's Delete for a read-only user (the screen's guard is "RO"): the refusal is shown
// and the answer is true; nothing is deleted.
bool gbRoss_DeleteRefusedReadOnly(bool readOnly);

// The persons of an export run: the short-id listing is made over `checkedIds`; the run says `noData`
// when the persons of `scopeIds` (every person when unset) have no qualifying record under the
// levels; the document holds `exportIds` (no ROW at all when none of them qualifies).
struct RossRunPersons {
    QStringList checkedIds;
    QStringList exportIds;
    std::optional<QStringList> scopeIds;
};

// The export run both ROSS screens share, after their own checks: the file name (asked again until
// it passes), the screen's `persons` (read once the file is named; nothing stops the run, after the
// screen said why), the short-id listing (shown in frmNotepad and deleted afterwards; no file then),
// the refusal `noData`, else the document and the file, replaced whole. The rows written, or nothing
// when the run stopped (it has said why).
std::optional<qint64> gRoss_ExportRun(const RossExportOptions& options, const QString& noData,
                                      const std::function<std::optional<RossRunPersons>()>& persons);

} // namespace zefra::exchange
