#include "scenario_runner/Procedures.h"

#include "reports/ReportProgram.h"
#include "support/PdfText.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>

#include <memory>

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

// "True" when the report program shows the preview of its last report (raised to the front).
ZEFRA_SCENARIO_PROCEDURE(test_ReportPreviewShown, "", [](const QVariantList&) {
    return QVariant(zefra::ReportProgram::instance().showPreview() ? QStringLiteral("True") : QStringLiteral("False"));
}, 0, 0);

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

// In the middle of the next report run of WINDOW (once its progress bar prgReport shows the first
// pages drawn, before the last), what a person does then, once: "close" the window (its close box,
// as Alt+F4) or "cancel" (its Cancel button). It arrives as their input does, between two progress
// reports. "True" once armed.
ZEFRA_SCENARIO_PROCEDURE(test_DuringReportRun, "WINDOW close|cancel", [](const QVariantList& a) {
    const QString name = zefra::scenario::argText(a, 0);
    const QString action = zefra::scenario::argText(a, 1);
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            window = w;
    auto* bar = window ? window->findChild<QProgressBar*>(QStringLiteral("prgReport")) : nullptr;
    auto* cancel = window ? window->findChild<QPushButton*>(QStringLiteral("cmdCancelReport")) : nullptr;
    if (!bar || !cancel)
        return QVariant(QStringLiteral("no window %1 with prgReport and cmdCancelReport").arg(name));
    if (action != u"close" && action != u"cancel")
        return QVariant(QStringLiteral("close or cancel, not %1").arg(action));
    auto armed = std::make_shared<QMetaObject::Connection>();
    *armed = QObject::connect(bar, &QProgressBar::valueChanged, window, [armed, bar, window, cancel, action](int value) {
        if (value <= 0 || value >= bar->maximum() || !bar->text().endsWith(u"pages"))
            return;
        QObject::disconnect(*armed);
        if (action == u"close")
            QMetaObject::invokeMethod(window, [window] { window->close(); }, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(cancel, [cancel] { cancel->click(); }, Qt::QueuedConnection);
    });
    return QVariant(QStringLiteral("True"));
}, 2, 2);
