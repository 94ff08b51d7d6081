/*
 * Tests the ROSS export and the deletion of persons against an installation prepared in a
 * temporary folder for each test. The fixture opens its database, adds five positions and offers
 * helpers that insert persons and qualification records, stream a document into memory and pass it
 * to xmllint. The export tests go from the qualifying rule through layout, encoding and
 * replacement of the file to person ids and file names. A second fixture builds on the first,
 * adding four persons and an audit file that already has a line, so that the deletion tests can
 * compare database and audit file after success, failure and a kill. The time is passed in as a
 * constant, which keeps expiry results independent of the day of the run.
 */
#include <gtest/gtest.h>

#include "exchange/RossDelete.h"
#include "exchange/RossExport.h"
#include "exchange/RossReferenceWriter.h"
#include "foundation/Globals.h"
#include "foundation/Installation.h"
#include "foundation/Permissions.h"
#include "platform/engine/Engine.h"
#include "support/GroupMember.h"
#include "support/PreparedInstallation.h"
#include "support/QtPrinters.h"
#include "support/WaitForFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

using namespace zefra::exchange;
namespace eng = platform::engine;

namespace {

// Expiry is judged against this moment: a record ending 2026-06-15 or earlier has expired, and the
// helpers' default of 2027-01-01 is still good.
const QDateTime kNow(QDate(2026, 6, 15), QTime(10, 30));

// An installation without demo rows; each test adds the positions and persons it is about.
class Ross : public ::testing::Test {
protected:
    // The positions cover the fitness requirements A, M, L and N and one without any. An empty
    // requirement is stored as NULL, not as an empty string.
    void SetUp() override
    {
        zefra::InstallOptions options;
        options.dir = dir.filePath(QStringLiteral("inst"));
        const zefra::InstallResult made = testsupport::preparedInstallation(options);
        ASSERT_TRUE(made.ok) << made.message.toStdString();
        db = eng::DBEngine::instance().openDatabase(made.applicationMdb);
        for (const auto& [code, req] : {std::pair{"ENGB", "A"}, {"FFT2", "M"}, {"DIVS", "L"}, {"DISP", "N"}, {"NONE", ""}})
            sql("INSERT INTO tbl_zefra_jobs_skills (job_code, job_risk_type, job_title, job_fitness_requirement) "
                "VALUES (?, 'WF', ?, ?)",
                {QString::fromLatin1(code), QString::fromLatin1(code) + QStringLiteral(" title"),
                 *req ? QVariant(QString::fromLatin1(req)) : QVariant()});
    }
    void TearDown() override { db.close(); }

    // Values are bound to the question marks, so names with quotes or other special characters
    // need no escaping in the tests.
    void sql(const QString& text, const QVariantList& values = {}) { db.execute(eng::SqlFragment(text, values)); }
    qint64 count(const QString& text, const QVariantList& values = {})
    {
        return db.lookup(eng::SqlFragment(text, values)).toLongLong();
    }
    // State and org levels 2 to 4 are fixed; level 1 can be chosen because the deletion tests
    // select by it. Left out, fitness, its date and the middle initial are stored as NULL.
    void person(const QString& id, const QString& last, const QString& first, const QVariant& fitness = {},
                const QVariant& fitnessExpires = {}, const QVariant& mi = {}, const QString& level1 = QStringLiteral("L1"))
    {
        sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_middle_initial, p_state_nwcg, "
            "p_org_level1, p_org_level2, p_org_level3, p_org_level4, p_fitness_level, p_fitness_expiration_date) "
            "VALUES (?, ?, ?, ?, 'CO', ?, 'L2', 'L3', 'L4', ?, ?)",
            {id, last, first, mi, level1, fitness, fitnessExpires});
    }
    // With the defaults the record has not expired at kNow, so whether it qualifies depends on the
    // person's fitness and the position's requirement.
    void qual(const QString& id, const QString& job, const QString& type = QStringLiteral("JOB"),
              const QVariant& expires = QDate(2027, 1, 1), const QVariant& level = {}, const QString& preferred = "1")
    {
        sql("INSERT INTO tbl_zefra_persons_quals (pq_person_id, pq_qual_type, pq_qual_code, pq_qual_risk_type, "
            "pq_effective_date, pq_expiration_date, pq_qualification_level, pq_preferrred_position) "
            "VALUES (?, ?, ?, 'WF', '2020-01-01', ?, ?, ?)",
            {id, type, job, expires, level, preferred});
    }
    // Sets no level boxes, so the tests that use these options get records of any qualification
    // level.
    RossExportOptions options(bool partial = false)
    {
        RossExportOptions o;
        o.dispatchOrg = QStringLiteral("CODC");
        o.providingOrg = QStringLiteral("COBLM");
        o.partial = partial;
        o.interfaceVersion = 5;
        o.letters = gsRoss_DefaultLetters();
        return o;
    }
    // The document as the writer streams it, and its text read back from windows-1252.
    struct Document {
        QByteArray bytes;
        QString xml;
        qint64 rows = 0;
        qint64 certifications = 0;
    };
    // Streams into a buffer instead of a file. The raw bytes are kept beside the decoded text
    // because only the bytes show how a character was encoded.
    Document document(const QStringList& ids, const RossExportOptions& o)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const RossWritten written = gRoss_WriteDocument(db, ids, o, kNow, buffer);
        QStringDecoder decoder("windows-1252");
        const QString xml = decoder(buffer.data());
        return {buffer.data(), xml, written.rows, written.certifications};
    }
    // The document as the file holds it, checked by xmllint; `xpath` results come back as UTF-8.
    QString writeAndCheck(const Document& doc, const QString& name = QStringLiteral("out.xml"))
    {
        const QString path = dir.filePath(name);
        gRoss_WriteFile(path, doc.bytes);
        QProcess lint;
        // Without a validating option xmllint checks that the document is well formed and does not
        // need the DTD it names. The program has to be installed, or these tests fail.
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
        EXPECT_TRUE(lint.waitForFinished(60000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
        return path;
    }
    QString xpath(const QString& path, const QString& expression)
    {
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, path});
        EXPECT_TRUE(lint.waitForFinished(60000));
        QString out = QString::fromUtf8(lint.readAllStandardOutput());
        // Removes one closing line break, so the result is the same whether or not xmllint adds
        // one.
        if (out.endsWith(u'\n'))
            out.chop(1);
        return out;
    }

    // Declared before the database, so it is destroyed after it and the folder outlasts the
    // connection.
    QTemporaryDir dir;
    eng::Database db;
};

