#pragma once

#include <functional>
#include <utility>

namespace platform::ui {

// What a record grid lets the user do with its rows (add, change, delete), as the screen sets it,
// and a read-only user's lock over that: lifting the lock gives back the screen's own choices, and
// setting it never makes a grid the screen closed writable. A change that brings or takes away the
// row for adding shows the rows anew (told to the grid).
class GridPermissions {
public:
    explicit GridPermissions(std::function<void()> rowsChanged) : mRowsChanged(std::move(rowsChanged)) {}

    bool allowAddNew() const { return mAddNew && !mLocked; }
    void setAllowAddNew(bool allow);
    bool allowUpdate() const { return mUpdate && !mLocked; }
    void setAllowUpdate(bool allow) { mUpdate = allow; }
    bool allowDelete() const { return mDelete && !mLocked; }
    void setAllowDelete(bool allow) { mDelete = allow; }

    void setWriteLocked(bool locked);
    bool writeLocked() const { return mLocked; }
    // Under the lock the delete key still goes to a grid that allows deleting, through the
    // screen's BeforeDelete, to the read-only data control, whose refusal the error event reports.
    void setLockKeepsDeleteKey(bool keeps) { mLockKeepsDeleteKey = keeps; }
    bool lockKeepsDeleteKey() const { return mLocked && mLockKeepsDeleteKey && mDelete; }

private:
    std::function<void()> mRowsChanged;
    bool mAddNew = true;
    bool mUpdate = true;
    bool mDelete = true;
    bool mLocked = false;
    bool mLockKeepsDeleteKey = false;
};

} // namespace platform::ui
