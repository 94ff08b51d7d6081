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
    EXPECT_EQ(gsText_WithoutSplitHalves(QStringLiteral("Kim") + high), QStringLiteral("Kim"));
    EXPECT_EQ(gsText_WithoutSplitHalves(QString(low) + QStringLiteral("Kim") + high + u'x'), QStringLiteral("Kimx"));
    EXPECT_EQ(gsText_WithoutSplitHalves(QStringLiteral("Kim") + kSmile), QStringLiteral("Kim") + kSmile);
}

TEST(TextRulesTest, ControlAndFormatCharactersAreRefused)
{
    const struct {
        const char* what;
        QString text;
        bool multiLine;
        qsizetype refusedAt;
    } cases[] = {
        {"plain", QStringLiteral("O'Neil-Smith, Jr."), false, -1},
        {"accents and other scripts", QString::fromUtf8("Zo\xC3\xAB \xE5\xB1\xB1\xE7\x94\xB0 \xD8\xB9\xD9\x84\xD9\x8A"), false, -1},
        {"combining mark", kZoeDecomposed, false, -1},
        {"emoji", QStringLiteral("Kim") + kSmile, false, -1},
        {"NUL", QStringLiteral("Ki") + QChar(0) + u'm', false, 2},
        {"right-to-left override", QStringLiteral("Kim") + QChar(0x202E) + u'x', false, 3},
        {"isolate", QChar(0x2066) + QStringLiteral("Kim"), false, 0},
        {"zero-width space", QStringLiteral("K") + QChar(0x200B), false, 1},
        {"byte order mark", QStringLiteral("K") + QChar(0xFEFF), false, 1},
        {"escape", QStringLiteral("K") + QChar(0x1B), true, 1},
        {"line break in one line", QStringLiteral("a\r\nb"), false, 1},
        {"line break and tab in many lines", QStringLiteral("a\r\n\tb"), true, -1},
        {"lone half", QStringLiteral("Kim") + kSmile.at(0), false, 3},
        {"tag character", QStringLiteral("Kim") + QString::fromUcs4(U"\U000E0041"), false, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(glText_FirstRefused(c.text, c.multiLine), c.refusedAt) << c.what;
}

} // namespace
