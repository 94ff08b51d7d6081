/*
 * Checks that gsCommonDialog_ShowOpen hands folder and title to the file dialog, returns the
 * chosen path, and answers a cancel with an empty string and neither box nor beep.
 */
#include "foundation/CommonDialog.h"
#include "platform/ui/PromptRecorder.h"

#include <gtest/gtest.h>

using namespace zefra;

namespace {

TEST(CommonDialogTest, ShowOpenReturnsThePathOrNothingSilently)
{
    platform::ui::PromptRecorder rec;
    // Answers are used in the order queued: the path for the first call, the cancel for the
    // second.
    rec.answerFile(QStringLiteral("/opt/office/MSAccess.exe"));
    rec.answerFileCancel();
    const QString filter = QStringLiteral("MSAccess.exe |MSAccess.exe");
    EXPECT_EQ(gsCommonDialog_ShowOpen(QStringLiteral("/opt"), filter, QStringLiteral("Locate Microsoft Access")),
              QStringLiteral("/opt/office/MSAccess.exe"));
    EXPECT_EQ(gsCommonDialog_ShowOpen(QStringLiteral("/opt"), filter, QStringLiteral("Locate Microsoft Access")), QString());
    EXPECT_TRUE(rec.records().isEmpty()); // cancel shows no message
    EXPECT_EQ(rec.beeps(), 0);
    ASSERT_EQ(rec.dialogs().size(), 2);
    EXPECT_EQ(rec.dialogs()[0].initialDir, QStringLiteral("/opt"));
    EXPECT_EQ(rec.dialogs()[0].title, QStringLiteral("Locate Microsoft Access"));
    EXPECT_TRUE(rec.failures().isEmpty());
}

} // namespace
