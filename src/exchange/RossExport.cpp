/*
 * Selects persons with qualifying job or trainee records from the database and writes them as the
 * ROSS XML document, with helpers for the listing of irregular ids, the file name and whole-file
 * writing. The SQL helpers return fragments that are joined into each query, so the list, the
 * count, the short-id listing and the document share one qualifying condition. gRoss_WriteDocument
 * loads the person rows first, then walks the qualification rows in person order and passes
 * elements to RossWriter. That class collects text and hands it to the device in windows-1252
 * between whole elements. The file writers commit only after every write has succeeded.
 */
#include "exchange/RossExport.h"

#include "exchange/ExchangeFiles.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SavedFile.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <array>
#include <QStringDecoder>
#include <QXmlStreamWriter>

namespace zefra::exchange {

namespace eng = platform::engine;

namespace {

// The fitness ranks: the person's (an expired fitness date counts 0, no level counts fittest) and
// the position's (no requirement, or an unknown code, has none, so the record never qualifies).
const char* const kFitLev = "CASE WHEN p_fitness_expiration_date < ? THEN 0 WHEN p_fitness_level = 'A' THEN 3 "
                            "WHEN p_fitness_level = 'M' THEN 2 WHEN p_fitness_level = 'L' THEN 1 "
                            "WHEN p_fitness_level = 'N' THEN 0 WHEN p_fitness_level IS NULL THEN 3 END";
// Neither CASE has an ELSE: an unmatched code gives NULL, and a comparison with NULL is not true,
// so the record drops out. A person at 'M' ranks 2 and meets 'M' (2) and 'L' (1) but not 'A' (3);
// once the fitness date has passed, the same person ranks 0 and meets only 'N'.
const char* const kFitReq = "CASE WHEN job_fitness_requirement = 'A' THEN 3 WHEN job_fitness_requirement = 'M' THEN 2 "
                            "WHEN job_fitness_requirement = 'L' THEN 1 WHEN job_fitness_requirement = 'N' THEN 0 END";

// The leading " AND " means this can only follow a condition already in the statement, which is
// why queries without one of their own start with "WHERE 1 = 1".
eng::SqlFragment rossPersonsIn(const QString& column, const QStringList& personIds)
{
    return eng::SqlFragment(" AND ") + gsPersonIds_In(column, personIds);
}

// Null and empty text become the same here; code that must tell them apart has to test isNull() on
// the variant first.
QString rossText(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }
bool rossPresent(const QVariant& value) { return !rossText(value).trimmed().isEmpty(); }

// windows-1252 by character: the byte of each one the code page holds, 0 for the others (no
// character above ASCII has the byte 0).
const std::array<uchar, 0x10000>& cp1252Bytes()
{
    // Built once, on the first call, and only read afterwards. With an entry for every 16-bit
    // value, any char16_t can index it without a range check.
    static const std::array<uchar, 0x10000> table = [] {
        std::array<uchar, 0x10000> bytes{};
        // From 0xA0 to 0xFF the code page agrees with Latin-1, so the byte equals the character's
        // code.
        for (int c = 0xA0; c <= 0xFF; ++c)
            bytes[static_cast<size_t>(c)] = static_cast<uchar>(c);
        // 0x80 to 0x9F hold other characters than Latin-1's controls; the code page decides which.
        QByteArray high;
        // All 32 bytes are decoded in one go, so position i of the result belongs to byte 0x80 +
        // i.
        for (int b = 0x80; b < 0xA0; ++b)
            high.append(static_cast<char>(b));
        QStringDecoder decoder("windows-1252");
        const QString decoded = decoder(high);
        // The pairing by position holds only if each byte gave exactly one character; otherwise
        // these entries stay 0. Byte 0x80 decodes to the euro sign, U+20AC, so bytes[0x20AC]
        // becomes 0x80. Results up to 0xFF are passed over, so the control characters U+0080 to
        // U+009F keep 0 and are written as references.
        if (decoded.size() == high.size())
            for (qsizetype i = 0; i < decoded.size(); ++i)
                if (decoded[i].unicode() > 0xFF)
                    bytes[decoded[i].unicode()] = static_cast<uchar>(high[i]);
        return bytes;
    }();
    return table;
}

// Appends `text` in windows-1252; a character the code page lacks (a surrogate pair is one
// character) becomes "&#N;" in XML, "?" in plain text.
void appendCp1252(QByteArray& out, QStringView text, bool xml)
{
    const std::array<uchar, 0x10000>& table = cp1252Bytes();
    const char16_t* chars = text.utf16();
    const qsizetype size = text.size();
    const qsizetype start = out.size();
    out.resize(start + size); // one byte a character; references grow it below
    char* to = out.data() + start;
    qsizetype at = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i];
        if (c < 0x80) {
            to[at++] = static_cast<char>(c);
            continue;
        }
        if (const uchar b = table[c]) {
            to[at++] = static_cast<char>(b);
            continue;
        }
        // A pair is joined into one code point and i steps over its second half, so it yields a
        // single reference or a single "?".
        char32_t code = c;
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(chars[i + 1]))
            code = QChar::surrogateToUcs4(c, chars[++i]);
        const QByteArray ref = xml ? "&#" + QByteArray::number(static_cast<uint>(code)) + ';' : QByteArray("?");
        // Cuts the buffer to what is written, adds the reference, then makes room again for one
        // byte per remaining character. For "aЖb" in XML, "a" leaves at = 1; the 7 bytes of
        // "&#1046;" follow and the size becomes 1 + 7 + 1 = 9, with "b" going to position 8.
        out.resize(start + at);
        out.append(ref);
        out.resize(start + at + ref.size() + (size - i - 1));
        // Resizing may move the buffer, so the write pointer has to be taken again.
        to = out.data() + start;
        at += ref.size();
    }
    out.resize(start + at);
}

