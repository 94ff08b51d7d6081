#pragma once

#include <QString>

namespace zefra {

// Whose permission guards a window. Every window decides in its declaration (the constructor of
// RecordScreen and ShellDialog takes one, and there is no default), so none is left open to everyone
// by leaving it out. A guarded window refuses to load for "None" wherever it is opened from, and is
// read-only for "RO"; an object without an entry is "None".
class ScreenGuard {
public:
    // Guarded by the permission object (names compare without case).
    static ScreenGuard object(const QString& name) { return ScreenGuard(true, name); }
    // Guarded by an object its opener names before the load (setPermissionObject); refused while
    // none is named.
    static ScreenGuard namedByOpener() { return ScreenGuard(true, QString()); }
    // No permission of its own: a window open to everyone (About), or one only ever opened from a
    // guarded window, which decides for it (the pickers, the date panel, the export selections).
    static ScreenGuard unguarded() { return ScreenGuard(false, QString()); }

    bool guarded() const { return mbGuarded; }
    const QString& objectName() const { return msObject; }

private:
    ScreenGuard(bool guarded, const QString& name) : mbGuarded(guarded), msObject(name) {}
    bool mbGuarded;
    QString msObject;
};

} // namespace zefra
