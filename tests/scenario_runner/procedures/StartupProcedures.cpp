// The program's start-up as the start step runs it, and what scenarios read of the program's
// state after it (the current user, the permissions, the registry flag).
#include "scenario_runner/Procedures.h"

#include "access/frmLogonAndPassword.h"
#include "foundation/AppDatabase.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "foundation/Startup.h"
#include "platform/engine/Engine.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <unistd.h>

namespace {

using zefra::scenario::arg;

// Answers the first log-on dialog shown with the user and password and OK, before any step runs
// against it; it then removes itself.
class LogonAnswer : public QObject {
public:
    LogonAnswer(QString user, QString password) : mUser(std::move(user)), mPassword(std::move(password))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* logon = qobject_cast<zefra::frmLogonAndPassword*>(watched);
        if (event->type() == QEvent::Show && logon) {
            qApp->removeEventFilter(this);
            QPointer<zefra::frmLogonAndPassword> dialog = logon;
            QTimer::singleShot(0, logon, [dialog, user = mUser, password = mPassword] {
                if (!dialog)
                    return;
                dialog->txtUser_Id->setText(user);
                dialog->txtCurrentPassword->setText(password);
                dialog->cmdOK->click();
            });
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString mUser;
    QString mPassword;
};

const zefra::scenario::Registration kEntry([] {
    zefra::scenario::setProgramEntry([](const std::optional<QString>& user, const std::optional<QString>& password) {
        // Each scenario process is an instance of its own.
        zefra::gInit_SetInstanceName(QStringLiteral("corvantis-scenario-%1").arg(::getpid()));
        if (user)
            new LogonAnswer(*user, password.value_or(QString()));
        zefra::Main();
    });
});

QString text(const QVariantList& a, int i) { return arg(a, i).toString(); }

} // namespace

ZEFRA_SCENARIO_PROCEDURE(gsAGO_ObtainPermission, "OBJECT", [](const QVariantList& a) {
    return QVariant(zefra::gsAGO_ObtainPermission(text(a, 0)));
}, 1, 1);

ZEFRA_SCENARIO_PROCEDURE(gsAGO_ObtainDataFilter, "OBJECT", [](const QVariantList& a) {
    return QVariant(zefra::gsAGO_ObtainDataFilter(text(a, 0)));
}, 1, 1);

// The program's state after start-up: the name of one global ("gsUser_Id", "gbRegistry_Writable" ...);
// a name ending in "?" asks only whether the value is not empty.
ZEFRA_SCENARIO_PROCEDURE(test_Global, "NAME[?]", [](const QVariantList& a) {
    QString name = text(a, 0);
    const bool filled = name.endsWith(u'?');
    if (filled)
        name.chop(1);
    const QHash<QString, QVariant> globals = {
        {QStringLiteral("gsUser_Id"), zefra::gsUser_Id},
        {QStringLiteral("gsLogon_User_Id"), zefra::gsLogon_User_Id},
        {QStringLiteral("gsApplicationMdb"), zefra::gsApplicationMdb},
        {QStringLiteral("gsApplicationMdb_Dir"), zefra::gsApplicationMdb_Dir},
        {QStringLiteral("gsWorkGroupMdw"), zefra::gsWorkGroupMdw},
        {QStringLiteral("gsReportsMdb"), zefra::gsReportsMdb},
        {QStringLiteral("gsMSAccess_Path"), zefra::gsMSAccess_Path},
        {QStringLiteral("gbReports_Available"), zefra::gbReports_Available},
        {QStringLiteral("gbRegistry_Writable"), zefra::gbRegistry_Writable},
        {QStringLiteral("gbSounds"), zefra::gbSounds},
        {QStringLiteral("gvWorkStation_Id"), zefra::gvWorkStation_Id},
        {QStringLiteral("gbAGO_DataEntry"), zefra::gbAGO_DataEntry},
        {QStringLiteral("gbOLA_Required"), zefra::gbOLA_Required},
        {QStringLiteral("gdbApplication"), zefra::gdbApplication.isOpen() ? zefra::gdbApplication.name() : QString()},
        {QStringLiteral("gdbApplication.exclusive"), zefra::gdbApplication.isOpen() && zefra::gdbApplication.exclusive()},
        {QStringLiteral("gaAGO.count"), static_cast<int>(zefra::gaAGO.size())},
    };
    if (!globals.contains(name))
        return QVariant(QStringLiteral("<unknown global %1>").arg(name));
    return filled ? QVariant(!globals.value(name).toString().isEmpty()) : globals.value(name);
}, 1, 1);

namespace {

namespace eng = platform::engine;

// Another workstation's engine for the files a scenario prepares.
eng::DBEngine& otherEngine()
{
    static eng::DBEngine engine;
    return engine;
}

} // namespace

// A statement on any database file (the reports database, a copy), as another workstation.
ZEFRA_SCENARIO_PROCEDURE(test_ExecuteOn, "FILE SQL", [](const QVariantList& a) {
    eng::Database db = otherEngine().openDatabase(text(a, 0));
    const int rows = db.execute(eng::SqlFragment(text(a, 1)));
    db.close();
    return QVariant(rows);
}, 2, 2);

ZEFRA_SCENARIO_PROCEDURE(test_CopyFile, "SOURCE DESTINATION", [](const QVariantList& a) {
    QFile::remove(text(a, 1));
    return QVariant(QFile::copy(text(a, 0), text(a, 1)));
}, 2, 2);

// Points a linked table of a database at another database file.
ZEFRA_SCENARIO_PROCEDURE(test_SetLink, "FILE TABLE TARGET-DATABASE", [](const QVariantList& a) {
    eng::Database db = otherEngine().openDatabase(text(a, 0));
    db.refreshLink(text(a, 1), QStringLiteral(";DATABASE=") + text(a, 2));
    db.close();
    return QVariant();
}, 3, 3);

// The connection texts of a database's linked tables, "name=connect" joined with "|", by name.
ZEFRA_SCENARIO_PROCEDURE(test_LinksOf, "FILE", [](const QVariantList& a) {
    eng::Database db = otherEngine().openDatabase(text(a, 0), false, true);
    QStringList links;
    for (const eng::TableDef& def : db.tableDefs())
        if (!def.connect.isEmpty())
            links << def.name + u'=' + def.connect;
    db.close();
    links.sort(Qt::CaseInsensitive);
    return QVariant(links.join(u'|'));
}, 1, 1);