// The document's elements with the file's own indentation (tabs) and line ends, written by
// QXmlStreamWriter into a text buffer that goes to the device in windows-1252 a piece at a time.
class RossWriter {
public:
    // The spare quarter takes what a row adds beyond kPiece, since the size is only checked after
    // a row is complete.
    explicit RossWriter(QIODevice& out) : mOut(out), mW(&mText) { mText.reserve(kPiece + kPiece / 4); }
    // Goes round the XML writer: nothing is escaped and the writer does not know of it. It suits
    // only text outside the root element; after open() the start tag is still unfinished, and raw
    // text would land inside it.
    void text(QStringView raw) { mText.append(raw); }
    void line(int tabs)
    {
        // `tabs` indexes this table directly, so only 0 to 3 are valid depths.
        static const QString breaks[4] = {QStringLiteral("\r\n"), QStringLiteral("\r\n\t"), QStringLiteral("\r\n\t\t"),
                                          QStringLiteral("\r\n\t\t\t")};
        mW.writeCharacters(breaks[tabs]);
    }
    void element(int tabs, const QString& name, const QString& value)
    {
        line(tabs);
        // Values are cleaned here, so callers can pass database text as it is; cleaning a value
        // twice changes nothing.
        mW.writeTextElement(name, gsRoss_XmlValue(value));
    }
    void empty(int tabs, const QString& name)
    {
        // An empty element is complete in itself, so no close() may follow it.
        line(tabs);
        mW.writeEmptyElement(name);
    }
    void open(int tabs, const QString& name)
    {
        line(tabs);
        mW.writeStartElement(name);
    }
    void close(int tabs)
    {
        line(tabs);
        mW.writeEndElement();
    }
    QXmlStreamWriter& w() { return mW; }
    // Between whole elements only, so that no pair of surrogates is cut in two.
    void flushIfFull()
    {
        if (mText.size() >= kPiece)
            flush();
    }
    void flush()
    {
        // The XML writer only records a failure, so it is checked before each piece leaves the
        // buffer.
        if (mW.hasError())
            throw eng::RaisedError(5, QStringLiteral("The ROSS XML document could not be written."));
        mBytes.resize(0);
        appendCp1252(mBytes, mText, true);
        // A short write counts as a failure too; otherwise the document could lose text unnoticed.
        if (mOut.write(mBytes) != mBytes.size())
            throw eng::RaisedError(75, QStringLiteral("The ROSS XML document could not be written: %1").arg(mOut.errorString()));
        mText.resize(0); // the writer appends: the buffer keeps its room
    }

private:
    // Counted in UTF-16 units of the text buffer, not in bytes of the output.
    static constexpr qsizetype kPiece = 1 << 16;
    QIODevice& mOut;
    QString mText;
    QByteArray mBytes;
    QXmlStreamWriter mW;
};

