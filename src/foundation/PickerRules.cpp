/*
 * String rules for the pickers that touch neither disk nor window, so a name is judged as text and
 * nothing here tells whether the file exists.
 */
#include "foundation/PickerRules.h"

#include <QStringList>

namespace zefra {

bool gbZefraDatabaseFile_Name(const QString& fileName)
{
    static const QStringList known{QStringLiteral("ZEFRA.MDB"), QStringLiteral("ZEFRA_RPTS.MDB"),
                                   QStringLiteral("ZEFRA.MDW")};
    // The list is in capitals because the name is raised before the look-up: "Zefra.mdb" becomes
    // "ZEFRA.MDB" and passes. The whole text must match, so a name with its folder in front is
    // refused.
    return known.contains(fileName.toUpper());
}

QString gsZefraDatabaseFile_Refusal(const QString& initialPattern)
{
    const QString lf = QStringLiteral("\n");
    if (initialPattern.toUpper() == QStringLiteral("ZEFRA.MDW"))
        return QStringLiteral("This is not a legal Security file for Zefra. Either choose the correct file or "
                              "press the Cancel button.")
               + lf + QStringLiteral("The correct file to use is :") + lf + lf + QStringLiteral("        ZEFRA.MDW")
               + lf + lf;
    return QStringLiteral("This is not a legal database for Zefra. Either choose the correct database or press "
                          "the Cancel button.")
           + lf + QStringLiteral("The correct databases to use are :") + lf + lf
           + QStringLiteral("        ZEFRA.MDB (data files)") + lf + QStringLiteral("        ZEFRA_RPTS.MDB (reports)")
           + lf + lf;
}

QString gsPath_Join(const QString& folder, const QString& fileName)
{
    // Only a forward slash counts as the ending: "C:/data" and "C:/data/" both give
    // "C:/data/x.mdb".
    if (folder.endsWith(QLatin1Char('/')))
        return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}

} // namespace zefra
