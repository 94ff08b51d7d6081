/*
 * Lets a test script how a record grid's events are answered, by assigning lambdas to public
 * members. The constructor registers the object with the grid, and each override then checks its
 * function at the moment the grid asks, so functions can be set, swapped or cleared between steps.
 * The grid is not handed on to them; a lambda that needs it captures it.
 */
#pragma once

// A grid's questions answered by a test, one function a question (none set: the step goes on, the
// key as pressed, the grid's own message), as a window answers them (GridEvents).

#include "platform/ui/GridEvents.h"
#include "platform/ui/RecordGrid.h"

#include <QPointer>

#include <functional>

namespace testsupport {

class GridAnswers final : public platform::ui::GridEvents {
public:
    using Answer = platform::ui::Answer;
    std::function<Answer(int col, int keyAscii)> colEdit;
    std::function<Answer(int col, const QVariant& oldValue)> colUpdate;
    std::function<Answer()> update;
    std::function<Answer()> insert;
    std::function<Answer()> remove;
    std::function<Answer()> selection;
    // The result goes back to the grid as it is, so a function that only watches keys must still
    // return a value.
    std::function<int(int keyCode, int shift)> down;
    std::function<int(int keyAscii)> press;
    std::function<int(int dataError)> failure;

    // Answers the grid's questions from now on, until it goes.
    explicit GridAnswers(platform::ui::RecordGrid& grid) : mGrid(&grid) { grid.setEvents(this); }
    ~GridAnswers()
    {
        // The grid may be gone already, or may have been given another handler since, which has to
        // stay; otherwise it would keep a pointer to a destroyed object.
        if (mGrid && mGrid->events() == this)
            mGrid->setEvents(nullptr);
    }
    GridAnswers(const GridAnswers&) = delete;
    GridAnswers& operator=(const GridAnswers&) = delete;

    Answer beforeColEdit(platform::ui::RecordGrid& g, int col, int keyAscii) override
    {
        // The base is named explicitly because an unqualified call would dispatch back here
        // without end.
        return colEdit ? colEdit(col, keyAscii) : GridEvents::beforeColEdit(g, col, keyAscii);
    }
    Answer beforeColUpdate(platform::ui::RecordGrid& g, int col, const QVariant& oldValue) override
    {
        return colUpdate ? colUpdate(col, oldValue) : GridEvents::beforeColUpdate(g, col, oldValue);
    }
    Answer beforeUpdate(platform::ui::RecordGrid& g) override { return update ? update() : GridEvents::beforeUpdate(g); }
    Answer beforeInsert(platform::ui::RecordGrid& g) override { return insert ? insert() : GridEvents::beforeInsert(g); }
    Answer beforeDelete(platform::ui::RecordGrid& g) override { return remove ? remove() : GridEvents::beforeDelete(g); }
    Answer selChange(platform::ui::RecordGrid& g) override { return selection ? selection() : GridEvents::selChange(g); }
    int keyDown(platform::ui::RecordGrid& g, int keyCode, int shift) override
    {
        return down ? down(keyCode, shift) : GridEvents::keyDown(g, keyCode, shift);
    }
    int keyPress(platform::ui::RecordGrid& g, int keyAscii) override { return press ? press(keyAscii) : GridEvents::keyPress(g, keyAscii); }
    int error(platform::ui::RecordGrid& g, int dataError) override { return failure ? failure(dataError) : GridEvents::error(g, dataError); }

private:
    // Turns null by itself when the grid is destroyed first.
    QPointer<platform::ui::RecordGrid> mGrid;
};

// An answer from a yes-or-no: true cancels.
inline platform::ui::Answer cancelIf(bool cancel) { return cancel ? platform::ui::Answer::Cancel : platform::ui::Answer::GoOn; }

} // namespace testsupport