// A person's elements as the persons query gives them, with the HOME, WORK and PAGER numbers.
struct RossPersonRow {
    QString personId;
    QString lastName;
    QString firstName;
    QVariant middleInitial;
    QVariant employmentStatus;
    QVariant sex;
    QVariant weight;
    QVariant jetPort;
    QVariant electronicAddress;
    QVariant fitnessLevel;
    QVariant fitnessExpiration; // mm/dd/yyyy
    QList<std::pair<QString, QString>> phones; // element, number
};

// The persons of the list by row id (a person's own row, whatever the case of the ids that name it).
QHash<qint64, RossPersonRow> rossPersonRows(eng::Database& db, const QStringList& personIds)
{
    // Keyed by row id, because the phone and qualification tables name the person by an id text of
    // their own; the queries join to tbl_zefra_persons and carry its rowid, so every lookup meets
    // the same key.
    QHash<qint64, RossPersonRow> persons;
    persons.reserve(personIds.size());
    eng::SqlFragment sql("SELECT rowid, p_person_id, p_last_name, p_first_name, p_middle_initial, p_employment_status, "
                         "p_sex, p_weight, p_primary_jet_port, p_electronic_address, p_fitness_level, "
                         "strftime('%m/%d/%Y', p_fitness_expiration_date) FROM tbl_zefra_persons WHERE 1 = 1");
    sql += rossPersonsIn(QStringLiteral("p_person_id"), personIds);
    eng::Recordset rs = db.openRecordset(sql, eng::dbOpenForwardOnly);
    // The braces fill RossPersonRow by position: columns 1 to 11 must stay in the order of its
    // fields, with the phone list left empty for the second query. A change to the SELECT list or
    // the struct has to be made in both.
    for (; !rs.eof(); rs.moveNext())
        persons.insert(rs.value(0).toLongLong(),
                       {rossText(rs.value(1)), rossText(rs.value(2)), rossText(rs.value(3)), rs.value(4), rs.value(5),
                        rs.value(6), rs.value(7), rs.value(8), rs.value(9), rs.value(10), rs.value(11), {}});
    rs.close();

    // Types compared with case; a person's numbers in the order of their rows.
    eng::SqlFragment phones("SELECT tbl_zefra_persons.rowid, pph_phone_number_type, trim(pph_phone_number) "
                            "FROM tbl_zefra_persons_phone_numbers INNER JOIN tbl_zefra_persons "
                            "ON p_person_id = pph_person_id WHERE 1 = 1");
    phones += rossPersonsIn(QStringLiteral("pph_person_id"), personIds);
    phones.append(QStringLiteral(" ORDER BY pph_person_id, tbl_zefra_persons_phone_numbers.rowid"));
    rs = db.openRecordset(phones, eng::dbOpenForwardOnly);
    for (; !rs.eof(); rs.moveNext()) {
        const QString type = rossText(rs.value(1));
        QString element;
        // Any other type, including "Home" in mixed case, is skipped. A person with two WORK
        // numbers gets two WORK_PHONE elements.
        if (type == u"HOME")
            element = QStringLiteral("HOME_PHONE");
        else if (type == u"WORK")
            element = QStringLiteral("WORK_PHONE");
        else if (type == u"PAGER")
            element = QStringLiteral("PAGER_PHONE");
        else
            continue;
        // A number whose person was not loaded by the first query is dropped, not given a row of
        // its own.
        const auto person = persons.find(rs.value(0).toLongLong());
        if (person != persons.end())
            person->phones.append({element, rossText(rs.value(2))});
    }
    return persons;
}

