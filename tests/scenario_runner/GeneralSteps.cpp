// Steps of prompts, time, calls, the program's end, files and the registry.
#include "scenario_runner/Procedures.h"
#include "scenario_runner/RunnerContext.h"

#include "platform/registry/Registry.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/Terminator.h"
#include "platform/ui/Timer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

namespace zefra::scenario {

namespace rt = platform::runtime;
namespace ui = platform::ui;
namespace reg = platform::registry;

namespace {

QString shown(const QString& text)
{
    QString out = text;
    // The backslash goes first: replaced later, it would double the backslashes the other
    // replacements put in. A text of a, a quote and a line feed comes out as "a\"\n" on one line,
    // so a failure shows breaks and tabs that would otherwise be invisible.
    out.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'"', QStringLiteral("\\\""))
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\t', QStringLiteral("\\t"));
    return u'"' + out + u'"';
}

// ---- prompts ----

void answer(Runner& r, const Step& s)
{
    const std::optional<ui::MsgResult> b = ui::buttonFromName(r.text(s, 0));
    // Runner::fail leaves the step by throwing, so the dereference below is reached only with a
    // known button.
    if (!b)
        Runner::fail(QStringLiteral("OK, Cancel, Yes, No, Retry, Abort or Ignore"), r.text(s, 0));
    r.recorder().answer(*b);
}

void answerInput(Runner& r, const Step& s) { r.recorder().answerInput(r.text(s, 0)); }
// Serves answer-font as well: the font description goes to the recorder by the same path as a file
// name.
void answerFile(Runner& r, const Step& s) { r.recorder().answerFile(r.text(s, 0)); }
void answerFileCancel(Runner& r, const Step&) { r.recorder().answerFileCancel(); }

// Checks messages in order, one per step. Without a title argument any title passes; with one, the
// title must match exactly, while the text goes through the recorder's own sameText.
void expectMessage(Runner& r, const Step& s)
{
    const QString text = r.text(s, 0);
    const std::optional<QString> title = s.args.size() > 1 ? std::optional(r.text(s, 1)) : std::nullopt;
    QString wanted = shown(text);
    if (title)
        wanted += QStringLiteral(" titled ") + shown(*title);
    const std::optional<ui::PromptRecord> m = r.recorder().takeNext();
    if (!m)
        Runner::fail(QStringLiteral("message ") + wanted, QStringLiteral("no message left unchecked"));
    // A text of "*" accepts any message text, so a step can check the title alone or simply move
    // past one message.
    const bool textOk = text == u"*" || ui::PromptRecorder::sameText(m->text, text);
    const bool titleOk = !title || m->title == *title;
    if (!textOk || !titleOk)
        Runner::fail(QStringLiteral("message ") + wanted,
                     QStringLiteral("message ") + shown(m->text) + QStringLiteral(" titled ") + shown(m->title));
}

// Fails with the text and title of each message still unchecked, so one run shows everything a
// scenario forgot to expect.
void expectNoMessage(Runner& r, const Step&)
{
    const QList<ui::PromptRecord> left = r.recorder().unchecked();
    if (left.isEmpty())
        return;
    QStringList texts;
    for (const ui::PromptRecord& m : left)
        texts << shown(m.text) + QStringLiteral(" titled ") + shown(m.title);
    Runner::fail(QStringLiteral("every message checked"), QStringLiteral("unchecked: ") + texts.join(QStringLiteral(", ")));
}

// "shown" (the default): each box takes the activation while it is answered, as a box on the
// screen does; "late": the same, the activation coming back once events run after the answer, as a
// window manager gives it back; "queued": answers touch no focus.
void promptFocus(Runner& r, const Step& s)
{
    const QString mode = r.text(s, 0);
    if (mode != u"shown" && mode != u"late" && mode != u"queued")
        Runner::fail(QStringLiteral("shown, late or queued"), mode);
    // Both settings are written on each use, so no earlier mode lingers: shown gives true and
    // false, late gives true and true, queued gives false and false.
    r.recorder().setBoxesTakeActivation(mode != u"queued");
    r.recorder().setActivationReturnsLate(mode == u"late");
}

void expectBeeps(Runner& r, const Step& s)
{
    bool ok = false;
    const int n = r.text(s, 0).toInt(&ok);
    // The number is checked before takeBeeps, so a malformed step fails without touching the
    // count.
    if (!ok)
        Runner::fail(QStringLiteral("a number of beeps"), r.text(s, 0));
    const int seen = r.recorder().takeBeeps();
    if (seen != n)
        Runner::fail(QStringLiteral("%1 beep(s)").arg(n), QStringLiteral("%1 beep(s)").arg(seen));
}

// ---- time ----

void today(Runner& r, const Step& s)
{
    const QDate day = QDate::fromString(r.text(s, 0), Qt::ISODate);
    // Without a time argument the clock is set to midnight: "today 2024-03-01" means 00:00:00 of
    // that day. A time that does not parse gives an invalid QTime, which the check below rejects.
    QTime time(0, 0);
    if (s.args.size() > 1)
        time = QTime::fromString(r.text(s, 1), QStringLiteral("HH:mm:ss"));
    if (!day.isValid() || !time.isValid())
        Runner::fail(QStringLiteral("YYYY-MM-DD [HH:MM:SS]"), r.text(s, 0) + u' ' + r.text(s, 1));
    rt::Clock::set(QDateTime(day, time));
}

void advance(Runner& r, const Step& s)
{
    bool ok = false;
    const double seconds = r.text(s, 0).toDouble(&ok);
    // Zero and fractions such as 0.25 are accepted; time cannot be moved back with this step.
    if (!ok || seconds < 0)
        Runner::fail(QStringLiteral("a number of seconds"), r.text(s, 0));
    ui::advance(seconds);
    r.skipIdle = true; // the idle window would fire a short timer early
}

void waitIdle(Runner&, const Step&) {} // every step ends with it

// ---- calls and the program ----

QVariant callArgument(Runner& r, const Step& s, int i)
{
    // The four words below become typed values; anything else is passed on as text, so 42 reaches
    // the procedure as a string and not as a number.
    if (r.isWord(s, i, "true"))
        return true;
    if (r.isWord(s, i, "false"))
        return false;
    // "null" and "empty" differ: null is a valid QVariant whose type is nullptr_t, while empty is
    // an invalid QVariant with no type at all.
    if (r.isWord(s, i, "null"))
        return QVariant(QMetaType::fromType<std::nullptr_t>());
    if (r.isWord(s, i, "empty"))
        return QVariant();
    return r.text(s, i);
}

void call(Runner& r, const Step& s)
{
    const ProcedureInfo* p = findProcedure(r.text(s, 0));
    if (!p)
        Runner::fail(QStringLiteral("a procedure the runner offers: ") + procedureNames().join(QStringLiteral(", ")),
                     r.text(s, 0));
    // Argument 0 is the procedure's name, so its own arguments start at 1 and the count checked
    // below leaves the name out.
    QVariantList args;
    for (int i = 1; i < s.args.size(); ++i)
        args << callArgument(r, s, i);
    const int n = static_cast<int>(args.size());
    // A negative maxArgs means there is no upper limit.
    if (n < p->minArgs || (p->maxArgs >= 0 && n > p->maxArgs))
        Runner::fail(QStringLiteral("call %1 %2").arg(p->name, p->arguments), QStringLiteral("%1 argument(s)").arg(n));
    // Cleared before the call, so if the procedure throws, a following expect-result cannot be met
    // by the result of an earlier call.
    r.lastResultSet = false;
    ++r.callDepth;
    // The destructor lowers the depth on a normal return and on an exception alike. Without it a
    // failed call would leave callDepth above zero, and each later expect-result would claim that
    // the call is still running.
    struct Depth {
        Runner& r;
        ~Depth() { --r.callDepth; }
    } depth{r};
    r.lastResult = p->call(args);
    r.lastResultSet = true;
}

void expectResult(Runner& r, const Step& s)
{
    // Steps can run while a call is still open in a window. This test comes first because a nested
    // call that has already returned also sets lastResultSet, and its result would then be taken
    // for that of the outer call.
    if (r.callDepth > 0)
        Runner::fail(QStringLiteral("the call to have returned"), QStringLiteral("it is still running (a window it opened is open)"));
    if (!r.lastResultSet)
        Runner::fail(QStringLiteral("a call that returned"), QStringLiteral("no call has returned"));
    const QString seen = resultText(*r.lastResult);
    if (normalizeBreaks(seen) != normalizeBreaks(r.text(s, 0)))
        Runner::fail(shown(r.text(s, 0)), shown(seen));
}

void start(Runner& r, const Step& s)
{
    // The step table allows 0 to 2 arguments, which lets a single one through; a user and a
    // password are only accepted together.
    if (s.args.size() == 1)
        Runner::fail(QStringLiteral("start [USER PASSWORD]"), QStringLiteral("a user without a password"));
    const ProgramEntry& entry = programEntry();
    if (!entry)
        Runner::fail(QStringLiteral("the program's start-up"),
                     QStringLiteral("not available: the start-up (Main) is not built yet"));
    std::optional<QString> user;
    std::optional<QString> password;
    std::optional<std::pair<QString, QString>> logon;
    if (s.args.size() >= 2) {
        user = r.text(s, 0);
        password = r.text(s, 1);
        logon = std::make_pair(*user, *password);
    }
    // The checks above come before the restart, so a wrongly written step fails without disturbing
    // the running program. The restart must precede the entry call, which then runs with the same
    // user and password, or with neither.
    r.restartProgram(s, logon);
    entry(user, password);
}

void expectExit(Runner& r, const Step& s)
{
    if (!ui::programEnded())
        Runner::fail(QStringLiteral("the program to have ended"), QStringLiteral("it is running"));
    // Without a code it is enough that the program has ended.
    if (s.args.isEmpty())
        return;
    const std::optional<int> code = exitCodeSeen();
    // The code is compared as text, so "0" matches an exit code of 0 but "00" does not. An ending
    // that left no code fails when one is asked for.
    if (!code || QString::number(*code) != r.text(s, 0))
        Runner::fail(QStringLiteral("exit code ") + r.text(s, 0),
                     code ? QStringLiteral("exit code %1").arg(*code) : QStringLiteral("no exit code"));
}

// ---- files ----

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // Opened without the Text flag, so line ends are not translated: a file with CR LF matches
    // only an expected text that has CR LF too.
    if (!f.open(QIODevice::ReadOnly))
        Runner::fail(QStringLiteral("a readable file ") + path, f.errorString());
    return f.readAll();
}

