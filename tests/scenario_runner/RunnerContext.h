#pragma once

#include "scenario_runner/ScenarioRunner.h"
#include "scenario_runner/ScenarioSyntax.h"

#include "platform/ui/PromptRecorder.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>
#include <optional>

class QWidget;

namespace zefra::scenario {

// A step that does not hold: what it expected and what it saw.
struct StepFailure {
    QString expected;
    QString seen;
};

class Runner;
using StepFn = void (*)(Runner& runner, const Step& step);

struct StepDef {
    const char* name;
    int minArgs;
    int maxArgs; // -1: any
    StepFn run;
    const char* usage;
};

// The step tables of the runner's parts.
void addPromptSteps(QList<StepDef>& steps);
void addControlSteps(QList<StepDef>& steps);
void addGridSteps(QList<StepDef>& steps);
void addDataSteps(QList<StepDef>& steps);

// State the data steps keep between steps (another workstation's open database).
struct DataState;

class Runner {
public:
    explicit Runner(const Scenario& scenario);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    RunResult run();

    // For the steps.
    [[noreturn]] static void fail(const QString& expected, const QString& seen = QString());
    QString text(const Step& step, int i) const; // argument i with $INSTALL expanded
    bool isWord(const Step& step, int i, const char* word) const;
    platform::ui::PromptRecorder& recorder() { return m_recorder; }
    const QString& installDir() const { return m_installDir; }
    void setInstallDir(const QString& dir) { m_installDir = dir; }
    QString workDir() const { return m_work.path(); }
    // The folder for the next fresh installation.
    QString newFolder(const QString& prefix);

    // The last call's state: running while its procedure has not returned.
    int callDepth = 0;
    std::optional<QVariant> lastResult;
    bool lastResultSet = false;
    bool skipIdle = false; // the step just run moved the clock (advance): no idle window after it
    bool buttonHeld = false; // a press holds a mouse button: steps end without the idle window
    std::shared_ptr<DataState> data; // shared: the type is complete only in DataSteps.cpp

    // The program runs again (start): its end is forgotten. With a user and password, the next
    // log-on dialog (frmLogonAndPassword) is filled with them and OK is pressed, as a person would.
    void restartProgram(const Step& start, const std::optional<std::pair<QString, QString>>& logon);

    // Runs steps while the window (a modal window or popup menu) stays open; the whole rest when null.
    void runSteps(QWidget* holder);

private:
    void execute(const Step& step);
    void onModal(QWidget* window);
    void endProgramCleanup();
    QString messagesSoFar() const;

    const Scenario& m_scenario;
    platform::ui::PromptRecorder m_recorder;
    QTemporaryDir m_work;
    QString m_installDir;
    int m_next = 0;
    bool m_failed = false;
    QString m_report;
    QStringList m_promptFailures;
    QStringList m_layoutFaults; // windows that showed cut or overlapping controls
    QStringList m_heldLockFaults; // prompts and modal windows opened while a transaction held the lock
    bool m_endHandled = false;
    int m_folders = 0;
    std::optional<std::pair<QString, QString>> m_logon;
    Step m_logonStep;
    std::unique_ptr<QObject> m_popupWatcher;
};

// Window and control lookup (ControlSteps.cpp).
QWidget* findWindow(const QString& name);
QWidget* requireWindow(const QString& name);
QObject* findControl(const ControlPath& path);   // nullptr when the window or control is missing
QObject* requireControl(const QString& address); // fails the step when missing
QString describe(const QObject* object);

// A value as the runner shows it: True/False, Null, "" for empty, dates as mm/dd/yyyy.
QString resultText(const QVariant& value);

// Popup menus (QMenu shown by exec or popup) run the following steps while they are open; the
// watcher works while it lives.
std::unique_ptr<QObject> makePopupWatcher(Runner& runner);

// The code the program ended with through the terminator, if it has ended.
std::optional<int> exitCodeSeen();

} // namespace zefra::scenario
