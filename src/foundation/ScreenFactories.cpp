#include "foundation/ScreenFactories.h"

#include "foundation/ErrorReporting.h"
#include "foundation/Form.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "foundation/Sound.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompts.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace zefra {

namespace ui = platform::ui;

namespace {

QHash<QString, ScreenFactory>& factories()
{
    static QHash<QString, ScreenFactory> table;
    return table;
}

} // namespace

bool registerScreen(const QString& name, ScreenFactory factory)
{
    factories().insert(name.toLower(), std::move(factory));
    return true;
}

void registerScreens(const ScreenTable& table)
{
    for (const ScreenEntry& entry : table)
        registerScreen(entry.name, entry.factory);
}

bool unregisterScreen(const QString& name) { return factories().remove(name.toLower()) > 0; }

bool hasScreen(const QString& name) { return factories().contains(name.toLower()); }

QStringList screenNames()
{
    QStringList names = factories().keys();
    names.sort();
    return names;
}

QWidget* createScreen(const QString& name, const ScreenArgs& args)
{
    const auto it = factories().constFind(name.toLower());
    if (it == factories().constEnd())
        return nullptr;
    QWidget* screen = (*it)(args);
    if (!screen)
        return nullptr;
    for (auto arg = args.cbegin(); arg != args.cend(); ++arg)
        screen->setProperty(arg.key().toUtf8().constData(), arg.value());
    return screen;
}

bool openScreen(const ScreenOpen& request)
{
    const QString object = request.permissionObject.isEmpty() ? request.name : request.permissionObject;
    if (request.checkPermission && !gbAGO_Allows(object)) {
        gSound_Beep(1);
        ui::msgBox(QStringLiteral("This User '") + gsUser_Id +
                       QStringLiteral("' does NOT have the appropriate Permissions to use '") + request.title +
                       QStringLiteral("'."),
                   ui::OKOnly | ui::Exclamation, request.title);
        return false;
    }
    if (!hasScreen(request.name)) {
        gFeatureNotAvailable(request.title);
        return false;
    }
    QPointer<QWidget> screen = createScreen(request.name, request.args);
    if (!screen)
        return false;
    screen->setAttribute(Qt::WA_DeleteOnClose);
    if (screen->objectName().isEmpty())
        screen->setObjectName(request.name);
    // The load runs before the show; a window that refused it has said why and is not shown.
    if (FormCore* form = FormCore::of(screen); form && !form->ensureLoaded()) {
        ui::unloadForm(screen);
        return false;
    }
    ui::showModal(screen, request.owner);
    if (screen && request.afterShow)
        request.afterShow(screen);
    if (screen && request.unloadAfter)
        ui::unloadForm(screen);
    return true;
}

} // namespace zefra