// The expected text as bytes: UTF-8, or (for a file in the old 8-bit code page) Latin-1.
bool bytesMatch(const QByteArray& content, const QString& text, bool whole)
{
    // Either form may match: "é" is accepted as the bytes C3 A9 (UTF-8) or as E9 (Latin-1).
    QList<QByteArray> forms{text.toUtf8()};
    bool latin = true;
    // Latin-1 is tried only if each character fits in it; converting others would lose them and
    // compare against altered text.
    for (QChar c : text)
        latin = latin && c.unicode() < 256;
    if (latin)
        forms << text.toLatin1();
    for (const QByteArray& f : forms)
        if (whole ? content == f : content.contains(f))
            return true;
    return false;
}

void expectFile(Runner& r, const Step& s)
{
    const QString path = r.text(s, 0);
    // True for a folder as well as for a file, so the step can check either.
    const bool exists = QFileInfo::exists(path);
    if (r.isWord(s, 1, "exists")) {
        if (!exists)
            Runner::fail(path + QStringLiteral(" exists"), QStringLiteral("absent"));
    } else if (r.isWord(s, 1, "absent")) {
        if (exists)
            Runner::fail(path + QStringLiteral(" absent"), QStringLiteral("it exists"));
    } else {
        Runner::fail(QStringLiteral("exists or absent"), r.text(s, 1));
    }
}

