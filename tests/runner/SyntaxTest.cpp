/*
 * Pins down how scenario text is read before any step runs: splitting a line into arguments,
 * expanding the installation folder, parsing control addresses and key strings, comparing
 * captions, and turning a whole text into steps. The larger tests walk a table whose rows pair an
 * input with its expected result, and stream the input into the message so a failing row can be
 * told from the others. The tests share no state and open no window, so they can run in whatever
 * order.
 */
#include "scenario_runner/ScenarioRunner.h"
#include "scenario_runner/ScenarioSyntax.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace sc = zefra::scenario;

namespace {

// Puts the quotes back around quoted arguments, so one list comparison checks both the text and
// the quoted flag. Quotes inside the text are not escaped again: the text a "q" b comes out as "a
// "q" b".
QStringList texts(const sc::SplitResult& r)
{
    QStringList out;
    for (const sc::Arg& a : r.args)
        out << (a.quoted ? u'"' + a.text + u'"' : a.text);
    return out;
}

// A row with error set leaves args empty, which requires splitLine to give back no arguments on
// failure, not even the x it read before an unclosed quote.
struct SplitCase {
    const char* line;
    QStringList args; // quoted ones shown in quotes
    bool error = false;
};

} // namespace

TEST(ScenarioSyntax, SplitsArgumentsWithQuotesEscapesAndComments)
{
    // In the raw literals a backslash reaches splitLine as written, so \n arrives as two
    // characters and must come back as one line break, while the unknown escape \d keeps its
    // backslash. A # starts a comment only outside quotes and not inside a word: a#b stays whole.
    const SplitCase cases[] = {
        {"", {}},
        {"   # only a comment", {}},
        {"click frmX.cmdOK", {"click", "frmX.cmdOK"}},
        {"  set\tfrmX.txtA   \"two words\"  ", {"set", "frmX.txtA", "\"two words\""}},
        {R"(x "a \"q\" b")", {"x", "\"a \"q\" b\""}},
        {R"(x "back\\slash")", {"x", "\"back\\slash\""}},
        {R"(x "l1\nl2\r\tz")", {"x", "\"l1\nl2\r\tz\""}},
        {R"(x "keep \d as written")", {"x", "\"keep \\d as written\""}},
        {"x \"\"", {"x", "\"\""}},
        {"x \"# not a comment\" # a comment", {"x", "\"# not a comment\""}},
        {"x a#b", {"x", "a#b"}},
        {"x \"unclosed", {}, true},
        {"x \"a\"b", {}, true},
        {"x a\"b\"", {}, true},
    };
    for (const SplitCase& c : cases) {
        const sc::SplitResult r = sc::splitLine(QString::fromUtf8(c.line));
        EXPECT_EQ(!r.error.isEmpty(), c.error) << c.line;
        EXPECT_EQ(texts(r), c.args) << c.line;
    }
}

TEST(ScenarioSyntax, QuotedWordsKeepTheirQuoting)
{
    const sc::SplitResult r = sc::splitLine(QStringLiteral("call f null \"null\""));
    // Stops the test on a wrong count, since at(2) and at(3) below need four arguments.
    ASSERT_EQ(r.args.size(), 4);
    // The word null and the text "null" differ only in this flag, so the flag has to survive
    // splitting.
    EXPECT_FALSE(r.args.at(2).quoted);
    EXPECT_TRUE(r.args.at(3).quoted);
    EXPECT_EQ(r.args.at(3).text, QStringLiteral("null"));
}

TEST(ScenarioSyntax, ExpandsTheInstallationFolder)
{
    EXPECT_EQ(sc::expandInstall(QStringLiteral("$INSTALL/a.db"), QStringLiteral("/tmp/i1")), QStringLiteral("/tmp/i1/a.db"));
    // Every occurrence is replaced, not just the first.
    EXPECT_EQ(sc::expandInstall(QStringLiteral("x $INSTALL y $INSTALL"), QStringLiteral("/d")), QStringLiteral("x /d y /d"));
    EXPECT_EQ(sc::expandInstall(QStringLiteral("no folder"), QStringLiteral("/d")), QStringLiteral("no folder"));
}