// Writes the elements that precede a person's certifications, at depth 2 inside an open ROW.
// Optional values that are null or blank leave their element out altogether; PERSON_ID, the names,
// RECORD_SOURCE, NWCG and IMPORTING_UNIT_CODE are written in any case.
void rossWritePerson(RossWriter& x, const RossPersonRow& p, const QString& providing, const QString& dispatch,
                     const RossExportOptions& options)
{
    x.element(2, QStringLiteral("PERSON_ID"), gsRoss_EncodePersonId(p.personId, options.letters));
    x.element(2, QStringLiteral("LAST_NAME"), p.lastName);
    x.element(2, QStringLiteral("FIRST_NAME"), p.firstName);
    x.element(2, QStringLiteral("RECORD_SOURCE"), QStringLiteral("Zefra"));
    if (rossPresent(p.middleInitial))
        x.element(2, QStringLiteral("MIDDLE_INIT"), rossText(p.middleInitial));
    x.element(2, QStringLiteral("NWCG"), providing);
    if (rossPresent(p.employmentStatus))
        x.element(2, QStringLiteral("EMPLOYMENT_STATUS"), rossText(p.employmentStatus).toUpper());
    if (rossPresent(p.sex))
        x.element(2, QStringLiteral("SEX"), rossText(p.sex));
    if (rossPresent(p.weight))
        x.element(2, QStringLiteral("WEIGHT"), rossText(p.weight));
    // Only a code of exactly three characters after trimming is exported; anything shorter or
    // longer leaves the element out.
    if (!p.jetPort.isNull() && rossText(p.jetPort).trimmed().size() == 3)
        x.element(2, QStringLiteral("JET_PORT"), rossText(p.jetPort));
    if (rossPresent(p.electronicAddress))
        x.element(2, QStringLiteral("ELECTRONIC_ADDRESS"), rossText(p.electronicAddress));
    if (rossPresent(p.fitnessLevel))
        x.element(2, QStringLiteral("FITNESS_LEVEL"), rossText(p.fitnessLevel));
    // Unlike the other optional values, a missing date still gets its element, but an empty one.
    if (p.fitnessExpiration.isNull())
        x.empty(2, QStringLiteral("FITNESS_EXPIRATION"));
    else
        x.element(2, QStringLiteral("FITNESS_EXPIRATION"), rossText(p.fitnessExpiration));
    x.element(2, QStringLiteral("IMPORTING_UNIT_CODE"), dispatch);
    for (const auto& [element, number] : p.phones)
        x.element(2, element, number);
    if (options.partial)
        x.element(2, QStringLiteral("PARTIAL_EXPORT"), QStringLiteral("1"));
}

} // namespace

eng::SqlFragment gsPersonIds_In(const QString& column, const QStringList& personIds)
{
    // The ids 12 and 34 are bound as the text ["12","34"], which json_each turns back into one row
    // per id. An empty list becomes [] and matches nobody, so it never means "all persons".
    QJsonArray ids;
    for (const QString& id : personIds)
        ids.append(id);
    return eng::SqlFragment(column + QStringLiteral(" IN (SELECT value FROM json_each(?))"),
                            {QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))});
}

QString gsRoss_XmlValue(const QString& text)
{
    // Most text needs no change and is returned without building a copy. A tab also fails this
    // first test, but the loop below keeps it.
    bool clean = true;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.isSurrogate() || c.unicode() >= 0xFFFE) {
            clean = false;
            break;
        }
    if (clean)
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Each line-end character becomes its own blank, so "a" CR LF "b" comes out with two
        // blanks between the letters.
        if (c == u'\r' || c == u'\n')
            out += u' ';
        else if (c == u'\t')
            out += c;
        else if (c.unicode() < 0x20 || c.unicode() >= 0xFFFE)
            continue;
        else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (!c.isSurrogate())
            out += c;
    }
    return out;
}

eng::SqlFragment gsRoss_QualifyingWhere(const QDateTime& now)
{
    // Starts with neither WHERE nor AND; the text before it must end in one of them.
    eng::SqlFragment sql(" pq_qual_type IN ('JOB', 'TRN') AND ");
    // The values must be bound in the order of the question marks: first the one inside kFitLev,
    // then the expiration date. A fitness date equal to `now` still counts as current, and a null
    // one leaves the level to decide. The record's own date must be later than `now`, so an equal
    // or null one does not qualify.
    sql += eng::SqlFragment(QStringLiteral("(%1) >= (%2)").arg(QLatin1String(kFitLev), QLatin1String(kFitReq)), {now});
    sql += eng::SqlFragment(" AND pq_expiration_date > ?", {now});
    return sql;
}

eng::SqlFragment gsRoss_LevelCondition(const RossLevels& levels)
{
    QVariantList chosen;
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i])
            chosen << kRossLevelNames[i];
    // With none or all ticked there is no condition at all, so records whose level is null or not
    // one of the four names pass too. With National and Region ticked, the result is IN (?,?) with
    // those two names bound.
    if (chosen.isEmpty() || chosen.size() == static_cast<qsizetype>(levels.size()))
        return {};
    QStringList marks(chosen.size(), QStringLiteral("?"));
    return eng::SqlFragment(QStringLiteral(" AND pq_qualification_level IN (%1)").arg(marks.join(u',')), chosen);
}

