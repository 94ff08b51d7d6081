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
#include <QTemporaryDir>
#include <QTimer>

namespace ui = platform::ui;

namespace {

// The names the dialog's file view lists once its folder has loaded; the dialog is then cancelled.
QStringList namesShownBy(const std::function<void()>& open)
{
    QStringList names;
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
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            names << view->model()->index(r, 0, root).data().toString();
        dialog->reject();
    });
    open();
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
