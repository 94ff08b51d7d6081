#pragma once

#include <QString>

namespace platform::runtime {

// The text cut to at most `width` UTF-16 units (a field's width) without splitting a character: a
// surrogate pair or a base letter with its combining marks goes whole or not at all.
QString gsText_CutToWidth(const QString& text, qsizetype width);

// The text without the lone halves of characters that a cut elsewhere (a line edit's own length
// limit) split: stored, such a half is not UTF-8 and the row never compares equal again.
QString gsText_WithoutSplitHalves(const QString& text);

// The first character a text field refuses: Unicode control and format characters (NUL, the
// direction overrides U+202A..U+202E, U+2066..U+2069, zero-width joiners ...), lone surrogates and
// non-characters; CR, LF and Tab only in a multi-line field. -1 when the text is acceptable.
qsizetype glText_FirstRefused(const QString& text, bool multiLine);

} // namespace platform::runtime
