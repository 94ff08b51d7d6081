#pragma once

#include <QString>

namespace zefra {

// The common file-open dialog: the full path of the chosen file, or "" when cancelled (silently).
// The file must exist; the flags given are or'ed with that and the hidden read-only box.
QString gsCommonDialog_ShowOpen(const QString& initialDir, const QString& filter, const QString& title, int flags = 0);

} // namespace zefra
