/*
 * Prepares a database with users, units and level codes, and gives tests of the access screen
 * short helpers to drive it. A test writes its access rows with row() or sql(), calls open() to
 * load the screen, picks a user with choose(), then types, clicks and checks messages. The SQL
 * helpers work through the global database opened in SetUp, while the others go through the screen
 * pointer, which is null until open() has run.
 */
#pragma once

#include "access/frmOLA_User_Org.h"
#include "foundation/InstalledFixture.h"
#include "foundation/Permissions.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/RecordGrid.h"
#include "platform/ui/Timer.h"
#include "support/GridDriver.h"

#include <QComboBox>

#include <memory>

// An installation with the users alice and bob, the units AB123 and CD456 and the level codes R1,
// R2, D1, D2, C1 and S1, its application database as gdbApplication, and the access screen loaded
// for the administrator.
class OlaFixture : public InstalledFixture {
protected:
    void SetUp() override
    {
        InstalledFixture::SetUp();
        // The path belongs to the installation, so the base SetUp has to run before this.
        zefra::gOpenApplicationDatabase(install.applicationMdb);
        zefra::gsUser_Id = QStringLiteral("admin");
        zefra::gaAGO = {{QStringLiteral("frmOLA_User_Org"), QStringLiteral("Full"), QStringLiteral("None"),
                         QStringLiteral("ZefraManager"), 1}};
        {
            // The permission lasts as long as this object, so the inner braces end it before the
            // test body starts.
            platform::security::ScopedAuthorizer allow([](const QString&) { return true; });
            platform::security::Workgroup wg(platform::engine::DBEngine::instance());
            for (const char* name : {"alice", "bob"}) {
                wg.append(wg.createUser(QLatin1String(name), QStringLiteral("KWDRHoml"), QString()));
                wg.addMember(QStringLiteral("Users"), QLatin1String(name));
            }
        }
        sql("INSERT INTO tbl_zefra_nwcgs (state_nwcg, state_nwcg_name) VALUES ('AB123', 'Alpha'), ('CD456', 'Delta')");
        for (int level = 1; level <= 4; ++level) {
            const QString table = QStringLiteral("tbl_zefra_orgs_level%1").arg(level);
            const QString codes = level == 1 ? "('R1','Region 1'),('R2','Region 2')"
                                  : level == 2 ? "('D1','District 1'),('D2','District 2')"
                                  : level == 3 ? "('C1','Crew 1')"
                                               : "('S1','Squad 1')";
            zefra::gdbApplication.execute(platform::engine::SqlFragment(
                QStringLiteral("INSERT INTO %1 VALUES %2").arg(table, codes)));
        }
    }
    void TearDown() override
    {
        // The screen goes first, while the globals and the database it was loaded with are still
        // in place.
        screen.reset();
        zefra::gaAGO.clear();
        zefra::gsUser_Id.clear();
        InstalledFixture::TearDown();
    }
    void sql(const char* statement, const QVariantList& values = {})
    {
        zefra::gdbApplication.execute(platform::engine::SqlFragment(statement, values));
    }
    QVariant lookup(const char* statement, const QVariantList& values = {})
    {
        return zefra::gdbApplication.lookup(platform::engine::SqlFragment(statement, values));
    }
    // A stored access row of the user.
    void row(const QString& user, const QString& state, const QStringList& levels, bool isDefault = false)
    {
        // A short list is allowed: value(i) gives an empty string past the end, so {"R1"} stores
        // R1 and three empty levels.
        sql("INSERT INTO tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_default, olauo_state_nwcg, olauo_org_level1,"
            " olauo_org_level2, olauo_org_level3, olauo_org_level4) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {user, isDefault, state, levels.value(0), levels.value(1), levels.value(2), levels.value(3)});
    }
    zefra::frmOLA_User_Org& open()
    {
        // Assigning the new screen destroys one opened earlier, so references obtained from a
        // former open() or grid() no longer hold.
        screen = std::make_unique<zefra::frmOLA_User_Org>();
        screen->ensureLoaded();
        return *screen;
    }
    void choose(const QString& user)
    {
        const int i = screen->cboUser->findText(user);
        ASSERT_GE(i, 0) << user.toStdString();
        screen->cboUser->setCurrentIndex(i);
        // Qt raises activated for a choice made by the user and not for setCurrentIndex, so the
        // signal is emitted by hand.
        emit screen->cboUser->activated(i);
    }
    platform::ui::RecordGrid& grid() { return *screen->grdtOla_User_Org; }
    void click(const char* key) { screen->toolbar()->click(QLatin1String(key)); }
    // The next message, checked for its text and title.
    void expectMessage(const QString& text, const QString& title)
    {
        auto m = recorder.takeNext();
        // A failed assertion ends this helper but not the test that called it, which goes on with
        // its next step.
        ASSERT_TRUE(m.has_value()) << "no message: " << text.toStdString();
        EXPECT_EQ(m->text, text);
        EXPECT_EQ(m->title, title);
    }
    // Fills the new row's unit cells as the user types them.
    bool typeRow(int r, const QString& state, const QStringList& levels)
    {
        if (!testsupport::editCell(grid(), r, QStringLiteral("State-NWCG"), state))
            return false;
        for (int level = 1; level <= 4; ++level) {
            // Levels count from 1 and the list from 0, so level 1 types levels[0]; a missing entry
            // is typed as empty text.
            if (!testsupport::editCell(grid(), r, QStringLiteral("Org Level %1 Abbrev").arg(level), levels.value(level - 1)))
                return false;
        }
        return true;
    }

    std::unique_ptr<zefra::frmOLA_User_Org> screen;
};
