#include "foundation/CommonDialog.h"

#include "platform/ui/Prompts.h"

namespace zefra {

namespace ui = platform::ui;

namespace {
constexpr int kFileMustExist = 0x1000;
constexpr int kHideReadOnly = 0x4;
} // namespace

QString gsCommonDialog_ShowOpen(const QString& initialDir, const QString& filter, const QString& title, int flags)
{
    const ui::FileDialogResult result =
        ui::showOpen({title, initialDir, filter, 1, flags | kFileMustExist | kHideReadOnly, true});
    // Cancel (32755) is the dialog's only failure here, and it is silent.
    return result.path;
}

} // namespace zefra
