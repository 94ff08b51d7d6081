/*
 * Checks the incident card from the filling of its table to its printed symbols. The fixture tests
 * fill tbl_zefra_bar_code in the reports database from persons and qualifications in the
 * application database, then read the table back, produce the report as text or decode its
 * symbols. The plain tests need no database: they build report rows by hand, and the two that look
 * at the printed page paint it first onto a device that records text boxes, which tells where the
 * card and its symbol area lie. Expected values come from queries on the source data, from the
 * hand-made rows or from the payload function.
 */
#include "reports/ReportsFixture.h"

#include "platform/reports/ReportOutput.h"
#include "reports/IncidentCard.h"
#include "reports/ReportDefinitions.h"

#include "support/MaxiCodeReader.h"

#include "platform/reports/ReportDocument.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextItem>

#include <algorithm>

namespace engine = platform::engine;

// Adds the reports database to the base fixture's application database. A fill reads persons from
// `app` and writes cards to `reports`, so the tests query both sides.
class IncidentCard : public ReportsFixture {
protected:
    void SetUp() override
    {
        // The base class comes first because the engine and the installed path used on the next
        // line are its members.
        ReportsFixture::SetUp();
        reports = engine.openDatabase(install.reportsMdb);
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp: this handle is closed before the base class
        // takes down its own part.
        reports.close();
        ReportsFixture::TearDown();
    }
    // Sorted by id, so that one list comparison with an equally sorted query finds a missing card,
    // an extra one and a person written twice.
    QStringList cardIds()
    {
        QStringList out;
        // Before `::` C++ looks up only namespaces, types and templates, so `engine::` means the
        // alias at the top although the fixture also has an object named `engine`.
        engine::Recordset rs = reports.openRecordset(engine::SqlFragment("SELECT Person_Id FROM tbl_zefra_bar_code ORDER BY 1"));
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(0).toString();
        return out;
    }
    engine::Database reports;
};

TEST_F(IncidentCard, FillsOneRowPerPersonWithTheFirstEightQualificationsInForceByPriority)
{
    // Taking the smallest state from the data gives one that has at least one person, without
    // tying the test to a fixed code.
    const QString state = column(QStringLiteral("SELECT min(p_state_nwcg) FROM tbl_zefra_persons")).value(0);
    const int written = zefra::gFillBarCodeTable(app, reports, engine::SqlFragment("p.p_state_nwcg = ?", {state}), {});
    // Every person chosen gets a card, those without a qualification in force too.
    const QStringList expected = column(QStringLiteral("SELECT p_person_id FROM tbl_zefra_persons WHERE p_state_nwcg = ? ORDER BY 1"), {state});
    EXPECT_EQ(written, expected.size());
    EXPECT_EQ(cardIds(), expected);
    // Counts the persons whose qualifications do not all fit on the card. The check after the loop
    // needs at least one, otherwise the limit of eight would never be put to the test.
    int overEight = 0;
    for (const QString& id : expected) {
        SCOPED_TRACE(id.toStdString());
        // Both ends of the period count: a qualification that starts or expires today is in force.
        // date() drops any time of day, and 'localtime' makes today the local day rather than the
        // UTC one.
        const QStringList quals = column(QStringLiteral("SELECT pq_qual_code || '/' || pq_qual_type FROM tbl_zefra_persons_quals "
                                                        "WHERE pq_person_id = ? AND date(pq_effective_date) <= date('now', 'localtime') "
                                                        "AND date(pq_expiration_date) >= date('now', 'localtime')"), {id});
        overEight += quals.size() > 8;
        engine::Recordset rs = reports.openRecordset(engine::SqlFragment("SELECT * FROM tbl_zefra_bar_code WHERE Person_Id = ?", {id}));
        // With three qualifications in force, slots 1 to 3 must each hold one of them and slots 4
        // to 8 must be null; with ten, each of the eight slots must hold one of the ten. Code and
        // type are compared as a pair, so a code with another row's type fails.
        for (int i = 1; i <= 8; ++i) {
            const QVariant code = rs.value(QStringLiteral("Qual_Code%1").arg(i));
            const QVariant type = rs.value(QStringLiteral("Qual_Type%1").arg(i));
            if (i <= quals.size())
                EXPECT_TRUE(quals.contains(code.toString() + u'/' + type.toString())) << i;
            else
                EXPECT_TRUE(code.isNull() && type.isNull()) << i;
        }
        // The priority position comes first.
        const QString priority = column(QStringLiteral("SELECT pq_qual_code FROM tbl_zefra_persons_quals WHERE pq_person_id = ? "
                                                       "AND pq_preferrred_position = '1' AND date(pq_expiration_date) >= date('now', 'localtime') "
                                                       "AND date(pq_effective_date) <= date('now', 'localtime')"), {id}).value(0);
        // Empty when no qualification in force is marked as the preferred position; the first slot
        // is then free to hold another one.
        if (!priority.isEmpty()) {
            EXPECT_EQ(rs.value(QStringLiteral("Qual_Code1")).toString(), priority);
        }
    }
    EXPECT_GT(overEight, 0) << "the fixture must have a person with more than eight qualifications";
}

