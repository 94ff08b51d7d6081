// What a program's reports read is its own: its own application database's rows and its own card
// run's persons, whatever other programs, on this installation or another, do at the same moment.
// The other program is a second process; this one reads through a real report process.
#include "reports/ReportsFixture.h"

#include "foundation/ReportsWorkingCopy.h"
#include "platform/ui/PromptRecorder.h"
#include "reports/IncidentCard.h"
#include "reports/ReportProgram.h"
#include "shell/frmAbout.h"
#include "support/ForkedChild.h"

#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>

namespace engine = platform::engine;
namespace reg = platform::registry;
namespace ui = platform::ui;

namespace {

class OwnReports : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        zefra::gsMSAccess_Path = qEnvironmentVariable("ZEFRA_TEST_BINARY_DIR") + QStringLiteral("/src/zefra");
        ASSERT_TRUE(QFileInfo(zefra::gsMSAccess_Path).isExecutable()) << zefra::gsMSAccess_Path.toStdString();
    }
    void TearDown() override
    {
        zefra::ReportProgram::instance().letGo();
        zefra::gsMSAccess_Path.clear();
        ReportsFixture::TearDown();
    }
    // The report as this program's report process writes it, read back as text.
    QString produced(const QString& report, const zefra::WhereCondition& where, const QString& reportsMdb = QString())
    {
        const QString pdf = dir.filePath(report + QStringLiteral(".pdf"));
        QFile::remove(pdf);
        QString message;
        if (!zefra::ReportProgram::instance().produce(report, zefra::kViewPrint, where, &message, pdf, {}, reportsMdb))
            return QStringLiteral("<refused: %1>").arg(message);
        return pdfText(pdf);
    }
    // Which of the persons the text shows, by their ids as reports print them.
    static QStringList shown(const QString& text, const QStringList& ids)
    {
        QStringList out;
        for (const QString& id : ids)
            if (text.contains(idText(id)))
                out << id;
        return out;
    }
    static engine::SqlFragment personsIn(const QStringList& ids)
    {
        QVariantList values;
        for (const QString& id : ids)
            values << id;
        return engine::SqlFragment(QStringLiteral("p_person_id IN (%1)").arg(QStringList(ids.size(), QStringLiteral("?")).join(u',')),
                                   values);
    }
};

} // namespace

// A workstation whose configuration names this installation's reports database works on another
// application database; it starts (relinking) after this program did. This program's Persons report
// and About box still read this program's persons; the other program's report reads its own.
TEST_F(OwnReports, TwoProgramsOnOneReportsDatabaseEachReportTheirOwnPersons)
{
    zefra::InstallOptions options;
    options.dir = dir.filePath(QStringLiteral("other"));
    const zefra::InstallResult other = testsupport::preparedInstallation(options);
    ASSERT_TRUE(other.ok) << other.message.toStdString();
    const QStringList otherIds{QStringLiteral("OTH000001"), QStringLiteral("OTH000002"), QStringLiteral("OTH000003")};
    {
        engine::DBEngine e;
        engine::Database db = e.openDatabase(other.applicationMdb);
        for (const QString& id : otherIds)
            db.execute(engine::SqlFragment("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, "
                                           "p_name_last_first_mi, p_state_nwcg, p_org_level1, p_org_level2, p_org_level3, "
                                           "p_org_level4) VALUES (?, 'Other', 'Person', 'Other, Person', 'ZQ123', 'R1', 'D1', "
                                           "'C1', 'S1')",
                                           {id}));
        db.close();
    }
    reg::setStorePath(other.registryPath);
    ASSERT_EQ(reg::setStringValue(reg::HKEY_LOCAL_MACHINE, zefra::gsRegistry_DatabasesKey, QStringLiteral("ReportsMdb"),
                                  install.reportsMdb),
              reg::ERROR_SUCCESS);
    reg::setStorePath(install.registryPath);
    const QStringList ownIds = column(QStringLiteral("SELECT p_person_id FROM tbl_zefra_persons ORDER BY p_person_id"));
    ASSERT_EQ(ownIds.size(), 30);

    testsupport::Pipe go(testsupport::Pipe::ToChild);
    testsupport::Pipe relinked(testsupport::Pipe::FromChild);
    const pid_t child = testsupport::startChild([&] {
        ui::PromptRecorder recorder;
        reg::setStorePath(other.registryPath);
        engine::DBEngine::instance().setSystemDB(other.workGroupMdw);
        // Its start-up's relinking step, with the reports database its configuration names.
        const QString own = zefra::gsReportsMdb_Establish(other.applicationMdb, install.reportsMdb);
        if (own.isEmpty() || !recorder.failures().isEmpty())
            return 2;
        relinked.signal();
        if (!go.wait())
            return 3;
        engine::Database reports = zefra::gOpenReportsForReading(own);
        const QString ids =
            reports.lookup(engine::SqlFragment("SELECT group_concat(p_person_id) FROM (SELECT p_person_id FROM rptPersons ORDER BY 1)"))
                .toString();
        reports.close();
        return ids == otherIds.join(u',') ? 0 : 1;
    });
    ASSERT_TRUE(relinked.wait());

    const QString text = produced(QStringLiteral("rptPersons"), {});
    EXPECT_EQ(shown(text, ownIds), ownIds) << text.toStdString();
    EXPECT_EQ(shown(text, otherIds), QStringList()) << text.toStdString();
    {
        zefra::frmAbout about;
        EXPECT_EQ(about.label(QStringLiteral("lblTotRecords(2)"))->text(), QStringLiteral("Total Persons in Database = 30"));
        EXPECT_EQ(about.label(QStringLiteral("lblReports"))->text(), QStringLiteral("Reports: ") + zefra::gsReportsMdb_Working);
    }
    go.signal();
    EXPECT_EQ(testsupport::waitChild(child), 0);
}

