/*
 * Turns scenario text into checked steps and runs them one by one against the program in this
 * process. Parsing looks each step word up in one table, and the first bad line keeps the whole
 * scenario from running. A run points the clock, the registry store and the reporting hooks at
 * itself, walks the steps, then takes the hooks out again. When a step opens a modal window, the
 * modal hook re-enters the step loop from inside that step, so nested loops share one position in
 * the list. The first failure stops the loops and becomes the report.
 */
#include "scenario_runner/ScenarioRunner.h"

#include "scenario_runner/Procedures.h"
#include "scenario_runner/RunnerContext.h"

#include "foundation/Configuration.h"
#include "foundation/FormBuilder.h"
#include "foundation/ReportsWorkingCopy.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/EndSignals.h"
#include "platform/ui/Forms.h"
#include "platform/ui/HeldLock.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Terminator.h"
#include "platform/ui/Timer.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTextStream>

#include <exception>
#include <utility>

namespace zefra::scenario {

namespace rt = platform::runtime;
namespace ui = platform::ui;

namespace {

// Built on first use and unchanged afterwards, so the pointers findStep hands out into it stay
// valid.
const QList<StepDef>& allSteps()
{
    static const QList<StepDef> steps = [] {
        QList<StepDef> s;
        addPromptSteps(s);
        addControlSteps(s);
        addGridSteps(s);
        addDataSteps(s);
        return s;
    }();
    return steps;
}

// Takes the first entry that matches exactly, so a name added by two parts would resolve to the
// one added earlier. The comparison heeds case; parseScenario lowers the word before it asks.
const StepDef* findStep(const QString& name)
{
    for (const StepDef& d : allSteps())
        if (name == QLatin1String(d.name))
            return &d;
    return nullptr;
}

// Empty until the terminator installed by run stores a code, which keeps an end with code 0 apart
// from no end at all.
std::optional<int> gExitCode;

// A report line stays one line: line breaks inside texts are shown as \r and \n.
QString oneLine(QString text)
{
    text.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    return text;
}

} // namespace

QStringList stepNames()
{
    QStringList names;
    for (const StepDef& d : allSteps())
        names << QString::fromLatin1(d.name);
    return names;
}

// Reads on past a bad line but keeps just the first error, with its line number counted from 1.
// Blank and comment lines split into no arguments and add no step.
Scenario parseScenario(const QString& path, const QString& text)
{
    Scenario s;
    s.path = path;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        const SplitResult split = splitLine(line);
        if (!split.error.isEmpty() || split.args.isEmpty()) {
            if (!split.error.isEmpty() && s.errorLine == 0) {
                s.errorLine = i + 1;
                s.error = split.error;
            }
            continue;
        }
        Step step;
        step.line = i + 1;
        step.source = line.trimmed();
        step.name = split.args.first().text.toLower();
        step.args = split.args.mid(1);
        // A quoted first word is not taken as a step, so "click" in quotes is reported as unknown
        // although the bare word is found.
        const StepDef* def = split.args.first().quoted ? nullptr : findStep(step.name);
        if (!def && s.errorLine == 0) {
            s.errorLine = step.line;
            s.error = QStringLiteral("unknown step \"%1\"").arg(split.args.first().text);
        } else if (def && s.errorLine == 0) {
            const int n = static_cast<int>(step.args.size());
            // A negative maxArgs lifts the upper limit. With minArgs 1 and maxArgs 2, three
            // arguments are refused here, before a step has run.
            if (n < def->minArgs || (def->maxArgs >= 0 && n > def->maxArgs)) {
                s.errorLine = step.line;
                s.error = QStringLiteral("wrong arguments; usage: %1").arg(QString::fromLatin1(def->usage));
            }
        }
        s.steps << step;
    }
    return s;
}

Scenario loadScenario(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Scenario s;
        s.path = path;
        // No line is to blame, so this stays 0 and run has to test the error text as well.
        s.errorLine = 0;
        s.error = QStringLiteral("cannot read the file: ") + f.errorString();
        return s;
    }
    return parseScenario(path, QString::fromUtf8(f.readAll()));
}

QString resultText(const QVariant& value)
{
    if (!value.isValid())
        return QString();
    // Comes before the switch because a null bool or date would otherwise be shown through its
    // type's default, such as False. A null string is let through and ends as empty text.
    if (value.isNull() && value.typeId() != QMetaType::QString)
        return QStringLiteral("Null");
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
    default: return value.toString();
    }
}

