#pragma once

#include "foundation/FormBuilder.h"
#include "platform/ui/GridEvents.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

class QMenu;
class QWidget;

namespace platform::ui {
class ColumnSort;
class GridColumn;
class DataControl;
class DropDownGrid;
class ListRow;
class RecordGrid;
class SortColumnMenu;
class WriteUnit;
} // namespace platform::ui

namespace zefra {

class ReportedError;
struct GridPair;
struct QualVerdict;

// The certifications workspace's tabs, numbered as its InitialTab.
enum CertificationsTabIndex { kTabQuals = 0, kTabTraining = 1, kTabExperience = 2, kTabTargets = 3, kTabTaskBooks = 4, kTabCount = 5 };
// The width the tabs' grids and check-lists take on their page, in twips.
constexpr int kCertificationsPageWidth = 14320;

// The look-up lists several tabs check their rows against: the positions (jobs and skills) and the
// active certifiers. The position titles are read once, until the lists are read again.
class CertificationLists {
public:
    CertificationLists(platform::ui::DataControl* jobs, platform::ui::DropDownGrid* jobsList, platform::ui::DataControl* certifiers)
        : mJobs(jobs), mJobsList(jobsList), mCertifiers(certifiers)
    {
    }

    platform::ui::DropDownGrid* jobsList() const { return mJobsList; }
    bool qualExists(const QString& code) const;
    bool positionExists(const QString& code, const QString& risk) const;
    // Whether the list holds the name exactly as typed (letter case included).
    bool certifierListed(const QString& name) const { return listedExactly(mCertifiers, QStringLiteral("certifier_name"), name); }
    static bool listedExactly(platform::ui::DataControl* list, const QString& field, const QString& name);
    QString jobTitle(const QString& code, const QString& risk);
    std::optional<QVariant> jobCertPeriod(const QString& code, const QString& risk) const;
    // The lists were read again: the titles are read anew.
    void forgetTitles() { mbTitlesRead = false; }

private:
    platform::ui::DataControl* mJobs;
    platform::ui::DropDownGrid* mJobsList;
    platform::ui::DataControl* mCertifiers;
    QHash<QString, QString> mTitles; // "CODE|RISK" (upper case) -> title
    bool mbTitlesRead = false;
};

class CertificationsTab;

// What a tab asks of the workspace it lies in: no more of the record screen than the steps below.
class CertificationsWorkspace {
public:
    // The window the tab's menus and the windows it opens show over.
    virtual QWidget* windowWidget() = 0;
    // The tab's grid and data control made a pair of the screen (its verbs, save guard, row checks).
    virtual GridPair& addPair(platform::ui::DataControl* dat, platform::ui::RecordGrid* grdt) = 0;
    // A failure of one of the tab's controls, told as the screen tells it.
    virtual void reportError(QObject* control, const ReportedError& error) = 0;
    // A row check's refusal shown on its column of the pair's grid (false).
    virtual bool refuse(GridPair& pair, int column, const QString& message, const QString& title) = 0;
    // A cell edited in the screen's text editor or its date panel.
    virtual void editCellText(GridPair& pair, int col, platform::ui::GridColumn* column) = 0;
    virtual void editCellDate(GridPair& pair, platform::ui::GridColumn* column) = 0;
    virtual bool readOnly() const = 0;
    // The person shown (Null when none).
    virtual QVariant personId() const = 0;
    virtual CertificationLists& lists() = 0;
    virtual platform::ui::SortColumnMenu* sortMenu() const = 0;
    // The description popup every position tab offers.
    virtual QMenu* descriptionMenu() const = 0;

    // The key cells' values as the current row's edit began (slots 1..7), which the save guard
    // compares; forgotten when the row is left unchanged, saved or a verb ran.
    virtual QString keptKey(int col) const = 0;
    virtual void keepKey(int col, const QString& value) = 0;
    virtual void forgetKeptKeys() = 0;
    // The last column check refused: the close guard adds no message of its own.
    virtual void setColumnCheckFailed(bool failed) = 0;
    // A right-button press lets the next column check pass: given, and taken by that check.
    virtual void passNextColumnCheck(bool pass) = 0;
    virtual bool takeColumnCheckPass() = 0;
    // A save before a menu does not hold the certifier against today's list.
    virtual bool certifierCheckSkipped() const = 0;

    // A tab's rows read anew (a write of another tab changed them); a failure is reported as the
    // tab's data control's, or thrown (vbProcessError false).
    virtual void requery(CertificationsTabIndex tab, bool vbProcessError = true) = 0;
    // A tab's row is written or deleted: the person's quals-updated date is stamped in its unit
    // (a failure lets out, and the row goes with it), and shown once the unit has committed.
    virtual void stampQualsUpdated(platform::ui::WriteUnit& unit) = 0;
    virtual void showQualsUpdated() = 0;
    // After a tab's rows were deleted: its grid shows a row that stands.
    virtual void rowsDeleted(GridPair& pair) = 0;

protected:
    ~CertificationsWorkspace() = default;
};

// One tab of the certifications workspace: its grid pair (the person's rows of one table), its
// sort, its row check and column checks, and its grid's events. What every tab does alike is here.
class CertificationsTab : public QObject {
    Q_OBJECT
public:
    struct KeyColumn {
        int col;
        QString field;
    };
    // The position columns (code, risk type, Description) of a tab's grid; none on the training tab.
    struct PositionColumns {
        int code = -1, risk = -1, description = -1;
    };

