#include "foundation/ErrorReporting.h"
#include "foundation/UnitNotices.h"
#include "platform/engine/Engine.h"
#include "platform/ui/PromptRecorder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <stdexcept>

using namespace zefra;
namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

// What a unit of work has to tell is told after the unit, and after the failure that left it has
// been reported; a notice that fails is reported as any trapped failure is.
class UnitNoticesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = eng::DBEngine::instance().createDatabase(dir.filePath(QStringLiteral("a.db")));
        db.executeScript(QStringLiteral("CREATE TABLE t (k INTEGER);"));
    }
    void TearDown() override
    {
        db.close();
        eng::DBEngine::instance().errors().clear();
        eng::clearCurrentError();
    }
    // A save whose unit raises a notice and then fails; its handler reports the failure or not.
    void failingSave(bool report)
    {
        try {
            eng::Transaction tx(db.workspace());
            db.execute(eng::SqlFragment("INSERT INTO t VALUES (1)"));
            gUnitNotice([] { ui::msgBox(QStringLiteral("Currency updated."), ui::OKOnly | ui::Information, QStringLiteral("Currency")); });
            db.execute(eng::SqlFragment("INSERT INTO missing VALUES (1)"));
            tx.commit();
        } catch (const eng::RaisedError& e) {
            if (report)
                gError_Handler(e, QStringLiteral("frmTest.mSave"));
        }
    }
    QStringList titles() const
    {
        QStringList out;
        for (const ui::PromptRecord& r : rec.records())
            out << r.title;
        return out;
    }

    QTemporaryDir dir;
    eng::Database db;
    ui::PromptRecorder rec;
};

// The handler's error box comes first, then the unit's notice; a handler that shows nothing has the
// notice shown when the event loop next turns, not before.
TEST_F(UnitNoticesTest, AFailedUnitsNoticeComesAfterItsHandlersErrorBox)
{
    rec.answer(ui::No);
    rec.answer(ui::OK);
    failingSave(true);
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("frmTest.mSave -- Error"), QStringLiteral("Currency")}));
    ASSERT_EQ(rec.records().size(), 2);
    EXPECT_TRUE(rec.records().at(0).text.startsWith(QStringLiteral("The following Error has occurred: ")));
    EXPECT_EQ(rec.records().at(1).text, QStringLiteral("Currency updated."));

    rec.reset();
    rec.answer(ui::OK);
    failingSave(false);
    EXPECT_TRUE(rec.records().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Currency")});
    EXPECT_TRUE(rec.failures().isEmpty()) << rec.failures().join('\n').toStdString();
}

// A notice that fails is reported through the program's error box (its own source as the title, the
// program's for a failure of another kind), and the notices after it are still told.
TEST_F(UnitNoticesTest, ANoticeThatFailsIsReportedAndTheNextIsStillTold)
{
    rec.answer(ui::OK);
    rec.answer(ui::OK);
    rec.answer(ui::OK);
    {
        eng::Transaction tx(db.workspace());
        db.execute(eng::SqlFragment("INSERT INTO t VALUES (1)"));
        gUnitNotice([] { throw eng::RaisedError(13, QStringLiteral("Type mismatch"), QStringLiteral("frmTest.mNotice")); });
        gUnitNotice([] { throw std::runtime_error("no room left"); });
        gUnitNotice([] { ui::msgBox(QStringLiteral("Saved."), ui::OKOnly, QStringLiteral("Save")); });
        tx.commit();
    }
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("frmTest.mNotice -- Error"), QStringLiteral("Corvantis Error Handler  -- Error"),
                                     QStringLiteral("Save")}));
    ASSERT_EQ(rec.records().size(), 3);
    EXPECT_TRUE(rec.records().at(0).text.contains(QStringLiteral("Number:      13")));
    EXPECT_TRUE(rec.records().at(1).text.endsWith(QStringLiteral("no room left")));
    EXPECT_TRUE(rec.failures().isEmpty()) << rec.failures().join('\n').toStdString();
}

} // namespace