QString gsRoss_Source()
{
    // Ends in "WHERE " so that gsRoss_QualifyingWhere can follow directly. The inner joins drop
    // records whose code and risk type have no matching position.
    return QStringLiteral(" FROM tbl_zefra_persons INNER JOIN tbl_zefra_persons_quals ON p_person_id = pq_person_id "
                          "INNER JOIN tbl_zefra_jobs_skills ON job_code = pq_qual_code AND job_risk_type = pq_qual_risk_type "
                          "WHERE ");
}

QList<RossPerson> gRoss_PersonList(eng::Database& db, const eng::SqlFragment& personsWhere, const QDateTime& now)
{
    // Each person once, found through the person's own records: no grouping of the joined rows.
    eng::SqlFragment sql(QStringLiteral("SELECT rtrim(p_last_name) || ',' || rtrim(p_first_name) || ' ' || "
                                        "rtrim(coalesce(p_middle_initial, '')) AS Name, p_person_id "
                                        "FROM tbl_zefra_persons WHERE EXISTS (SELECT 1 FROM tbl_zefra_persons_quals "
                                        "INNER JOIN tbl_zefra_jobs_skills ON job_code = pq_qual_code "
                                        "AND job_risk_type = pq_qual_risk_type WHERE pq_person_id = p_person_id AND"));
    // This belongs inside the EXISTS, whose text ends in "AND"; the bracket is closed before
    // `personsWhere`, which therefore applies to the person and not to the records.
    sql += gsRoss_QualifyingWhere(now);
    sql.append(QStringLiteral(")"));
    sql += personsWhere;
    sql.append(QStringLiteral(" ORDER BY Name, p_person_id"));
    QList<RossPerson> persons;
    eng::Recordset rs = db.openRecordset(sql, eng::dbOpenForwardOnly);
    for (; !rs.eof(); rs.moveNext())
        persons.append({rossText(rs.value(0)), rossText(rs.value(1))});
    return persons;
}

qint64 gRoss_CountQualifying(eng::Database& db, const QStringList* personIds, const RossLevels& levels, const QDateTime& now)
{
    eng::SqlFragment sql(QStringLiteral("SELECT count(*)") + gsRoss_Source());
    sql += gsRoss_QualifyingWhere(now);
    // A null pointer means no restriction, while an empty list counts 0.
    if (personIds)
        sql += rossPersonsIn(QStringLiteral("pq_person_id"), *personIds);
    sql += gsRoss_LevelCondition(levels);
    return db.lookup(sql).toLongLong();
}

QList<RossShortId> gRoss_ShortIds(eng::Database& db, const QStringList& personIds, const RossLevels& levels,
                                  const QDateTime& now)
{
    eng::SqlFragment sql(QStringLiteral("SELECT pq_person_id, trim(p_last_name), trim(p_first_name)") + gsRoss_Source());
    sql += gsRoss_QualifyingWhere(now);
    sql += rossPersonsIn(QStringLiteral("pq_person_id"), personIds);
    sql += gsRoss_LevelCondition(levels);
    // The grouping lists a person with several qualifying records once. The test is "not nine", so
    // ids longer than nine characters are listed as well.
    sql.append(QStringLiteral(" AND length(trim(pq_person_id)) <> 9 GROUP BY pq_person_id ORDER BY pq_person_id"));
    QList<RossShortId> rows;
    eng::Recordset rs = db.openRecordset(sql, eng::dbOpenForwardOnly);
    for (; !rs.eof(); rs.moveNext())
        rows.append({rossText(rs.value(0)), rossText(rs.value(1)), rossText(rs.value(2))});
    return rows;
}

QString gsRoss_ShortIdListing(const QList<RossShortId>& persons)
{
    const QString crlf = QStringLiteral("\r\n");
    QString out = QStringLiteral("Listing of ROSS Export Data with ID's less than 9 Characters") + crlf + u' ' + crlf +
                  u' ' + crlf + QStringLiteral("      Name and ID Number") + crlf + u' ' + crlf;
    for (const RossShortId& p : persons)
        out += p.lastName + QStringLiteral(", ") + p.firstName + u'\t' + p.personId + crlf;
    return out;
}

