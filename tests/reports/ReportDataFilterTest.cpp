#include "reports/ReportsFixture.h"

#include "reports/IncidentCard.h"
#include "reports/NeedsReportRows.h"
#include "reports/ReportDefinitions.h"
#include "reports/RptReqFilters.h"

#include <QSet>

namespace engine = platform::engine;

// A user limited by a data filter: one whole state and one level-1 unit of another ("OLA"), or two
// persons ("Self"). What each report may list is worked out from the base tables, never from the
// condition the program builds.
class ReportDataFilter : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        const QStringList states = column(QStringLiteral("SELECT DISTINCT p_state_nwcg FROM tbl_zefra_persons ORDER BY 1"));
        ASSERT_GE(states.size(), 2);
        const QString l1 =
            column(QStringLiteral("SELECT min(p_org_level1) FROM tbl_zefra_persons WHERE p_state_nwcg = ?"), {states[1]}).value(0);
        exec("INSERT INTO tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_default, olauo_state_nwcg, olauo_org_level1, "
             "olauo_org_level2, olauo_org_level3, olauo_org_level4) VALUES "
             "('clerk', 0, ?, '(Wildcard)', '(Wildcard)', '(Wildcard)', '(Wildcard)'), "
             "('clerk', 0, ?, ?, '(Wildcard)', '(Wildcard)', '(Wildcard)')",
             {states[0], states[1], l1});
        // The first persons: students, instructors and due for review in the fixture.
        exec("INSERT INTO tbl_zefra_uac_aug_user_persons (augup_user_id, augup_person_id) "
             "SELECT 'clerk', p_person_id FROM tbl_zefra_persons ORDER BY p_person_id LIMIT 2");
        allowedOla = toSet(column(QStringLiteral("SELECT p_person_id FROM tbl_zefra_persons WHERE p_state_nwcg = ? "
                                                 "OR (p_state_nwcg = ? AND p_org_level1 = ?)"),
                                  {states[0], states[1], l1}));
        allowedSelf = toSet(column(QStringLiteral("SELECT augup_person_id FROM tbl_zefra_uac_aug_user_persons WHERE augup_user_id = 'clerk'")));
        ASSERT_LT(allowedOla.size(), column(QStringLiteral("SELECT p_person_id FROM tbl_zefra_persons")).size());
        zefra::gsUser_Id = QStringLiteral("clerk");
    }
    void TearDown() override
    {
        zefra::gsUser_Id.clear();
        ReportsFixture::TearDown();
    }
    static QSet<QString> toSet(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }

    QSet<QString> allowedOla;
    QSet<QString> allowedSelf;
};

// Every report, produced for a filtered user with no step chosen (as a report without a unit step
// is), lists exactly the persons of its rows that the user may see; a training-needs report, which
// holds to the requirement's unit, lists none the user may not see.
TEST_F(ReportDataFilter, EveryReportListsOnlyThePersonsTheFilterAllows)
{
    zefra::ReportProcessor processor(zefra::gOpenReportsForReading(install.reportsMdb), QString());
    engine::Database views = zefra::gOpenReportsForReading(install.reportsMdb);
    int shown = 0;
    int hidden = 0;
    for (const QString& filter : {QStringLiteral("OLA"), QStringLiteral("Self")}) {
        const QSet<QString>& allowed = filter == u"OLA" ? allowedOla : allowedSelf;
        for (const QString& report : zefra::gReportNames()) {
            if (report == u"rptTest" || report == u"rptIncidentQualCard" || report == u"rptTrainingScheduleList")
                continue;
            SCOPED_TRACE((filter + u' ' + report).toStdString());
            const std::optional<zefra::WhereCondition> where = zefra::gRptReq_ReportWhere(report, filter, false, {});
            if (!where) {
                // Refused to a "Self" user: a report the persons filter cannot limit.
                EXPECT_EQ(filter, QStringLiteral("Self"));
                EXPECT_FALSE(zefra::gbRptReq_IsSelfReport(report));
                continue;
            }
            ASSERT_FALSE(where->isEmpty());
            QStringList inReport;
            // Every person the report could list: its view's, or the rows made for a request without a condition.
            const engine::SqlFragment source = zefra::gsReport_RowsStatement(views, report, {}, {}, QDate::currentDate());
            engine::Recordset rs = views.openRecordset(
                engine::SqlFragment("SELECT DISTINCT p_person_id FROM ") +
                    (source.isEmpty() ? engine::SqlFragment(report) : engine::SqlFragment("(") + source + engine::SqlFragment(")")) +
                    engine::SqlFragment(" WHERE p_person_id IS NOT NULL"),
                engine::dbOpenForwardOnly);
            for (; !rs.eof(); rs.moveNext())
                inReport << rs.value(0).toString();
            rs.close();
            const QString text = produce(processor, report, where->sql.text(), where->sql.values(), nullptr, false, where->persons);
            ASSERT_FALSE(text.startsWith(u'<')) << text.toStdString();
            const bool needs = report.startsWith(u"rptTrainingNeeds");
            for (const QString& id : inReport) {
                if (!allowed.contains(id)) {
                    EXPECT_FALSE(text.contains(idText(id))) << "shown: " << id.toStdString();
                    ++hidden;
                } else if (!needs) {
                    EXPECT_TRUE(text.contains(idText(id))) << "missing: " << id.toStdString();
                    ++shown;
                }
            }
        }
    }
    // The fixture gives the filters persons to show and persons to leave out.
    EXPECT_GT(shown, 0);
    EXPECT_GT(hidden, 0);
}

// The card is filled from the application database with the same condition: only the persons the
// filter allows get a card.
TEST_F(ReportDataFilter, TheCardIsFilledWithTheAllowedPersonsOnly)
{
    engine::Database reports = engine.openDatabase(install.reportsMdb);
    for (const QString& filter : {QStringLiteral("OLA"), QStringLiteral("Self")}) {
        SCOPED_TRACE(filter.toStdString());
        const std::optional<zefra::WhereCondition> where =
            zefra::gRptReq_ReportWhere(QStringLiteral("rptIncidentQualCard"), filter, false, {});
        ASSERT_TRUE(where.has_value());
        zefra::gFillBarCodeTable(app, reports, where->sql, {});
        QStringList carded;
        engine::Recordset rs = reports.openRecordset(engine::SqlFragment("SELECT Person_Id FROM tbl_zefra_bar_code"),
                                                     engine::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext())
            carded << rs.value(0).toString();
        rs.close();
        EXPECT_EQ(toSet(carded), filter == u"OLA" ? allowedOla : allowedSelf);
    }
    reports.close();
}
