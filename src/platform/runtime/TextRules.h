#pragma once

#include <QString>

namespace platform::runtime {

// The text cut to at most `width` UTF-16 units (a field's width) without splitting a character: a
// surrogate pair or a base letter with its combining marks goes whole or not at all.
QString gsText_CutToWidth(const QString& text, qsizetype width);

// The text without the lone halves of characters that a cut elsewhere (a line edit's own length
// limit) split: stored, such a half is not UTF-8 and the row never compares equal again.
QString gsText_WithoutSplitHalves(const QString& text);

// What a text may hold beyond printable characters.
enum class TextUse {
    // An account's id: one line and no format character at all, so that two ids that look alike
    // are never two accounts.
    Identifier,
    // A stored text column: line breaks and tabs (a multi-line box's), and the zero-width
    // non-joiner and joiner (U+200C, U+200D) that emoji sequences and Persian or Indic names need.
    Stored,
};

// The first character a text refuses: Unicode control and format characters (NUL, the direction
// overrides U+202A..U+202E, U+2066..U+2069, the zero-width space, the byte order mark ...), lone
// surrogates and non-characters, but for what its use allows. -1 when the text is acceptable.
qsizetype glText_FirstRefused(const QString& text, TextUse use);

// The character at `at` named so that a user can find it: "U+202E at position 4" (positions count
// characters from 1, a surrogate pair as one).
QString gsText_CharacterAt(const QString& text, qsizetype at);

} // namespace platform::runtime