void makeFolder(Runner& r, const Step& s)
{
    const QString path = r.text(s, 0);
    // Makes missing parent folders too, and also succeeds when the folder is already there.
    if (!QDir().mkpath(path))
        Runner::fail(QStringLiteral("a folder at ") + path, QStringLiteral("none made"));
}

void copyFile(Runner& r, const Step& s)
{
    const QString from = r.text(s, 0);
    const QString to = r.text(s, 1);
    // QFile::copy never overwrites, so an old target has to go first. The result is ignored
    // because a missing target is normal; one that could not be removed makes the copy below fail.
    QFile::remove(to);
    if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !QFile::copy(from, to))
        Runner::fail(QStringLiteral("a copy of ") + from + QStringLiteral(" at ") + to, QStringLiteral("no copy made"));
}

void expectFileText(Runner& r, const Step& s)
{
    const QByteArray content = readFile(r.text(s, 0));
    // The whole content must match, to the last line end. The failure shows the content read as
    // UTF-8, even where the Latin-1 form was the one expected.
    if (!bytesMatch(content, r.text(s, 1), true))
        Runner::fail(shown(r.text(s, 1)), shown(QString::fromUtf8(content)));
}

void expectFileContains(Runner& r, const Step& s)
{
    const QByteArray content = readFile(r.text(s, 0));
    if (!bytesMatch(content, r.text(s, 1), false))
        Runner::fail(QStringLiteral("a file containing ") + shown(r.text(s, 1)), shown(QString::fromUtf8(content)));
}

