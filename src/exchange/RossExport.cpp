#include "exchange/RossExport.h"

#include "exchange/ExchangeFiles.h"
#include "platform/engine/Engine.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamWriter>

namespace zefra::exchange {

namespace eng = platform::engine;

namespace {

// The fitness ranks: the person's (an expired fitness date counts 0, no level counts fittest) and
// the position's (no requirement, or an unknown code, has none, so the record never qualifies).
const char* const kFitLev = "CASE WHEN p_fitness_expiration_date < ? THEN 0 WHEN p_fitness_level = 'A' THEN 3 "
                            "WHEN p_fitness_level = 'M' THEN 2 WHEN p_fitness_level = 'L' THEN 1 "
                            "WHEN p_fitness_level = 'N' THEN 0 WHEN p_fitness_level IS NULL THEN 3 END";
const char* const kFitReq = "CASE WHEN job_fitness_requirement = 'A' THEN 3 WHEN job_fitness_requirement = 'M' THEN 2 "
                            "WHEN job_fitness_requirement = 'L' THEN 1 WHEN job_fitness_requirement = 'N' THEN 0 END";

eng::SqlFragment rossPersonsIn(const QString& column, const QStringList& personIds)
{
    return eng::SqlFragment(" AND ") + gsPersonIds_In(column, personIds);
}

// A value as XML may carry it: control characters (other than tab) and unpaired surrogates dropped,
// a line break becomes a blank.
QString xmlSafe(const QString& text)
{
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

QString rossText(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }
bool rossPresent(const QVariant& value) { return !rossText(value).trimmed().isEmpty(); }

// The characters of windows-1252 above Latin-1's ASCII half that are not Latin-1 themselves.
const QSet<char16_t>& cp1252Extra()
{
    static const QSet<char16_t> extra = [] {
        QSet<char16_t> set;
        QByteArray bytes;
        for (int b = 0x80; b < 0xA0; ++b)
            bytes.append(static_cast<char>(b));
        QStringDecoder decoder("windows-1252");
        const QString decoded = decoder(bytes);
        for (const QChar c : decoded)
            if (c.unicode() > 0xFF)
                set.insert(c.unicode());
        return set;
    }();
    return extra;
}

bool inCp1252(char16_t c) { return c < 0x80 || (c >= 0xA0 && c <= 0xFF) || cp1252Extra().contains(c); }

// Writes the document's elements with the file's own indentation (tabs) and line ends.
class RossWriter {
public:
    explicit RossWriter(QString* out) : mW(out) {}
    void line(int tabs)
    {
        static const QString breaks[4] = {QStringLiteral("\r\n"), QStringLiteral("\r\n\t"), QStringLiteral("\r\n\t\t"),
                                          QStringLiteral("\r\n\t\t\t")};
        mW.writeCharacters(breaks[tabs]);
    }
    void element(int tabs, const QString& name, const QString& value)
    {
        line(tabs);
        mW.writeTextElement(name, xmlSafe(value));
    }
    void empty(int tabs, const QString& name)
    {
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

private:
    QXmlStreamWriter mW;
};

struct RossPhone {
    QString element;
    QString number;
};

// The HOME, WORK and PAGER numbers of the persons (types compared with case), by person id folded.
QHash<QString, QList<RossPhone>> rossPhonesOf(eng::Database& db, const QStringList& personIds)
{
    QHash<QString, QList<RossPhone>> phones;
    eng::SqlFragment sql("SELECT pph_person_id, pph_phone_number_type, trim(pph_phone_number) "
                         "FROM tbl_zefra_persons_phone_numbers WHERE 1 = 1");
    sql += rossPersonsIn(QStringLiteral("pph_person_id"), personIds);
    sql.append(QStringLiteral(" ORDER BY pph_person_id, rowid"));
    eng::Recordset rs = db.openRecordset(sql, eng::dbOpenForwardOnly);
    for (; !rs.eof(); rs.moveNext()) {
        const QString type = rossText(rs.value(1));
        QString element;
        if (type == u"HOME")
            element = QStringLiteral("HOME_PHONE");
        else if (type == u"WORK")
            element = QStringLiteral("WORK_PHONE");
        else if (type == u"PAGER")
            element = QStringLiteral("PAGER_PHONE");
        else
            continue;
        phones[rossText(rs.value(0)).toUpper()].append({element, rossText(rs.value(2))});
    }
    return phones;
}

} // namespace

eng::SqlFragment gsPersonIds_In(const QString& column, const QStringList& personIds)
{
    QJsonArray ids;
    for (const QString& id : personIds)
        ids.append(id);
    return eng::SqlFragment(column + QStringLiteral(" IN (SELECT value FROM json_each(?))"),
                            {QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))});
}

eng::SqlFragment gsRoss_QualifyingWhere(const QDateTime& now)
{
    eng::SqlFragment sql(" pq_qual_type IN ('JOB', 'TRN') AND ");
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
    if (chosen.isEmpty() || chosen.size() == static_cast<qsizetype>(levels.size()))
        return {};
    QStringList marks(chosen.size(), QStringLiteral("?"));
    return eng::SqlFragment(QStringLiteral(" AND pq_qualification_level IN (%1)").arg(marks.join(u',')), chosen);
}

QString gsRoss_Source()
{
    return QStringLiteral(" FROM tbl_zefra_persons INNER JOIN tbl_zefra_persons_quals ON p_person_id = pq_person_id "
                          "INNER JOIN tbl_zefra_jobs_skills ON job_code = pq_qual_code AND job_risk_type = pq_qual_risk_type "
                          "WHERE ");
}

QList<RossPerson> gRoss_PersonList(eng::Database& db, const eng::SqlFragment& personsWhere, const QDateTime& now)
{
    eng::SqlFragment sql(QStringLiteral("SELECT rtrim(p_last_name) || ',' || rtrim(p_first_name) || ' ' || "
                                        "rtrim(coalesce(p_middle_initial, '')) AS Name, p_person_id") +
                         gsRoss_Source());
    sql += gsRoss_QualifyingWhere(now);
    sql += personsWhere;
    sql.append(QStringLiteral(" GROUP BY p_person_id ORDER BY Name, p_person_id"));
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
    if (xmlPath.right(4).compare(QStringLiteral(".xml"), Qt::CaseInsensitive) == 0)
        return xmlPath.left(xmlPath.size() - 3) + QStringLiteral("TXT");
    return xmlPath + QStringLiteral(".TXT");
}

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
    const QString letters = value.toString().trimmed().toUpper();
    if (!gbRoss_LettersValid(letters))
        throw eng::RaisedError(5, QStringLiteral("The setting '%1' must hold ten different letters A to Z, one for each "
                                                 "digit 0 to 9.")
                                      .arg(kRossLettersKey));
    return letters;
}

