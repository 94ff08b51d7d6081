/*
 * Checks the single-value lookups and the scheduled-course count against a small database file
 * built afresh for each test. The fixture holds that file open and also names it in
 * gsApplicationMdb, so the same rows can be reached through a handle, a path or no database at
 * all. The engine's error list and current error outlive a test, so they are cleared on both sides
 * of it.
 */
#include "foundation/Globals.h"
#include "foundation/Lookups.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"
#include "platform/ui/PromptRecorder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace zefra;
namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

class LookupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("app.db"));
        db = eng::DBEngine::instance().createDatabase(path);
        // PT_Key ignores case, and 'b' holds a Null so that it can be told apart from a key with
        // no row.
        db.executeScript(QStringLiteral(
            "CREATE TABLE tbl_zefra_parameters (PT_Key TEXT COLLATE NOCASE PRIMARY KEY, PT_Value TEXT);"
            "INSERT INTO tbl_zefra_parameters VALUES ('a', 'first'), ('b', NULL), ('c', 'O''Brien');"
            "CREATE TABLE tbl_zefra_persons (p_person_id TEXT PRIMARY KEY);"
            "CREATE TABLE tbl_zefra_training_scheduled (ts_id INTEGER PRIMARY KEY, ts_instructor_id TEXT);"
            "INSERT INTO tbl_zefra_persons VALUES ('111111111'), ('222222222');"
            "INSERT INTO tbl_zefra_training_scheduled (ts_instructor_id) VALUES ('111111111'), (NULL), ('999999999');"));
        gsApplicationMdb = path;
        eng::DBEngine::instance().errors().clear();
        eng::clearCurrentError();
    }
    void TearDown() override
    {
        // Closed here, while the temporary folder that holds the file still exists.
        db.close();
        gsApplicationMdb.clear();
        eng::clearCurrentError();
        eng::DBEngine::instance().errors().clear();
    }
    static eng::SqlFragment valueOf(const char* key)
    {
        // The key is bound to the placeholder, so it needs no quoting.
        return eng::SqlFragment("SELECT PT_Value AS xGenVal FROM tbl_zefra_parameters WHERE PT_Key = ?", {QString::fromUtf8(key)});
    }

    QTemporaryDir dir;
    QString path;
    eng::Database db;
};

TEST_F(LookupsTest, ReadsXGenValOfTheFirstRowFromEveryKindOfDatabase)
{
    // An open handle, a file path, no argument, and a Database that was never opened must all lead
    // to the same rows.
    const LookupDatabase sources[] = {LookupDatabase(db), LookupDatabase(path), LookupDatabase(), LookupDatabase(eng::Database())};
    for (const LookupDatabase& source : sources) {
        // "A" finds the row stored as 'a' through the column's NOCASE collation.
        EXPECT_EQ(gsSQL_Obtain_xGenVal(valueOf("A"), source), QVariant(QStringLiteral("first")));
        EXPECT_EQ(gsSQL_Obtain_xGenVal(valueOf("c"), source).toString(), QStringLiteral("O'Brien"));
        const QVariant null = gsSQL_Obtain_xGenVal(valueOf("b"), source);
        EXPECT_TRUE(null.isValid() && null.isNull()) << "a Null stays Null";
        const QVariant none = gsSQL_Obtain_xGenVal(valueOf("zz"), source);
        EXPECT_FALSE(none.isValid()) << "no row: empty, not a failure";
        EXPECT_EQ(none.toString(), QString());
    }
    EXPECT_TRUE(db.isOpen()) << "a database handed in stays open";
}

TEST_F(LookupsTest, AFailureGoesToTheCallerUnlessTrapped)
{
    ui::PromptRecorder rec;
    const eng::SqlFragment bad("SELECT missing AS xGenVal FROM tbl_none");
    EXPECT_THROW(gsSQL_Obtain_xGenVal(bad, db), eng::EngineError);
    EXPECT_TRUE(rec.records().isEmpty());

    // The answer is queued before the call, because the trapped failure raises its box inside the
    // lookup.
    rec.answer(ui::No);
    const QVariant v = gsSQL_Obtain_xGenVal(bad, db, true, QStringLiteral("Org Lookup"));
    EXPECT_FALSE(v.isValid());
    const auto m = rec.takeNext();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->title, QStringLiteral("Org Lookup"));
    EXPECT_TRUE(m->text.contains(QStringLiteral("Number:      3078"))) << m->text.toStdString();
    EXPECT_EQ(eng::currentError().number, 3078) << "left for the caller, as the box does not clear it";

    // A file that is no database, trapped.
    rec.answer(ui::No);
    EXPECT_FALSE(gsSQL_Obtain_xGenVal(valueOf("a"), LookupDatabase(dir.filePath(QStringLiteral("none.db"))), true).isValid());
    ASSERT_TRUE(rec.takeNext());
    EXPECT_TRUE(rec.failures().isEmpty());
}

TEST_F(LookupsTest, CountsScheduledCoursesWhateverTheirInstructor)
{
    // One instructor is a known person, one is Null and one matches nobody; an inner join to the
    // persons would count 1, not 3.
    EXPECT_EQ(glCount_TrainingScheduled(db), 3);
    db.execute(eng::SqlFragment("DELETE FROM tbl_zefra_training_scheduled"));
    EXPECT_EQ(glCount_TrainingScheduled(db), 0);
}

} // namespace
