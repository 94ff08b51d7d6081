// Start-up steps that read the configuration or meet a running program, called one by one.
#include <gtest/gtest.h>

#include "app/Startup.h"
#include "foundation/Configuration.h"
#include "foundation/Globals.h"
#include "foundation/SingleInstance.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/PromptRecorder.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Terminator.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace zefra;
namespace reg = platform::registry;
namespace rt = platform::runtime;
namespace ui = platform::ui;

namespace {

// A configuration whose program key holds exactly the given value lines.
class StartupSettings : public ::testing::Test {
protected:
    void configure(const QByteArray& values)
    {
        const QString path = dir.filePath(QStringLiteral("registry%1.reg").arg(++stores));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\" + gsRegistry_ProgramKey.toLatin1() + "]\n" +
                values);
        f.close();
        reg::setStorePath(path);
    }
    QString stored(const char* name)
    {
        QString text;
        if (reg::readStringValue(reg::HKEY_LOCAL_MACHINE, gsRegistry_ProgramKey, QString::fromLatin1(name), &text) != 0)
            return QStringLiteral("<absent>");
        return text;
    }
    void TearDown() override
    {
        reg::setStorePath(QString());
        gbSounds = false;
        gvWorkStation_Id = QVariant();
        gbRegistry_Writable = false;
        rt::Clock::useRealTime();
    }
    QTemporaryDir dir;
    int stores = 0;
};

} // namespace

// Sounds is on when the value reads as a number that rounds (half to even) to anything but 0.
TEST_F(StartupSettings, SoundsFollowTheNumberTheValueReadsAs)
{
    const struct {
        const char* line;
        bool on;
    } cases[] = {
        {"\"Sounds\"=\"1\"\n", true},     {"\"Sounds\"=\"-1\"\n", true},   {"\"Sounds\"=\"2\"\n", true},
        {"\"Sounds\"=\"1.5\"\n", true},   {"\"Sounds\"=\"0\"\n", false},   {"\"Sounds\"=\"0.4\"\n", false},
        {"\"Sounds\"=\"0.5\"\n", false},  {"\"Sounds\"=\"yes\"\n", false}, {"\"Sounds\"=\"\"\n", false},
        {"\"Sounds\"=dword:00000001\n", true}, {"\"Sounds\"=dword:00000000\n", false}, {"", false},
    };
    for (const auto& c : cases) {
        configure(c.line);
        gbSounds = false;
        gInit_Establish_Sounds();
        EXPECT_EQ(gbSounds, c.on) << c.line;
    }
}

// A stored workstation id is taken as it stands; without one, one is made from the clock (the
// date as a day number with its fraction) and stored.
TEST_F(StartupSettings, WorkStationIdIsReadOrMadeFromTheClockAndStored)
{
    configure("\"WorkStation_Id\"=\"WS-7\"\n");
    gInit_Establish_WorkStation_Id();
    EXPECT_EQ(gvWorkStation_Id.toString(), QStringLiteral("WS-7"));
    EXPECT_EQ(stored("WorkStation_Id"), QStringLiteral("WS-7"));

    configure("");
    rt::Clock::set(QDateTime(QDate(2004, 3, 15), QTime(12, 0)));
    gbRegistry_Writable = true;
    gInit_Establish_WorkStation_Id();
    EXPECT_EQ(gvWorkStation_Id.toString(), QStringLiteral("38061.5"));
    EXPECT_EQ(stored("WorkStation_Id"), QStringLiteral("38061.5"));

    // A configuration the program may not write: the made id serves this run only.
    configure("");
    rt::Clock::set(QDateTime(QDate(2004, 3, 15), QTime(18, 0)));
    gbRegistry_Writable = false;
    gInit_Establish_WorkStation_Id();
    EXPECT_EQ(gvWorkStation_Id.toString(), QStringLiteral("38061.75"));
    EXPECT_EQ(stored("WorkStation_Id"), QStringLiteral("<absent>"));
}

// A running program whose window does not answer: this start goes on under a title that says it
// is to be ended, after a beep and an error box; once the running program has its window up, the
// next start hands over to it and ends.
TEST(StartupInstance, ASecondStartGoesOnWithAWarningWhenTheFirstHasNoWindow)
{
    const QString name = QStringLiteral("corvantis-startup-%1").arg(QCoreApplication::applicationPid());
    SingleInstance running(name);
    ASSERT_EQ(running.check(QString()), SingleInstance::Outcome::Alone);
    bool windowUp = false;
    QString keys;
    running.setActivator([&](const QString& k) {
        keys = k;
        return windowUp;
    });
    int ended = -1;
    ui::setTerminator([&](int code) { ended = code; });
    const QString title = ui::applicationTitle();
    ui::setApplicationTitle(QStringLiteral("Corvantis"));
    gbSounds = true;
    gInit_SetInstanceName(name);
    {
        ui::PromptRecorder recorder;
        recorder.answer(ui::OK);
        gInit_CheckPrevInstance();
        EXPECT_FALSE(ui::programEnded());
        EXPECT_FALSE(keys.isEmpty()); // the keys that bring the running window's menu up
        EXPECT_EQ(ui::applicationTitle(), QStringLiteral("App To be Ended: Corvantis"));
        EXPECT_EQ(recorder.takeBeeps(), 1);
        const auto box = recorder.takeNext();
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->text, QStringLiteral("5 -- Invalid procedure call or argument"));
        EXPECT_EQ(box->title, QStringLiteral("Error!"));
        EXPECT_EQ(box->icon(), QStringLiteral("Exclamation"));
        EXPECT_TRUE(recorder.failures().isEmpty());

        windowUp = true;
        gInit_CheckPrevInstance();
        EXPECT_TRUE(ui::programEnded());
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(recorder.uncheckedCount(), 0);
    }
    ui::setTerminator({});
    ui::resetProgramEnded();
    ui::setApplicationTitle(title);
    gbSounds = false;
}
