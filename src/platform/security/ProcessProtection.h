#pragma once

#include <QByteArray>
#include <QString>

// Keeps passwords of this process out of files it does not write itself.
namespace platform::security {

// No core dump of this process, and nothing outside it may read its memory (it is not dumpable).
// Called first thing by every program that handles passwords; true when both took effect.
bool protectProcessMemory();

// Zeroes the characters in place and empties the text. Every copy sharing the buffer is zeroed too,
// so a password handed on must be handed on as a copy of its own (QString(p.constData(), p.size())).
void wipe(QString& text);
void wipe(QByteArray& bytes);

} // namespace platform::security
