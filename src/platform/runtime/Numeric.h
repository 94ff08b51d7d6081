#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace platform::runtime {

// The runtime's test for text that converts to a number: blanks around it, a sign before or after,
// a leading "$", thousands commas, one decimal point, an exponent (E or D), a negative amount in
// parentheses, and &H / &O whole numbers. An empty text is not numeric.
bool isNumeric(const QString& text);
bool isNumeric(const QVariant& value);

// The number such a text stands for; nullopt when it is not numeric.
std::optional<double> toNumber(const QString& text);
std::optional<double> toNumber(const QVariant& value);

// The leading number of a text, blanks inside ignored, 0 when it begins with none ("12ab" is 12).
double val(const QString& text);

// Whole-number rounding as the runtime's conversions do it: halves to the even neighbour.
qint64 roundHalfEven(double value);

} // namespace platform::runtime