// Gives each case a person with a single record and asks two functions about it: the count of
// qualifying records and the list of persons must agree on 0 or 1.
TEST_F(Ross, QualifyingRuleOfFitnessTypeAndExpiry)
{
    const QDate today = kNow.date();
    struct Case {
        const char* what;
        QVariant fitness, fitnessExpires;
        const char* job;
        const char* type;
        QVariant expires;
        qint64 qualifies;
    } cases[] = {
        {"no fitness recorded counts fittest", {}, {}, "ENGB", "JOB", QDate(2027, 1, 1), 1},
        {"A with its date passed ranks 0: not for A", "A", QDate(2026, 1, 1), "ENGB", "JOB", QDate(2027, 1, 1), 0},
        {"A with its date passed ranks 0: for N", "A", QDate(2026, 1, 1), "DISP", "JOB", QDate(2027, 1, 1), 1},
        {"fitness expiring today has passed", "A", today, "DIVS", "JOB", QDate(2027, 1, 1), 0},
        {"M is not enough for A", "M", {}, "ENGB", "JOB", QDate(2027, 1, 1), 0},
        {"M is enough for L", "M", {}, "DIVS", "JOB", QDate(2027, 1, 1), 1},
        {"a position without requirement never qualifies", "A", {}, "NONE", "JOB", QDate(2027, 1, 1), 0},
        {"a trainee record qualifies like a qualified one", "A", {}, "ENGB", "TRN", QDate(2027, 1, 1), 1},
        {"a record expiring today has expired", "A", {}, "ENGB", "JOB", today, 0},
        {"an expired record", "A", {}, "ENGB", "JOB", QDate(2026, 6, 14), 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Pads the counter to two digits, which makes ids of nine characters: 100000001, 100000002
        // and so on.
        const QString id = QStringLiteral("1000000%1").arg(++n, 2, 10, QLatin1Char('0'));
        person(id, QStringLiteral("Last"), QStringLiteral("First"), c.fitness, c.fitnessExpires);
        qual(id, QString::fromLatin1(c.job), QString::fromLatin1(c.type), c.expires);
        const QStringList ids{id};
        EXPECT_EQ(gRoss_CountQualifying(db, &ids, {}, kNow), c.qualifies) << c.what;
        // The list is narrowed by an SQL condition instead of an id list; otherwise the qualifying
        // persons of earlier cases would be counted again.
        EXPECT_EQ(gRoss_PersonList(db, eng::SqlFragment(" AND p_person_id = ?", {id}), kNow).size(), c.qualifies) << c.what;
    }
}

// Without a tick, or with all four, there is no limit and the record without a level counts as
// well, giving 3. As soon as a limit applies that record drops out: the first three boxes find one
// record, the last box finds the other.
TEST_F(Ross, LevelBoxesLimitTheRecordsOnlyWhenOneToThreeAreTicked)
{
    person("111111111", "Ames", "Ann");
    qual("111111111", "ENGB", "JOB", QDate(2027, 1, 1), "National");
    qual("111111111", "DIVS", "JOB", QDate(2027, 1, 1), "Agency");
    qual("111111111", "DISP", "JOB", QDate(2027, 1, 1), {});
    const QStringList ids{"111111111"};
    struct Case {
        RossLevels levels;
        qint64 records;
    } cases[] = {
        {{false, false, false, false}, 3},
        {{true, true, true, true}, 3},
        {{true, true, true, false}, 1},
        {{false, false, false, true}, 1},
        {{false, true, true, false}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gRoss_CountQualifying(db, &ids, c.levels, kNow), c.records);
}

// Persons are entered out of order, and Zorn has two qualifying records, so the test shows both
// the sorting by name and the single entry per person. Baker's fitness N falls short of the A that
// ENGB asks for.
TEST_F(Ross, PersonListHasEachQualifyingPersonOnceByName)
{
    person("222222222", "Zorn", "Zed");
    person("111111111", "Ames", "Ann", {}, {}, "Q");
    person("333333333", "Baker", "Bo", "N");
    qual("222222222", "ENGB");
    qual("222222222", "DIVS");
    qual("111111111", "DISP");
    qual("333333333", "ENGB"); // not fit enough
    const QList<RossPerson> list = gRoss_PersonList(db, {}, kNow);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name, "Ames,Ann Q");
    // The blank before the middle initial stays even when there is none.
    EXPECT_EQ(list[1].name, "Zorn,Zed ");
    EXPECT_EQ(list[1].personId, "222222222");
}

// Compares the document line by line, with tabs, once without and once with the partial mark.
TEST_F(Ross, DocumentLayoutAndElementRules)
{
    // The middle initial is a blank, which counts as absent, so no MIDDLE_INIT line is expected
    // below.
    person("123456789", "Ames", "Ann", "A", QDate(2027, 3, 7), " ");
    sql("UPDATE tbl_zefra_persons SET p_primary_jet_port = NULL, p_employment_status = NULL, p_sex = 'F', "
        "p_weight = 150, p_electronic_address = 'ann@x.org' WHERE p_person_id = '123456789'");
    // The preferred positions 2, 1 and 3 differ from the order of entry, so DIVS has to come
    // first, then ENGB, then DISP.
    qual("123456789", "ENGB", "JOB", QDate(2027, 2, 3), {}, "2");
    qual("123456789", "DIVS", "TRN", QDate(2028, 4, 5), {}, "1");
    qual("123456789", "DISP", "JOB", QDate(2029, 6, 7), {}, "3");
    // Covers the blanks around a number, which are trimmed, two numbers of one type, which are
    // both written, and FAX, which is left out.
    for (const auto& [type, number] : {std::pair{"WORK", " 555-1 "}, {"WORK", "555-2"}, {"FAX", "555-3"}, {"HOME", "555-4"}})
        sql("INSERT INTO tbl_zefra_persons_phone_numbers VALUES ('123456789', ?, ?)",
            {QString::fromLatin1(type), QString::fromLatin1(number)});
    person("987654321", "Baker", "Bo", {}, {}, "B");

    for (const bool partial : {false, true}) {
        const Document doc = document({"123456789", "987654321"}, options(partial));
        EXPECT_EQ(doc.rows, 1); // Bo has no qualifying record
        EXPECT_EQ(doc.certifications, 3);
        // The document ends with a line break, so the last piece of the split is an empty string;
        // the check of the last three lines counts on it.
        const QStringList lines = doc.xml.split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.value(0), "<?xml version=\"1.0\" encoding=\"windows-1252\"?>");
        EXPECT_EQ(lines.value(1), "<!DOCTYPE Zefra2ROSS PUBLIC \"SYSTEM\" \"zefra.dtd\" [");
        EXPECT_EQ(lines.value(2), "]>");
        EXPECT_EQ(lines.value(3), "<ROWSET>");
        EXPECT_EQ(lines.value(4), "<INTFACE_VERSION>5</INTFACE_VERSION>");
        EXPECT_EQ(lines.value(5), "\t<ROW num=\"1\">");
        const QString letters = gsRoss_DefaultLetters();
        QStringList person{QStringLiteral("\t\t<PERSON_ID>") + gsRoss_EncodePersonId("123456789", letters) +
                               QStringLiteral("</PERSON_ID>"),
                           "\t\t<LAST_NAME>Ames</LAST_NAME>",
                           "\t\t<FIRST_NAME>Ann</FIRST_NAME>",
                           "\t\t<RECORD_SOURCE>Zefra</RECORD_SOURCE>",
                           "\t\t<NWCG>COBLM</NWCG>",
                           "\t\t<SEX>F</SEX>",
                           "\t\t<WEIGHT>150</WEIGHT>",
                           "\t\t<ELECTRONIC_ADDRESS>ann@x.org</ELECTRONIC_ADDRESS>",
                           "\t\t<FITNESS_LEVEL>A</FITNESS_LEVEL>",
                           "\t\t<FITNESS_EXPIRATION>03/07/2027</FITNESS_EXPIRATION>",
                           "\t\t<IMPORTING_UNIT_CODE>CODC</IMPORTING_UNIT_CODE>",
                           "\t\t<WORK_PHONE>555-1</WORK_PHONE>",
                           "\t\t<WORK_PHONE>555-2</WORK_PHONE>",
                           "\t\t<HOME_PHONE>555-4</HOME_PHONE>"};
        // Adds a line before the certifications, which is why the positions below are computed
        // from person.size().
        if (partial)
            person << "\t\t<PARTIAL_EXPORT>1</PARTIAL_EXPORT>";
        EXPECT_EQ(lines.mid(6, person.size()), person);
        // The certifications in the order of the preferred position.
        const QStringList first{"\t\t<CERTIFICATION>", "\t\t\t<CERTIFICATION_CODE>DIVS</CERTIFICATION_CODE>",
                                "\t\t\t<CERTIFICATION_TYPE>TRN</CERTIFICATION_TYPE>",
                                "\t\t\t<EXPIRATION>04/05/2028</EXPIRATION>", "\t\t</CERTIFICATION>"};
        EXPECT_EQ(lines.mid(6 + person.size(), 5), first);
        // A certification takes five lines. The second starts at offset 5 after the person's lines
        // with its code at 6, and the third has its code at 11.
        EXPECT_EQ(lines.value(6 + person.size() + 6), "\t\t\t<CERTIFICATION_CODE>ENGB</CERTIFICATION_CODE>");
        EXPECT_EQ(lines.value(6 + person.size() + 11), "\t\t\t<CERTIFICATION_CODE>DISP</CERTIFICATION_CODE>");
        EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"\t</ROW>", "</ROWSET>", ""}));
        writeAndCheck(doc);
    }
}

