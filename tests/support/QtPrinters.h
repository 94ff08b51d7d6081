#pragma once

// Readable failures for Qt values. Every test file of this binary includes it, so each printer is
// the same in all of them.
#include <QDate>
#include <QString>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QDate& date, std::ostream* os) { *os << date.toString(Qt::ISODate).toStdString(); }
inline void PrintTo(const QVariant& value, std::ostream* os) { *os << value.toString().toStdString(); }