    CertificationsTab(CertificationsWorkspace& workspace, CertificationsTabIndex index, QString caption, QString table,
                      QString personColumn, QList<KeyColumn> keys);
    ~CertificationsTab() override;

    CertificationsTabIndex index() const { return mIndex; }
    const QString& caption() const { return mCaption; }
    GridPair* pair() const { return mPair; }
    platform::ui::RecordGrid* grid() const;
    platform::ui::DataControl* data() const;
    const platform::ui::ColumnSort* sort() const { return mSort; }
    const QString& table() const { return mTable; }
    const QString& personColumn() const { return mPersonColumn; }
    const QList<KeyColumn>& keys() const { return mKeys; }

    // The person's rows, in the sort chosen for the tab; vbClear empties the tab.
    void obtain(bool vbProcessError, bool vbClear);
    // The row check (selector 0: all, in order; one column otherwise): false with its refusal shown.
    virtual bool isValid(int sel) = 0;
    // The save guard's last step: no other row of the person holds the row's key (asked when adding
    // or once a key cell changed). False with its message shown, or its failure reported.
    bool mbKeyFree();
    // A new row takes the person's id.
    void newRowKeys(bool adding);

    // The grid's questions, as the workspace hands them on.
    virtual void beforeColEdit(int col) { keepKey(col); }
    virtual platform::ui::Answer beforeColUpdate(int col) = 0;
    virtual platform::ui::Answer beforeUpdate() { return platform::ui::Answer::GoOn; }
    // Validate let the row's write go: what the rows written with it need a person to decide is
    // asked now, before its unit opens.
    virtual void answersBeforeWrite() {}
    // A step of its row's write unit (its data control writes in a transaction): the rows that go
    // with the row, written through the unit before it commits; it asks nothing.
    virtual void writeWithRecord(platform::ui::WriteUnit& unit) { Q_UNUSED(unit); }
    virtual void keyDown(int keyCode) { Q_UNUSED(keyCode); }

    // A pick in the positions list, and "&Refresh Description", on the tab shown.
    virtual PositionColumns positionColumns() const { return {}; }
    // The row's code, risk type and description from a row picked in its list (a position by
    // default), or read again from what the row names.
    virtual void describeFromPick(const platform::ui::ListRow& picked);
    virtual void describe();
    void refreshDescription();
    // The look-up lists were read again.
    virtual void lookupsRefreshed();
    // The tab's own look-up lists (read again from the menu's reference data), in the order read.
    virtual QList<platform::ui::DataControl*> lookupLists() const { return {}; }
    // A read-only user: what the framework does not close of the tab itself.
    virtual void applyReadOnly() {}
    // The tab became the one shown; a verb ran on it.
    virtual void entered() {}
    virtual void beforeVerb() {}
    virtual void afterUndo() {}

protected:
    // Made after the tab's controls: its pair, audit prefix, first column and sort.
    GridPair& makePair(platform::ui::DataControl* dat, platform::ui::RecordGrid* grid, const QString& auditPrefix, int firstCol);
    // Ties a declared control to a member of the tab.
    template <class T, class W>
    forms::Control control(W* T::*member, forms::Control c)
    {
        T* tab = static_cast<T*>(this);
        c.make = [tab, member](QWidget*, QWidget* parent) -> QWidget* {
            auto* w = new W(parent);
            tab->*member = w;
            return w;
        };
        return c;
    }
    QWidget* window() const;
    void error(const QString& procedure, int number) const;

    void keepKey(int col);
    // The column check: the column being left runs its selector of the row check (by its data
    // field); a right-button press before lets one column pass.
    platform::ui::Answer columnCheck(int col, const QHash<QString, int>& selectors);
    // Enter in a code column: the open list's row is taken, or the typed code is looked up.
    void enterInCode(int keyCode, const QList<int>& codeCols, platform::ui::DropDownGrid* list, const std::function<void()>& picked,
                     const std::function<void()>& typed);
    // Leaving a row without changes forgets its kept keys; a changed row is described again.
    void rowColChange();
    // The text editor on a comment cell; a read-only user sees the text and keeps it.
    void editComments(int col, int commentsCol);
    // A row check's frame: its refusal shown on its column; an engine failure reported and refused.
    bool check(const char* procedure, const std::function<QualVerdict()>& rowCheck);
    // A right-button press: the column under the pointer and whether it is the current cell. False
    // when the pointer is on no cell of the current row. Every right press lets the next column check
    // pass.
    bool mouseCell(int button, int x, int y, int& col, bool& current);
    // The list its code column picks from (the positions by default).
    virtual platform::ui::DropDownGrid* descriptionList() const;
    // The rows' Description cell from the positions list.
    void fetchPositionTitle(const char* source, int codeCol, int riskCol);

    CertificationsWorkspace& mWorkspace;

private:
    CertificationsTabIndex mIndex;
    QString mCaption;
    QString mTable;
    QString mPersonColumn;
    QList<KeyColumn> mKeys;
    GridPair* mPair = nullptr;
    platform::ui::ColumnSort* mSort = nullptr;
};

} // namespace zefra