// Changes one column of the same person per case and looks only at the element that column
// controls. Earlier changes stay in place, which does no harm because the other elements are not
// examined.
TEST_F(Ross, OptionalElementsByTheirConditions)
{
    struct Case {
        const char* what;
        const char* column;
        QVariant value;
        const char* element; // the line expected, or nullptr for none of that element
        const char* name;
    } cases[] = {
        {"a three-letter jet port as stored", "p_primary_jet_port", "DEN", "\t\t<JET_PORT>DEN</JET_PORT>", "JET_PORT"},
        {"a two-letter jet port", "p_primary_jet_port", "DE", nullptr, "JET_PORT"},
        {"a four-letter jet port", "p_primary_jet_port", "DENV", nullptr, "JET_PORT"},
        {"no fitness date: the empty element", "p_fitness_expiration_date", {}, "\t\t<FITNESS_EXPIRATION/>", "FITNESS_EXPIRATION"},
        {"employment status in upper case", "p_employment_status", "Seasonal",
         "\t\t<EMPLOYMENT_STATUS>SEASONAL</EMPLOYMENT_STATUS>", "EMPLOYMENT_STATUS"},
        {"a middle initial with an empty first name", "p_middle_initial", "Q", "\t\t<MIDDLE_INIT>Q</MIDDLE_INIT>", "MIDDLE_INIT"},
    };
    sql("INSERT INTO tbl_zefra_jet_ports (jet_port_abbrev) VALUES ('DEN'), ('DE'), ('DENV')");
    sql("INSERT INTO tbl_zefra_employment_statuses (employment_status_abbrev) VALUES ('Seasonal')");
    // The empty first name is for the last case: a middle initial must be written even then.
    person("111111111", "Ames", "");
    qual("111111111", "DISP");
    for (const Case& c : cases) {
        // A column name cannot be bound as a parameter, so it is put into the text; the value is
        // bound.
        sql(QStringLiteral("UPDATE tbl_zefra_persons SET %1 = ?").arg(QLatin1String(c.column)), {c.value});
        const QStringList lines = document({"111111111"}, options()).xml.split(QStringLiteral("\r\n"));
        // Matches start tags and empty elements but not end tags, which begin with "</". An
        // element on its own line is therefore found once.
        const QStringList found = lines.filter(QStringLiteral("<") + QLatin1String(c.name));
        if (c.element)
            EXPECT_EQ(found, QStringList{QString::fromLatin1(c.element)}) << c.what;
        else
            EXPECT_TRUE(found.isEmpty()) << c.what;
    }
}

