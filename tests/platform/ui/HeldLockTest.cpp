#include "platform/engine/Engine.h"
#include "platform/ui/HeldLock.h"
#include "platform/ui/Modal.h"
#include "platform/ui/PromptRecorder.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace eng = platform::engine;
using namespace platform::ui;

namespace {

// Nothing waits for a person while this thread holds a transaction's lock: a message box, an input
// box, a file dialog or a modal window opened then is reported (the test mains make the report a
// test failure; here it is collected). The lock counts, not the transaction begun: before its first
// statement a transaction holds none.
class HeldLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = engine.createDatabase(dir.filePath(QStringLiteral("a.db")));
        db.executeScript(QStringLiteral("CREATE TABLE t (k INTEGER);"));
        previous = setHeldLockReport([this](const QString& fault) { faults << fault; });
    }
    void TearDown() override
    {
        setHeldLockReport(previous);
        db.close();
    }
    // Opens one of each kind and closes it at once.
    void openEachKind()
    {
        rec.answer(OK);
        msgBox(QStringLiteral("Saved."), OKOnly, QStringLiteral("Save"));
        rec.answerInput(QStringLiteral("2004"));
        inputBox(QStringLiteral("Year?"), QStringLiteral("Year Entry"));
        rec.answerFileCancel();
        showOpen({QStringLiteral("Open Database"), QString(), QString(), 1, 0, false});
        ModalScript script;
        script.then([](QWidget* w) { w->close(); });
        QWidget window;
        window.setObjectName(QStringLiteral("frmPanel"));
        showModal(&window);
    }

    QTemporaryDir dir;
    eng::DBEngine engine;
    eng::Database db;
    PromptRecorder rec;
    QStringList faults;
    HeldLockReport previous;
};

TEST_F(HeldLockTest, EveryPromptUnderAHeldLockIsReported)
{
    openEachKind();
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    {
        eng::Transaction tx(db.workspace());
        openEachKind();
        EXPECT_TRUE(faults.isEmpty()) << "no statement yet, no lock";
        db.execute(eng::SqlFragment("INSERT INTO t VALUES (1)"));
        EXPECT_EQ(eng::transactionHeldOn(), db.name());
        openEachKind();
        tx.commit();
    }
    const QString lock = QStringLiteral(" opened while a transaction holds the lock of ") + db.name();
    EXPECT_EQ(faults, (QStringList{QStringLiteral("The message box \"Save\" (Saved.)") + lock,
                                   QStringLiteral("The input box \"Year Entry\"") + lock,
                                   QStringLiteral("The file dialog \"Open Database\"") + lock,
                                   QStringLiteral("The modal window frmPanel") + lock}));
    faults.clear();
    openEachKind();
    EXPECT_TRUE(faults.isEmpty()) << "committed";
    EXPECT_TRUE(rec.failures().isEmpty());
}

#ifndef QT_NO_DEBUG
// With no report to take it (the program itself), a Debug build stops on the fault. (The child is
// forked, so that the folder it leaves behind is the one this test removes.)
TEST_F(HeldLockTest, ADebugBuildStopsOnItWithoutAReport)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_DEATH(
        {
            setHeldLockReport({});
            eng::DBEngine own;
            eng::Database there = own.openDatabase(db.name());
            eng::Transaction tx(there.workspace());
            there.execute(eng::SqlFragment("INSERT INTO t VALUES (1)"));
            rec.answer(OK);
            msgBox(QStringLiteral("Saved."), OKOnly, QStringLiteral("Save"));
        },
        "The message box \"Save\" \\(Saved.\\) opened while a transaction holds the lock of ");
}
#endif

} // namespace
