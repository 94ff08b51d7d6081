/*
 * Checks two ways of turning text into a number. The strict one takes the whole text or nothing,
 * while the lenient one reads as far as it can and gives 0 when no number starts the text. Both
 * run from tables, and a last test fixes how halves round. Similar text parts them: "12a" is not
 * numeric, yet "12abc" reads as 12.
 */
#include "platform/runtime/Numeric.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::runtime;

namespace {

TEST(NumericTest, IsNumericAcceptsWhatTheRuntimeConverts)
{
    const struct {
        const char* text;
        double value; // NAN: not numeric
    } cases[] = {
        {"0", 0},          {"12", 12},          {" 12 ", 12},          {"-5", -5},         {"+5", 5},
        {"5-", -5},        {"1.5", 1.5},        {".5", 0.5},           {"5.", 5},          {"1,000", 1000},
        {"$12.50", 12.5},  {"-$3", -3},         {"(7)", -7},           {"1e3", 1000},      {"2.5D2", 250},
        {"&H1F", 31},      {"&O17", 15},        {"9.75", 9.75},        {"00012", 12},
        {"", NAN},         {"  ", NAN},         {"abc", NAN},          {"12a", NAN},       {"1.2.3", NAN},
        {".", NAN},        {"-", NAN},          {"1e", NAN},           {",5", NAN},        {"--5", NAN},
        {"&H", NAN},       {"&HZZ", NAN},       {"1 2", NAN},
    };
    for (const auto& c : cases) {
        const auto got = toNumber(QString::fromUtf8(c.text));
        EXPECT_EQ(isNumeric(QString::fromUtf8(c.text)), !std::isnan(c.value)) << '"' << c.text << '"';
        if (!std::isnan(c.value)) {
            // An ASSERT, since the next line dereferences the optional and must not do so when it
            // is empty.
            ASSERT_TRUE(got.has_value()) << c.text;
            EXPECT_DOUBLE_EQ(*got, c.value) << c.text;
        }
    }
    EXPECT_TRUE(isNumeric(QVariant(42)));
    EXPECT_TRUE(isNumeric(QVariant(true)));
    EXPECT_FALSE(isNumeric(QVariant()));
    EXPECT_FALSE(isNumeric(QVariant(QStringLiteral("x"))));
}

TEST(NumericTest, ValReadsTheLeadingNumber)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12", 12},   {"12abc", 12}, {"abc", 0},  {"", 0},        {" 1 2 3", 123}, {"-4.5x", -4.5},
        {"1,000", 1}, {"012", 12},   {"&H10", 16}, {"1e2x", 100}, {".5", 0.5},     {"+", 0},
    };
    // Blanks between digits are passed over, so " 1 2 3" gives 123, but a comma ends the number:
    // "1,000" gives 1 here and 1000 from toNumber.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(val(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
}

TEST(NumericTest, RoundsHalvesToEven)
{
    // Both halves go to the even neighbour; rounding them up would give 3 and 4.
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(roundHalfEven(2.6), 3);
}

} // namespace
