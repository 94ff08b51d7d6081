/*
 * Drives the file selection dialog over a temporary folder of empty files. A test sets title,
 * start folder and pattern, queues a modal step and calls Display(), which blocks while the step
 * picks files and clicks buttons on the open dialog. The outcome is then read from the
 * SelectedFile members, and Done() unloads the dialog, so it comes last. The recorder supplies the
 * answers to message boxes and folder dialogs and must have them before the click that needs them.
 */
#include "support/DialogFixture.h"

#include "platform/ui/Forms.h"
#include "foundation/PickerRules.h"
#include "foundation/frmSelectFileWithNetworkOption.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

using zefra::frmSelectFileWithNetworkOption;

namespace {

// A folder with the database files and some others.
class FilePicker : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A fatal failure in SetUp() makes gtest skip the test body, so no test runs on a
        // half-made folder.
        ASSERT_TRUE(dir.isValid());
        // A mix of names that a pattern should list or leave out, and of names the dialog accepts
        // or refuses.
        for (const char* name : {"Zefra.mdb", "zefra_rpts.mdb", "Other.mdb", ".hidden.mdb", "notes.txt", "Zefra.mdw"}) {
            // Opening for writing is enough to create the file; QFile closes it at the end of the
            // round.
            QFile f(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        QDir(dir.path()).mkdir(QStringLiteral("share"));
        // Upper case and one level down: it must not show in the start folder's list, and it tests
        // that the pattern ignores case.
        QFile f(dir.filePath(QStringLiteral("share/ZEFRA.MDB")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // Selects the one entry with this name. The assertion returns only from this helper, so after
    // a failure the calling step goes on with the former selection.
    static void choose(frmSelectFileWithNetworkOption& w, const QString& name)
    {
        const auto items = w.filFiles->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        w.filFiles->setCurrentItem(items.first());
    }
    // Keeps the list's own order, so comparisons check the sorting as well.
    static QStringList files(const frmSelectFileWithNetworkOption& w)
    {
        QStringList names;
        for (int i = 0; i < w.filFiles->count(); ++i)
            names << w.filFiles->item(i)->text();
        return names;
    }

    // Deletes the folder and its contents when the fixture is destroyed.
    QTemporaryDir dir;
};

} // namespace

TEST_F(FilePicker, OpensOnTheStartFolderWithOnlyTheWantedFile)
{
    frmSelectFileWithNetworkOption picker;
    picker.Title = QStringLiteral("Locate the Application Database");
    picker.setInitial_Dir(dir.path());
    picker.Initial_Pattern = QStringLiteral("Zefra.mdb");
    modal.then([this](QWidget* w) {
        auto& p = as<frmSelectFileWithNetworkOption>(w);
        EXPECT_EQ(p.windowTitle(), QStringLiteral("Locate the Application Database"));
        EXPECT_EQ(p.dirDirectories->path(), dir.path());
        EXPECT_EQ(p.drive(), zefra::gsVolumeRoot(dir.path()));
        EXPECT_EQ(p.lblFilePath->text(), dir.path());
        EXPECT_EQ(files(p), QStringList{"Zefra.mdb"});
        // Nothing is selected at the start, so Select stays disabled until choose() picks an
        // entry.
        EXPECT_FALSE(p.cmdSelect->isEnabled());
        EXPECT_EQ(p.filFiles->toolTip(), QStringLiteral("No file(s) selected"));
        choose(p, QStringLiteral("Zefra.mdb"));
        EXPECT_TRUE(p.cmdSelect->isEnabled());
        EXPECT_EQ(p.filFiles->toolTip(), dir.filePath(QStringLiteral("Zefra.mdb")));
        p.cmdSelect->click();
    });
    // Returns only once the step's click on Select has closed the dialog.
    picker.Display();
    EXPECT_EQ(picker.SelectedFile_FullPath, dir.filePath(QStringLiteral("Zefra.mdb")));
    EXPECT_EQ(picker.SelectedFile_Dir, dir.path());
    EXPECT_EQ(picker.SelectedFile_FileName, QStringLiteral("Zefra.mdb"));
    picker.Done();
    EXPECT_FALSE(platform::ui::isLoaded(&picker));
}

TEST_F(FilePicker, OtherNamesAreRefusedAndTheDialogStays)
{
    frmSelectFileWithNetworkOption picker;
    picker.setInitial_Dir(dir.path());
    picker.Initial_Pattern = QStringLiteral("*.mdb");
    // One answer only: the second click on Select, with an accepted name, must not raise a box.
    recorder.answer(platform::ui::OK);
    modal.then([this](QWidget* w) {
        auto& p = as<frmSelectFileWithNetworkOption>(w);
        // The pattern lets the hidden file through and drops notes.txt and Zefra.mdw; the file in
        // share is not listed, as subfolders are not searched.
        EXPECT_EQ(files(p), (QStringList{".hidden.mdb", "Other.mdb", "Zefra.mdb", "zefra_rpts.mdb"}));
        choose(p, QStringLiteral("Other.mdb"));
        p.cmdSelect->click();
        // The refusal must leave the dialog open, or the second choice below would be impossible.
        EXPECT_TRUE(p.isVisible());
        const auto m = recorder.takeNext();
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->text, zefra::gsZefraDatabaseFile_Refusal(QStringLiteral("*.mdb")));
        EXPECT_EQ(m->title, QStringLiteral("Zefra"));
        EXPECT_EQ(m->style, platform::ui::OKOnly | platform::ui::Information);
        EXPECT_EQ(recorder.beeps(), 0);
        // The refused name is already in the result while the dialog is open. A caller may
        // therefore rely on it only after Display() has returned.
        EXPECT_EQ(p.SelectedFile_FileName, QStringLiteral("Other.mdb"));
        choose(p, QStringLiteral("zefra_rpts.mdb")); // any case
        p.cmdSelect->click();
    });
    picker.Display();
    EXPECT_EQ(picker.SelectedFile_FileName, QStringLiteral("zefra_rpts.mdb"));
    picker.Done();
}

TEST_F(FilePicker, CancelAfterARefusalEmptiesTheResults)
{
    frmSelectFileWithNetworkOption picker;
    picker.setInitial_Dir(dir.path());
    picker.Initial_Pattern = QStringLiteral("Zefra.mdw");
    recorder.answer(platform::ui::OK);
    modal.then([this](QWidget* w) {
        auto& p = as<frmSelectFileWithNetworkOption>(w);
        // The initial pattern would list Zefra.mdw alone, so the list's pattern is changed
        // directly to get at a file that will be refused.
        p.filFiles->setPattern(QStringLiteral("*.txt"));
        choose(p, QStringLiteral("notes.txt"));
        p.cmdSelect->click();
        // The expected text is built from the upper-case name although the picker was given
        // Zefra.mdw, so the wording may not depend on the pattern's case.
        expectMessage(zefra::gsZefraDatabaseFile_Refusal(QStringLiteral("ZEFRA.MDW")), QStringLiteral("Zefra"));
        p.cmdCancel->click();
    });
    picker.Display();
    // The refusal had left notes.txt in the results; Cancel has to clear all three, so that empty
    // means nothing was chosen.
    EXPECT_EQ(picker.SelectedFile_FullPath, QString());
    EXPECT_EQ(picker.SelectedFile_Dir, QString());
    EXPECT_EQ(picker.SelectedFile_FileName, QString());
    picker.Done();
}

TEST_F(FilePicker, AMissingStartFolderIsIgnored)
{
    frmSelectFileWithNetworkOption picker;
    picker.setInitial_Dir(dir.filePath(QStringLiteral("nowhere")));
    // The setter drops a folder that does not exist, and the dialog then opens on the current
    // directory.
    EXPECT_EQ(picker.Initial_Dir(), QString());
    modal.then([](QWidget* w) {
        auto& p = as<frmSelectFileWithNetworkOption>(w);
        EXPECT_EQ(p.dirDirectories->path(), QDir::currentPath());
        p.cmdCancel->click();
    });
    picker.Display();
    picker.Done();
}

TEST_F(FilePicker, NetworkBrowsesForAFolderThroughTheFolderDialog)
{
    frmSelectFileWithNetworkOption picker;
    picker.Title = QStringLiteral("Locate the Reports Database");
    picker.setInitial_Dir(dir.path());
    picker.Initial_Pattern = QStringLiteral("Zefra.mdb");
    modal.then([this](QWidget* w) {
        auto& p = as<frmSelectFileWithNetworkOption>(w);
        // First round: cancelling the folder dialog must leave the directory as it was.
        recorder.answerFileCancel();
        p.cmdNetwork->click();
        EXPECT_EQ(p.dirDirectories->path(), dir.path());
        recorder.answerFile(dir.filePath(QStringLiteral("share")));
        p.cmdNetwork->click();
        EXPECT_EQ(p.dirDirectories->path(), dir.filePath(QStringLiteral("share")));
        EXPECT_EQ(p.lblFilePath->toolTip(), dir.filePath(QStringLiteral("share")));
        // The pattern Zefra.mdb still applies after the change of folder and matches ZEFRA.MDB.
        EXPECT_EQ(files(p), QStringList{"ZEFRA.MDB"});
        choose(p, QStringLiteral("ZEFRA.MDB"));
        p.cmdSelect->click();
    });
    picker.Display();
    EXPECT_EQ(picker.SelectedFile_FullPath, dir.filePath(QStringLiteral("share/ZEFRA.MDB")));
    // The cancelled dialog is recorded too, hence two. Fatal, because at(0) needs an entry.
    ASSERT_EQ(recorder.dialogs().size(), 2);
    EXPECT_EQ(recorder.dialogs().at(0).kind, platform::ui::DialogRecord::Kind::Folder);
    EXPECT_EQ(recorder.dialogs().at(0).title, QStringLiteral("Locate the Reports Database"));
    picker.Done();
}

// Elsewhere a path carries no trailing separator, but cutting it from "/" would leave an empty
// path.
TEST_F(FilePicker, TheRootKeepsItsSeparator)
{
    frmSelectFileWithNetworkOption picker;
    picker.setInitial_Dir(QStringLiteral("/"));
    modal.then([](QWidget* w) {
        auto& p = as<frmSelectFileWithNetworkOption>(w);
        EXPECT_EQ(p.dirDirectories->path(), QStringLiteral("/"));
        EXPECT_EQ(p.drive(), QStringLiteral("/"));
        p.cmdCancel->click();
    });
    picker.Display();
    picker.Done();
    // Joining must not add a second separator: the result is "/Zefra.mdb", not "//Zefra.mdb".
    EXPECT_EQ(zefra::gsPath_Join(QStringLiteral("/"), QStringLiteral("Zefra.mdb")), QStringLiteral("/Zefra.mdb"));
}