// ---- registry ----

// The runner writes as an administrator would, even while the program sees the store read-only.
struct Writable {
    // Initialized before the constructor's body runs, so it holds the state from before the
    // switch. The destructor puts it back even when a step fails: after "registry-readonly on", a
    // "registry" step writes and the store is read-only again.
    bool was = reg::isReadOnly();
    Writable() { reg::setReadOnly(false); }
    ~Writable() { reg::setReadOnly(was); }
};

void registrySet(Runner& r, const Step& s)
{
    Writable w;
    const reg::LResult rc = reg::setStringValue(reg::HKEY_LOCAL_MACHINE, r.text(s, 0), r.text(s, 1), r.text(s, 2));
    if (rc != reg::ERROR_SUCCESS)
        Runner::fail(QStringLiteral("the value written"), QStringLiteral("error %1 %2").arg(rc).arg(reg::lastError()));
}

// Deletes the subkeys depth first and then the key itself, since a registry key that still has
// subkeys cannot be deleted with RegDeleteKey. Returns the first error met, leaving what was
// already deleted gone.
reg::LResult deleteTree(reg::HKey parent, const QString& name)
{
    reg::HKey key = 0;
    reg::LResult rc = reg::regOpenKeyEx(parent, name, 0, reg::KEY_ALL_ACCESS, &key);
    if (rc != reg::ERROR_SUCCESS)
        return rc;
    for (;;) {
        QString sub;
        std::uint32_t len = 256;
        // Index 0 is asked for each time because the deleted subkey drops out of the list. With
        // subkeys A and B, the first pass removes A, the second finds B at 0, and the third finds
        // nothing and ends the loop; a rising index would skip B.
        if (reg::regEnumKeyEx(key, 0, &sub, &len) != reg::ERROR_SUCCESS)
            break;
        rc = deleteTree(key, sub);
        // Giving up here also keeps the loop finite: a subkey that cannot be deleted would be
        // found at index 0 again and again.
        if (rc != reg::ERROR_SUCCESS) {
            reg::regCloseKey(key);
            return rc;
        }
    }
    reg::regCloseKey(key);
    return reg::regDeleteKey(parent, name);
}

void registryDelete(Runner& r, const Step& s)
{
    Writable w;
    reg::LResult rc = reg::ERROR_SUCCESS;
    // With a name only that value is deleted and the key stays; without one the key goes with
    // everything under it.
    if (s.args.size() > 1) {
        reg::HKey key = 0;
        rc = reg::regOpenKeyEx(reg::HKEY_LOCAL_MACHINE, r.text(s, 0), 0, reg::KEY_ALL_ACCESS, &key);
        if (rc == reg::ERROR_SUCCESS) {
            rc = reg::regDeleteValue(key, r.text(s, 1));
            reg::regCloseKey(key);
        }
    } else {
        rc = deleteTree(reg::HKEY_LOCAL_MACHINE, r.text(s, 0));
    }
    // Something already absent counts as deleted, so a scenario can clear a key without knowing
    // whether it exists.
    if (rc != reg::ERROR_SUCCESS && rc != reg::ERROR_FILE_NOT_FOUND)
        Runner::fail(QStringLiteral("the key or value deleted"), QStringLiteral("error %1 %2").arg(rc).arg(reg::lastError()));
}