// ---- Runner -------------------------------------------------------------------------------

Runner::Runner(const Scenario& scenario) : m_scenario(scenario) {}
Runner::~Runner() = default;

// Leaves the step by exception; execute catches it and writes the report. A null seen drops the
// "seen" line, while an empty but non-null one still prints it.
void Runner::fail(const QString& expected, const QString& seen) { throw StepFailure{expected, seen}; }

QString Runner::text(const Step& step, int i) const
{
    if (i >= step.args.size())
        return QString();
    QString out = expandInstall(step.args.at(i).text, m_installDir);
    // This account's working copy of the reports database for the databases the configuration names now.
    if (out.contains(QLatin1String("$REPORTS_COPY"))) {
        namespace reg = platform::registry;
        QString reports;
        QString application;
        reg::readStringValue(reg::HKEY_LOCAL_MACHINE, gsRegistry_DatabasesKey, QStringLiteral("ReportsMdb"), &reports);
        reg::readStringValue(reg::HKEY_LOCAL_MACHINE, gsRegistry_DatabasesKey, QStringLiteral("ApplicationMdb"), &application);
        out.replace(QLatin1String("$REPORTS_COPY"), gsReportsMdb_WorkingPath(reports, application));
    }
    return out;
}

bool Runner::isWord(const Step& step, int i, const char* word) const
{
    // Quotes turn a keyword into plain text: the bare word matches in any case, the same word in
    // quotes does not.
    return i < step.args.size() && !step.args.at(i).quoted &&
           step.args.at(i).text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QString Runner::newFolder(const QString& prefix)
{
    // One counter serves all prefixes: asking for a and then b gives a1 and b2, and asking for the
    // same prefix twice gives two folders.
    const QString dir = m_work.path() + QStringLiteral("/%1%2").arg(prefix).arg(++m_folders);
    QDir().mkpath(dir);
    return dir;
}

QString Runner::messagesSoFar() const
{
    const QList<ui::PromptRecord>& records = m_recorder.records();
    if (records.isEmpty())
        return QStringLiteral("  messages so far: none\n");
    QString out = QStringLiteral("  messages so far:\n");
    // Takes the unchecked prompts to be the latest ones: with 5 records and 2 unchecked, checked
    // is 3, and the fourth and fifth get the star.
    const int checked = static_cast<int>(records.size()) - m_recorder.uncheckedCount();
    for (int i = 0; i < records.size(); ++i) {
        const ui::PromptRecord& r = records.at(i);
        QString text = r.text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n")).replace(u'\n', QStringLiteral("\\n"));
        const QString kind = r.kind == ui::PromptRecord::Kind::Input ? QStringLiteral("input box")
                                                                      : r.buttons() + u' ' + r.icon();
        // The texts go in through one arg call with several values, which fills them in a single
        // pass, so a %5 inside a message is not mistaken for a placeholder.
        out += QStringLiteral("    %1%2. \"%3\" / \"%4\" (%5)%6\n")
                   .arg(i < checked ? QStringLiteral("  ") : QStringLiteral("* "))
                   .arg(i + 1)
                   .arg(text, r.title, kind.trimmed(),
                        r.unanswered ? QStringLiteral(" UNANSWERED") : QStringLiteral(" -> ") + ui::buttonName(r.answer));
    }
    out += QStringLiteral("    (* not yet checked)\n");
    return out;
}

// Runs a step, lets the program settle, then looks at what the hooks collected meanwhile, so a
// step that did its own job still fails on an unanswered prompt or a layout fault. StepFailure and
// standard exceptions stop here and do not unwind through the modal window of an outer step.
void Runner::execute(const Step& step)
{
    const StepDef* def = findStep(step.name);
    // Steps run inside this one's windows keep their own prompt failures and idle switch.
    const QStringList outerFailures = std::exchange(m_promptFailures, {});
    const bool outerSkip = std::exchange(skipIdle, false);
    // Puts the outer values back on each way out, the early returns in the handlers included. If
    // an outer step has collected A when a window opens, the inner step starts with an empty list,
    // and the outer one finds A again for its own check.
    struct Restore {
        Runner& r;
        QStringList failures;
        bool skip;
        ~Restore()
        {
            r.m_promptFailures = failures;
            r.skipIdle = skip;
        }
    } restore{*this, outerFailures, outerSkip};
    try {
        if (!def)
            fail(QStringLiteral("a known step"), step.name);
        def->run(*this, step);
        // While a button is held, time moves only through advance: a short repeat timer must not
        // fire in the idle window.
        if (buttonHeld && !skipIdle)
            QCoreApplication::processEvents();
        else if (!skipIdle)
            ui::waitIdle();
        if (!m_promptFailures.isEmpty())
            fail(QStringLiteral("an answer queued for every prompt"), m_promptFailures.join(QStringLiteral("; ")));
        // Unlike the prompt failures, these faults are not kept per nesting level: the first step
        // to reach this check takes them, and the exchange empties the list.
        if (!m_layoutFaults.isEmpty())
            fail(QStringLiteral("every window shown whole"), std::exchange(m_layoutFaults, {}).join(QStringLiteral("; ")));
        if (!m_heldLockFaults.isEmpty())
            fail(QStringLiteral("no prompt while a transaction holds the lock"),
                 std::exchange(m_heldLockFaults, {}).join(QStringLiteral("; ")));
    } catch (const StepFailure& f) {
        if (m_failed) // a step run inside this one's window failed first: that is the report
            return;
        m_failed = true;
        m_report = QStringLiteral("FAIL %1:%2: %3\n").arg(m_scenario.path).arg(step.line).arg(step.source);
        m_report += QStringLiteral("  expected: %1\n").arg(oneLine(f.expected));
        if (!f.seen.isNull())
            m_report += QStringLiteral("  seen:     %1\n").arg(oneLine(f.seen));
        m_report += messagesSoFar();
    } catch (const std::exception& e) {
        if (m_failed)
            return;
        m_failed = true;
        m_report = QStringLiteral("FAIL %1:%2: %3\n  the step raised: %4\n")
                       .arg(m_scenario.path)
                       .arg(step.line)
                       .arg(step.source, QString::fromUtf8(e.what()));
        m_report += messagesSoFar();
    }
}

// Acts once per end of the program and waits while a modal window is open; runSteps asks again
// after each top-level step. restartProgram makes it ready for the next end.
void Runner::endProgramCleanup()
{
    // The program ends at once: its windows go without their questions being asked.
    if (!ui::programEnded() || m_endHandled || ui::modalDepth() > 0)
        return;
    m_endHandled = true;
    ui::unloadAllForms();
}

// The step loop, entered by run with null and by onModal with the window. A failure at one level
// ends the loops at the others, since they test the same flag.
void Runner::runSteps(QWidget* holder)
{
    // A step may close and delete the window, so its life is followed through QPointer; after
    // that, holder is good only for the null test.
    QPointer<QWidget> guard(holder);
    while (!m_failed && m_next < m_scenario.steps.size()) {
        if (holder && (!guard || !guard->isVisible()))
            return;
        // An ended program runs no further inside its windows; the steps go on at the top.
        if (holder && ui::programEnded())
            return;
        // The position moves on before the step runs. If step 0 opens a modal window, the nested
        // loop starts at 1; should step 2 close the window, that loop returns, step 0 finishes,
        // and the outer loop goes on at 3. Advancing afterwards would run step 0 again inside its
        // own window.
        const Step& step = m_scenario.steps.at(m_next++);
        execute(step);
        if (!holder)
            endProgramCleanup();
    }
}

RunResult Runner::run()
{
    if (m_scenario.errorLine != 0 || !m_scenario.error.isEmpty()) {
        RunResult r;
        r.report = QStringLiteral("FAIL %1:%2: %3\n").arg(m_scenario.path).arg(m_scenario.errorLine).arg(m_scenario.error);
        return r;
    }
    if (!m_work.isValid())
        return {false, QStringLiteral("FAIL %1: no temporary folder\n").arg(m_scenario.path)};

    // A frozen clock: timers fire only when a step moves time, so every run is the same.
    rt::Clock::set(QDateTime(QDate::currentDate(), QTime(QTime::currentTime().hour(), QTime::currentTime().minute())));
    // Both registry files sit in the run's temporary folder, which QTemporaryDir removes when the
    // Runner is destroyed.
    platform::registry::setStorePath(m_work.path() + QStringLiteral("/registry.reg"));
    platform::registry::setReadOnly(false);
    qputenv("CORVANTIS_USER_REGISTRY", (m_work.path() + QStringLiteral("/user.reg")).toLocal8Bit());
    gExitCode.reset();
    ui::resetProgramEnded();
    rt::gEnd_Reset();
    // An end of the program only records its code here, so the process lives on for the remaining
    // steps and exitCodeSeen can tell the code.
    ui::setTerminator([](int code) { gExitCode = code; });
    // This callback and the two after it just add to lists that execute reads once the step is
    // over; throwing here would unwind through the program's own code.
    m_recorder.setFailureCallback([this](const QString& what) { m_promptFailures << what; });
    zefra::forms::setLayoutFaultReport([this](const QString& faults) { m_layoutFaults << faults; });
    ui::setHeldLockReport([this](const QString& fault) { m_heldLockFaults << fault; });
    // Each answered box takes the activation and gives it back, as one shown on a display does.
    m_recorder.setBoxesTakeActivation(true);
    ui::setModalHook([this](QWidget* window) { onModal(window); });
    m_popupWatcher = makePopupWatcher(*this);

    runSteps(nullptr);

    // The modal hook and the popup watcher go before the forms, so a window shown while they
    // unload cannot start more steps. The terminator stays until the forms are gone, so an end
    // requested during unloading is still just recorded.
    ui::setModalHook({});
    m_popupWatcher.reset();
    ui::unloadAllForms();
    ui::waitIdle();
    data.reset();
    ui::setTerminator({});
    ui::resetProgramEnded();
    // The signals' own end, when a scenario installed the program's answer to them.
    rt::gEndSignals_Install({});
    rt::gEnd_Reset();
    // A watch or a signal a scenario set on the long jobs ends with it.
    ui::LongJob::setAfterTurn({});
    ui::LongJob::setTurnInterval(100);
    platform::registry::setStorePath(QString());
    rt::Clock::useRealTime();
    m_recorder.setFailureCallback({});
    // The hooks captured this, so they have to be emptied before runScenario destroys the Runner.
    zefra::forms::setLayoutFaultReport({});
    ui::setHeldLockReport({});
    return {!m_failed, m_report};
}

std::optional<int> exitCodeSeen() { return gExitCode; }

// Forgets the previous end, so steps run inside windows again. The log-on is only stored here and
// used by onModal when the dialog opens; nullopt also drops one left unused. The step is copied so
// that those later actions can be reported under its line.
void Runner::restartProgram(const Step& start, const std::optional<std::pair<QString, QString>>& logon)
{
    ui::resetProgramEnded();
    gExitCode.reset();
    m_endHandled = false;
    m_logon = logon;
    m_logonStep = start;
}

// Called while the step that opened the window is still running, so the window's steps run nested
// inside that step.
void Runner::onModal(QWidget* window)
{
    if (m_logon && ui::windowName(window).compare(QLatin1String("frmLogonAndPassword"), Qt::CaseInsensitive) == 0) {
        const auto [user, password] = *m_logon;
        // Cleared before the first action, so a second log-on dialog is left to the scenario's own
        // steps. The names bound above are copies and survive the reset.
        m_logon.reset();
        // The start step's own answer to the log-on dialog, reported under the start line.
        const QStringList lines{
            QStringLiteral("set frmLogonAndPassword.txtUser_Id \"%1\"").arg(user),
            QStringLiteral("set frmLogonAndPassword.txtCurrentPassword \"%1\"").arg(password),
            QStringLiteral("click frmLogonAndPassword.cmdOK"),
        };
        for (const QString& line : lines) {
            const SplitResult split = splitLine(line);
            // The copy keeps the start step's line number for reports. These steps go straight to
            // execute, so m_next does not move.
            Step step = m_logonStep;
            step.name = split.args.first().text;
            step.args = split.args.mid(1);
            step.source = m_logonStep.source + QStringLiteral(" (") + line + u')';
            execute(step);
            if (m_failed || !window->isVisible())
                break;
        }
    }
    // Returns at once if the log-on closed the window; if it is still open, the scenario's
    // following steps deal with it.
    runSteps(window);
}

// A fresh Runner for each call, so the position, the failures and the temporary folder do not
// carry over.
RunResult runScenario(const Scenario& scenario)
{
    Runner runner(scenario);
    return runner.run();
}

} // namespace zefra::scenario
