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

// Nothing waits for a person while this thread holds a transaction's lock: a question, an input
// box, a file dialog or a modal window opened then is reported (the test mains make the report a
// test failure; here it is collected); a notice waits for the end of the transaction. The lock
// counts, not the transaction begun: before its first statement a transaction holds none.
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
    // Opens one of each kind that waits for an answer and closes it at once.
    void openEachKind()
    {
        rec.answer(Yes);
        msgBox(QStringLiteral("Save the changes?"), YesNo | Question, QStringLiteral("Save"));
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
    EXPECT_EQ(faults, (QStringList{QStringLiteral("The message box \"Save\" (Save the changes?)") + lock,
                                   QStringLiteral("The input box \"Year Entry\"") + lock,
                                   QStringLiteral("The file dialog \"Open Database\"") + lock,
                                   QStringLiteral("The modal window frmPanel") + lock}));
    faults.clear();
    openEachKind();
    EXPECT_TRUE(faults.isEmpty()) << "committed";
    EXPECT_TRUE(rec.failures().isEmpty());
}

// A notice (OK alone) needs no answer: met under the held lock it is shown once the transaction has
// ended, committed or rolled back, in the order raised, with no lock held, and in every build (no
// fault, no stop). Before the first statement or outside a transaction it shows at once.
TEST_F(HeldLockTest, ANoticeUnderAHeldLockIsShownWhenTheTransactionEnds)
{
    auto notice = [this](const QString& text) {
        rec.answer(OK);
        rec.whileNextBoxOpen([] {
            const QString held = eng::transactionHeldOn();
            return held.isEmpty() ? QString() : QStringLiteral("shown while the lock of ") + held + QStringLiteral(" is held");
        });
        EXPECT_EQ(msgBox(text, OKOnly | Exclamation, QStringLiteral("Save")), OK);
    };
    auto shown = [this] {
        QStringList texts;
        for (const PromptRecord& r : rec.records())
            texts << r.text;
        return texts;
    };
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        rec.reset();
        {
            eng::Transaction tx(db.workspace());
            notice(QStringLiteral("before the lock"));
            EXPECT_EQ(shown(), QStringList{QStringLiteral("before the lock")});
            db.execute(eng::SqlFragment("INSERT INTO t VALUES (1)"));
            notice(QStringLiteral("first"));
            notice(QStringLiteral("second"));
            EXPECT_EQ(shown(), QStringList{QStringLiteral("before the lock")}) << "nothing while the lock is held";
            if (commit)
                tx.commit();
        }
        EXPECT_EQ(shown(), (QStringList{QStringLiteral("before the lock"), QStringLiteral("first"), QStringLiteral("second")}));
        notice(QStringLiteral("after"));
        EXPECT_EQ(shown().size(), 4);
        EXPECT_TRUE(rec.failures().isEmpty()) << rec.failures().join('\n').toStdString();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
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
            rec.answer(Yes);
            msgBox(QStringLiteral("Save the changes?"), YesNo | Question, QStringLiteral("Save"));
        },
        "The message box \"Save\" \\(Save the changes\\?\\) opened while a transaction holds the lock of ");
}
#endif

} // namespace