// Checks the raw bytes first and then lets xmllint read the file back, which shows that the
// escaped and substituted forms stand for the original names.
TEST_F(Ross, NamesAreEscapedAndEncodedInWindows1252)
{
    // ñ is in windows-1252, Ł is not: it goes out as a character reference.
    person("111111111", QString::fromUtf8("Muñoz & <Sons>"), QString::fromUtf8("Łucja"));
    qual("111111111", "DISP");
    RossExportOptions o = options();
    // The organisation code comes from the options and not from the database, and needs the same
    // escaping.
    o.providingOrg = QStringLiteral("A&B");
    const Document doc = document({"111111111"}, o);
    const QByteArray& bytes = doc.bytes;
    // The n with tilde is the single byte 0xF1 in windows-1252; in UTF-8 it would take two.
    EXPECT_TRUE(bytes.contains("<LAST_NAME>Mu\xF1oz &amp; &lt;Sons&gt;</LAST_NAME>"));
    EXPECT_TRUE(bytes.contains("<FIRST_NAME>&#321;ucja</FIRST_NAME>"));
    EXPECT_TRUE(bytes.contains("<NWCG>A&amp;B</NWCG>"));
    const QString path = writeAndCheck(doc);
    EXPECT_EQ(xpath(path, "string(//ROW[1]/LAST_NAME)"), QString::fromUtf8("Muñoz & <Sons>"));
    EXPECT_EQ(xpath(path, "string(//ROW[1]/FIRST_NAME)"), QString::fromUtf8("Łucja"));
    // Plain text files get a question mark instead.
    EXPECT_EQ(gRoss_EncodeCp1252(QString::fromUtf8("Łucja Muñoz €"), false), QByteArray("?ucja Mu\xF1oz \x80"));
}

// A person without a qualifying record gets no ROW, and the document stays well formed with its
// version element alone.
TEST_F(Ross, NoQualifyingRecordGivesHeadAndRowsetOnly)
{
    person("111111111", "Ames", "Ann");
    const Document doc = document({"111111111"}, options());
    EXPECT_EQ(doc.rows, 0);
    EXPECT_TRUE(doc.xml.endsWith(QStringLiteral("<INTFACE_VERSION>5</INTFACE_VERSION>\r\n</ROWSET>\r\n")));
    writeAndCheck(doc);
}

TEST_F(Ross, StreamedDocumentMatchesTheReferenceWriterByteForByte)
{
    // Enough persons that the text goes to the device in several pieces, with characters outside
    // windows-1252 (one of them a surrogate pair) all through it.
    sql("INSERT OR IGNORE INTO tbl_zefra_phone_number_types (phone_number_type) VALUES ('HOME'), ('WORK'), ('PAGER'), "
        "('FAX')");
    sql(QString::fromUtf8(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
        "INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_middle_initial, p_state_nwcg, "
        "p_org_level1, p_org_level2, p_org_level3, p_org_level4, p_fitness_level, p_fitness_expiration_date, p_sex, "
        "p_weight, p_electronic_address) SELECT printf('%09d', i), CASE i % 3 WHEN 0 THEN 'Muñoz & <Sons>' WHEN 1 "
        "THEN 'Ł' || i ELSE 'O''Brien' || char(10) || 'x' END, CASE WHEN i % 7 = 0 THEN 'Anne 😀' ELSE 'Łucja' END, "
        "CASE WHEN i % 2 = 0 THEN 'Q' END, 'CO', 'L1', 'L2', 'L3', 'L4', CASE WHEN i % 5 = 0 THEN 'A' END, "
        "CASE WHEN i % 4 = 0 THEN '2027-03-07' END, 'F', i % 200, 'a' || i || '@x.org' FROM n"));
    // Gives all 1500 persons a DISP record and every third one a DIVS record too, 2000 in all.
    // DIVS has the lower preferred position, so it must come first although it is inserted later.
    sql("INSERT INTO tbl_zefra_persons_quals (pq_person_id, pq_qual_type, pq_qual_code, pq_qual_risk_type, "
        "pq_effective_date, pq_expiration_date, pq_qualification_level, pq_preferrred_position) "
        "SELECT p_person_id, 'JOB', 'DISP', 'WF', '2020-01-01', '2027-01-01', NULL, '2' FROM tbl_zefra_persons "
        "UNION ALL SELECT p_person_id, 'TRN', 'DIVS', 'WF', '2020-01-01', '2028-05-06', NULL, '1' "
        "FROM tbl_zefra_persons WHERE CAST(p_person_id AS INTEGER) % 3 = 0");
    // Leaves out a different third of the numbers depending on the person, so the sets of phone
    // elements vary. FAX and the mixed-case Home must be passed over by both writers, and the
    // blanks around the numbers trimmed.
    sql("INSERT INTO tbl_zefra_persons_phone_numbers SELECT p_person_id, t.type, ' 555-' || p_person_id || '-' || t.k "
        "|| ' ' FROM tbl_zefra_persons, (SELECT 'WORK' AS type, 1 AS k UNION ALL SELECT 'FAX', 2 UNION ALL SELECT "
        "'HOME', 3 UNION ALL SELECT 'Home', 4 UNION ALL SELECT 'PAGER', 5 UNION ALL SELECT 'WORK', 6) AS t "
        "WHERE (CAST(p_person_id AS INTEGER) + t.k) % 3 <> 0");
    // Records named by an id in another case than the person's own.
    person("AB1234567", "Case", "Carl");
    // One record carries the id in lower case and the other in upper case; both writers have to
    // put them in the same ROW.
    qual("ab1234567", "DISP");
    qual("AB1234567", "DIVS", "TRN", QDate(2027, 1, 1), {}, "0");
    QStringList ids;
    for (const RossPerson& p : gRoss_PersonList(db, {}, kNow))
        ids << p.personId;
    ids << "999999999"; // nobody

    for (const bool partial : {false, true}) {
        RossExportOptions o = options(partial);
        o.providingOrg = QStringLiteral("A&B");
        const Document streamed = document(ids, o);
        const reference::RossReferenceDocument old = reference::gRossReference_Document(db, ids, o, kNow);
        // Requires more than 262144 bytes, so the comparison covers a document of real size and
        // not a short or empty one.
        EXPECT_GT(streamed.bytes.size(), 1 << 18);
        EXPECT_EQ(streamed.rows, old.rows);
        EXPECT_EQ(streamed.certifications, old.certifications);
        // Compared as a truth value, so a mismatch does not print two documents of this size.
        EXPECT_TRUE(streamed.bytes == reference::gRossReference_Encode(old.xml, true)) << "partial " << partial;
        // The file the screens write is the same document.
        const QString path = dir.filePath(QStringLiteral("whole.xml"));
        // Writes to the same path in both rounds, so the second run also replaces a file that is
        // already there.
        gRoss_WriteDocumentFile(path, db, ids, o, kNow);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == streamed.bytes);
    }
    // Plain text the same way, character by character.
    const QString mixed = QString::fromUtf8("Łucja Muñoz € \x7F\xC2\x81 😀 ") + QChar(0xD800) + u'x';
    // The text mixes a delete character, U+0081, a surrogate pair and a high surrogate without its
    // partner, and both encoders have to treat them alike in XML and in plain text.
    for (const bool xml : {false, true})
        EXPECT_EQ(gRoss_EncodeCp1252(mixed, xml), reference::gRossReference_Encode(mixed, xml)) << xml;
}

