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
        const QDeadlineTimer deadline(5000);
        while (view && !deadline.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            const QModelIndex root = view->rootIndex();
            if (view->model()->rowCount(root) == 0)
                continue;
            for (int r = 0; r < view->model()->rowCount(root); ++r)
                names << view->model()->index(r, 0, root).data().toString();
            break;
        }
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