TEST_F(IncidentCard, ExpiredQualificationsStayOffAndAPersonWithNoneGetsACardSayingSo)
{
    // At least two qualifications each, so that the first person still has one left after one of
    // them expires.
    const QStringList ids = column(QStringLiteral("SELECT pq_person_id FROM tbl_zefra_persons_quals GROUP BY pq_person_id "
                                                  "HAVING count(*) >= 2 ORDER BY 1 LIMIT 2"));
    ASSERT_EQ(ids.size(), 2);
    const QString some = ids[0], none = ids[1];
    // One qualification of the first person expired last month, the others run on; the second has only expired ones.
    const QString expired = column(QStringLiteral("SELECT min(pq_qual_code) FROM tbl_zefra_persons_quals WHERE pq_person_id = ?"), {some}).value(0);
    // First puts the whole set of this person in force, whatever the fixture's dates are; the next
    // update then expires one code. The other way round, this statement would bring the expired
    // code back.
    exec("UPDATE tbl_zefra_persons_quals SET pq_effective_date = date('now', 'localtime', '-3 years'), "
         "pq_expiration_date = date('now', 'localtime', '+1 year') WHERE pq_person_id = ?", {some});
    // Chosen by code alone, so rows of that code with different types expire together. The later
    // check looks for the code and not for its type.
    exec("UPDATE tbl_zefra_persons_quals SET pq_expiration_date = date('now', 'localtime', '-1 month') "
         "WHERE pq_person_id = ? AND pq_qual_code = ?", {some, expired});
    // Yesterday is the latest date that counts as expired, since a qualification still holds on
    // its expiration day.
    exec("UPDATE tbl_zefra_persons_quals SET pq_expiration_date = date('now', 'localtime', '-1 day') WHERE pq_person_id = ?", {none});
    // Two rows are expected although only one person has anything in force.
    EXPECT_EQ(zefra::gFillBarCodeTable(app, reports, engine::SqlFragment("p.p_person_id IN (?, ?)", {some, none}), {}), 2);
    QStringList onCard;
    for (int i = 1; i <= 8; ++i)
        onCard << reports.lookup(engine::SqlFragment(QStringLiteral("SELECT Qual_Code%1 FROM tbl_zefra_bar_code WHERE Person_Id = ?").arg(i), {some})).toString();
    EXPECT_FALSE(onCard.contains(expired));
    // A blank card would pass the check above as well; this one shows that the remaining
    // qualifications did reach the card.
    EXPECT_FALSE(onCard.front().isEmpty());
    EXPECT_TRUE(reports.lookup(engine::SqlFragment("SELECT Qual_Code1 FROM tbl_zefra_bar_code WHERE Person_Id = ?", {none})).isNull());

    // The report reads through a connection of its own, opened for reading, while the fixture's
    // handle stays open.
    zefra::ReportProcessor processor(zefra::gOpenReportsForReading(install.reportsMdb), QString());
    const QString text = produce(processor, QStringLiteral("rptIncidentQualCard"), QString(), {});
    // Exactly one: the text belongs on the second person's card and must not show on the first,
    // which still has qualifications.
    EXPECT_EQ(text.count(QStringLiteral("No qualifications in force")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(idText(none)));
}

TEST_F(IncidentCard, AFailedRunLeavesTheTableAsItWas)
{
    // The smallest and largest ids serve as two different persons: one is on the card table
    // beforehand, the other is the one whose row is refused.
    const QString first = column(QStringLiteral("SELECT min(p_person_id) FROM tbl_zefra_persons")).value(0);
    const QString last = column(QStringLiteral("SELECT max(p_person_id) FROM tbl_zefra_persons")).value(0);
    zefra::gFillBarCodeTable(app, reports, engine::SqlFragment("p.p_person_id = ?", {first}), {});
    // Fixes the starting content, so that the comparison after the failure has a known list to go
    // by.
    ASSERT_EQ(cardIds(), QStringList{first});
    // The last person's row cannot be written: the run stops part way.
    reports.executeScript(QStringLiteral("CREATE TRIGGER refuse_last BEFORE INSERT ON tbl_zefra_bar_code WHEN NEW.Person_Id = '%1' "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;").arg(last));
    // The empty fragment sets no condition, so the run reaches the person whose insert the trigger
    // aborts, and the database error must come out as a RaisedError.
    EXPECT_THROW(zefra::gFillBarCodeTable(app, reports, engine::SqlFragment(), {}), engine::RaisedError);
    // Two things must hold: no row of the failed run remains, and the row from the earlier run is
    // still there.
    EXPECT_EQ(cardIds(), QStringList{first});
}

TEST_F(IncidentCard, CardShowsTheMaskedIdAndItsMaxiCodeDecodesToTheCardFields)
{
    const QString id = column(QStringLiteral("SELECT min(p_person_id) FROM tbl_zefra_persons")).value(0);
    const QString name = column(QStringLiteral("SELECT p_name_last_first_mi FROM tbl_zefra_persons WHERE p_person_id = ?"), {id}).value(0);
    zefra::gFillBarCodeTable(app, reports, engine::SqlFragment("p.p_person_id = ?", {id}), {});
    reports.execute(engine::SqlFragment("UPDATE tbl_zefra_card_defaults SET cd_approved_by = ?, cd_title = ?",
                                        {QStringLiteral("Dana Approver"), QStringLiteral("Fire Management Officer")}));
    const char sep = zefra::kCardFieldSeparator;
    // The table is filled once, before the loop, and only the mask setting changes between passes.
    // Masking therefore has to happen when the card is read, not when its row is written.
    for (const bool masked : {false, true}) {
        SCOPED_TRACE(masked);
        reports.execute(engine::SqlFragment("UPDATE tbl_zefra_ssn_mask SET sm_mask_ssn = ?", {masked}));
        // The mask keeps what follows the fifth character: 123456789 shows as XXX-XX-6789.
        const QString shown = masked ? QStringLiteral("XXX-XX-") + id.mid(5) : idText(id);
        zefra::ReportProcessor processor(zefra::gOpenReportsForReading(install.reportsMdb), QString());
        const QString text = produce(processor, QStringLiteral("rptIncidentQualCard"), QString(), {});
        EXPECT_TRUE(text.contains(QStringLiteral("ID: ") + shown)) << text.toStdString();
        // The full id must appear when masking is off and be absent from the whole text when it is
        // on, not merely be missing after the label.
        EXPECT_EQ(text.contains(idText(id)), !masked);
        EXPECT_TRUE(text.contains(QStringLiteral("Approved By: Dana Approver")));
        EXPECT_TRUE(text.contains(name));

        // Fetches the row through the report's own definition, so that the payload is built from
        // the same fields as the printed card, mask included.
        engine::Database ro = zefra::gOpenReportsForReading(install.reportsMdb);
        const platform::reports::ReportDefinition* def = zefra::gReportDefinition(QStringLiteral("rptIncidentQualCard"));
        const platform::reports::ReportRows rows = platform::reports::fetchRows(ro, *def, {});
        ASSERT_EQ(rows.size(), 1);
        const platform::reports::ReportRecord card(rows, 0);
        const QByteArray payload = zefra::gIncidentCard_Payload(card);
        // This shows only that the symbols carry the payload. The field checks below compare the
        // payload itself with the database.
        EXPECT_EQ(decodeMaxiCodeSequence(zefra::gIncidentCard_SymbolParts(card)), payload);
        const QList<QByteArray> fields = payload.split(sep);
        // Four fields come before the qualifications, so index 4 is the first qualification. An
        // assertion stops here rather than indexing a list that is too short.
        ASSERT_GE(fields.size(), 4);
        EXPECT_EQ(fields[0], shown.toUtf8());
        EXPECT_EQ(fields[1], name.toUtf8());
        // The qualifications follow as type letter and code, in the card's order.
        const QString firstQual = reports.lookup(engine::SqlFragment("SELECT Qual_Type1 || Qual_Code1 FROM tbl_zefra_bar_code")).toString();
        // A card without qualifications ends after the fourth field. Otherwise the type is cut to
        // its first letter: JOB and FFT2 are joined as JOBFFT2, and left(1) plus mid(3) gives
        // JFFT2. The cut counts on types of three letters.
        if (fields.size() > 4) {
            EXPECT_EQ(QString::fromUtf8(fields[4]), firstQual.left(1) + firstQual.mid(3));
        }
        ro.close();
    }
}

// Eight long codes do not fit one symbol: the card carries two, and every qualification it prints
// is in them.
TEST(IncidentCardSymbol, EveryPrintedQualificationIsInTheSymbols)
{
    // Names and values are matched by position: each name added to `fields` needs its value at the
    // same place in the row.
    platform::reports::ReportRows rows;
    rows.fields = {QStringLiteral("card_person_id"), QStringLiteral("Last_first_mi"), QStringLiteral("card_state_nwcg"),
                   QStringLiteral("Primary_jetport")};
    QVariantList values{QStringLiteral("123-45-6789"), QStringLiteral("Vanderhoeven-Castellanos, Maximiliana Q"), QStringLiteral("ID-BDC"),
                        QStringLiteral("BOI")};
    QStringList expected;
    for (int i = 1; i <= 8; ++i) {
        rows.fields << QStringLiteral("Qual_Code%1").arg(i) << QStringLiteral("Qual_Type%1").arg(i);
        // The number is padded to two digits, so i = 3 gives STLDRQ03T. With the types in turn,
        // the expected fields begin JSTLDRQ01T, TSTLDRQ02T.
        const QString code = QStringLiteral("STLDRQ%1T").arg(i, 2, 10, QChar(u'0'));
        const QString type = i % 2 ? QStringLiteral("JOB") : QStringLiteral("TRN");
        values << code << type;
        expected << type.left(1) + code;
    }
    rows.append(values);
    const platform::reports::ReportRecord card(rows, 0);
    const QList<QByteArray> parts = zefra::gIncidentCard_SymbolParts(card);
    EXPECT_GE(parts.size(), 2);
    const QByteArray decoded = decodeMaxiCodeSequence(parts);
    EXPECT_EQ(decoded, zefra::gIncidentCard_Payload(card));
    const QStringList fields = QString::fromUtf8(decoded).split(QChar(zefra::kCardFieldSeparator));
    // Four leading fields and eight qualifications. A separator lost or doubled where one symbol
    // ends and the next begins would change the count.
    ASSERT_EQ(fields.size(), 12) << decoded.toStdString();
    EXPECT_EQ(fields.mid(4), expected);
}

namespace {

// A page that keeps where each text is drawn (the box its glyphs take) and draws nothing.
class TextPlacement : public QPaintDevice {
public:
    struct Drawn {
        QString text;
        QRectF box;
    };
    QList<Drawn> drawn() const { return mEngine.drawn; }
    // Qt declares this function const but wants a pointer it can change, which is why mEngine is
    // mutable.
    QPaintEngine* paintEngine() const override { return &mEngine; }

protected:
    // Describes a Letter page at 72 dpi: 612 / 72 is 8.5 inches, or 216 mm, and 792 / 72 is 11
    // inches, or 279 mm. One device unit is then one point, so recorded boxes can be compared
    // directly with the rectangles of the report definition.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 612;
        case PdmHeight: return 792;
        case PdmWidthMM: return 216;
        case PdmHeightMM: return 279;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 72;
        case PdmDepth: return 32;
        case PdmNumColors: return 256;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    struct Engine : QPaintEngine {
        // Claiming all features keeps QPainter from emulating missing ones, which could turn
        // drawing calls into other ones before they arrive here.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return QPaintEngine::User; }
        // Called when painter state changes, with flags for what is new. The transform is taken
        // over only when its flag is set, and the last one stays valid for the texts that follow.
        void updateState(const QPaintEngineState& changed) override
        {
            if (changed.state() & QPaintEngine::DirtyTransform)
                transform = changed.transform();
        }
        // Shapes and pictures are dropped. Rectangles and lines are overridden too, because the
        // base class would otherwise break them down into polygons or paths.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawRects(const QRectF*, int) override {}
        void drawLines(const QLineF*, int) override {}
        // `at` is the left end of the baseline, not a corner. With a baseline at y = 100, an
        // ascent of 9 and a descent of 2, the box runs from 91 to 102. Mapping it through the
        // transform puts texts drawn under different offsets into one page coordinate system.
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            const QFontMetricsF fm(item.font());
            drawn.append({item.text(), transform.mapRect(QRectF(at.x(), at.y() - fm.ascent(), fm.horizontalAdvance(item.text()),
                                                                fm.ascent() + fm.descent()))});
        }
        QTransform transform;
        QList<Drawn> drawn;
    };
    mutable Engine mEngine;
};

// placeCard finds the card by this exact text, so rows passed to it must carry the name unchanged.
const QString kLongName = QStringLiteral("Vanderhoeven-Castellanos, Maximiliana Q");

// One card with the longest texts a card shows and the given qualification codes (types JOB and
// TRN in turn).
platform::reports::ReportRows longCard(const QStringList& codes)
{
    platform::reports::ReportRows rows;
    rows.fields = {QStringLiteral("card_person_id"), QStringLiteral("Last_first_mi"), QStringLiteral("card_state_nwcg"),
                   QStringLiteral("Primary_jetport"), QStringLiteral("card_approved_by"), QStringLiteral("card_title"),
                   QStringLiteral("card_date_approved"), QStringLiteral("card_no_quals")};
    // Eight values for the eight names above; the null at the end belongs to card_no_quals, since
    // this card does have qualifications.
    QVariantList values{QStringLiteral("123-45-6789"), kLongName, QStringLiteral("ID-BDC"), QStringLiteral("BOI"),
                        QStringLiteral("Dana Approver"), QStringLiteral("Fire Management Officer"), QStringLiteral("12/01/2026"), QVariant()};
    for (int i = 1; i <= codes.size(); ++i) {
        rows.fields << QStringLiteral("Qual_Code%1").arg(i) << QStringLiteral("Qual_Type%1").arg(i);
        values << codes[i - 1] << (i % 2 ? QStringLiteral("JOB") : QStringLiteral("TRN"));
    }
    rows.append(values);
    return rows;
}

// The first page's card as drawn: the texts on the page, where the card's band begins (its name
// drawn at its item's place) and its symbol area there.
struct PlacedCard {
    QList<TextPlacement::Drawn> drawn;
    QPointF origin;
    QRectF symbols;
};

// Paints the first page onto the recorder and works out the card's offset from the drawn name and
// the name's rectangle in the definition. The symbol area, known only relative to the band, is
// then moved by that offset.
PlacedCard placeCard(const platform::reports::ReportDocument& doc)
{
    TextPlacement page;
    {
        // The inner block ends the painting before the recorded texts are read.
        QPainter painter(&page);
        doc.paintPage(painter, 0);
    }
    PlacedCard placed{page.drawn(), {}, {}};
    const auto name = std::find_if(placed.drawn.cbegin(), placed.drawn.cend(), [](const auto& d) { return d.text == kLongName; });
    EXPECT_NE(name, placed.drawn.cend());
    // The expectation above only records the failure, as a fatal gtest assertion cannot be used in
    // a function that returns a value. This return avoids reading through the end iterator and
    // leaves the symbol area empty.
    if (name == placed.drawn.cend())
        return placed;
    QRectF nameItem;
    for (const platform::reports::ReportItem& item : doc.definition().items) {
        if (item.field == u"Last_first_mi")
            nameItem = item.rect;
        if (item.picture)
            placed.symbols = item.rect;
    }
    // Horizontally the left edges are compared, vertically the centres, because the text's box and
    // its item's rectangle may differ in height. A name drawn at x = 46 whose item starts at 10
    // puts the card at x = 36.
    placed.origin = QPointF(name->box.left() - nameItem.left(), name->box.center().y() - nameItem.center().y());
    placed.symbols.translate(placed.origin);
    return placed;
}

} // namespace

// Codes of twenty characters, the longest a position code has, print whole on the card: none runs
// into its type, into the next column or into the symbols.
TEST(IncidentCardLayout, LongCodesPrintWholeAndClearOfOneAnother)
{
    // Either pattern has nineteen characters before the number, so a one-digit number makes
    // twenty. The number also keeps the codes distinct, so one code cannot be found in place of
    // another.
    QStringList codes;
    // Wide letters: the widest a code of that length prints.
    for (int i = 1; i <= zefra::kCardQualifications; ++i)
        codes << (i % 2 ? QStringLiteral("WMWMWMWMWMWMWMWMWMW%1").arg(i) : QStringLiteral("LONGPOSITIONCODE000%1").arg(i));
    const platform::reports::ReportDefinition def = zefra::gIncidentCardDefinition();
    const platform::reports::ReportDocument doc(def, longCard(codes), QDate(2026, 12, 1));
    const PlacedCard placed = placeCard(doc);
    const QList<TextPlacement::Drawn>& drawn = placed.drawn;
    const QPointF card = placed.origin;
    // Keeps the texts whose vertical centre lies within the card's band, which leaves out page
    // texts above and below it.
    QList<TextPlacement::Drawn> onCard;
    for (const TextPlacement::Drawn& d : drawn)
        if (d.box.center().y() > card.y() && d.box.center().y() < card.y() + def.bandHeight)
            onCard << d;
    for (const QString& code : codes)
        EXPECT_TRUE(std::any_of(onCard.cbegin(), onCard.cend(), [&](const auto& d) { return d.text == code; })) << code.toStdString();
    for (int i = 0; i < onCard.size(); ++i) {
        SCOPED_TRACE(onCard[i].text.toStdString());
        EXPECT_LE(onCard[i].box.right(), placed.symbols.left());
        for (int j = i + 1; j < onCard.size(); ++j) {
            const QRectF both = onCard[i].box.intersected(onCard[j].box);
            // Boxes collide only when they overlap by more than half a point in both directions.
            // Texts in one column share their width but not their height, and neighbours may touch
            // through rounding.
            EXPECT_FALSE(both.width() > 0.5 && both.height() > 0.5) << "over " << onCard[j].text.toStdString();
        }
    }
}

namespace {

// Runs of the given lines (columns or rows of a picture) that hold something dark, split where at
// least `gap` lines in a row hold nothing.
QList<std::pair<int, int>> darkRuns(const QImage& picture, bool columns, int gap)
{
    // `lines` is the direction in which runs are sought, `along` the length of one line. For
    // columns, each x is a line and the pixels are scanned down it.
    const int lines = columns ? picture.width() : picture.height();
    const int along = columns ? picture.height() : picture.width();
    QList<std::pair<int, int>> runs;
    int start = -1;
    int last = -1;
    for (int i = 0; i < lines; ++i) {
        bool dark = false;
        // One pixel darker than middle grey is enough, and the scan stops there.
        for (int j = 0; j < along && !dark; ++j)
            dark = qGray(columns ? picture.pixel(i, j) : picture.pixel(j, i)) < 128;
        if (!dark)
            continue;
        // Run ends are inclusive, so i - last is one more than the number of empty lines between.
        // With a gap of 15 and the last dark line at 5, a dark line at 21 starts a new run after
        // 15 empty lines, while one at 20 continues the old run.
        if (start >= 0 && i - last > gap) {
            runs.append({start, last});
            start = -1;
        }
        if (start < 0)
            start = i;
        last = i;
    }
    // The last run has no gap after it to close it. A picture with nothing dark leaves start at -1
    // and gives an empty list.
    if (start >= 0)
        runs.append({start, last});
    return runs;
}

} // namespace

// A card whose qualifications take three symbols, written as a PDF as reports are and printed at
// 300 dpi: each symbol has MaxiCode's fixed size, reads back with its place in the sequence, and
// the sequence holds the card's fields.
TEST(IncidentCardSymbol, ThreeSymbolsPrintAtTheirFixedSizeAndRead)
{
    QStringList codes;
    for (int i = 1; i <= zefra::kCardQualifications; ++i)
        codes << QStringLiteral("LONGPOSITIONCODE000%1").arg(i);
    // The same rows feed the symbols, the layout and the PDF, so what is read from the print can
    // be compared with this record's payload.
    const platform::reports::ReportRows rows = longCard(codes);
    const platform::reports::ReportRecord record(rows, 0);
    const QList<QByteArray> parts = zefra::gIncidentCard_SymbolParts(record);
    ASSERT_EQ(parts.size(), 3) << "the case needs a card of three symbols";
    const platform::reports::ReportDocument doc(zefra::gIncidentCardDefinition(), rows, QDate(2026, 12, 1));
    // Taken from the recorded page in points and used further down to find the same area in the
    // printed picture.
    const QRectF area = placeCard(doc).symbols;
    ASSERT_FALSE(area.isEmpty());

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
    QString error;
    ASSERT_TRUE(platform::reports::writePdf(doc, pdf, &error)) << error.toStdString();
    constexpr int dpi = 300;
    QProcess poppler;
    // Needs Poppler's pdftoppm on the path. With -singlefile the output name gets no page number,
    // so the picture is exactly page.png.
    poppler.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                               pdf, dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(poppler.waitForFinished(60000) && poppler.exitCode() == 0) << poppler.readAllStandardError().toStdString();
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // The symbols' area, clear of the card's border.
    const double k = dpi / 72.0;
    // Points become pixels by 300 / 72, about 4.17. The four pixels cut off on each side are
    // roughly one point.
    const QImage symbols = page.copy(QRectF(area.topLeft() * k, area.size() * k).toRect().adjusted(4, 4, -4, -4));

    // Each symbol found by the white around it; a module is about 11 pixels here.
    const QList<std::pair<int, int>> across = darkRuns(symbols, true, 15);
    // A gap of 15 pixels is wider than one module, so a single blank row or column of modules does
    // not split a symbol.
    const QList<std::pair<int, int>> down = darkRuns(symbols, false, 15);
    ZXing::Results read;
    // Goes through the crossings of the column and row runs. These form a full grid, which may
    // have crossings without a symbol, as three symbols in two rows would leave.
    for (const auto& [left, right] : across) {
        for (const auto& [top, bottom] : down) {
            const QImage cell = symbols.copy(QRect(QPoint(left, top), QPoint(right, bottom)));
            const QList<std::pair<int, int>> inkAcross = darkRuns(cell, true, 15);
            const QList<std::pair<int, int>> inkDown = darkRuns(cell, false, 15);
            // Testing one direction is enough: a dark pixel lies in both a column and a row, so
            // the two lists are empty together.
            if (inkAcross.isEmpty())
                continue;
            // Trims the cell to its own ink and shifts it back into the coordinates of the symbol
            // area. A QRect built from two points includes both, as the runs do, so the width is
            // the true pixel count.
            const QRect ink(QPoint(left + inkAcross.front().first, top + inkDown.front().first),
                            QPoint(left + inkAcross.back().second, top + inkDown.back().second));
            SCOPED_TRACE(QStringLiteral("symbol at %1,%2").arg(ink.x()).arg(ink.y()).toStdString());
            // 28.14 by 26.91 mm, within a module's fraction.
            EXPECT_NEAR(ink.width() / double(dpi), 28.14 / 25.4, 0.03);
            // At 300 dpi a symbol is about 332 by 318 pixels. The tolerances come to 9 pixels
            // across and 12 down, about one module.
            EXPECT_NEAR(ink.height() / double(dpi), 26.91 / 25.4, 0.04);
            // The symbol was cut at its ink, so it gets 30 white pixels on each side again as a
            // quiet zone for the reader.
            QImage framed(ink.size() + QSize(60, 60), QImage::Format_RGB888);
            framed.fill(Qt::white);
            {
                QPainter painter(&framed);
                painter.drawImage(QPoint(30, 30), symbols.copy(ink));
            }
            ZXing::Result result = decodeMaxiCodeResult(framed);
            EXPECT_TRUE(result.isValid());
            if (result.isValid())
                read.push_back(std::move(result));
        }
    }
    // Only symbols that decoded were added, so an unreadable one shows up here as well as a
    // missing one.
    ASSERT_EQ(read.size(), 3u);
    // The grid is walked column by column, which need not be the order of the sequence. After
    // sorting, the indexes must be exactly 0, 1 and 2, so a repeated or skipped symbol fails.
    std::sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.sequenceIndex() < b.sequenceIndex(); });
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read[static_cast<size_t>(i)].sequenceIndex(), i);
    const ZXing::Result merged = ZXing::MergeStructuredAppendSequence(read);
    ASSERT_TRUE(merged.isValid());
    EXPECT_EQ(QByteArray::fromStdString(merged.text()), zefra::gIncidentCard_Payload(record));
}