RossDocument gRoss_BuildDocument(eng::Database& db, const QStringList& personIds, const RossExportOptions& options,
                                 const QDateTime& now)
{
    if (!gbRoss_LettersValid(options.letters))
        throw eng::RaisedError(5, QStringLiteral("The person id letter table must hold ten different letters."));
    const QHash<QString, QList<RossPhone>> phones = rossPhonesOf(db, personIds);

    eng::SqlFragment sql(QStringLiteral(
                             "SELECT p_person_id, p_last_name, p_first_name, p_middle_initial, p_employment_status, p_sex, "
                             "p_weight, p_primary_jet_port, p_electronic_address, p_fitness_level, "
                             "strftime('%m/%d/%Y', p_fitness_expiration_date), pq_qual_code, pq_qual_type, "
                             "strftime('%m/%d/%Y', pq_expiration_date)") +
                         gsRoss_Source());
    sql += gsRoss_QualifyingWhere(now);
    sql += rossPersonsIn(QStringLiteral("pq_person_id"), personIds);
    sql += gsRoss_LevelCondition(options.levels);
    sql.append(QStringLiteral(" ORDER BY pq_person_id, pq_preferrred_position, pq_qual_code, pq_qual_risk_type"));

    RossDocument doc;
    doc.xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
                             "<!DOCTYPE Zefra2ROSS PUBLIC \"SYSTEM\" \"zefra.dtd\" [\r\n]>\r\n");
    RossWriter x(&doc.xml);
    x.w().writeStartElement(QStringLiteral("ROWSET"));
    x.element(0, QStringLiteral("INTFACE_VERSION"), QString::number(options.interfaceVersion));

    const QString dispatch = xmlSafe(options.dispatchOrg);
    const QString providing = xmlSafe(options.providingOrg);
    QString current;
    bool rowOpen = false;
    eng::Recordset rs = db.openRecordset(sql, eng::dbOpenForwardOnly);
    for (; !rs.eof(); rs.moveNext()) {
        const QString id = rossText(rs.value(0));
        if (!rowOpen || id.compare(current, Qt::CaseInsensitive) != 0) {
            if (rowOpen)
                x.close(1);
            current = id;
            rowOpen = true;
            ++doc.rows;
            x.open(1, QStringLiteral("ROW"));
            x.w().writeAttribute(QStringLiteral("num"), QString::number(doc.rows));
            x.element(2, QStringLiteral("PERSON_ID"), gsRoss_EncodePersonId(id, options.letters));
            x.element(2, QStringLiteral("LAST_NAME"), rossText(rs.value(1)));
            x.element(2, QStringLiteral("FIRST_NAME"), rossText(rs.value(2)));
            x.element(2, QStringLiteral("RECORD_SOURCE"), QStringLiteral("Zefra"));
            if (rossPresent(rs.value(3)))
                x.element(2, QStringLiteral("MIDDLE_INIT"), rossText(rs.value(3)));
            x.element(2, QStringLiteral("NWCG"), providing);
            if (rossPresent(rs.value(4)))
                x.element(2, QStringLiteral("EMPLOYMENT_STATUS"), rossText(rs.value(4)).toUpper());
            if (rossPresent(rs.value(5)))
                x.element(2, QStringLiteral("SEX"), rossText(rs.value(5)));
            if (rossPresent(rs.value(6)))
                x.element(2, QStringLiteral("WEIGHT"), rossText(rs.value(6)));
            const QVariant jetPort = rs.value(7);
            if (!jetPort.isNull() && rossText(jetPort).trimmed().size() == 3)
                x.element(2, QStringLiteral("JET_PORT"), rossText(jetPort));
            if (rossPresent(rs.value(8)))
                x.element(2, QStringLiteral("ELECTRONIC_ADDRESS"), rossText(rs.value(8)));
            if (rossPresent(rs.value(9)))
                x.element(2, QStringLiteral("FITNESS_LEVEL"), rossText(rs.value(9)));
            if (rs.value(10).isNull())
                x.empty(2, QStringLiteral("FITNESS_EXPIRATION"));
            else
                x.element(2, QStringLiteral("FITNESS_EXPIRATION"), rossText(rs.value(10)));
            x.element(2, QStringLiteral("IMPORTING_UNIT_CODE"), dispatch);
            for (const RossPhone& phone : phones.value(id.toUpper()))
                x.element(2, phone.element, phone.number);
            if (options.partial)
                x.element(2, QStringLiteral("PARTIAL_EXPORT"), QStringLiteral("1"));
        }
        ++doc.certifications;
        x.open(2, QStringLiteral("CERTIFICATION"));
        x.element(3, QStringLiteral("CERTIFICATION_CODE"), rossText(rs.value(11)));
        x.element(3, QStringLiteral("CERTIFICATION_TYPE"), rossText(rs.value(12)));
        x.element(3, QStringLiteral("EXPIRATION"), rossText(rs.value(13)));
        x.close(2);
    }
    rs.close();
    if (rowOpen)
        x.close(1);
    x.close(0);
    if (x.w().hasError())
        throw eng::RaisedError(5, QStringLiteral("The ROSS XML document could not be written."));
    doc.xml += QStringLiteral("\r\n");
    return doc;
}

