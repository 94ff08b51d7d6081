#pragma once

// The questions of a data control, a drop-down list, a data combo and tabs answered by a test, one
// function a question, as a window answers them (DataEvents, DropDownEvents, ComboEvents, TabEvents).

#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/TabStrip.h"
#include "support/GridAnswers.h"

#include <QPointer>

#include <functional>

namespace testsupport {

// After whoever answered before (a window's answerer, or nobody: the operation as asked, the
// control's own message), as a handler of the window's events would see them.
class DataAnswers final : public platform::ui::DataEvents {
public:
    using Validation = platform::ui::Validation;
    // Given what the answerer before answered.
    std::function<Validation(int action, bool save)> validation;
    std::function<int(int dataError, int response)> failure;
    std::function<void(platform::ui::WriteUnit& unit)> withRecord;
    std::function<void(platform::ui::WriteUnit& unit)> withDelete;

    // Answers the data control's questions from now on, until it goes (the one before then again).
    explicit DataAnswers(platform::ui::DataControl& dat) : mDat(&dat), mBefore(dat.events()) { dat.setEvents(this); }
    ~DataAnswers()
    {
        if (mDat && mDat->events() == this)
            mDat->setEvents(mBefore);
    }
    DataAnswers(const DataAnswers&) = delete;
    DataAnswers& operator=(const DataAnswers&) = delete;

    Validation validate(platform::ui::DataControl& d, int action, bool save) override
    {
        const Validation before = mBefore ? mBefore->validate(d, action, save) : DataEvents::validate(d, action, save);
        return validation ? validation(before.action, before.save) : before;
    }
    int dataError(platform::ui::DataControl& d, int dataErr) override
    {
        const int before = mBefore ? mBefore->dataError(d, dataErr) : DataEvents::dataError(d, dataErr);
        return failure ? failure(dataErr, before) : before;
    }
    void writeWithRecord(platform::ui::DataControl& d, platform::ui::WriteUnit& unit) override
    {
        if (mBefore)
            mBefore->writeWithRecord(d, unit);
        if (withRecord)
            withRecord(unit);
    }
    void deleteWithRecord(platform::ui::DataControl& d, platform::ui::WriteUnit& unit) override
    {
        if (mBefore)
            mBefore->deleteWithRecord(d, unit);
        if (withDelete)
            withDelete(unit);
    }

private:
    QPointer<platform::ui::DataControl> mDat;
    platform::ui::DataEvents* mBefore;
};

// Answers only while set: a list or tabs have one answerer, which goes with this.
template <class Control, class Events>
class OneAnswerer : public Events {
public:
    explicit OneAnswerer(Control& control) : mControl(&control) { control.setEvents(this); }
    ~OneAnswerer()
    {
        if (mControl)
            mControl->setEvents(nullptr);
    }
    OneAnswerer(const OneAnswerer&) = delete;
    OneAnswerer& operator=(const OneAnswerer&) = delete;

private:
    QPointer<Control> mControl;
};

class ListAnswers final : public OneAnswerer<platform::ui::DropDownGrid, platform::ui::DropDownEvents> {
public:
    using OneAnswerer::OneAnswerer;
    std::function<int(int dataError)> failure;
    int listError(platform::ui::DropDownGrid& list, int dataErr) override
    {
        return failure ? failure(dataErr) : DropDownEvents::listError(list, dataErr);
    }
};

class TabAnswers final : public OneAnswerer<platform::ui::TabStrip, platform::ui::TabEvents> {
public:
    using OneAnswerer::OneAnswerer;
    std::function<platform::ui::Answer(int newTab)> change;
    platform::ui::Answer beforeTabChange(platform::ui::TabStrip& tabs, int newTab) override
    {
        return change ? change(newTab) : TabEvents::beforeTabChange(tabs, newTab);
    }
};

class ComboAnswers final : public OneAnswerer<platform::ui::DataCombo, platform::ui::ComboEvents> {
public:
    using OneAnswerer::OneAnswerer;
    std::function<int(int keyCode, int shift)> down;
    std::function<int(int keyAscii)> press;
    int comboKeyDown(platform::ui::DataCombo& combo, int keyCode, int shift) override
    {
        return down ? down(keyCode, shift) : ComboEvents::comboKeyDown(combo, keyCode, shift);
    }
    int comboKeyPress(platform::ui::DataCombo& combo, int keyAscii) override
    {
        return press ? press(keyAscii) : ComboEvents::comboKeyPress(combo, keyAscii);
    }
};

} // namespace testsupport
