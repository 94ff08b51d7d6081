#include "scenario_runner/Procedures.h"

#include "support/PdfText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

// The report written last into FOLDER under the name pattern (rptPersons_*.pdf), read with
// pdftotext: "True" when every TEXT is in it and every "!TEXT" is not; otherwise what differs.
ZEFRA_SCENARIO_PROCEDURE(test_PdfContains, "FOLDER PATTERN TEXT...", [](const QVariantList& a) {
    const QDir folder(zefra::scenario::argText(a, 0));
    const QFileInfoList files = folder.entryInfoList({zefra::scenario::argText(a, 1)}, QDir::Files, QDir::Time);
    if (files.isEmpty())
        return QVariant(QStringLiteral("no file %1 in %2").arg(zefra::scenario::argText(a, 1), folder.path()));
    const QString text = pdfText(files.front().absoluteFilePath());
    QStringList wrong;
    for (int i = 2; i < a.size(); ++i) {
        const QString want = zefra::scenario::argText(a, i);
        const bool absent = want.startsWith(u'!');
        if (text.contains(absent ? want.mid(1) : want) == absent)
            wrong << (absent ? QStringLiteral("present: ") + want.mid(1) : QStringLiteral("missing: ") + want);
    }
    if (wrong.isEmpty())
        return QVariant(QStringLiteral("True"));
    return QVariant(wrong.join(QStringLiteral("; ")) + QStringLiteral(" in ") + files.front().fileName() + QStringLiteral(":\n") + text);
}, 3);

// How many files FOLDER holds under the name pattern.
ZEFRA_SCENARIO_PROCEDURE(test_FileCount, "FOLDER PATTERN", [](const QVariantList& a) {
    return QVariant(QString::number(QDir(zefra::scenario::argText(a, 0)).entryList({zefra::scenario::argText(a, 1)}, QDir::Files).size()));
}, 2, 2);

// A report program that starts and never listens: a shell script at PATH that only sleeps.
ZEFRA_SCENARIO_PROCEDURE(test_WriteSilentProgram, "PATH", [](const QVariantList& a) {
    QFile script(zefra::scenario::argText(a, 0));
    if (!script.open(QIODevice::WriteOnly))
        return QVariant(script.errorString());
    script.write("#!/bin/sh\nexec sleep 60\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QVariant(QStringLiteral("True"));
}, 1, 1);

namespace {
QElapsedTimer gScenarioStopwatch;
} // namespace

// Real time, which the frozen clock of the scenario does not stop: START starts the watch; a number
// of seconds answers "True" when less than that has passed since, else the milliseconds passed.
ZEFRA_SCENARIO_PROCEDURE(test_Stopwatch, "START|SECONDS", [](const QVariantList& a) {
    const QString arg = zefra::scenario::argText(a, 0);
    if (arg == u"START") {
        gScenarioStopwatch.start();
        return QVariant(QStringLiteral("True"));
    }
    const qint64 passed = gScenarioStopwatch.elapsed();
    return QVariant(passed < arg.toLongLong() * 1000 ? QStringLiteral("True") : QString::number(passed));
}, 1, 1);
