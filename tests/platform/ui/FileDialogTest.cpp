// The real file dialogs (no recorder installed): what their folder view offers.
#include <gtest/gtest.h>

#include "platform/registry/Registry.h"
#include "platform/ui/Prompts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QComboBox>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTimer>

namespace ui = platform::ui;

namespace {

// Runs open, waits for the dialog's folder to load, hands the dialog to look and cancels it.
void inspectDialog(const std::function<void()>& open, const std::function<void(QFileDialog&)>& look)
{
    bool looked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        auto* files = dialog->findChild<QFileSystemModel*>();
        if (!view || !files)
            return;
        // The folder is read on a thread of the model's own: wait for it, then for the view.
        bool loaded = false;
        QObject::connect(files, &QFileSystemModel::directoryLoaded, dialog, [&loaded] { loaded = true; });
        const QDeadlineTimer deadline(5000);
        while (!loaded && view->model()->rowCount(view->rootIndex()) < 2 && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        const QDeadlineTimer settle(500);
        while (!settle.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        look(*dialog);
        looked = true;
        dialog->reject();
    });
    open();
    EXPECT_TRUE(looked) << "no file dialog came up";
}

// The names the dialog's file view lists.
QStringList namesShownBy(const std::function<void()>& open)
{
    QStringList names;
    inspectDialog(open, [&](QFileDialog& dialog) {
        auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            names << view->model()->index(r, 0, root).data().toString();
    });
    names.sort();
    return names;
}

} // namespace

// The Save As and Open dialogs leave out the engine's lock and work files and the registry store,
// as the program's own file lists do; the databases beside them stay.
TEST(FileDialogs, HideThePlatformsOwnFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir folder(dir.path());
    for (const char* name : {"Zefra.mdb", "Zefra.mdb.lock", "Export.mdb", "Export.mdb-journal", "Export.mdb.part", "registry.reg"}) {
        QFile f(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    platform::registry::setStorePath(folder.filePath(QStringLiteral("registry.reg")));

    const ui::FileOpenRequest request{.title = QStringLiteral("Save As"),
                                      .initialDir = folder.filePath(QStringLiteral("Export.mdb")),
                                      .filter = QStringLiteral("All Files|*.*")};
    const QStringList expected{QStringLiteral("Export.mdb"), QStringLiteral("Zefra.mdb")};
    EXPECT_EQ(namesShownBy([&] { ui::showSave(request); }), expected);
    EXPECT_EQ(namesShownBy([&] { ui::showOpen(request); }), expected);
    platform::registry::setStorePath(QString());
}

// The file type list shows each description once, however the caller wrote it, and the chosen
// type still filters the files.
TEST(FileDialogs, ShowEachFileTypeOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"a.xml", "b.txt"}) {
        QFile f(QDir(dir.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        QString filter;
        QStringList shown;
        QStringList files;
    };
    const Case cases[] = {
        {"XML Files (*.xml)|*.xml|All Files (*.*)|*.*", {"XML Files (*.xml)", "All Files (*.*)"}, {"a.xml"}},
        {"Text|*.txt;*.xml|All Files|*.*", {"Text", "All Files"}, {"a.xml", "b.txt"}},
        {"MSAccess.exe |MSAccess.exe", {"MSAccess.exe"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        const ui::FileOpenRequest request{.title = QStringLiteral("Save As"), .initialDir = dir.path(), .filter = c.filter};
        for (bool save : {true, false}) {
            inspectDialog([&] { save ? ui::showSave(request) : ui::showOpen(request); }, [&](QFileDialog& dialog) {
                auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                ASSERT_NE(types, nullptr);
                QStringList shown;
                for (int i = 0; i < types->count(); ++i)
                    shown << types->itemText(i);
                EXPECT_EQ(shown, c.shown);
                auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
                QStringList files;
                for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                    files << view->model()->index(r, 0, view->rootIndex()).data().toString();
                files.sort();
                EXPECT_EQ(files, c.files);
            });
        }
    }
}

// In the detail view every column shows its texts whole, the name column keeps a useful width,
// and the dialog fits the screen.
TEST(FileDialogs, DetailColumnsShowTheirTextsWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile big(QDir(dir.path()).filePath(QStringLiteral("a_rather_long_export_file_name_of_zefra.xml")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(33 * 1024 + 517, 'x'));
    big.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Reports")));
    const ui::FileOpenRequest request{.title = QStringLiteral("Save As"), .initialDir = dir.path(), .filter = QStringLiteral("All Files|*.*")};
    inspectDialog([&] { ui::showSave(request); }, [&](QFileDialog& dialog) {
        dialog.setViewMode(QFileDialog::Detail);
        auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(tree, nullptr);
        const QDeadlineTimer settle(300);
        while (!settle.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        QHeaderView* header = tree->header();
        ASSERT_EQ(header->count(), 4);
        for (int c = 1; c < header->count(); ++c) {
            SCOPED_TRACE(header->model()->headerData(c, Qt::Horizontal).toString().toStdString());
            EXPECT_GE(header->sectionSize(c), static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(c));
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c));
        }
        EXPECT_GE(header->sectionSize(0), 4 * header->sectionSize(1));
        const QRect room = dialog.screen()->availableGeometry();
        EXPECT_LE(dialog.width(), room.width());
        EXPECT_LE(dialog.height(), room.height());
    });
}
