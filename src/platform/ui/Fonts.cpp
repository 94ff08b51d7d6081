#include "platform/ui/Fonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace platform::ui {

void installClassicFonts()
{
    static const QStringList kClassicFamilies{QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"),
                                              QStringLiteral("Microsoft Sans Serif")};
    // Arial's metrics come closest to the original system font; these carry them on Linux.
    static const QStringList kCandidates{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                         QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")};
    const QStringList present = QFontDatabase::families();
    // Keeps the order of the candidates, which is the order of preference: with Nimbus Sans and
    // Arimo installed, Arimo is tried first.
    QStringList substitutes;
    for (const QString& candidate : kCandidates) {
        if (present.contains(candidate, Qt::CaseInsensitive))
            substitutes << candidate;
    }
    // With no candidate installed, neither the substitutions nor the application's font change.
    if (substitutes.isEmpty())
        return;
    for (const QString& family : kClassicFamilies)
        QFont::insertSubstitutions(family, substitutes);

    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
}

} // namespace platform::ui
