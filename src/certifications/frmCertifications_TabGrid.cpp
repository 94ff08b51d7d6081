// What every tab grid of the certifications workspace does alike: loading the person's rows, the
// kept key values, the column check's frame, Enter in a code column, the comment editor.
#include "certifications/frmCertifications.h"

#include "certifications/QualRules.h"
#include "foundation/ErrorReporting.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/EngineError.h"
#include "platform/ui/ColumnSort.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/RecordGrid.h"

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

void frmCertifications::mTab_KeepKey(int tab, int col)
{
    const TabSlot& slot = mTabs[static_cast<size_t>(tab)];
    for (const auto& [keyCol, field] : slot.keys) {
        if (keyCol != col)
            continue;
        QString& kept = masKeptKeys[static_cast<size_t>(col)];
        if (kept.isEmpty())
            kept = slot.pair->grdt->column(col)->text().trimmed();
    }
}

// The column check of a tab grid: the column being left runs its selector of the row check (by its
// data field); a right-button press before lets one column pass.
ui::Answer frmCertifications::mTab_ColumnCheck(GridPair& pair, int col, const QHash<QString, int>& selectors)
{
    if (mbSkipNextColumnCheck) {
        mbSkipNextColumnCheck = false;
        return ui::Answer::GoOn;
    }
    mbColumnCheckFailed = false;
    const int sel = selectors.value(pair.grdt->column(col)->dataField().toLower(), -1);
    if (sel < 0)
        return ui::Answer::GoOn;
    mbColumnCheckFailed = !mbIsValid(pair, sel);
    return mbColumnCheckFailed ? ui::Answer::Cancel : ui::Answer::GoOn;
}

void frmCertifications::mTab_EnterInCode(int keyCode, int col, const QList<int>& codeCols, ui::DropDownGrid* list,
                                         const std::function<void()>& picked, const std::function<void()>& typed)
{
    if (mbReadOnly() || (keyCode != Qt::Key_Return && keyCode != Qt::Key_Enter) || !codeCols.contains(col))
        return;
    if (list->isOpen())
        picked();
    else
        typed();
}

// Leaving a row without changes forgets its kept keys; a changed row has its description read again
// (the position's, unless the tab describes its rows otherwise).
void frmCertifications::mTab_RowColChange(GridPair& pair, const std::function<void()>& describe)
{
    if (!pair.dat->rowEdit()->holdsPending())
        mEmptyKeptKeys();
    else if (describe)
        describe();
    else
        m_grdt_DescriptionOnly_SearchAndFmtFromJobSkills();
}

// The text editor on a comment cell; a read-only user sees the text and keeps it.
void frmCertifications::mTab_EditComments(GridPair& pair, int col, int commentsCol)
{
    if (col != commentsCol)
        return;
    ui::GridColumn* column = pair.grdt->column(col);
    mEditCell_InGEWA(pair, col, column);
}

} // namespace zefra
