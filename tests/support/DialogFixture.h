#pragma once

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include "foundation/Globals.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/Modal.h"
#include "platform/ui/PromptRecorder.h"

#include <QTest>


// Prompts answered from a queue (an unexpected one fails the test), modal windows driven by queued
// steps, the clock standing at a known moment and the sounds switch on, so beeps are counted.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder.setFailureCallback([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
        platform::runtime::Clock::set(QDateTime(QDate(2004, 5, 4), QTime(14, 5, 9)));
        zefra::gbSounds = true;
    }
    void TearDown() override
    {
        EXPECT_EQ(modal.pending(), 0) << "steps left unused";
        EXPECT_TRUE(modal.failures().isEmpty()) << modal.failures().join(u'\n').toStdString();
        EXPECT_EQ(recorder.uncheckedCount(), 0) << "messages left unchecked";
        zefra::gbSounds = false;
        platform::runtime::Clock::useRealTime();
    }

    template <class W>
    static W& as(QWidget* window)
    {
        W* w = qobject_cast<W*>(window);
        if (!w)
            throw std::runtime_error("unexpected window " + platform::ui::windowName(window).toStdString());
        return *w;
    }

    // The next recorded prompt, checked for its text and title.
    void expectMessage(const QString& text, const QString& title)
    {
        const auto record = recorder.takeNext();
        ASSERT_TRUE(record.has_value()) << "no message shown";
        EXPECT_EQ(record->text, text);
        EXPECT_EQ(record->title, title);
    }

    platform::ui::PromptRecorder recorder;
    platform::ui::ModalScript modal;
};
