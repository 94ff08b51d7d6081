/*
 * Checks the rules for picking database files as plain string functions: which bare names are
 * accepted, which refusal text goes with the wanted file, and how folder and name are joined. The
 * tests share no state and can run in any order.
 */
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include "foundation/PickerRules.h"

using namespace zefra;

TEST(PickerRules, OnlyTheThreeDatabaseFilesByNameWithoutRegardToCase)
{
    // The whole name must match: a suffix as in Zefra.mdb.bak, an added digit, a leading blank or
    // an empty name is refused.
    struct Case {
        const char* name;
        bool accepted;
    } const cases[] = {
        {"Zefra.mdb", true},       {"zefra.mdb", true},     {"ZEFRA_RPTS.MDB", true}, {"Zefra_Rpts.mdb", true},
        {"ZEFRA.MDW", true},       {"zefra.mdw", true},     {"Zefra.mdb.bak", false}, {"Zefra1.mdb", false},
        {"Other.mdb", false},      {" Zefra.mdb", false},   {"Zefra.db", false},      {"", false},
        {"ZefraCMPBU.mdb", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gbZefraDatabaseFile_Name(QString::fromUtf8(c.name)), c.accepted) << c.name;
}

TEST(PickerRules, RefusalTextsDependOnTheWantedFile)
{
    const QString database = QStringLiteral(
        "This is not a legal database for Zefra. Either choose the correct database or press the Cancel button.\n"
        "The correct databases to use are :\n\n        ZEFRA.MDB (data files)\n        ZEFRA_RPTS.MDB (reports)\n\n");
    const QString security = QStringLiteral(
        "This is not a legal Security file for Zefra. Either choose the correct file or press the Cancel button.\n"
        "The correct file to use is :\n\n        ZEFRA.MDW\n\n");
    // Of the names tried here only Zefra.mdw gives the security text; a pattern or a null name
    // falls to the database text.
    EXPECT_EQ(gsZefraDatabaseFile_Refusal(QStringLiteral("Zefra.mdb")), database);
    EXPECT_EQ(gsZefraDatabaseFile_Refusal(QStringLiteral("Zefra_Rpts.mdb")), database);
    EXPECT_EQ(gsZefraDatabaseFile_Refusal(QStringLiteral("*.mdb")), database);
    EXPECT_EQ(gsZefraDatabaseFile_Refusal(QString()), database);
    EXPECT_EQ(gsZefraDatabaseFile_Refusal(QStringLiteral("Zefra.mdw")), security);
    EXPECT_FALSE(security.contains(QLatin1Char('\r')));
}

TEST(PickerRules, PathJoinAddsOneSeparator)
{
    // A separator that the folder already ends with is not doubled, so /data and /data/ give the
    // same path.
    EXPECT_EQ(gsPath_Join(QStringLiteral("/"), QStringLiteral("Zefra.mdb")), QStringLiteral("/Zefra.mdb"));
    EXPECT_EQ(gsPath_Join(QStringLiteral("/data"), QStringLiteral("Zefra.mdb")), QStringLiteral("/data/Zefra.mdb"));
    EXPECT_EQ(gsPath_Join(QStringLiteral("/data/"), QStringLiteral("Zefra.mdb")), QStringLiteral("/data/Zefra.mdb"));
}