// Follows one path through failures and successes: a refused export leaves the earlier content, a
// finished one replaces all of it.
TEST_F(Ross, DocumentFileIsReplacedWholeOrNotAtAll)
{
    person("111111111", "Ames", "Ann");
    person("222222222", "Baker", "Bo");
    qual("111111111", "DISP");
    const QString path = dir.filePath(QStringLiteral("ross.xml"));
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier file");
    earlier.close();
    // Reads the file afresh on each call, so a check sees what is on disk at that point.
    const auto content = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };

    // A letter table that would send ids half encoded stops before the file is touched.
    RossExportOptions bad = options();
    // Ten letters, but A stands twice, so two digits would share a letter and the id could not be
    // read back.
    bad.letters = QStringLiteral("AABCDEFGHI");
    EXPECT_THROW(gRoss_WriteDocumentFile(path, db, {"111111111"}, bad, kNow), eng::RaisedError);
    EXPECT_EQ(content(), "earlier file");
    // A folder that is not there: the error, and no file.
    EXPECT_THROW(gRoss_WriteDocumentFile(dir.filePath(QStringLiteral("none/ross.xml")), db, {"111111111"}, options(), kNow),
                 eng::RaisedError);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none/ross.xml"))));

    RossWritten written = gRoss_WriteDocumentFile(path, db, {"111111111", "222222222"}, options(), kNow);
    // Two persons are asked for, but Baker has no record, so one ROW with one certification is
    // written.
    EXPECT_EQ(written.rows, 1);
    EXPECT_EQ(written.certifications, 1);
    EXPECT_TRUE(content().startsWith("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"));
    EXPECT_TRUE(content().endsWith("\t</ROW>\r\n</ROWSET>\r\n"));
    // Nobody with a record: the head and the ROWSET alone replace the file.
    written = gRoss_WriteDocumentFile(path, db, {"222222222"}, options(), kNow);
    EXPECT_EQ(written.rows, 0);
    EXPECT_EQ(written.certifications, 0);
    EXPECT_FALSE(content().contains("<ROW num"));
    EXPECT_TRUE(content().endsWith("</ROWSET>\r\n"));
}

// The largest signed 16-bit number is 32767; 33000 rows show that neither the counter nor the num
// attribute stops there or turns negative.
TEST_F(Ross, RowNumbersGoPastSixteenBits)
{
    sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 33000) "
        "INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1, "
        "p_org_level2, p_org_level3, p_org_level4) SELECT printf('%09d', i), 'Last' || i, 'First', 'CO', 'A', 'B', "
        "'C', 'D' FROM n");
    sql("INSERT INTO tbl_zefra_persons_quals (pq_person_id, pq_qual_type, pq_qual_code, pq_qual_risk_type, "
        "pq_effective_date, pq_expiration_date) SELECT p_person_id, 'JOB', 'DISP', 'WF', '2020-01-01', '2027-01-01' "
        "FROM tbl_zefra_persons");
    QStringList ids;
    for (const RossPerson& p : gRoss_PersonList(db, {}, kNow))
        ids << p.personId;
    // Fatal, since with fewer persons the number under test would not be reached.
    ASSERT_EQ(ids.size(), 33000);
    const Document doc = document(ids, options());
    EXPECT_EQ(doc.rows, 33000);
    EXPECT_TRUE(doc.xml.contains(QStringLiteral("\t<ROW num=\"33000\">\r\n")));
    writeAndCheck(doc);
}

