#pragma once

#include <QString>

namespace zefra {

// What zefra-setup (and the scenario runner's fresh installations) create.
struct InstallOptions {
    QString dir;                        // the folder; must not hold an installation yet
    bool demo = false;                  // add fictional sample data
    int persons = 300;                  // demo persons
    QString adminName = QStringLiteral("admin");
    QString adminPassword = QStringLiteral("admin");
};

struct InstallResult {
    bool ok = false;
    QString message;                    // why it failed, for the user
    QString registryPath;               // the configuration file written
    QString applicationMdb;
    QString reportsMdb;
    QString workGroupMdw;
};

// Creates the application database, the reports database with its links, the workgroup file
// and the configuration in options.dir. Never overwrites an existing installation.
InstallResult createInstallation(const InstallOptions& options);

} // namespace zefra
