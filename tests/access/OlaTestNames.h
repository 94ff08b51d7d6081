#pragma once

#include <QString>

// The two system rows every organisation-access test names.
inline const QString W = QStringLiteral("(Wildcard)");
inline const QString P = QStringLiteral("(Placeholder)");