// Covers the encoding of ids, the rule for a letter table and where the table comes from.
TEST_F(Ross, PersonIdLetters)
{
    const QString letters = QStringLiteral("ABCDEFGHIJ");
    struct Case {
        const char* id;
        const char* encoded;
    } cases[] = {
        {"012345678", "ABCDEFGHI"}, {"123-45-6789", "BCDEFGHIJ"}, {"12A456789", "BCEFGHIJ"}, {"", ""}, {"XYZ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gsRoss_EncodePersonId(QString::fromLatin1(c.id), letters), QString::fromLatin1(c.encoded)) << c.id;

    EXPECT_TRUE(gbRoss_LettersValid(gsRoss_DefaultLetters()));
    // The tables fail in turn for a repeated letter, nine letters, eleven letters, a digit, and
    // lower case.
    for (const char* bad : {"ABCDEFGHIA", "ABCDEFGHI", "ABCDEFGHIJK", "ABCDEFGHI1", "abcdefghij"})
        EXPECT_FALSE(gbRoss_LettersValid(QString::fromLatin1(bad))) << bad;

    // The installation's own table wins; a broken one stops the export instead of sending bad ids.
    EXPECT_EQ(gsRoss_PersonIdLetters(db), gsRoss_DefaultLetters());
    sql("INSERT INTO tbl_zefra_parameters (PT_Key, PT_Value) VALUES (?, 'qwertyuiop')", {kRossLettersKey});
    // The stored value is in lower case and comes back in upper case, the form the check accepts.
    EXPECT_EQ(gsRoss_PersonIdLetters(db), "QWERTYUIOP");
    sql("UPDATE tbl_zefra_parameters SET PT_Value = 'QQERTYUIOP' WHERE PT_Key = ?", {kRossLettersKey});
    EXPECT_THROW(gsRoss_PersonIdLetters(db), eng::RaisedError);
    RossExportOptions o = options();
    o.letters = QStringLiteral("QQERTYUIOP");
    // The export checks its table even when there is nobody to export.
    EXPECT_THROW(document({}, o), eng::RaisedError);
}

// Despite the wording of the listing, ids of 8 and of 10 characters are both reported and one of 9
// is not. Ames has two records but is listed once, and Dunn's id of 7 is left out for want of a
// qualifying record.
TEST_F(Ross, ShortIdsListedOncePerPerson)
{
    person("12345678", "Ames", "Ann");
    qual("12345678", "DISP");
    qual("12345678", "DIVS");
    person("1234567890", "Baker", "Bo");
    qual("1234567890", "DISP");
    person("123456789", "Cole", "Cy");
    qual("123456789", "DISP");
    person("1234567", "Dunn", "Di"); // no qualifying record
    const QList<RossShortId> found =
        gRoss_ShortIds(db, {"12345678", "1234567890", "123456789", "1234567"}, {}, kNow);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(gsRoss_ShortIdListing(found),
              "Listing of ROSS Export Data with ID's less than 9 Characters\r\n \r\n \r\n      Name and ID Number\r\n \r\n"
              "Ames, Ann\t12345678\r\nBaker, Bo\t1234567890\r\n");
    // Only the persons handed over count.
    EXPECT_EQ(gRoss_ShortIds(db, {"123456789"}, {}, kNow).size(), 0);
    // The singular text starts with the number; the plural one has a blank before it.
    EXPECT_TRUE(gsRoss_ShortIdMessage(1).startsWith(QStringLiteral("1 Record was found with an ID less than 9")));
    EXPECT_TRUE(gsRoss_ShortIdMessage(3).startsWith(QStringLiteral(" 3 Records were found with ID's less than 9")));
}

// Checks the default name, the path of the listing and the rules for a name typed by the user.
// None of this touches the disk.
TEST_F(Ross, FileNamesAndTheirChecks)
{
    EXPECT_EQ(gsRoss_DefaultFileName("ABC", "XYZ", QDate(2005, 3, 7)), "zefra_ABC_03-07-2005_XYZ.xml");
    // The extension is replaced whatever its case, so .xml and .XML both become .TXT.
    EXPECT_EQ(gsRoss_ListingPath("/d/zefra_ABC.xml"), "/d/zefra_ABC.TXT");
    EXPECT_EQ(gsRoss_ListingPath("/d/zefra_ABC.XML"), "/d/zefra_ABC.TXT");
    // An accepted name may still carry a notice, as when .XML is appended; a refused one carries a
    // message. An extension already there keeps its spelling, so export.Xml stays as typed.
    struct Case {
        const char* chosen;
        bool accepted;
        const char* path;
        const char* says; // the refusal or the notice
    } cases[] = {
        {"", false, "", "Please enter an Export File Name."},
        {"/a/b.xml", false, "", "Please enter a more descriptive Export File Name (format of 8.3 i.e., xxxxxxxx.yyy)."},
        {"/d/my_zefra.mdb.xml", false, "", "Please do not use 'ZEFRA.MDB' as your export file name"},
        {"/d/export.txt", false, "", "Either No extension or a .XML extension is needed for your file name."},
        {"/d/export.Xml", true, "/d/export.Xml", ""},
        {"/d/export_file", true, "/d/export_file.XML", "A .XML extension will be appended to your file name."},
        // A dot in a folder is no extension.
        {"/home/first.last/ross v1.2/export_file", true, "/home/first.last/ross v1.2/export_file.XML",
         "A .XML extension will be appended to your file name."},
        {"/home/first.last/export.XML", true, "/home/first.last/export.XML", ""},
        {"/home/first.last/export.txt", false, "", "Either No extension or a .XML extension is needed for your file name."},
        {"/home/first.last/", false, "", "Please enter an Export File Name."},
    };
    for (const Case& c : cases) {
        const RossPathCheck check = gRoss_CheckPath(QString::fromLatin1(c.chosen));
        EXPECT_EQ(check.accepted, c.accepted) << c.chosen;
        if (c.accepted) {
            // Path and notice must match exactly, so an accepted name without a remark also proves
            // the notice empty. A refusal is compared by its beginning only.
            EXPECT_EQ(check.path, c.path);
            EXPECT_EQ(check.notice, c.says);
        } else {
            EXPECT_TRUE(check.message.startsWith(QString::fromLatin1(c.says))) << check.message.toStdString();
        }
    }
}

// ---- deletion ----

TEST_F(Ross, AuditLineLayout)
{
    // Month, day and hour are below ten or past noon, so the stamp shows that leading zeros are
    // dropped from them and that a 12-hour clock is used: 14:05:09 becomes 2:05:09 PM.
    const QDateTime when(QDate(2026, 3, 7), QTime(14, 5, 9));
    const QString stamp = QStringLiteral("  Date Deleted = 3/7/2026 2:05:09 PM  Deleted By = admin");
    // Names are trimmed, while a missing middle initial leaves its place empty with the blanks
    // around it, so the labels stay.
    EXPECT_EQ(gsDeleteLog_Line(" Ames ", {}, " Ann ", when, "admin"),
              QStringLiteral("Last Name: Ames  MI =    First Name = Ann") + stamp);
    EXPECT_EQ(gsDeleteLog_Line("Ames", "Q", "Ann", when, "admin"), QStringLiteral("Last Name: Ames  MI = Q  First Name = Ann") + stamp);
    // Blanks around the folder are removed before the file name is joined to it.
    EXPECT_EQ(gsDeleteLog_Path(" /data/zefra "), "/data/zefra/ZefraDeletes.txt");
}

// Adds two persons at level L1, one at OTHER and one whose level 1 is literally a star, so that a
// text condition can be told from a wildcard. One person has a qualification record, to show that
// dependent rows follow.
class RossDeletion : public Ross {
protected:
    void SetUp() override
    {
        Ross::SetUp();
        person("111111111", "Ames", "Ann", {}, {}, "Q", "L1");
        person("222222222", QString::fromUtf8("Muñoz"), "Bo", {}, {}, {}, "L1");
        person("333333333", "Cole", "Cy", {}, {}, {}, "OTHER");
        person("444444444", "Dunn", "Di", {}, {}, {}, "*");
        qual("111111111", "DISP");
        audit = dir.filePath(QStringLiteral("ZefraDeletes.txt"));
        QFile f(audit);
        f.open(QIODevice::WriteOnly);
        // Gives the audit file content beforehand, so a test can tell appending from overwriting
        // and can see that nothing was added.
        f.write("earlier line\r\n");
    }
    QByteArray auditText()
    {
        QFile f(audit);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Lists the ids still in the database in sorted order, so a test can compare them with a fixed
    // list.
    QStringList remaining()
    {
        QStringList ids;
        eng::Recordset rs = db.openRecordset(eng::SqlFragment("SELECT p_person_id FROM tbl_zefra_persons ORDER BY 1"),
                                             eng::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext())
            ids << rs.value(0).toString();
        return ids;
    }
    // Leaves levels 2 to 4 at the wildcard, so a choice differs in state and level 1 alone.
    zefra::OrgUnitChoice unit(const QString& state, const QString& level1)
    {
        return {state, {level1, QStringLiteral("(Wildcard)"), QStringLiteral("(Wildcard)"), QStringLiteral("(Wildcard)")}};
    }
    QString audit;
};

TEST_F(RossDeletion, ChosenPersonsAuditedThenDeletedWithTheirRows)
{
    // The third id belongs to nobody; it is passed over without an error and not counted.
    const DeleteOutcome done =
        gDelete_Persons(db, gsPersonIds_In("p_person_id", {"111111111", "222222222", "999999999"}), audit, "admin", kNow);
    EXPECT_EQ(done.deleted, 2);
    EXPECT_EQ(remaining(), (QStringList{"333333333", "444444444"}));
    // The deleted person's qualification record is gone too.
    EXPECT_EQ(count("SELECT count(*) FROM tbl_zefra_persons_quals"), 0);
    const QList<QByteArray> lines = auditText().split('\n');
    ASSERT_EQ(lines.size(), 4); // the earlier line, two new ones, the empty rest
    EXPECT_EQ(lines[0], "earlier line\r");
    EXPECT_TRUE(lines[1].startsWith("Last Name: Ames  MI = Q  First Name = Ann  Date Deleted = 6/15/2026"));
    // The audit file is written in windows-1252, so the n with tilde is the one byte 0xF1.
    EXPECT_TRUE(lines[2].startsWith("Last Name: Mu\xF1oz  MI =    First Name = Bo  Date Deleted = "));
    EXPECT_TRUE(lines[2].endsWith("  Deleted By = admin\r"));
}

// The cases run in order on the same four persons. The first removes the person whose level is a
// star; the other three must match nobody, although their text would widen the condition if it
// became part of the SQL or a pattern.
TEST_F(RossDeletion, UnitConditionIsBoundAndTypedTextNeverWidensIt)
{
    struct Case {
        const char* what;
        zefra::OrgUnitChoice unit;
        qint64 deleted;
    } cases[] = {
        {"a star typed at a level is a star, not any value", unit("CO", "*"), 1},
        {"a quote is a character", unit("CO", "L1' OR '1'='1"), 0},
        {"a pattern typed is text", unit("CO", "L%"), 0},
        {"another state", unit("NM", "(Wildcard)"), 0},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, because earlier cases may have removed somebody.
        const QStringList before = remaining();
        const DeleteOutcome done = gDelete_Persons(db, gsDelete_UnitWhere(c.unit, {}), audit, "admin", kNow);
        EXPECT_EQ(done.deleted, c.deleted) << c.what;
        EXPECT_EQ(remaining().size(), before.size() - c.deleted) << c.what;
    }
    EXPECT_EQ(remaining(), (QStringList{"111111111", "222222222", "333333333"}));
    // "(Wildcard)" at every level and "*" as the state: everybody.
    EXPECT_EQ(gDelete_Persons(db, gsDelete_UnitWhere(unit("*", "(Wildcard)"), {}), audit, "admin", kNow).deleted, 3);
    // One person from the first case and three from the last; the cases that matched nobody added
    // no line.
    EXPECT_EQ(auditText().count("Last Name: "), 4);
}

// The unit chosen covers everybody, but the clause made from the user's own organisation rows
// narrows it to level L1, so two of the four persons go.
TEST_F(RossDeletion, UsersDataFilterLimitsAGroupDeletion)
{
    // This is global state that the filter depends on. It is cleared at the end of the test so
    // that later tests in the same process do not run as this user.
    zefra::gsUser_Id = QStringLiteral("clerk");
    sql("INSERT INTO tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_state_nwcg, olauo_org_level1, olauo_org_level2, "
        "olauo_org_level3, olauo_org_level4) VALUES ('clerk', 'CO', 'L1', '(Wildcard)', '(Wildcard)', '(Wildcard)')");
    zefra::AGO_DataFilter filter;
    // Names the columns the clause should test; gAGO_DataFilter_OLA then leaves the finished
    // condition in sClause, which is passed to gsDelete_UnitWhere.
    filter.sCol_State_nwcg = "p_state_nwcg";
    filter.sCol_Org_Level1 = "p_org_level1";
    filter.sCol_Org_Level2 = "p_org_level2";
    filter.sCol_Org_Level3 = "p_org_level3";
    filter.sCol_Org_Level4 = "p_org_level4";
    zefra::gAGO_DataFilter_OLA(filter);
    const DeleteOutcome done = gDelete_Persons(db, gsDelete_UnitWhere(unit("*", "(Wildcard)"), filter.sClause), audit,
                                               "clerk", kNow);
    EXPECT_EQ(done.deleted, 2);
    EXPECT_EQ(remaining(), (QStringList{"333333333", "444444444"}));
    zefra::gsUser_Id.clear();
}

// A folder cannot be opened as a file for writing, so the audit fails, and the deletion has to
// fail with it.
TEST_F(RossDeletion, NothingDeletedWhenTheAuditCannotBeWritten)
{
    const QString folderInstead = dir.filePath(QStringLiteral("folder"));
    QDir().mkpath(folderInstead);
    EXPECT_THROW(gDelete_Persons(db, gsPersonIds_In("p_person_id", {"111111111"}), folderInstead, "admin", kNow),
                 eng::RaisedError);
    EXPECT_EQ(remaining().size(), 4);
}

TEST_F(RossDeletion, AFailedDeleteLeavesNoAuditLinesBehind)
{
    // The trigger refuses the second of the two persons, so the failure can come after the first
    // has already been removed inside the transaction.
    sql("CREATE TRIGGER refuse BEFORE DELETE ON tbl_zefra_persons WHEN old.p_person_id = '222222222' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(gDelete_Persons(db, gsPersonIds_In("p_person_id", {"111111111", "222222222"}), audit, "admin", kNow),
                 eng::RaisedError);
    EXPECT_EQ(remaining().size(), 4);
    // Ann's qualification record is back as well, so the rollback covers the dependent rows and
    // not just the persons.
    EXPECT_EQ(count("SELECT count(*) FROM tbl_zefra_persons_quals"), 1);
    EXPECT_EQ(auditText(), "earlier line\r\n");
}

// A workstation killed while its deletion runs: the database rolls back, and the audit file names
// nobody, because the lines are written only after the commit.
TEST_F(RossDeletion, AKilledDeletionLeavesNoAuditLines)
{
    // The trigger counts the product of four copies of 200 rows, 1.6 billion combinations for each
    // person deleted, which leaves time to kill the child in the middle.
    sql("CREATE TABLE slow_n (i INTEGER)");
    sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) INSERT INTO slow_n SELECT i FROM n");
    // After the first row is gone: the journal then holds the transaction while the trigger runs.
    sql("CREATE TRIGGER slow AFTER DELETE ON tbl_zefra_persons BEGIN "
        "SELECT count(*) FROM slow_n a, slow_n b, slow_n c, slow_n d; END");
    const QString file = db.name();
    // An SQLite connection must not be carried into another process, so it is closed before the
    // child starts, and the child opens its own.
    db.close();
    testsupport::Pipe started(testsupport::Pipe::FromChild);
    const pid_t child = testsupport::startChild([&] {
        eng::DBEngine engine;
        eng::Database mine = engine.openDatabase(file);
        // Sent once the database is open, so that the wait for the journal does not include the
        // child's start.
        started.signal();
        gDelete_Persons(mine, gsPersonIds_In("p_person_id", {"111111111", "222222222"}), audit, "admin", kNow);
        return 0;
    });
    ASSERT_TRUE(started.wait());
    // SQLite creates the journal beside the database when a transaction begins to write, so its
    // presence shows that the deletion is under way.
    EXPECT_TRUE(testsupport::waitForFile(file + QStringLiteral("-journal"))) << "the deletion never began";
    ::kill(child, SIGKILL);
    // The value -1 stands for a child that did not exit by itself; a normal return would give 0
    // and mean the kill came too late.
    EXPECT_EQ(testsupport::waitChild(child), -1) << "the deletion ended before it was killed";
    // Opening the database again makes SQLite find the journal left behind and undo the unfinished
    // transaction.
    db = eng::DBEngine::instance().openDatabase(file);
    EXPECT_EQ(remaining().size(), 4);
    EXPECT_EQ(auditText(), "earlier line\r\n");
}

// The first deletion makes the audit file; every other member of the installation's group appends
// to it afterwards.
TEST_F(RossDeletion, TheAuditFileIsMadeForTheGroup)
{
    // In a folder the other accounts reach: the build's may lie where only its owner may enter.
    const testsupport::ReachableFolder shared;
    // Without a folder that other accounts can enter, the checks below would fail for reasons that
    // have nothing to do with the audit file.
    if (!shared.isValid())
        GTEST_SKIP() << shared.why();
    // Points the fixture at a name where no file exists yet, so the deletion has to create it.
    audit = shared.filePath(QStringLiteral("ZefraDeletes.txt"));
    const gid_t group = testsupport::shareFolder(shared.path());
    // With this mask a file created as 0660 would end up as 0640. Expecting 0660 therefore shows
    // that the group's write permission does not depend on the umask of the account.
    const mode_t umaskBefore = ::umask(022);
    gDelete_Persons(db, gsPersonIds_In("p_person_id", {"111111111"}), audit, "admin", kNow);
    ::umask(umaskBefore);
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(audit).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, group);
    // The mask removes the file type and keeps the permission bits along with set-user-id,
    // set-group-id and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    if (testsupport::canActAsOtherAccounts()) {
        const QByteArray name = QFile::encodeName(audit);
        // Runs in the role of another member of the group: the file must open for appending and
        // take one byte. The result 0 means success.
        EXPECT_EQ(testsupport::asOtherAccount(true, group, [&] {
                      const int fd = ::open(name.constData(), O_WRONLY | O_APPEND);
                      return fd >= 0 && ::write(fd, "x", 1) == 1 ? 0 : 1;
                  }),
                  0);
        // An account outside the group must not even be able to read the file, which holds names
        // of persons.
        EXPECT_NE(testsupport::asOtherAccount(false, group, [&] { return ::open(name.constData(), O_RDONLY) >= 0 ? 0 : 1; }),
                  0);
    }
}

