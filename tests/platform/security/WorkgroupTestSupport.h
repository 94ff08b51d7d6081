#pragma once

#include <gtest/gtest.h>

#include "platform/security/Workgroup.h"

#include <QFile>

namespace workgroup_test {

inline QString workgroupScript()
{
    QFile file(QStringLiteral(":/schema/workgroup.sql"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// A new workgroup file with the groups Admins and Users and the users alice (password
// "Alice-Pw1", in Users) and bob (empty password, in Admins and Users).
inline void createSampleWorkgroup(platform::engine::DBEngine& engine, const QString& path)
{
    using platform::security::Workgroup;
    const platform::security::ScopedAuthorizer allowAll(platform::security::allowEverything);
    Workgroup::createFile(engine, path, workgroupScript());
    Workgroup wg(engine, path);
    for (const char* group : {"Admins", "Users"})
        wg.append(wg.createGroup(QString::fromLatin1(group)));
    wg.append(wg.createUser(QStringLiteral("alice"), QStringLiteral("KWDRHoml"), QStringLiteral("Alice-Pw1")));
    wg.append(wg.createUser(QStringLiteral("bob"), QStringLiteral("KWDRHoml"), QString()));
    wg.addMember(QStringLiteral("Users"), QStringLiteral("alice"));
    wg.addMember(QStringLiteral("Users"), QStringLiteral("bob"));
    wg.addMember(QStringLiteral("Admins"), QStringLiteral("bob"));
}

} // namespace workgroup_test
