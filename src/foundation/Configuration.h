#pragma once

#include <QString>

// Where the program's configuration lives in the registry, and the settings of the built-in
// accounts kept there.
namespace zefra {

// The program key under HKEY_LOCAL_MACHINE and its subkeys.
inline const QString gsRegistry_ProgramKey = QStringLiteral("Software\\Veltmar\\Corvantis");
// The subkey of the program key that holds the three database paths.
inline const QString gsRegistry_DatabasesSubkey = QStringLiteral("Databases");
inline const QString gsRegistry_DatabasesKey = gsRegistry_ProgramKey + QStringLiteral("\\") + gsRegistry_DatabasesSubkey;
inline const QString gsRegistry_ReportsKey = gsRegistry_ProgramKey + QStringLiteral("\\Reports");
inline const QString gsRegistry_GewaOptionsKey = gsRegistry_ProgramKey + QStringLiteral("\\GEWA Options");
inline const QString gsRegistry_SecuritySubkey = QStringLiteral("Security");
inline const QString gsRegistry_SecurityKey = gsRegistry_ProgramKey + QStringLiteral("\\") + gsRegistry_SecuritySubkey;

// The configuration's file name in an installation's folder, beside its databases.
inline const QString gsInstall_Registry = QStringLiteral("registry.reg");

// The built-in accounts: the database owner that reads the version tables and relinks the reports
// database, and the personal identifier every user the program creates gets. Kept as the values
// Owner_User_Id, Owner_Password and NewUser_PID of the Security subkey.
struct SecuritySettings {
    QString ownerUserId;
    QString ownerPassword;
    QString newUserPid;
};

// The values an installation starts with, and that stand for absent ones.
SecuritySettings gSecurity_Defaults();
// The settings as the configuration holds them; each value absent or not text is its default.
SecuritySettings gSecurity_Settings();

// Tells the platform where the configuration lives, how untitled boxes are titled, how a failure
// of work after a transaction is reported (gError_Report) and how a grid refuses a key (through the
// sounds switch, gSound_Beep): the file CORVANTIS_REGISTRY names, else
// /etc/corvantis/registry.reg; the user's CORVANTIS_USER_REGISTRY, else ~/.config/corvantis/user.reg;
// read-only by CORVANTIS_REGISTRY_READONLY. Every program calls it before anything reads the registry.
void gConfigurePlatform();

// The value names of the Security subkey.
inline const QString gsSecurity_OwnerUserId = QStringLiteral("Owner_User_Id");
inline const QString gsSecurity_OwnerPassword = QStringLiteral("Owner_Password");
inline const QString gsSecurity_NewUserPid = QStringLiteral("NewUser_PID");

} // namespace zefra
