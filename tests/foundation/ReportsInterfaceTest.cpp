// Where the report program is found at start-up: the stored path, the class registration, a search
// the person agrees to, or nothing (and with a read-only configuration, the end of the program).
#include <gtest/gtest.h>

#include "foundation/Configuration.h"
#include "foundation/Globals.h"
#include "foundation/ReportsInterface.h"
#include "platform/registry/Registry.h"
#include "platform/ui/PromptRecorder.h"
#include "platform/ui/Terminator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zefra;
namespace reg = platform::registry;
namespace ui = platform::ui;

namespace {

// The title expected on any message shown during the search.
const QString kTitle = QStringLiteral("gInit_Reports_Establish_MSAccess_Path");

// Absent means no value in the registry at all; Missing means a value whose file is not there.
enum class Stored { Absent, Present, Missing };
// None means the class is not registered; Missing means it is registered but names a file that
// does not exist.
enum class Server { None, Present, Missing };
// Which of the paths the test builds should end up in gsMSAccess_Path.
enum class Found { Nothing, Stored, Server, Browsed };

// One row of the table at the end of the file: the state before the call, the answers given to it,
// and the outcome expected.
struct ProgramCase {
    const char* name;
    Stored stored;
    Server server;
    bool writable;
    QStringList answers; // Yes, No, a file ("browse") or "cancel"
    Found found;
    const char* message; // the start of the one message shown, or empty for none
    bool ends;
};

class ReportProgram : public ::testing::TestWithParam<ProgramCase> {
protected:
    // The registry store, the terminator and these globals belong to the whole program, so each
    // case puts them back for the next one.
    void TearDown() override
    {
        reg::setStorePath(QString());
        ui::setTerminator({});
        ui::resetProgramEnded();
        gsMSAccess_Path.clear();
        gsMSAccess_Class.clear();
        gbRegistry_Writable = false;
    }
    // Returns the path in either case and makes an empty file only when asked, which is how a case
    // gets a path that leads nowhere. The folder has to exist before a file is made in it.
    QString file(const char* name, bool create)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        if (create) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        return path;
    }
    QTemporaryDir dir;
};

// An empty name writes "@", the registry file's sign for a key's default value. Nothing is
// escaped, which suits the values used here: Qt paths are written with forward slashes.
QByteArray regLine(const QString& name, const QString& value)
{
    return (name.isEmpty() ? QByteArray("@") : '"' + name.toUtf8() + '"') + "=\"" + value.toUtf8() + "\"\n";
}

} // namespace