TEST_F(RossDeletion, AnOldAuditFileOfItsOwnerIsMadeWritableForTheGroup)
{
    // An older version left the file 0644: its owner's next deletion gives the group write access.
    const gid_t group = testsupport::shareFolder(dir.path());
    const QByteArray name = QFile::encodeName(audit);
    // Sets the starting mode explicitly, so the test does not depend on the umask under which
    // SetUp made the file.
    ASSERT_EQ(::chmod(name.constData(), 0644), 0);
    gDelete_Persons(db, gsPersonIds_In("p_person_id", {"111111111"}), audit, "admin", kNow);
    struct stat st = {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    // The permissions are changed on the existing file: its earlier line is still there, not lost
    // to a newly made one.
    EXPECT_TRUE(auditText().startsWith("earlier line\r\n"));
}

// An empty condition must not turn into a DELETE without WHERE, which would remove everybody. An
// empty list of ids has to match nobody in the same way, and neither call adds to the audit file.
TEST_F(RossDeletion, NoConditionOrNoPersonDeletesNothing)
{
    EXPECT_EQ(gDelete_Persons(db, {}, audit, "admin", kNow).deleted, 0);
    EXPECT_EQ(gDelete_Persons(db, gsPersonIds_In("p_person_id", {}), audit, "admin", kNow).deleted, 0);
    EXPECT_EQ(remaining().size(), 4);
    EXPECT_EQ(auditText(), "earlier line\r\n");
}

} // namespace
