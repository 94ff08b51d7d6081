#include "platform/engine/CaseFold.h"

#include <sqlite3.h>

namespace platform::engine {

QString caseFolded(const QString& text) { return text.toCaseFolded(); }

bool sameFolded(const QString& a, const QString& b) { return caseFolded(a) == caseFolded(b); }

namespace detail {

namespace {

int compareFolded(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    const QString x = QString::fromRawData(static_cast<const QChar*>(a), lengthA / 2).toCaseFolded();
    const QString y = QString::fromRawData(static_cast<const QChar*>(b), lengthB / 2).toCaseFolded();
    return QString::compare(x, y, Qt::CaseSensitive);
}

} // namespace

void registerCaseFold(sqlite3* db)
{
    sqlite3_create_collation_v2(db, "CASEFOLD", SQLITE_UTF16_ALIGNED, nullptr, compareFolded, nullptr);
}

} // namespace detail

} // namespace platform::engine
