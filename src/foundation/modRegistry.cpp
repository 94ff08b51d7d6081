#include "foundation/modRegistry.h"

#include <stdexcept>

namespace zefra {

QString gsRegistry_DwordToHex(const QByteArray& bytValue_Data)
{
    if (bytValue_Data.size() < 4) throw std::out_of_range("Subscript out of range");
    QString hex;
    for (int i = 3; i >= 0; --i)
        hex += QStringLiteral("%1").arg(static_cast<unsigned char>(bytValue_Data.at(i)), 2, 16, QChar(u'0')).toUpper();
    return hex;
}

std::int32_t glHex_ToLong(const QString& sHex)
{
    qsizetype end = 0;
    while (end < sHex.size() && QStringLiteral("0123456789abcdefABCDEF").contains(sHex.at(end))) ++end;
    QString digits = sHex.left(end);
    while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
    if (digits.isEmpty()) return 0;
    if (digits.size() > 8) throw std::out_of_range("Overflow");
    return static_cast<std::int32_t>(digits.toUInt(nullptr, 16));
}

} // namespace zefra
