/*
 * Checks the string helpers with fixed inputs and expected results: line breaks, cutting and
 * cleaning of text, doubled apostrophes, and named values kept inside a string as |>key=value<|.
 * The functions are called directly, without a fixture or state shared between the tests.
 */
#include "foundation/TextHelpers.h"

#include <gtest/gtest.h>

using namespace zefra;

namespace {

TEST(TextHelpersTest, CrLfGivesAtLeastOneLineBreak)
{
    // Counts below 1 are raised to 1, so 0 and -3 give the same single break as 1.
    EXPECT_EQ(gsCrLf(0), QStringLiteral("\r\n"));
    EXPECT_EQ(gsCrLf(-3), QStringLiteral("\r\n"));
    EXPECT_EQ(gsCrLf(1), QStringLiteral("\r\n"));
    EXPECT_EQ(gsCrLf(3), QStringLiteral("\r\n\r\n\r\n"));
}

TEST(TextHelpersTest, TextPiecesAndApostrophes)
{
    EXPECT_EQ(gsStrip_AtNull(QStringLiteral("abc") + QChar(u'\0') + QStringLiteral("junk")), QStringLiteral("abc"));
    EXPECT_EQ(gsStrip_AtNull(QString(QChar(u'\0')) + QStringLiteral("x")), QString());
    EXPECT_EQ(gsStrip_AtNull(QStringLiteral("whole")), QStringLiteral("whole"));

    // Each piece is taken out once, so "&&Both" keeps one ampersand, while "Fuel &Types..." loses
    // two different pieces in one call.
    const struct {
        const char* text;
        QStringList pieces;
        const char* expected;
    } cases[] = {
        {"Incident &Qualification Cards", {QStringLiteral("&")}, "Incident Qualification Cards"},
        {"&&Both", {QStringLiteral("&")}, "&Both"},
        {"Fuel &Types...", {QStringLiteral("&"), QStringLiteral("...")}, "Fuel Types"},
        {"&Name:", {QStringLiteral("&"), QStringLiteral(":")}, "Name"},
        {"ABCabc", {QStringLiteral("b")}, "ACabc"}, // case ignored, first occurrence only
        {"none", {QStringLiteral("x")}, "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gsStr_RemoveEach(QString::fromUtf8(c.text), c.pieces), QString::fromUtf8(c.expected)) << c.text;

    EXPECT_EQ(gsSQL_DoubleApostrophes(QStringLiteral("a'b'c")), QStringLiteral("a''b''c"));
    EXPECT_EQ(gsSQL_DoubleApostrophes(QStringLiteral("O'Brien")), QStringLiteral("O''Brien"));
    EXPECT_EQ(gsSQL_DoubleApostrophes(QStringLiteral("plain")), QStringLiteral("plain"));
    // Only spaces are trimmed: the tab stops it at the end, and the space before the tab stays as
    // well.
    EXPECT_EQ(gsTrimBlanks(QStringLiteral("  a b \t ")), QStringLiteral("a b \t"));
}

TEST(TextHelpersTest, TagObtain)
{
    // The key matches in either case but must directly follow "|>", and the value keeps its
    // spaces. A missing key, an empty value and an entry without "<|" all give an empty string, so
    // a caller cannot tell them apart.
    const struct {
        const char* tag;
        const char* key;
        const char* expected;
    } cases[] = {
        {"|>Key=a<|", "KEY", "a"},
        {"|>Key=a<|", "ey", ""}, // the search includes the opening "|>"
        {"|>rdo_obj_name=frmRefData_Fuel<||>rdo_table_name=tbl_zefra_fuel<|", "rdo_table_name", "tbl_zefra_fuel"},
        {"|>rdo_obj_name=frmRefData_Fuel<||>rdo_table_name=tbl_zefra_fuel<|", "RDO_OBJ_NAME", "frmRefData_Fuel"},
        {"text |>K= spaced value <| more", "k", " spaced value "},
        {"|>K=open", "K", ""},
        {"", "K", ""},
        {"|>K=<|", "K", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gvTag_Obtain(QString::fromUtf8(c.tag), QString::fromUtf8(c.key)), QString::fromUtf8(c.expected))
            << c.tag << " / " << c.key;
}

TEST(TextHelpersTest, TagRemoveAndSet)
{
    // Blanks around the removed entry go with it, which joins "x" and "y" into "xy".
    const struct {
        const char* tag;
        const char* key;
        const char* expected;
    } removes[] = {
        {"x |>K=1<| y", "K", "xy"},
        {"  |>K=1<|  ", "k", ""},
        {"|>A=1<||>K=2<||>B=3<|", "K", "|>A=1<||>B=3<|"},
        {" |>K=open ", "K", "|>K=open"}, // no closing: left whole, trimmed
        {" other ", "K", "other"},
    };
    for (const auto& c : removes)
        EXPECT_EQ(gvTag_Remove(QString::fromUtf8(c.tag), QString::fromUtf8(c.key)), QString::fromUtf8(c.expected))
            << c.tag << " / " << c.key;

    // The value is passed as a QVariant: the number 2 is written as text, and an empty QVariant
    // leaves nothing after the equals sign.
    EXPECT_EQ(gvTag_Set(QStringLiteral("|>K=1<|"), QStringLiteral("K"), 2), QStringLiteral("|>K=2<|"));
    EXPECT_EQ(gvTag_Set(QString(), QStringLiteral("Duplicate"), QStringLiteral("Yes")), QStringLiteral("|>Duplicate=Yes<|"));
    EXPECT_EQ(gvTag_Set(QStringLiteral(" note |>A=1<| "), QStringLiteral("B"), QVariant()),
              QStringLiteral("note |>A=1<||>B=<|"));
    // Setting moves the key to the end and keeps one entry.
    const QString tag = gvTag_Set(QStringLiteral("|>K=1<||>A=x<|"), QStringLiteral("k"), QStringLiteral("v"));
    // The new entry takes the spelling of the key passed in, so "K" becomes "k", and a lookup with
    // "K" still finds it.
    EXPECT_EQ(tag, QStringLiteral("|>A=x<||>k=v<|"));
    EXPECT_EQ(gvTag_Obtain(tag, QStringLiteral("K")), QStringLiteral("v"));
}

} // namespace
