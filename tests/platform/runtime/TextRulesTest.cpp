/*
 * Checks the rules for text that goes into fields and names: cutting it to a width, dropping
 * halves of surrogate pairs, finding the first refused character and naming it in words. Widths
 * and offsets count UTF-16 units, so a character beyond the basic plane takes two of them. The
 * finder's offset is of the kind the naming function takes, but the position it puts into words
 * counts whole characters from 1.
 */
#include "platform/runtime/TextRules.h"

#include <gtest/gtest.h>

using namespace platform::runtime;

namespace {

const QString kSmile = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, two UTF-16 units
const QString kZoeDecomposed = QString::fromUtf8("Zoe\xCC\x88");  // "e" + U+0308

TEST(TextRulesTest, CutsAtAFieldsWidthOnCharacterBoundaries)
{
    const struct {
        const char* what;
        QString text;
        // In UTF-16 units, and an upper limit: the cut may come out shorter. "Zoe" with a
        // combining mark and "y" is five units; a cut at 3 would part the "e" from its mark, so
        // only "Zo" stays.
        qsizetype width;
        QString cut;
    } cases[] = {
        {"short enough", QStringLiteral("Kim"), 5, QStringLiteral("Kim")},
        {"plain cut", QStringLiteral("Kimberly"), 3, QStringLiteral("Kim")},
        {"a pair that would be split goes whole", QStringLiteral("Kim") + kSmile, 4, QStringLiteral("Kim")},
        {"a pair that fits stays", QStringLiteral("Ki") + kSmile + u'x', 4, QStringLiteral("Ki") + kSmile},
        {"a letter keeps its mark or goes with it", kZoeDecomposed + u'y', 3, QStringLiteral("Zo")},
        {"nothing fits", kSmile, 1, QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gsText_CutToWidth(c.text, c.width), c.cut) << c.what;
        EXPECT_EQ(gsText_CutToWidth(c.text, c.width).toUtf8(), c.cut.toUtf8()) << c.what;
    }
}

TEST(TextRulesTest, TheHalvesOfASplitCharacterAreDropped)
{
    const QChar high = kSmile.at(0);
    const QChar low = kSmile.at(1);
    // A high half is valid only with a low half right after it, so one at the end of the text is
    // dropped.
    EXPECT_EQ(gsText_WithoutSplitHalves(QStringLiteral("Kim") + high), QStringLiteral("Kim"));
    // Both kinds of stray are dropped wherever they stand: a low half with nothing before it, and
    // a high half followed by an ordinary letter.
    EXPECT_EQ(gsText_WithoutSplitHalves(QString(low) + QStringLiteral("Kim") + high + u'x'), QStringLiteral("Kimx"));
    EXPECT_EQ(gsText_WithoutSplitHalves(QStringLiteral("Kim") + kSmile), QStringLiteral("Kim") + kSmile);
}

// Joiners and a firefighter: U+1F9D1 U+200D U+1F692, and a Persian word with a non-joiner.
const QString kFirefighter = QString::fromUcs4(U"\U0001F9D1\u200D\U0001F692");
const QString kPersian = QString::fromUcs4(U"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645");

TEST(TextRulesTest, ControlAndFormatCharactersAreRefused)
{
    // Identifier is the stricter use: it refuses line breaks and the joiners, which Stored lets
    // through.
    constexpr TextUse Id = TextUse::Identifier;
    constexpr TextUse Stored = TextUse::Stored;
    const struct {
        const char* what;
        QString text;
        TextUse use;
        // The offset of the first refused unit, or -1 when the text passes. In "Crew" with the
        // firefighter, the letters fill 0 to 3 and the first emoji 4 and 5, so the joiner is
        // refused at 6.
        qsizetype refusedAt;
    } cases[] = {
        {"plain", QStringLiteral("O'Neil-Smith, Jr."), Id, -1},
        {"accents and other scripts", QString::fromUtf8("Zo\xC3\xAB \xE5\xB1\xB1\xE7\x94\xB0 \xD8\xB9\xD9\x84\xD9\x8A"), Id, -1},
        {"combining mark", kZoeDecomposed, Id, -1},
        {"emoji", QStringLiteral("Kim") + kSmile, Id, -1},
        {"NUL", QStringLiteral("Ki") + QChar(0) + u'm', Id, 2},
        {"right-to-left override", QStringLiteral("Kim") + QChar(0x202E) + u'x', Stored, 3},
        {"isolate", QChar(0x2066) + QStringLiteral("Kim"), Id, 0},
        {"zero-width space", QStringLiteral("K") + QChar(0x200B), Stored, 1},
        {"byte order mark", QStringLiteral("K") + QChar(0xFEFF), Stored, 1},
        {"escape", QStringLiteral("K") + QChar(0x1B), Stored, 1},
        {"line break in an id", QStringLiteral("a\r\nb"), Id, 1},
        {"line break and tab stored", QStringLiteral("a\r\n\tb"), Stored, -1},
        {"lone half", QStringLiteral("Kim") + kSmile.at(0), Stored, 3},
        {"tag character", QStringLiteral("Kim") + QString::fromUcs4(U"\U000E0041"), Stored, 3},
        {"emoji sequence stored", QStringLiteral("Crew ") + kFirefighter, Stored, -1},
        {"non-joiner stored", kPersian, Stored, -1},
        {"joiner in an id", QStringLiteral("Crew") + kFirefighter, Id, 6},
        {"non-joiner in an id", QStringLiteral("ad") + QChar(0x200C) + QStringLiteral("min"), Id, 2},
        {"the joiners only, not the marks beside them", QString(QChar(0x200D)) + QChar(0x200E), Stored, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(glText_FirstRefused(c.text, c.use), c.refusedAt) << c.what;
}

TEST(TextRulesTest, ARefusedCharacterIsNamedByItsCodeAndPosition)
{
    const struct {
        QString text;
        // An offset from 0, while the text names a position from 1: offset 3 after "Kim" becomes
        // position 4.
        qsizetype at;
        QString named;
    } cases[] = {
        {QStringLiteral("Kim") + QChar(0x202E), 3, QStringLiteral("U+202E at position 4")},
        {QChar(0) + QStringLiteral("x"), 0, QStringLiteral("U+0000 at position 1")},
        // A pair before it is one character; a character beyond the basic plane is named whole.
        {kSmile + QChar(0x200B), 2, QStringLiteral("U+200B at position 2")},
        {QStringLiteral("K") + QString::fromUcs4(U"\U000E0041"), 1, QStringLiteral("U+E0041 at position 2")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gsText_CharacterAt(c.text, c.at), c.named);
}

} // namespace