QString gsRoss_ShortIdMessage(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("1 Record was found with an ID less than 9 characters. This will be displayed in Notepad so "
                              "you can print it out (or save with name and location convenient for you). The original "
                              "file containg this data will be deleted when you close Notepad.");
    return u' ' + QString::number(count) +
           QStringLiteral(" Records were found with ID's less than 9 characters. They will be displayed in Notepad so "
                          "you can print them out (or save with name and location convenient for you). The original "
                          "file containg this data will be deleted when you close Notepad.");
}

QString gsRoss_ListingPath(const QString& xmlPath)
{
    // Removing three characters keeps the dot: "a.xml" becomes "a.TXT". A name without that ending
    // gets the whole extension added, so "a" also becomes "a.TXT".
    if (xmlPath.right(4).compare(QStringLiteral(".xml"), Qt::CaseInsensitive) == 0)
        return xmlPath.left(xmlPath.size() - 3) + QStringLiteral("TXT");
    return xmlPath + QStringLiteral(".TXT");
}

// `letters` must hold at least ten characters, as a digit indexes it unchecked;
// gRoss_WriteDocument validates the table first. With the default table "120-45" becomes "WRKPZ",
// the hyphen being dropped.
QString gsRoss_EncodePersonId(const QString& personId, const QString& letters)
{
    QString out;
    out.reserve(personId.size());
    for (const QChar c : personId)
        if (c >= u'0' && c <= u'9')
            out += letters.at(c.unicode() - u'0');
    return out;
}

QString gsRoss_DefaultLetters() { return QStringLiteral("KWRTPZMDXB"); }

bool gbRoss_LettersValid(const QString& letters)
{
    if (letters.size() != 10)
        return false;
    QSet<QChar> seen;
    for (const QChar c : letters) {
        // A repeated letter would stand for two digits, and different person ids could then encode
        // to the same text.
        if (c < u'A' || c > u'Z' || seen.contains(c))
            return false;
        seen.insert(c);
    }
    return true;
}

QString gsRoss_PersonIdLetters(eng::Database& db)
{
    const QVariant value =
        db.lookup(eng::SqlFragment("SELECT PT_Value FROM tbl_zefra_parameters WHERE PT_Key = ?", {kRossLettersKey}));
    if (value.isNull())
        return gsRoss_DefaultLetters();
    // Trimmed and put in upper case before the check, so a table typed in lower case is accepted.
    const QString letters = value.toString().trimmed().toUpper();
    if (!gbRoss_LettersValid(letters))
        throw eng::RaisedError(5, QStringLiteral("The setting '%1' must hold ten different letters A to Z, one for each "
                                                 "digit 0 to 9.")
                                      .arg(kRossLettersKey));
    return letters;
}

