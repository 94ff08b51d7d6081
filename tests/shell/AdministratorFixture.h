#pragma once

#include "foundation/InstalledFixture.h"

#include "foundation/Permissions.h"
#include "shell/frmZefra_Main.h"

#include <QAction>

// The administrator's program on a fresh installation: its main window open on the application
// database, with Compact at hand.
class AdministratorFixture : public InstalledFixture {
protected:
    void SetUp() override
    {
        InstalledFixture::SetUp();
        zefra::gsUser_Id = QStringLiteral("admin");
        zefra::gOpenApplicationDatabase(zefra::gsApplicationMdb);
        main = new zefra::frmZefra_Main;
        ASSERT_TRUE(main->mnuOptions_SA_COMPACT->isEnabled());
    }
    void TearDown() override
    {
        delete main;
        zefra::gaAGO.clear();
        zefra::gsUser_Id.clear();
        InstalledFixture::TearDown();
    }
    void compact() { main->mnuOptions_SA_COMPACT->trigger(); }

    zefra::frmZefra_Main* main = nullptr;
};
