#include "foundation/ScreenFactories.h"

#include "foundation/ErrorReporting.h"
#include "foundation/Form.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "foundation/Sound.h"
#include "foundation/TargetCheck.h"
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

namespace {

// The name a refusal gives the screen: the opener's title, unless it gave none or its own caption
// (which would name the opener); then the refused screen's own caption, else its window name.
QString msRefusedTitle(const ScreenOpen& request, const QWidget* screen)
{
    const bool openersOwn = request.owner && request.title == request.owner->windowTitle();
    if (!request.title.isEmpty() && !openersOwn)
        return request.title;
    if (screen && !screen->windowTitle().isEmpty())
        return screen->windowTitle();
    return request.title.isEmpty() ? request.name : request.title;
}

// The opener's check before the show: "None" for the object refuses, with the message.
bool mbRefused(const ScreenOpen& request, const QString& object, const QWidget* screen)
{
    if (!request.checkPermission || gbAGO_Allows(object))
        return false;
    const QString title = msRefusedTitle(request, screen);
    gSound_Beep(1);
    ui::msgBox(QStringLiteral("This User '") + gsUser_Id + QStringLiteral("' does NOT have the appropriate Permissions to use '") +
                   title + QStringLiteral("'."),
               ui::OKOnly | ui::Exclamation, title);
    return true;
}

} // namespace

bool openScreen(const ScreenOpen& request)
{
    if (!hasScreen(request.name)) {
        // Nothing declares this name's guard: its own name stands for it.
        if (!mbRefused(request, request.permissionObject.isEmpty() ? request.name : request.permissionObject, nullptr))
            gFeatureNotAvailable(request.title);
        return false;
    }
    // A screen reads the application database as it is made: one an import or compact left closed
    // opens again first.
    if (!gbApplicationDatabase_Ready())
        return false;
    QPointer<QWidget> screen = createScreen(request.name, request.args);
    if (!screen)
        return false;
    // The opener's object when it names one, else the screen's own guard (a window that declares
    // none: its name).
    QString object = request.permissionObject;
    bool guarded = true;
    if (object.isEmpty()) {
        const FormCore* form = FormCore::of(screen);
        guarded = !form || form->guard().guarded();
        object = form ? form->guard().objectName() : request.name;
    }
    if (guarded && mbRefused(request, object, screen)) {
        delete screen;
        return false;
    }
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
