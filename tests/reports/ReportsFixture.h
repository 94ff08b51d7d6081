/*
 * Prepares a demo installation in a temporary directory, points the process-wide settings at it
 * and adds a few rows, so that a derived test can have a report written to PDF and compare its
 * text with the tables. SetUp works in a fixed order: installation, registry store, database
 * paths, working copy, relinking, and then the connection through which the rows are added. exec
 * and column use that connection, while produce sends a request to a ReportProcessor and reads
 * back the file it wrote. The store path and the path globals outlive the test object, so TearDown
 * resets them.
 */
#pragma once

#include <gtest/gtest.h>

#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "foundation/ReportsWorkingCopy.h"
#include "foundation/VersionCheck.h"
#include "platform/engine/Engine.h"
#include "platform/registry/Registry.h"
#include "reports/ReportMode.h"
#include "support/PdfText.h"
#include "support/PreparedInstallation.h"

#include <QTemporaryDir>

// A small demo installation (30 persons) with a few rows added so that every report has something
// to show and something to leave out; `app` reads its application database as the truth.
class ReportsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        zefra::InstallOptions options;
        options.dir = dir.filePath(QStringLiteral("inst"));
        options.demo = true;
        options.persons = 30;
        install = testsupport::preparedInstallation(options);
        ASSERT_TRUE(install.ok) << install.message.toStdString();
        platform::registry::setStorePath(install.registryPath);
        zefra::gsReportsMdb = install.reportsMdb;
        zefra::gsApplicationMdb = install.applicationMdb;
        // The reports read this account's copy, as after the start's relinking step.
        platform::engine::DBEngine::instance().setSystemDB(install.workGroupMdw);
        // Relinking takes the path this call returns, so the copy has to be made first; both calls
        // name the same application database that app opens below.
        zefra::gsReportsMdb_Working = zefra::gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb);
        zefra::gRelinkReportTables(install.applicationMdb, zefra::gsReportsMdb_Working);
        // Opened from the fixture's own engine object, not from DBEngine::instance(), which was
        // given the workgroup file above.
        app = engine.openDatabase(install.applicationMdb);
        // Two students on the first scheduled course; a review due; a fitness expiring soon.
        exec("INSERT INTO tbl_zefra_persons_training (ptra_person_id, ptra_course_code, ptra_course_risk_type, "
             "ptra_planned_date, ptra_course_location) "
             "SELECT p.p_person_id, s.ts_course_code, s.ts_risk_type, s.ts_start_date, s.ts_facility_name "
             "FROM (SELECT p_person_id FROM tbl_zefra_persons ORDER BY p_person_id LIMIT 2) p, "
             "(SELECT * FROM tbl_zefra_training_scheduled ORDER BY ts_start_date, ts_course_code LIMIT 1) s");
        // Two persons on the instructor roster, one qualified to teach the first course.
        exec("INSERT OR IGNORE INTO tbl_zefra_persons_instructors (pi_person_id, pi_last_name, pi_first_name, "
             "pi_name_last_first_mi, pi_instructor) SELECT p_person_id, p_last_name, p_first_name, p_name_last_first_mi, -1 "
             "FROM tbl_zefra_persons ORDER BY p_person_id LIMIT 2");
        // The subquery c holds one course, so min() folds the join to a single row: the lowest
        // person id, which is also the first of the two ids picked for the roster.
        exec("INSERT INTO tbl_zefra_persons_instructor_qualifications (piq_person_id, piq_course_qualified_to_teach, "
             "piq_course_risk_type, piq_expiration_date) SELECT min(p_person_id), c.course_code, c.risk_type, date('now', '+1 year') "
             "FROM tbl_zefra_persons, (SELECT * FROM tbl_zefra_courses ORDER BY 1, 2 LIMIT 1) c");
        exec("UPDATE tbl_zefra_persons SET p_review_date = date('now', '-1 day') WHERE p_person_id IN "
             "(SELECT p_person_id FROM tbl_zefra_persons ORDER BY p_person_id LIMIT 3)");
        // Taken from the other end of the id order than the review dates above, so with 30 persons
        // nobody is in both groups. Dates relative to now keep the rows due or expiring whenever
        // the test runs.
        exec("UPDATE tbl_zefra_persons SET p_fitness_expiration_date = date('now', '+10 days') WHERE p_person_id IN "
             "(SELECT p_person_id FROM tbl_zefra_persons ORDER BY p_person_id DESC LIMIT 2)");
    }
    void TearDown() override
    {
        app.close();
        // These settings belong to the process: left as they are, the next test would start with
        // paths into a directory that is removed with this fixture.
        platform::registry::setStorePath(QString());
        zefra::gsReportsMdb.clear();
        zefra::gsReportsMdb_Working.clear();
        zefra::gsApplicationMdb.clear();
    }
    void exec(const char* sql, const QVariantList& values = {})
    {
        app.execute(platform::engine::SqlFragment(sql, values));
    }
    // Gives the first column of each row as text, in the order the query yields; a caller that
    // compares lists needs an ORDER BY in sql. No rows give an empty list.
    QStringList column(const QString& sql, const QVariantList& values = {})
    {
        QStringList out;
        platform::engine::Recordset rs =
            app.openRecordset(platform::engine::SqlFragment(sql, values), platform::engine::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(0).toString();
        rs.close();
        return out;
    }
    // Puts hyphens after the third and the fifth character: "123456789" becomes "123-45-6789".
    static QString idText(const QString& id) { return id.left(3) + u'-' + id.mid(3, 2) + u'-' + id.mid(5); }
    // The report as the report process writes it, read back as text.
    QString produce(zefra::ReportProcessor& processor, const QString& report, const QString& where,
                    const QVariantList& values, QVariantMap* answer = nullptr, bool typed = false,
                    const platform::engine::SqlFragment& persons = {})
    {
        const QString pdf = dir.filePath(report + QStringLiteral(".pdf"));
        // The file is named after the report, so a second call for the same report would otherwise
        // find the first call's PDF and could take its text for the new one.
        QFile::remove(pdf);
        const QVariantMap a = processor.handle({{QStringLiteral("cmd"), QStringLiteral("open")},
                                                {QStringLiteral("report"), report},
                                                {QStringLiteral("where"), where},
                                                {QStringLiteral("values"), values},
                                                {QStringLiteral("persons"), persons.text()},
                                                {QStringLiteral("personsValues"), persons.values()},
                                                {QStringLiteral("typed"), typed},
                                                {QStringLiteral("pdf"), pdf}});
        if (answer)
            *answer = a;
        // An answer without "ok" counts as a refusal too. The refusal comes back as text, so a
        // failed comparison shows the processor's message instead of an empty string.
        return a.value(QStringLiteral("ok")).toBool() ? pdfText(pdf)
                                                      : QStringLiteral("<refused: %1>").arg(a.value(QStringLiteral("message")).toString());
    }

    // Declared first and so destroyed last: the directory goes only after app and engine are gone.
    QTemporaryDir dir;
    zefra::InstallResult install;
    platform::engine::DBEngine engine;
    platform::engine::Database app;
};
