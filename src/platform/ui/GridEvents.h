#pragma once

#include <QVariant>

namespace platform::ui {

class RecordGrid;

// The answer to a grid's question before a step: the step goes on, or is cancelled.
enum class Answer { GoOn, Cancel };

// What a record grid asks the window that shows it before it takes a step, each answered by what
// the function returns: whether a cell's edit begins (BeforeColEdit), a cell's value is taken
// (BeforeColUpdate), the row is written (BeforeUpdate), an add begins (BeforeInsert), rows are
// deleted (BeforeDelete) or the selection changes (SelChange, after it is set: cancelled, the old
// one comes back); the key the grid goes on with (KeyDown, KeyPress: 0 swallows it); whether a
// failure of what the user started shows the grid's own message (Error: kDataErrDisplay, or
// kDataErrContinue once the window has reported it). A grid has one answerer
// (RecordGrid::setEvents); where a window and its base both answer, the window's override asks the
// base's first. What nobody answers (AfterUpdate, RowColChange, Click ...) stays a signal.
class GridEvents {
public:
    virtual Answer beforeColEdit(RecordGrid& grid, int col, int keyAscii);
    virtual Answer beforeColUpdate(RecordGrid& grid, int col, const QVariant& oldValue);
    virtual Answer beforeUpdate(RecordGrid& grid);
    virtual Answer beforeInsert(RecordGrid& grid);
    virtual Answer beforeDelete(RecordGrid& grid);
    virtual Answer selChange(RecordGrid& grid);
    virtual int keyDown(RecordGrid& grid, int keyCode, int shift);
    virtual int keyPress(RecordGrid& grid, int keyAscii);
    virtual int error(RecordGrid& grid, int dataError);

protected:
    ~GridEvents() = default;
};

} // namespace platform::ui