TEST_P(ReportProgram, FindsOrAsksAsTheConfigurationAllows)
{
    const ProgramCase& c = GetParam();
    const QString program = file("stored/MSAccess.exe", false);
    // The folder is made even for a missing program, so only the file itself is absent.
    QDir().mkpath(dir.filePath(QStringLiteral("stored")));
    if (c.stored == Stored::Present)
        file("stored/MSAccess.exe", true);
    const QString server = file("server.exe", c.server == Server::Present);
    const QString browsed = file("browsed.exe", true);

    QByteArray text = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\" + gsRegistry_ReportsKey.toLatin1() + "]\n";
    if (c.stored != Stored::Absent)
        text += regLine(QStringLiteral("MSAccess_Path"), program);
    // Builds the chain a registered class is found by: the name Test.Reports leads to the id
    // {1234}, and the id's LocalServer32 key holds the program's path.
    if (c.server != Server::None)
        text += "\n[HKEY_LOCAL_MACHINE\\Software\\Classes\\Test.Reports\\CLSID]\n" + regLine(QString(), QStringLiteral("{1234}")) +
                "\n[HKEY_LOCAL_MACHINE\\Software\\Classes\\CLSID\\{1234}\\LocalServer32]\n" + regLine(QString(), server);
    const QString store = dir.filePath(QStringLiteral("registry.reg"));
    {
        QFile f(store);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    reg::setStorePath(store);
    gsMSAccess_Class = QStringLiteral("Test.Reports");
    gbRegistry_Writable = c.writable;
    // Stays -1 unless the terminator is called, so the last check also catches an end that was not
    // expected.
    int ended = -1;
    // Takes the place of really ending the process, which would stop the whole test run.
    ui::setTerminator([&](int code) { ended = code; });

    ui::PromptRecorder recorder;
    // Answers are queued in the order the boxes should come: "Yes" then "browse" agrees to the
    // search and picks a file.
    for (const QString& a : c.answers) {
        if (a == u"browse")
            recorder.answerFile(browsed);
        else if (a == u"cancel")
            recorder.answerFileCancel();
        else
            recorder.answer(*ui::buttonFromName(a));
    }
    gInit_Reports_Establish_MSAccess_Path();

    const QString expected = c.found == Found::Stored   ? program
                             : c.found == Found::Server ? server
                             : c.found == Found::Browsed ? browsed
                                                         : QString();
    EXPECT_EQ(gsMSAccess_Path, expected);
    // Read back from the registry and not from the global, to see what the next start would find.
    QString written;
    reg::readStringValue(reg::HKEY_LOCAL_MACHINE, gsRegistry_ReportsKey, QStringLiteral("MSAccess_Path"), &written);
    // A path found elsewhere than the stored one is stored; nothing found leaves the value alone.
    EXPECT_EQ(written, c.found == Found::Server || c.found == Found::Browsed ? expected
                       : c.stored != Stored::Absent                         ? program
                                                                            : QString());
    // An empty expected text begins with the terminating zero, so the block is skipped and the
    // count below has to find no box at all.
    if (*c.message) {
        const auto box = recorder.takeNext();
        ASSERT_TRUE(box.has_value());
        EXPECT_TRUE(box->text.startsWith(QString::fromLatin1(c.message))) << box->text.toStdString();
        EXPECT_EQ(box->title, kTitle);
    }
    EXPECT_EQ(recorder.uncheckedCount(), 0);
    EXPECT_TRUE(recorder.failures().isEmpty()) << recorder.failures().join(u'\n').toStdString();
    EXPECT_EQ(ui::programEnded(), c.ends);
    // The program ends with code 1 when the case says so.
    EXPECT_EQ(ended, c.ends ? 1 : -1);
}

// The first case has both files present and expects the stored one, so the stored path comes
// before the class. In NoneReadOnlyEnds the class's file is there too, but without write
// permission it is not used and the program ends.
INSTANTIATE_TEST_SUITE_P(
    Branches, ReportProgram,
    ::testing::Values(
        ProgramCase{"StoredAndThere", Stored::Present, Server::Present, true, {}, Found::Stored, "", false},
        ProgramCase{"StoredGoneClassServerThere", Stored::Missing, Server::Present, true, {}, Found::Server, "", false},
        ProgramCase{"StoredGoneServerGoneDeclined", Stored::Missing, Server::Missing, true, {QStringLiteral("No")}, Found::Nothing,
             "Unable to locate the Microsoft Access Database Engine (MSAccess.EXE)", false},
        ProgramCase{"StoredGoneBrowsed", Stored::Missing, Server::None, true, {QStringLiteral("Yes"), QStringLiteral("browse")},
             Found::Browsed, "Unable to locate the Microsoft Access Database Engine (MSAccess.EXE)", false},
        ProgramCase{"NoneReadOnlyEnds", Stored::Absent, Server::Present, false, {QStringLiteral("OK")}, Found::Nothing,
             "Unable to locate the Microsoft Access Database  -- you will not be able to produce any Reports without it. "
             "\r\n\r\nYou do not have permission to search for them.",
             true},
        ProgramCase{"NoneClassServerThere", Stored::Absent, Server::Present, true, {}, Found::Server, "", false},
        ProgramCase{"NoneDeclined", Stored::Absent, Server::None, true, {QStringLiteral("No")}, Found::Nothing,
             "Unable to locate the Microsoft Access Database  -- you will not be able to produce any Reports without it. "
             "\r\n\r\nDo you wish to locate it now?",
             false},
        ProgramCase{"NoneSearchCancelled", Stored::Absent, Server::Missing, true, {QStringLiteral("Yes"), QStringLiteral("cancel")},
             Found::Nothing, "Unable to locate the Microsoft Access Database  -- you will not be able to produce any Reports",
             false}),
    [](const ::testing::TestParamInfo<ProgramCase>& test) { return std::string(test.param.name); });