TEST(ScenarioSyntax, ParsesControlAddresses)
{
    struct Case {
        const char* text;
        bool ok;
        const char* window;
        const char* control;
        // Stands in for an empty optional, matching value_or(-1) in the loop.
        int index; // -1: none
        const char* key;
    };
    // Only parentheses give an index. The 3 in sbMain:3 stays a key in text form, which byKey
    // later reads as a position counted from 1.
    const Case cases[] = {
        {"frmLogonAndPassword.txtUser_Id", true, "frmLogonAndPassword", "txtUser_Id", -1, ""},
        {"frmDatePanel.lblDOM(12)", true, "frmDatePanel", "lblDOM", 12, ""},
        {"frmZefra_Main.tbDB:Add", true, "frmZefra_Main", "tbDB", -1, "Add"},
        {"frmZefra_Main.sbMain:3", true, "frmZefra_Main", "sbMain", -1, "3"},
        {"frmX.tbA(2):Key With Blank", true, "frmX", "tbA", 2, "Key With Blank"},
        {"frmZefra_Main.mnuFile_Exit", true, "frmZefra_Main", "mnuFile_Exit", -1, ""},
        {"frmAbout", true, "frmAbout", "", -1, ""},
        {"frmX.", false, "", "", -1, ""},
        {"frmX.c(x)", false, "", "", -1, ""},
        {"frmX:KEY", false, "", "", -1, ""},
        {".c", false, "", "", -1, ""},
    };
    for (const Case& c : cases) {
        const std::optional<sc::ControlPath> p = sc::parseControlPath(QString::fromUtf8(c.text));
        // Rejected addresses have no fields to compare, so the loop skips them once this agreement
        // is checked.
        ASSERT_EQ(p.has_value(), c.ok) << c.text;
        if (!p)
            continue;
        EXPECT_EQ(p->window, QString::fromUtf8(c.window)) << c.text;
        EXPECT_EQ(p->control, QString::fromUtf8(c.control)) << c.text;
        EXPECT_EQ(p->index.value_or(-1), c.index) << c.text;
        EXPECT_EQ(p->key, QString::fromUtf8(c.key)) << c.text;
        // The parsed parts must rebuild the exact address, because requireControl prints text() in
        // its failure messages.
        EXPECT_EQ(p->text(), QString::fromUtf8(c.text)) << c.text;
    }
    // The name keeps its index in parentheses, the form findControl first compares with object
    // names.
    EXPECT_EQ(sc::parseControlPath(QStringLiteral("frmDatePanel.lblDOM(7)"))->controlName(), QStringLiteral("lblDOM(7)"));
}

TEST(ScenarioSyntax, MatchesCaptionsWithoutAccessKeysAndWithAnyLineBreak)
{
    EXPECT_EQ(sc::stripAccessKeys(QStringLiteral("&File")), QStringLiteral("File"));
    EXPECT_EQ(sc::stripAccessKeys(QStringLiteral("Save && E&xit")), QStringLiteral("Save & Exit"));
    // Each pair of ampersands stands for one literal ampersand, so four give two.
    EXPECT_EQ(sc::stripAccessKeys(QStringLiteral("&&&&")), QStringLiteral("&&"));
    EXPECT_TRUE(sc::sameCaption(QStringLiteral("Incident &Qualification\r\nCards"), QStringLiteral("Incident Qualification\nCards")));
    EXPECT_TRUE(sc::sameCaption(QStringLiteral("a\rb"), QStringLiteral("a\r\nb")));
    // Only access keys and the kind of line break are forgiven; letter case and trailing blanks
    // still count.
    EXPECT_FALSE(sc::sameCaption(QStringLiteral("&File"), QStringLiteral("file")));
    EXPECT_FALSE(sc::sameCaption(QStringLiteral("File "), QStringLiteral("File")));
}

