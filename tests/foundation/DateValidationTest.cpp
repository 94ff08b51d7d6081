#include "foundation/DateValidation.h"
#include "foundation/Globals.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/MaskedEdit.h"


#include <gtest/gtest.h>

using namespace zefra;
using platform::runtime::Clock;

namespace {

const QString kFormatMessage = QStringLiteral(
    "The Date entered must be a valid value in either of the following formats: \r\n\r\n"
    "\t'mm/dd/ccyy'\r\n"
    "\t'mm/dd/yy'\r\n\r\n"
    "You may use either a '/' or a '-' to delineate date components, but you cannot mix and match these "
    "delineators within the same date value.  Regardless what you use as a delineator, dates will always be "
    "displayed with the '/' delineator.");

class DateValidationTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::set(QDateTime(QDate(2004, 6, 15), QTime(16, 45))); }
    void TearDown() override { Clock::useRealTime(); }
};

TEST_F(DateValidationTest, DateValidate)
{
    const QString future = QStringLiteral("The date value entered cannot be greater than the current date (06/15/2004).");
    const struct {
        const char* text;
        bool notAfterToday;
        QString expected;
    } cases[] = {
        {"1/2/03", true, {}},
        {"01-02-2003", true, {}},
        {"03/15/04", true, {}},
        {" 03/15/2004 ", true, {}},
        {"01/02-2003", false, kFormatMessage}, // delimiters mixed
        {"01-02/2003", false, kFormatMessage},
        {"1/2", false, kFormatMessage},          // one delimiter
        {"01/02/20031", false, kFormatMessage},  // 11 characters
        {"1/1", false, kFormatMessage},
        {"1//", false, kFormatMessage},          // too short
        {"02/30/2003", false, kFormatMessage},   // not a date
        {"13/01/2003", false, kFormatMessage},   // month first
        {"03152004", false, kFormatMessage},     // no delimiter
        {"", false, kFormatMessage},
        {"06/16/2004", true, future},            // tomorrow
        {"06/15/2004", true, {}},                // today
        {"06/16/2004", false, {}},               // the future is allowed here
        // Read as the grids complete and store a typed date: two-digit years in today's century, a
        // year left out this year's; a day written as no day of a month is refused, not read as the
        // 1st of a month of another year.
        {"12/31/29", true, future},
        {"12/31/30", true, future},              // 2030, as the date boxes complete it
        {"1/1/100", true, {}},
        {"01/15/", true, {}},
        {"01/15/    ", true, {}},
        {"07/15/    ", true, future},
        {"01/45/    ", false, kFormatMessage},
        {"01/  /2004", false, kFormatMessage},
        {"01/15/____", false, kFormatMessage},   // a date box's year not typed
    };
    for (const auto& c : cases)
        EXPECT_EQ(gsDate_Validate(QString::fromUtf8(c.text), c.notAfterToday), c.expected) << '"' << c.text << '"';
}

TEST_F(DateValidationTest, PersonIdValidate)
{
    const QString message = QStringLiteral("The Person ID must be 9 digits long.");
    const struct {
        QVariant id;
        QString expected;
    } cases[] = {
        {QStringLiteral("123456789"), {}},   {QStringLiteral("  123456789 "), {}}, {QStringLiteral("ABC123456"), {}},
        {QStringLiteral("12345678"), message}, {QStringLiteral("1234567890"), message}, {QStringLiteral(""), message},
        {123456789, {}},                     {QVariant(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gsPersonId_Validate(c.id), c.expected) << c.id.toString().toStdString();
}

TEST_F(DateValidationTest, MaskDateCompleteCentury)
{
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"03/15/05__", "03/15/2005"}, {"03/15/85__", "03/15/2085"}, {"12/31/99__", "12/31/2099"},
        {"12/31/09__", "12/31/2009"}, {"12/31/10__", "12/31/2010"}, {"12/31/2004", "12/31/2004"},
        {"12/31/____", "12/31/____"}, {"12/31/1___", "12/31/1___"}, {"__/__/____", "__/__/____"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gsMaskDate_CompleteCentury(QString::fromUtf8(c.before)), QString::fromUtf8(c.after)) << c.before;
    EXPECT_EQ(gsCentury, QStringLiteral("20"));

    // The century is today's: in 2150 a 50 becomes 2150, a 05 still 2005.
    Clock::set(QDate(2150, 1, 1));
    EXPECT_EQ(gsMaskDate_CompleteCentury(QStringLiteral("01/01/50__")), QStringLiteral("01/01/2150"));
    EXPECT_EQ(gsMaskDate_CompleteCentury(QStringLiteral("01/01/05__")), QStringLiteral("01/01/2005"));
    EXPECT_EQ(gsCentury, QStringLiteral("21"));

    // On a masked box the value itself is completed, not only the text it shows.
    platform::ui::MaskedEdit box;
    box.setMask(QStringLiteral("##/##/####"));
    box.setFormat(QStringLiteral("mm/dd/yyyy"));
    box.typeText(QStringLiteral("07/04/76"));
    gMaskDate_CompleteCentury(box);
    EXPECT_EQ(box.maskedText(), QStringLiteral("07/04/2176"));
    EXPECT_EQ(gsDate_Validate(box.maskedText(), false), QString());
}

TEST_F(DateValidationTest, DateNormalize)
{
    const QDateTime untouched(QDate(1999, 1, 1), QTime(1, 2));
    QDateTime date = untouched;
    QVariant text = QStringLiteral("unchanged");
    EXPECT_TRUE(gbDate_Normalize(QStringLiteral("not a date"), date, &text));
    EXPECT_EQ(date, untouched);
    EXPECT_EQ(text, QVariant(QStringLiteral("unchanged")));
    EXPECT_TRUE(gbDate_Normalize(QVariant(), date, &text));
    EXPECT_TRUE(gbDate_Normalize(38841, date)); // a number is not a date

    EXPECT_FALSE(gbDate_Normalize(QDateTime(QDate(2004, 3, 15), QTime(13, 45, 10)), date, &text));
    EXPECT_EQ(date, QDateTime(QDate(2004, 3, 15), QTime(0, 0)));
    EXPECT_EQ(text, QVariant(QStringLiteral("03/15/2004 0:00")));
    EXPECT_FALSE(gbDate_Normalize(QStringLiteral("3/15/04 2:30 PM"), date));
    EXPECT_EQ(date, QDateTime(QDate(2004, 3, 15), QTime(0, 0)));
}

} // namespace