QByteArray gRoss_EncodeCp1252(const QString& text, bool xml)
{
    // Most documents need no substitution: encoded as they are, without a copy.
    const QChar* chars = text.constData();
    const qsizetype size = text.size();
    qsizetype first = 0;
    while (first < size && inCp1252(chars[first].unicode()))
        ++first;
    QString substituted;
    if (first < size) {
        substituted.reserve(size + size / 16);
        qsizetype run = 0;
        for (qsizetype i = first; i <= size; ++i) {
            if (i < size && inCp1252(chars[i].unicode()))
                continue;
            substituted.append(chars + run, i - run);
            if (i == size)
                break;
            char32_t code = chars[i].unicode();
            if (chars[i].isHighSurrogate() && i + 1 < size && chars[i + 1].isLowSurrogate()) {
                code = QChar::surrogateToUcs4(chars[i], chars[i + 1]);
                ++i;
            }
            if (xml)
                substituted += QStringLiteral("&#") + QString::number(static_cast<uint>(code)) + u';';
            else
                substituted += u'?';
            run = i + 1;
        }
    }
    QStringEncoder encoder("windows-1252");
    QByteArray bytes = encoder(first < size ? substituted : text);
    if (!encoder.isValid() || encoder.hasError())
        throw eng::RaisedError(5, QStringLiteral("The text could not be encoded in the code page windows-1252."));
    return bytes;
}

QString gsRoss_DefaultFileName(const QString& dispatchOrg, const QString& providingOrg, const QDate& today)
{
    return QStringLiteral("zefra_") + dispatchOrg + u'_' + today.toString(QStringLiteral("MM-dd-yyyy")) + u'_' +
           providingOrg + QStringLiteral(".xml");
}

RossPathCheck gRoss_CheckPath(const QString& chosen)
{
    const ExportPathCheck check = gExport_CheckPath(chosen, false, QStringLiteral("XML"), QStringLiteral(".XML"));
    return {check.accepted, check.path, check.message, check.notice};
}

void gRoss_WriteFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw eng::RaisedError(75, QStringLiteral("The file %1 could not be written: %2").arg(path, file.errorString()));
}

} // namespace zefra::exchange
