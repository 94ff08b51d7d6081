#pragma once

#include "foundation/RecordScreen.h"
#include "refdata/RuleChecks.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QMenuBar;
class QAction;

namespace platform::ui {
class DataControl;
class DropDownGrid;
class ListRow;
class KeyedToolbar;
class RecordGrid;
} // namespace platform::ui

namespace zefra {

// The rule editors: a read-only master grid of the positions or courses, and below it one or two
// detail grids, each with its own record toolbar, that show and edit only the rule rows of the
// master's current row. A master move first commits the details' pending rows (a refused row stops
// the move) and then reloads every detail for the new row; a new detail row takes its two key
// columns from the master row when it is written. The course equivalencies editor is the same
// without a master: one grid over the whole table.
//
// A screen declares its controls (forms::build), then its master (setMaster) and its details
// (addDetail, with the rule table, the key columns and the row checks); the rest is here.
class RuleEditor : public RecordScreen {
    Q_OBJECT
public:
    struct Detail {
        GridPair* pair = nullptr;
        platform::ui::KeyedToolbar* toolbar = nullptr;
        QString table = {};          // the rule table
        QStringList keyFields = {};  // its two columns holding the master's key (empty: no master)
        QString orderBy = {};        // the order of its rows (SQL of this program's own)
        QString obtainName = {};     // the reload procedure, as error sources name it
        QString validName = {};      // the validation function
        QString pickName = {};       // the code-and-risk-type pick
        QList<RuleStep> checks = {}; // the row checks in order
        // Refused while the grid is adding a row, when the focus leaves it (empty: saved as any change).
        QString finishEditing = {};
        // A value the Add verb puts into the new row.
        int defaultCol = -1;
        QVariant defaultValue = {};
    };

    explicit RuleEditor(ScreenGuard guard, QWidget* parent = nullptr);
    ~RuleEditor() override;

    GridPair* master() const { return mMaster; }
    const std::vector<std::unique_ptr<Detail>>& details() const { return mDetails; }
    Detail* detailOf(const GridPair& pair) const;

    // The rule editors' verbs (Part of every detail's toolbar): the toolbar's index chooses the pair.
    void mToolbar_ButtonClick(int Indx, const QString& key);
    void mTB_Add() override;

    // Reloads every detail for the master's current row, or empties them when it has none.
    void mObtain_Details();

    QMenuBar* menuBar = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuReports = nullptr;

protected:
    // The master: read-only whatever the permission; the key of its rows by field.
    void setMaster(platform::ui::DataControl* dat, platform::ui::RecordGrid* grdt, const QStringList& keyFields);
    // A detail pair with its toolbar (named toolbarName, Index toolbarIndex when >= 0) at the place
    // given in twips.
    Detail& addDetail(platform::ui::DataControl* dat, platform::ui::RecordGrid* grdt, Detail spec, const QString& toolbarName,
                      int toolbarIndex, platform::ui::RecordTooltips tooltips, int left, int top, int width, int height);
    // The File and Reports menus above the controls; the window's size in twips below them.
    void mMakeMenus(int widthTwips, int heightTwips);
    // What the screen does at the first activation beyond the common steps (captions of two lines).
    virtual void mFirstActivation() {}

    void mLoad() override;
    void firstActivation() override;
    bool mbIsValid(GridPair& pair, int sel) override;
    platform::ui::Validation dat_Validate(GridPair& pair, int action, bool save) override;
    void mNewRowKeys(GridPair& pair, bool adding) override;
    void grdt_Left(GridPair& pair) override;
    // A detail's columns: a value list refuses anything else at once; its row check's column steps.
    platform::ui::Answer beforeColUpdate(platform::ui::RecordGrid& grid, int col, const QVariant& oldValue) override;

private:
    void mObtain(Detail& detail, bool vbClear);
    bool mbMasterEmpty() const;
    QVariant mMasterKey(int i) const;
    void connectDetail(Detail& detail);
    void mDescriptionAndCode_Fmt(Detail& detail, platform::ui::DropDownGrid* ddt, const platform::ui::ListRow& picked);
    void mnuReports_Click();

    GridPair* mMaster = nullptr;
    QStringList msMasterKeys;
    std::vector<std::unique_ptr<Detail>> mDetails;
};

} // namespace zefra