void registryReadOnly(Runner& r, const Step& s)
{
    const std::optional<bool> on = parseBool(r.text(s, 0));
    if (!on)
        Runner::fail(QStringLiteral("on or off"), r.text(s, 0));
    // Set without the Writable guard, because this state must outlast the step; it is the one the
    // guard restores after the runner's own writes.
    reg::setReadOnly(*on);
}

void expectRegistry(Runner& r, const Step& s)
{
    QString value;
    const reg::LResult rc = reg::readStringValue(reg::HKEY_LOCAL_MACHINE, r.text(s, 0), r.text(s, 1), &value);
    QString seen = value;
    // An absent value is expected by writing "<absent>", and an error code reads as "<error N>",
    // so both can be compared like ordinary text. An existing empty value reads as "" and is
    // therefore told apart from an absent one.
    if (rc == reg::ERROR_FILE_NOT_FOUND)
        seen = QStringLiteral("<absent>");
    else if (rc != reg::ERROR_SUCCESS)
        seen = QStringLiteral("<error %1>").arg(rc);
    if (seen != r.text(s, 2))
        Runner::fail(shown(r.text(s, 2)), seen == u"<absent>" ? seen : shown(seen));
}

} // namespace

// Registers the steps of all the groups above, not just the prompts. Each entry gives the step's
// word, its least and greatest number of arguments (-1 for no limit, as with call), its handler
// and its usage text. Handlers read arguments by index, so the limits here must stay in line with
// what they read.
void addPromptSteps(QList<StepDef>& steps)
{
    steps << StepDef{"answer", 1, 1, answer, "answer OK|Cancel|Yes|No|Retry|Abort|Ignore"}
          << StepDef{"answer-input", 1, 1, answerInput, "answer-input \"TEXT\""}
          << StepDef{"answer-file", 1, 1, answerFile, "answer-file \"PATH\""}
          << StepDef{"answer-file-cancel", 0, 0, answerFileCancel, "answer-file-cancel"}
          << StepDef{"answer-font", 1, 1, answerFile, "answer-font \"NAME[,SIZE][,bold][,italic][,regular]\""}
          << StepDef{"expect-message", 1, 2, expectMessage, "expect-message \"TEXT\" [\"TITLE\"]"}
          << StepDef{"expect-no-message", 0, 0, expectNoMessage, "expect-no-message"}
          << StepDef{"expect-beeps", 1, 1, expectBeeps, "expect-beeps N"}
          << StepDef{"prompt-focus", 1, 1, promptFocus, "prompt-focus shown|late|queued"}
          << StepDef{"today", 1, 2, today, "today YYYY-MM-DD [HH:MM:SS]"}
          << StepDef{"advance", 1, 1, advance, "advance SECONDS"}
          << StepDef{"wait-idle", 0, 0, waitIdle, "wait-idle"}
          << StepDef{"call", 1, -1, call, "call NAME [ARG...]"}
          << StepDef{"expect-result", 1, 1, expectResult, "expect-result \"VALUE\""}
          << StepDef{"start", 0, 2, start, "start [USER PASSWORD]"}
          << StepDef{"expect-exit", 0, 1, expectExit, "expect-exit [CODE]"}
          << StepDef{"make-folder", 1, 1, makeFolder, "make-folder \"PATH\""}
          << StepDef{"copy-file", 2, 2, copyFile, "copy-file \"FROM\" \"TO\""}
          << StepDef{"expect-file", 2, 2, expectFile, "expect-file \"PATH\" exists|absent"}
          << StepDef{"expect-file-text", 2, 2, expectFileText, "expect-file-text \"PATH\" \"TEXT\""}
          << StepDef{"expect-file-contains", 2, 2, expectFileContains, "expect-file-contains \"PATH\" \"TEXT\""}
          << StepDef{"registry", 3, 3, registrySet, "registry \"KEY\" NAME VALUE"}
          << StepDef{"registry-delete", 1, 2, registryDelete, "registry-delete \"KEY\" [NAME]"}
          << StepDef{"registry-readonly", 1, 1, registryReadOnly, "registry-readonly on|off"}
          << StepDef{"expect-registry", 3, 3, expectRegistry, "expect-registry \"KEY\" NAME \"VALUE\""};
}

} // namespace zefra::scenario