TEST(ScenarioSyntax, ParsesKeyStrings)
{
    using KS = sc::KeyStroke;
    struct Case {
        const char* keys;
        // A plain character has key 0 and carries its text, which is how sendKey tells it from a
        // named key. A row with an error expects no strokes at all, even for a key name that is
        // merely left unclosed.
        QList<KS> strokes;
        bool error = false;
    };
    const Case cases[] = {
        {"ab", {KS{0, {}, "a"}, KS{0, {}, "b"}}},
        {"{Enter}", {KS{Qt::Key_Return, {}, {}}}},
        {"{esc}{Del}", {KS{Qt::Key_Escape, {}, {}}, KS{Qt::Key_Delete, {}, {}}}},
        {"{Alt+Down}", {KS{Qt::Key_Down, Qt::AltModifier, {}}}},
        {"{Shift+Tab}", {KS{Qt::Key_Tab, Qt::ShiftModifier, {}}}},
        {"{Ctrl+C}", {KS{Qt::Key_C, Qt::ControlModifier, {}}}},
        {"{Ctrl+Shift+F12}", {KS{Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier, {}}}},
        {"{PgUp}{PgDn}{Home}{End}", {KS{Qt::Key_PageUp, {}, {}}, KS{Qt::Key_PageDown, {}, {}}, KS{Qt::Key_Home, {}, {}}, KS{Qt::Key_End, {}, {}}}},
        {"{{}{}}", {KS{'{', {}, "{"}, KS{'}', {}, "}"}}},
        {"1{Tab}", {KS{0, {}, "1"}, KS{Qt::Key_Tab, {}, {}}}},
        {"{Nope}", {}, true},
        {"{Hyper+A}", {}, true},
        {"{Enter", {}, true},
    };
    for (const Case& c : cases) {
        const sc::KeysResult r = sc::parseKeys(QString::fromUtf8(c.keys));
        EXPECT_EQ(!r.error.isEmpty(), c.error) << c.keys;
        EXPECT_EQ(r.keys, c.strokes) << c.keys;
    }
}

TEST(ScenarioSyntax, ReportsUnknownStepsAndWrongArgumentsWithTheirLine)
{
    struct Case {
        const char* text;
        // Counted from 1 with blank lines included, so a bad step after two empty lines is
        // reported at 3; 0 means no error.
        int line;
        const char* error; // part of the message
    };
    const Case cases[] = {
        {"# fine\nwait-idle\n", 0, ""},
        {"wait-idle\nfly away\n", 2, "unknown step \"fly\""},
        {"\n\nexpect-beeps\n", 3, "usage: expect-beeps N"},
        {"answer Yes No\n", 1, "usage: answer"},
        {"set frmX.a \"open\n", 1, "unclosed quote"},
        {"\"click\" frmX.a\n", 1, "unknown step"},
    };
    for (const Case& c : cases) {
        const sc::Scenario s = sc::parseScenario(QStringLiteral("t.scn"), QString::fromUtf8(c.text));
        EXPECT_EQ(s.errorLine, c.line) << c.text;
        EXPECT_TRUE(s.error.contains(QString::fromUtf8(c.error))) << c.text << " -> " << s.error.toStdString();
    }
    // Covers Windows line ends, a step name in mixed case and an indented line with a trailing
    // comment. The name is stored in lower case, while source loses the indent but keeps the
    // comment.
    const sc::Scenario ok = sc::parseScenario(QStringLiteral("t.scn"), QStringLiteral("Answer yes\r\n  expect-beeps 0 # none\r\n"));
    ASSERT_EQ(ok.steps.size(), 2);
    EXPECT_EQ(ok.steps.at(0).name, QStringLiteral("answer"));
    EXPECT_EQ(ok.steps.at(1).line, 2);
    EXPECT_EQ(ok.steps.at(1).source, QStringLiteral("expect-beeps 0 # none"));
}
