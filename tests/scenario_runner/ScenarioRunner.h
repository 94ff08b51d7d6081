#pragma once

#include "scenario_runner/ScenarioSyntax.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The scenario runner: reads a scenario file (one step a line) and runs its steps against the
// program in this process, offscreen, answering prompts from its queue and running steps inside
// modal windows and popup menus through their seams.
namespace zefra::scenario {

struct Step {
    int line = 0;
    QString source;  // the line as written, for reports
    QString name;    // the step word, lower case
    QList<Arg> args; // the arguments after the step word
};

struct Scenario {
    QString path;
    QList<Step> steps;
    int errorLine = 0; // a line that could not be read (0: none)
    QString error;
};

Scenario parseScenario(const QString& path, const QString& text);
Scenario loadScenario(const QString& path);

struct RunResult {
    bool passed = false;
    QString report; // what failed and the messages so far; empty when passed
};

// Runs one scenario in this process. The runner owns the program-wide test state while it runs
// (prompt recorder, modal hook, terminator, frozen clock, registry store) and restores it after.
RunResult runScenario(const Scenario& scenario);

// The step words the runner knows, for the usage text and the docs test.
QStringList stepNames();

} // namespace zefra::scenario
