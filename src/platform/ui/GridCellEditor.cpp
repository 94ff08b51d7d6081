#include "platform/ui/GridCellEditor.h"

#include "platform/ui/GridColumn.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/RowEdit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace platform::ui {

bool GridCellEditor::active() const { return mView.rowEdit() && mView.rowEdit()->cellEditing(); }

QString GridCellEditor::text() const { return mView.rowEdit() ? mView.rowEdit()->editText() : QString(); }

bool GridCellEditor::begin(int keyAscii)
{
    RowEdit* edit = mView.rowEdit();
    if (!edit)
        return false;
    mReplacing = false;
    // A row another workstation deleted opens no cell (it would open blank, on a row no write can
    // store): the grid reports it as its own error, whose handler shows the rows as stored.
    if (!edit->cellEditing() && !mView.onAddNewRow() && mView.canEditCell(mView.col()) && !mView.recordStored())
        return false;
    return edit->beginCell(mView.col(), keyAscii);
}

void GridCellEditor::setText(const QString& text)
{
    mReplacing = false;
    RowEdit* edit = mView.rowEdit();
    if (!edit || !edit->typeInCell(text))
        return;
    show(edit->editText(), false);
    mView.cellChanged();
}

bool GridCellEditor::end() { return !mView.rowEdit() || mView.rowEdit()->endCell(); }

void GridCellEditor::cancel()
{
    if (RowEdit* edit = mView.rowEdit())
        edit->takeBackCell();
}

void GridCellEditor::type(QChar ch)
{
    const GridColumn* c = mView.column(mView.col());
    const bool starting = !active();
    if (starting && !begin(ch.unicode()))
        return;
    // A list opened on the cell, or a refusal of a code, left its text whole for the first key to
    // replace.
    QString typed = starting || mReplacing ? QString() : text();
    if (!c->editMask().isEmpty()) {
        const InputMask mask(c->editMask(), QLatin1Char(' '));
        typed = mask.clipText(typed) + ch;
    } else {
        typed += ch;
    }
    setText(typed);
    listFollowsTyping();
    if (starting && mView.openEditorWidget()) {
        // The typed key starts the text: the editor goes on after it rather than replacing it. A
        // masked editor's end is past its last slot, where the next key would find no room.
        QWidget* editor = mView.editorWidget();
        if (auto* masked = qobject_cast<MaskedEdit*>(editor)) {
            masked->moveAfterTyped();
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->deselect();
            line->end(false);
        }
    }
}

void GridCellEditor::erase()
{
    const QString was = text();
    if (was.isEmpty())
        return;
    QString left;
    if (!mReplacing) {
        const GridColumn* c = mView.column(mView.col());
        if (!c->editMask().isEmpty()) {
            const QString clipped = InputMask(c->editMask(), QLatin1Char(' ')).clipText(was);
            left = clipped.chopped(std::min<qsizetype>(1, clipped.size()));
        } else {
            left = was.chopped(1);
        }
    }
    setText(left);
    listFollowsTyping();
}

void GridCellEditor::toggleCheck()
{
    if (!begin(32))
        return;
    const bool isTrue = gridValueIsTrue(mView.column(mView.col())->valueOfText(text()));
    setText(isTrue ? QStringLiteral("False") : QStringLiteral("True"));
    end();
}

void GridCellEditor::pressEnter()
{
    // The open list takes Enter: it picks the row meant, or only closes (a typed code that begins
    // no row stays in the cell's edit, for the next Enter or the cell's checks).
    if (CellList* dd = mView.openDropDown()) {
        dd->pickOnEnter();
        return;
    }
    if (end())
        return;
    if (QWidget* editor = mView.editorWidget())
        editor->setFocus();
}

void GridCellEditor::pressEscape()
{
    CellList* dd = mView.openDropDown();
    if (RowEdit* edit = mView.rowEdit()) {
        mView.runForUser([&] {
            if (edit->escape(dd != nullptr) == RowEdit::Escape::CloseList)
                dd->close();
            return true;
        });
    } else if (dd) {
        dd->close();
    }
}

void GridCellEditor::openList(int col)
{
    GridColumn* c = mView.column(col);
    if (!c || !c->dropDown() || c->dropDown()->isOpen())
        return;
    const bool starting = !active();
    if (starting && !begin(0))
        return;
    if (starting)
        mReplacing = true;
    else
        selectWhole();
    mView.placeDropDown(*c->dropDown(), col);
}

void GridCellEditor::listFollowsTyping()
{
    const GridColumn* c = mView.column(mView.col());
    if (c && c->autoDropDown() && c->dropDown() && !c->dropDown()->isOpen())
        openList(mView.col());
    if (CellList* dd = mView.openDropDown())
        dd->search(text());
}

void GridCellEditor::show(const QString& text, bool all)
{
    QWidget* editor = mView.editorWidget();
    if (!editor || editor->property("syncing").toBool())
        return;
    if (auto* masked = qobject_cast<MaskedEdit*>(editor)) {
        if (all)
            masked->setMaskedText(text);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor); line && line->text() != text) {
        editor->setProperty("syncing", true);
        line->setText(text);
        editor->setProperty("syncing", false);
    }
}

void GridCellEditor::refused()
{
    const GridColumn* c = mView.column(mView.col());
    mReplacing = c && c->dropDown();
    if (auto* masked = qobject_cast<MaskedEdit*>(mView.editorWidget()))
        masked->selectAll();
    selectWhole();
}

void GridCellEditor::selectWhole()
{
    if (!textWhole())
        return;
    if (auto* line = qobject_cast<QLineEdit*>(mView.editorWidget()))
        line->selectAll();
}

void GridCellEditor::retype(QChar typed, Qt::KeyboardModifiers modifiers)
{
    QWidget* editor = mView.editorWidget();
    if (!editor || typed.isNull())
        return;
    QKeyEvent retyped(QEvent::KeyPress, 0, modifiers & ~(Qt::ControlModifier | Qt::AltModifier), QString(typed));
    const QScopedValueRollback passing(mPassing, true);
    QCoreApplication::sendEvent(editor, &retyped);
}

void GridCellEditor::handCellKey(CellList& list, int col)
{
    if (const GridColumn* c = mView.column(col); c && c->dropDown() == &list)
        list.takeCellKey(CellListKey());
}

} // namespace platform::ui