TEST_F(IncidentCard, SettingsAreStoredAndABadDateWritesNothing)
{
    // The date text is read month first: 12/01/2026 is the first of December.
    zefra::gUpdate_Card_Defaults(reports, QStringLiteral("Dana Approver"), QStringLiteral("12/01/2026"), QStringLiteral("FMO"));
    zefra::CardDefaults d = zefra::gObtain_Card_Defaults(reports);
    EXPECT_EQ(d.approvedBy, QStringLiteral("Dana Approver"));
    EXPECT_EQ(d.dateApproved, QDate(2026, 12, 1));
    EXPECT_EQ(d.title, QStringLiteral("FMO"));
    // An impossible month and day, an empty text and a word: each must be refused.
    for (const char* bad : {"13/45/2026", "", "tomorrow"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(zefra::gUpdate_Card_Defaults(reports, QStringLiteral("Other"), QLatin1String(bad), QStringLiteral("X")),
                     engine::RaisedError);
        // The refused call also passed a valid new approver. Still reading the old one shows that
        // nothing is stored when the date fails.
        EXPECT_EQ(zefra::gObtain_Card_Defaults(reports).approvedBy, QStringLiteral("Dana Approver"));
    }
    // A table that lost its row gets it back.
    reports.execute(engine::SqlFragment("DELETE FROM tbl_zefra_card_defaults"));
    // With its row gone, the mask setting must read as off rather than raise an error.
    reports.execute(engine::SqlFragment("DELETE FROM tbl_zefra_ssn_mask"));
    EXPECT_FALSE(zefra::gbObtain_SSN_Mask(reports));
    // The row is missing at this point, so the update has to create it. The date also shows that
    // year-first text is accepted beside the month-first form.
    zefra::gUpdate_Card_Defaults(reports, QStringLiteral("Lee"), QStringLiteral("2026-02-03"), QString());
    EXPECT_EQ(zefra::gObtain_Card_Defaults(reports).dateApproved, QDate(2026, 2, 3));
    // The first pass has to create the deleted mask row, the later ones change it in both
    // directions. The counts below show that no pass added a second row.
    for (const bool masked : {true, false, true}) {
        zefra::gUpdate_SSN_Mask(reports, masked);
        EXPECT_EQ(zefra::gbObtain_SSN_Mask(reports), masked);
    }
    EXPECT_EQ(reports.lookup(engine::SqlFragment("SELECT count(*) FROM tbl_zefra_ssn_mask")).toInt(), 1);
    EXPECT_EQ(reports.lookup(engine::SqlFragment("SELECT count(*) FROM tbl_zefra_card_defaults")).toInt(), 1);
}
