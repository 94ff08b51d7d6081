#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The two conversions the registry class uses to turn the four data bytes of a REG_DWORD value
// into its signed 32-bit number.
namespace zefra {

// The bytes 4, 3, 2 and 1 of the list (our bytes 3 to 0), each as two upper-case hexadecimal
// digits: 0A 00 01 00 gives "0001000A". Fewer than four bytes throw std::out_of_range
// (the original's subscript error).
QString gsRegistry_DwordToHex(const QByteArray& bytValue_Data);

// The text read as a hexadecimal long literal: the digits up to the first character that is not
// one count, an empty text gives 0, "FFFFFFFF" gives -1. More than eight digits throw
// std::out_of_range (the original's overflow).
std::int32_t glHex_ToLong(const QString& sHex);

} // namespace zefra
