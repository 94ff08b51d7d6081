#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QWidget;

// The working screens by their window names. Each subsystem lists its screens in a table of its own
// (access/AccessScreens.cpp: {"frmOLA_User_Org", factory} ...); the program registers every table
// at start (app/ScreenTable.h). The main window (and any screen) opens a screen through openScreen;
// a name without a factory answers that the feature is not available yet.
namespace zefra {

// What the opener sets on the screen before it is shown ("InitialTab", "Obj_name", ...). The
// factory gets them first; they are also set as properties of the new window.
using ScreenArgs = QVariantMap;
using ScreenFactory = std::function<QWidget*(const ScreenArgs& args)>;

struct ScreenEntry {
    QString name;
    ScreenFactory factory;
};
using ScreenTable = QList<ScreenEntry>;

// Adds or replaces the factory of the window name (names compare without case). Returns true so
// that a file can register at static initialisation.
bool registerScreen(const QString& name, ScreenFactory factory);
void registerScreens(const ScreenTable& table);
bool unregisterScreen(const QString& name);
bool hasScreen(const QString& name);
// The registered window names (in lower case), in order.
QStringList screenNames();

// The screen made by its factory with the arguments, or nullptr when none is registered.
QWidget* createScreen(const QString& name, const ScreenArgs& args = {});

struct ScreenOpen {
    QString name;            // the window name
    ScreenArgs args;         // set before the show
    QString permissionObject; // whose permission "None" refuses it; empty: the screen's own guard
    QString title;           // the title of the not-available notice and of a refusal (none, or the
                             // owner's own caption: the refusal names the screen by its caption)
    QWidget* owner = nullptr;
    bool unloadAfter = true; // unload the screen when its modal show returns
    bool checkPermission = true;
    // Runs when the modal show returns, before the unload: the caller reads what the screen left in
    // its public members.
    std::function<void(QWidget* screen)> afterShow = {};
};

// Opens the screen modally: refused (with a message) when the user's permission for its object is
// "None" (the object its opener names, else the one the screen declares; an unguarded screen is
// never refused here); the not-available notice when no factory is registered. Returns when the screen's show returns;
// true when it was shown.
bool openScreen(const ScreenOpen& request);

} // namespace zefra