RossWritten gRoss_WriteDocument(eng::Database& db, const QStringList& personIds, const RossExportOptions& options,
                                const QDateTime& now, QIODevice& out)
{
    // Checked before anything is read or written, so a bad table leaves `out` untouched.
    if (!gbRoss_LettersValid(options.letters))
        throw eng::RaisedError(5, QStringLiteral("The person id letter table must hold ten different letters."));
    const QHash<qint64, RossPersonRow> persons = rossPersonRows(db, personIds);

    eng::SqlFragment sql(QStringLiteral("SELECT tbl_zefra_persons.rowid, pq_qual_code, pq_qual_type, "
                                        "strftime('%m/%d/%Y', pq_expiration_date)") +
                         gsRoss_Source());
    sql += gsRoss_QualifyingWhere(now);
    sql += rossPersonsIn(QStringLiteral("pq_person_id"), personIds);
    sql += gsRoss_LevelCondition(options.levels);
    // Ordering by person id first keeps a person's records together; the loop below starts a new
    // ROW at each change of person and would otherwise split one person over several.
    sql.append(QStringLiteral(" ORDER BY pq_person_id, pq_preferrred_position, pq_qual_code, pq_qual_risk_type"));

    RossWritten written;
    RossWriter x(out);
    x.text(u"<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
           u"<!DOCTYPE Zefra2ROSS PUBLIC \"SYSTEM\" \"zefra.dtd\" [\r\n]>\r\n");
    x.w().writeStartElement(QStringLiteral("ROWSET"));
    x.element(0, QStringLiteral("INTFACE_VERSION"), QString::number(options.interfaceVersion));

    const QString dispatch = gsRoss_XmlValue(options.dispatchOrg);
    const QString providing = gsRoss_XmlValue(options.providingOrg);
    const QString certification = QStringLiteral("CERTIFICATION");
    const QString code = QStringLiteral("CERTIFICATION_CODE");
    const QString type = QStringLiteral("CERTIFICATION_TYPE");
    const QString expiration = QStringLiteral("EXPIRATION");
    qint64 current = 0;
    bool rowOpen = false;
    eng::Recordset rs = db.openRecordset(sql, eng::dbOpenForwardOnly);
    for (; !rs.eof(); rs.moveNext()) {
        const qint64 person = rs.value(0).toLongLong();
        // rowOpen marks the first record, so `current` needs no special starting value. Records of
        // persons 7, 7, 9 give two rows and three certifications.
        if (!rowOpen || person != current) {
            if (rowOpen) {
                x.close(1);
                // The row has just been closed, so the buffer holds only whole elements; memory
                // stays near one piece plus one person, however long the list is.
                x.flushIfFull();
            }
            current = person;
            rowOpen = true;
            ++written.rows;
            x.open(1, QStringLiteral("ROW"));
            // The attribute has to come straight after open(): the next element completes the
            // start tag.
            x.w().writeAttribute(QStringLiteral("num"), QString::number(written.rows));
            rossWritePerson(x, persons.value(person), providing, dispatch, options);
        }
        ++written.certifications;
        x.open(2, certification);
        x.element(3, code, rossText(rs.value(1)));
        x.element(3, type, rossText(rs.value(2)));
        x.element(3, expiration, rossText(rs.value(3)));
        x.close(2);
    }
    rs.close();
    // The loop closes a ROW only when another person follows, so the last one is closed here.
    // Without any records no ROW is open.
    if (rowOpen)
        x.close(1);
    x.close(0);
    x.text(u"\r\n");
    // Sends what is left below the piece size; without it the end of the document would never
    // reach the device.
    x.flush();
    return written;
}

RossWritten gRoss_WriteDocumentFile(const QString& path, eng::Database& db, const QStringList& personIds,
                                    const RossExportOptions& options, const QDateTime& now)
{
    eng::SavedFile file(path);
    if (const QString why = file.open(); !why.isEmpty())
        throw eng::RaisedError(75, QStringLiteral("The file %1 could not be written: %2").arg(path, why));
    // An error raised while writing leaves the function before commit().
    const RossWritten written = gRoss_WriteDocument(db, personIds, options, now, file.device());
    if (const QString why = file.commit(); !why.isEmpty())
        throw eng::RaisedError(75, QStringLiteral("The file %1 could not be written: %2").arg(path, why));
    return written;
}

// Only converts characters: "&" and "<" pass through unescaped even when `xml` is true, so markup
// must already be in order.
QByteArray gRoss_EncodeCp1252(const QString& text, bool xml)
{
    QByteArray bytes;
    appendCp1252(bytes, text, xml);
    return bytes;
}

QString gsRoss_DefaultFileName(const QString& dispatchOrg, const QString& providingOrg, const QDate& today)
{
    return QStringLiteral("zefra_") + dispatchOrg + u'_' + today.toString(QStringLiteral("MM-dd-yyyy")) + u'_' +
           providingOrg + QStringLiteral(".xml");
}

RossPathCheck gRoss_CheckPath(const QString& chosen)
{
    // The result is filled by position, and three of the four fields are strings, so a changed
    // order would still compile and mix up path, message and notice.
    const ExportPathCheck check = gExport_CheckPath(chosen, false, QStringLiteral("XML"), QStringLiteral(".XML"));
    return {check.accepted, check.path, check.message, check.notice};
}

void gRoss_WriteFile(const QString& path, const QByteArray& bytes)
{
    eng::SavedFile file(path);
    if (const QString why = file.open(); !why.isEmpty())
        throw eng::RaisedError(75, QStringLiteral("The file %1 could not be written: %2").arg(path, why));
    // Fewer bytes accepted than given raises the error before commit() is reached.
    if (file.device().write(bytes) != bytes.size())
        throw eng::RaisedError(75, QStringLiteral("The file %1 could not be written: %2").arg(path, file.device().errorString()));
    if (const QString why = file.commit(); !why.isEmpty())
        throw eng::RaisedError(75, QStringLiteral("The file %1 could not be written: %2").arg(path, why));
}

} // namespace zefra::exchange
