#include "platform/engine/CaseFold.h"

#include <sqlite3.h>

namespace platform::engine {

// Composed first: a decomposed "Zoë" (e + U+0308) is the same name as the composed one.
QString caseFolded(const QString& text) { return text.normalized(QString::NormalizationForm_C).toCaseFolded(); }

bool sameFolded(const QString& a, const QString& b) { return caseFolded(a) == caseFolded(b); }

namespace detail {

namespace {

int compareFolded(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    const QString x = caseFolded(QString::fromRawData(static_cast<const QChar*>(a), lengthA / 2));
    const QString y = caseFolded(QString::fromRawData(static_cast<const QChar*>(b), lengthB / 2));
    return QString::compare(x, y, Qt::CaseSensitive);
}

} // namespace

void registerCaseFold(sqlite3* db)
{
    sqlite3_create_collation_v2(db, "CASEFOLD", SQLITE_UTF16_ALIGNED, nullptr, compareFolded, nullptr);
}

} // namespace detail

} // namespace platform::engine
