/*
 * Builds a complete ROSS document as one string and, in a separate step, turns text into
 * windows-1252 bytes. The phone numbers are read first into a hash by person; then a query joining
 * persons and their qualification records is walked once, where a change of person id closes one
 * ROW and opens the next and each record adds a CERTIFICATION. RossWriter adds the line breaks and
 * tabs around the elements that QXmlStreamWriter writes. Grouping relies on the query's order, and
 * characters outside the code page stay in the string until the encoding replaces them.
 */
#include "exchange/RossReferenceWriter.h"

#include "platform/engine/Engine.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamWriter>

namespace zefra::exchange::reference {

namespace eng = platform::engine;

namespace {

// Begins with AND, so it can only be added to a statement that already has a WHERE condition.
eng::SqlFragment rossPersonsIn(const QString& column, const QStringList& personIds)
{
    return eng::SqlFragment(" AND ") + gsPersonIds_In(column, personIds);
}

QString rossText(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }
// A value of blanks counts as absent, but a present value is written as stored, blanks included.
bool rossPresent(const QVariant& value) { return !rossText(value).trimmed().isEmpty(); }

// The characters of windows-1252 above Latin-1's ASCII half that are not Latin-1 themselves.
const QSet<char16_t>& cp1252Extra()
{
    // Built on the first call and kept; C++ guarantees that a static local is initialised once
    // even with several threads.
    static const QSet<char16_t> extra = [] {
        QSet<char16_t> set;
        QByteArray bytes;
        // In the bytes 0x80 to 0x9F windows-1252 differs from Latin-1, so decoding these 32 is
        // enough. Byte 0x80 gives the euro sign U+20AC, which is kept; a byte that decodes to a
        // control character below U+0100 is left out.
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

// Works on single UTF-16 units: U+00F1 and U+20AC pass, U+0141 and U+0081 do not. Surrogates fail
// too, which sends characters beyond U+FFFF to the substitution.
bool inCp1252(char16_t c) { return c < 0x80 || (c >= 0xA0 && c <= 0xFF) || cp1252Extra().contains(c); }

// Writes the document's elements with the file's own indentation (tabs) and line ends.
class RossWriter {
public:
    // Appends to the caller's string, which must outlive the writer and may already hold text.
    explicit RossWriter(QString* out) : mW(out) {}
    void line(int tabs)
    {
        // Indexed by the number of tabs, so the depth may be 0 to 3 and no more.
        static const QString breaks[4] = {QStringLiteral("\r\n"), QStringLiteral("\r\n\t"), QStringLiteral("\r\n\t\t"),
                                          QStringLiteral("\r\n\t\t\t")};
        mW.writeCharacters(breaks[tabs]);
    }
    void element(int tabs, const QString& name, const QString& value)
    {
        line(tabs);
        mW.writeTextElement(name, gsRoss_XmlValue(value));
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
    // For calls without indentation. An attribute has to be written directly after open(), before
    // another element or line break closes the start tag.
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
    // Keys are in upper case and the lookup folds the id likewise, so a number stored under
    // "ab1234567" reaches the person "AB1234567".
    QHash<QString, QList<RossPhone>> phones;
    // The constant condition gives rossPersonsIn a WHERE to attach its AND to.
    eng::SqlFragment sql("SELECT pph_person_id, pph_phone_number_type, trim(pph_phone_number) "
                         "FROM tbl_zefra_persons_phone_numbers WHERE 1 = 1");
    sql += rossPersonsIn(QStringLiteral("pph_person_id"), personIds);
    // The rowid keeps a person's numbers in a fixed order, which becomes the order of the phone
    // elements.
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

RossReferenceDocument gRossReference_Document(eng::Database& db, const QStringList& personIds, const RossExportOptions& options,
                                 const QDateTime& now)
{
    // Checked before any query, so a bad table raises the error even when no person would be
    // exported.
    if (!gbRoss_LettersValid(options.letters))
        throw eng::RaisedError(5, QStringLiteral("The person id letter table must hold ten different letters."));
    const QHash<QString, QList<RossPhone>> phones = rossPhonesOf(db, personIds);

    // The loop below reads these columns by position, 0 to 13; adding or moving one means
    // renumbering the rs.value() calls. SQLite formats the dates, so 2027-03-07 arrives as the
    // text 03/07/2027.
    eng::SqlFragment sql(QStringLiteral(
                             "SELECT p_person_id, p_last_name, p_first_name, p_middle_initial, p_employment_status, p_sex, "
                             "p_weight, p_primary_jet_port, p_electronic_address, p_fitness_level, "
                             "strftime('%m/%d/%Y', p_fitness_expiration_date), pq_qual_code, pq_qual_type, "
                             "strftime('%m/%d/%Y', pq_expiration_date)") +
                         gsRoss_Source());
    sql += gsRoss_QualifyingWhere(now);
    sql += rossPersonsIn(QStringLiteral("pq_person_id"), personIds);
    sql += gsRoss_LevelCondition(options.levels);
    // Brings the records of a person together, as the loop needs, and sets the order of the
    // CERTIFICATION elements within a ROW.
    sql.append(QStringLiteral(" ORDER BY pq_person_id, pq_preferrred_position, pq_qual_code, pq_qual_risk_type"));

    RossReferenceDocument doc;
    doc.xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
                             "<!DOCTYPE Zefra2ROSS PUBLIC \"SYSTEM\" \"zefra.dtd\" [\r\n]>\r\n");
    // Attached after the head is in place; from here the writer appends to doc.xml.
    RossWriter x(&doc.xml);
    x.w().writeStartElement(QStringLiteral("ROWSET"));
    x.element(0, QStringLiteral("INTFACE_VERSION"), QString::number(options.interfaceVersion));

    const QString dispatch = gsRoss_XmlValue(options.dispatchOrg);
    const QString providing = gsRoss_XmlValue(options.providingOrg);
    QString current;
    bool rowOpen = false;
    eng::Recordset rs = db.openRecordset(sql, eng::dbOpenForwardOnly);
    for (; !rs.eof(); rs.moveNext()) {
        const QString id = rossText(rs.value(0));
        // The first record opens a ROW because rowOpen is still false. Ids are compared without
        // case, so records that differ only in that stay in one ROW.
        if (!rowOpen || id.compare(current, Qt::CaseInsensitive) != 0) {
            if (rowOpen)
                x.close(1);
            current = id;
            rowOpen = true;
            // Raised before use, so the num attribute starts at 1.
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
            // Three characters are required after trimming: DEN is written, while DE and DENV
            // leave the element out.
            const QVariant jetPort = rs.value(7);
            if (!jetPort.isNull() && rossText(jetPort).trimmed().size() == 3)
                x.element(2, QStringLiteral("JET_PORT"), rossText(jetPort));
            if (rossPresent(rs.value(8)))
                x.element(2, QStringLiteral("ELECTRONIC_ADDRESS"), rossText(rs.value(8)));
            if (rossPresent(rs.value(9)))
                x.element(2, QStringLiteral("FITNESS_LEVEL"), rossText(rs.value(9)));
            // Unlike the optional elements above, this one is written in both cases, empty when
            // there is no date.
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
    // The loop closes a ROW only when the next person begins, so the last one is closed here;
    // without records there is none to close.
    if (rowOpen)
        x.close(1);
    x.close(0);
    if (x.w().hasError())
        throw eng::RaisedError(5, QStringLiteral("The ROSS XML document could not be written."));
    doc.xml += QStringLiteral("\r\n");
    return doc;
}

// Finds the first character outside the code page; if there is one, copies the text with
// replacements, then encodes. Raises an error when the encoder is missing or reports a failure.
QByteArray gRossReference_Encode(const QString& text, bool xml)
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
        // Start of the text not yet copied. Beginning at 0 makes the first copy include everything
        // before the first replaced character.
        qsizetype run = 0;
        // Runs one step past the end so that the text after the last replacement is copied too.
        for (qsizetype i = first; i <= size; ++i) {
            if (i < size && inCp1252(chars[i].unicode()))
                continue;
            substituted.append(chars + run, i - run);
            if (i == size)
                break;
            char32_t code = chars[i].unicode();
            // A surrogate pair is one character and gives one substitute: U+1F600 becomes
            // &#128512; in XML and a single question mark in plain text. The extra step of i skips
            // the second half.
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
    // The encoder is invalid when Qt has no converter for the named code page, which depends on
    // how Qt was built.
    if (!encoder.isValid() || encoder.hasError())
        throw eng::RaisedError(5, QStringLiteral("The text could not be encoded in the code page windows-1252."));
    return bytes;
}

} // namespace zefra::exchange::reference