// Two card runs of this program and one of another program of this account on the same
// installation, filled one after the other before any is read: each card shows exactly the persons
// of its own run.
TEST_F(OwnReports, InterleavedCardRunsEachPrintExactlyTheirOwnPersons)
{
    const QStringList ids = column(QStringLiteral("SELECT p_person_id FROM tbl_zefra_persons ORDER BY p_person_id"));
    ASSERT_GE(ids.size(), 5);
    const QStringList runA{ids[0], ids[1]};
    const QStringList runB{ids[2], ids[3]};
    const QStringList runA2{ids[4]};
    const QString working = zefra::gsReportsMdb_Working;

    const std::unique_ptr<zefra::ReportsRunCopy> a = zefra::gFillBarCodeRun(app, working, personsIn(runA), {});
    testsupport::Pipe filled(testsupport::Pipe::FromChild);
    testsupport::Pipe read(testsupport::Pipe::ToChild);
    const pid_t child = testsupport::startChild([&] {
        engine::DBEngine own;
        engine::Database ownApp = own.openDatabase(install.applicationMdb);
        const std::unique_ptr<zefra::ReportsRunCopy> b = zefra::gFillBarCodeRun(ownApp, working, personsIn(runB), {});
        filled.signal();
        if (!read.wait())
            return 2;
        engine::Database card = zefra::gOpenReportsForReading(b->path());
        const QString got = card.lookup(engine::SqlFragment("SELECT group_concat(Person_Id) FROM "
                                                            "(SELECT Person_Id FROM rptIncidentQualCard ORDER BY 1)"))
                                .toString();
        card.close();
        return got == runB.join(u',') ? 0 : 1;
    });
    ASSERT_TRUE(filled.wait());
    const std::unique_ptr<zefra::ReportsRunCopy> a2 = zefra::gFillBarCodeRun(app, working, personsIn(runA2), {});

    const QString cardA = produced(QStringLiteral("rptIncidentQualCard"), {}, a->path());
    EXPECT_EQ(shown(cardA, ids), runA) << cardA.toStdString();
    const QString cardA2 = produced(QStringLiteral("rptIncidentQualCard"), {}, a2->path());
    EXPECT_EQ(shown(cardA2, ids), runA2) << cardA2.toStdString();
    read.signal();
    EXPECT_EQ(testsupport::waitChild(child), 0);
}

// Another program of this account starts (zefra --check-start) after the configured reports database
// got a new version, while this program's report process reads its copy: it makes a new copy beside
// it and opens; this program's reports go on reading the copy it started with; the next start keeps
// the new copy, and the old one stays for as long as this program uses it.
TEST_F(OwnReports, ANewVersionWhileAnotherProgramReadsItsCopy)
{
    const QStringList ids = column(QStringLiteral("SELECT p_person_id FROM tbl_zefra_persons ORDER BY p_person_id"));
    const QString before = produced(QStringLiteral("rptPersons"), {});
    ASSERT_EQ(shown(before, ids), ids) << before.toStdString();
    const QString mine = zefra::gsReportsMdb_Working;
    {
        engine::DBEngine e;
        engine::Database db = e.openDatabase(install.reportsMdb);
        db.execute(engine::SqlFragment("UPDATE tbl_zefra_version_rpts SET vr_version = 'V4.9.9'"));
        db.close();
    }
    const auto checkStart = [&] {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("CORVANTIS_REGISTRY"), install.registryPath);
        process.setProcessEnvironment(env);
        process.start(zefra::gsMSAccess_Path, {QStringLiteral("--check-start")});
        const bool finished = process.waitForFinished(60000);
        return std::pair{finished ? process.exitCode() : -1, QString::fromLocal8Bit(process.readAllStandardOutput() +
                                                                                    process.readAllStandardError())};
    };
    const auto [code, said] = checkStart();
    EXPECT_EQ(code, 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("made again: '%1' holds version 500, not 499").arg(mine))) << said.toStdString();
    const QString theirs = zefra::gsReportsMdb_WorkingPath(install.reportsMdb, install.applicationMdb);
    EXPECT_NE(theirs, mine);

    const QString after = produced(QStringLiteral("rptPersons"), {});
    EXPECT_EQ(shown(after, ids), ids) << after.toStdString();
    const auto [again, saidAgain] = checkStart();
    EXPECT_EQ(again, 0) << saidAgain.toStdString();
    EXPECT_TRUE(saidAgain.contains(QStringLiteral("Reports working copy: %1 (version V4.9.9").arg(theirs))) << saidAgain.toStdString();
    EXPECT_FALSE(saidAgain.contains(QStringLiteral("made again"))) << saidAgain.toStdString();
    EXPECT_TRUE(QFileInfo::exists(mine));
}
