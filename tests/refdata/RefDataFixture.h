#pragma once

#include "foundation/InstalledFixture.h"
#include "foundation/Permissions.h"

// A copy of the prepared installation with its application database open as gdbApplication and the
// administrator logged on.
class RefDataFixture : public InstalledFixture {
protected:
    void SetUp() override
    {
        InstalledFixture::SetUp();
        zefra::gOpenApplicationDatabase(install.applicationMdb);
        zefra::gsUser_Id = QStringLiteral("admin");
    }
    void TearDown() override
    {
        zefra::gaAGO.clear();
        zefra::gsUser_Id.clear();
        InstalledFixture::TearDown();
    }
    void sql(const char* statement, const QVariantList& values = {})
    {
        zefra::gdbApplication.execute(platform::engine::SqlFragment(statement, values));
    }
};
