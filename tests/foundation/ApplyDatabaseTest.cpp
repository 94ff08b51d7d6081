/*
 * Checks that one call binds the data controls of a window to the application database and leaves
 * another widget alone. The fixture supplies the open database and records prompts and beeps, of
 * which there must be none.
 */
#include "foundation/AppDatabaseFixture.h"
#include "foundation/DatabaseFiles.h"
#include "platform/ui/DataControl.h"

#include <QLineEdit>
#include <QWidget>

namespace ui = platform::ui;

using ApplyDatabaseTest = AppDatabaseFixture;

// Every data control of the window, nested ones too, reads the application database by its file
// name, through the one open connection.
TEST_F(ApplyDatabaseTest, DataControlsOfTheWindowReadTheApplicationDatabase)
{
    QWidget form;
    auto* dat = new ui::DataControl(&form);
    auto* frame = new QWidget(&form);
    // The parent is frame, not form, so a search limited to direct children would miss this
    // control.
    auto* nested = new ui::DataControl(frame);
    dat->setRecordSource(platform::engine::SqlFragment("SELECT * FROM tbl_zefra_uac_ago_groups"));
    zefra::gApplyDatabase(&form);
    EXPECT_EQ(dat->databaseName(), zefra::gsApplicationMdb);
    EXPECT_EQ(nested->databaseName(), zefra::gsApplicationMdb);
    dat->refresh();
    // Equality with the global handle shows that the file name led to the connection already open,
    // not to a second one.
    EXPECT_TRUE(dat->database() == zefra::gdbApplication);
    EXPECT_GT(dat->recordCount(), 0);
    EXPECT_TRUE(recorder.records().isEmpty());
    EXPECT_EQ(recorder.beeps(), 0);
}

TEST_F(ApplyDatabaseTest, AWindowWithoutDataControlsChangesNothingAndShowsNothing)
{
    QWidget form;
    auto* text = new QLineEdit(&form);
    text->setText(QStringLiteral("kept"));
    zefra::gApplyDatabase(&form);
    EXPECT_EQ(text->text(), QStringLiteral("kept"));
    EXPECT_TRUE(recorder.records().isEmpty());
    EXPECT_EQ(recorder.beeps(), 0);
}
