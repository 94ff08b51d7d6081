#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace zefra {

// count CR LF pairs; one pair when count is 0 or less.
QString gsCrLf(int count = 1);

// The text before its first NUL character.
QString gsStrip_AtNull(const QString& text);

// The text with the first occurrence (case ignored) of each piece removed, piece by piece in order:
// "Incident &Qualification Cards" with "&" gives "Incident Qualification Cards".
QString gsStr_RemoveEach(QString text, const QStringList& pieces);

// Every apostrophe doubled. For texts that are shown or compared; SQL values are always bound.
QString gsSQL_DoubleApostrophes(const QString& text);

// Blanks (spaces only) removed from both ends, as the runtime's Trim does.
QString gsTrimBlanks(const QString& text);

// Tag strings: entries "|>Key=Value<|" among any other text. Keys are compared without regard to
// case; values are taken literally up to the first "<|" after the key. Callers write the result back.
QString gvTag_Obtain(const QString& tag, const QString& key);
QString gvTag_Set(const QString& tag, const QString& key, const QVariant& value);
QString gvTag_Remove(const QString& tag, const QString& key);

} // namespace zefra
