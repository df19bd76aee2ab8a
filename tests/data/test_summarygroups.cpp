/*
 * Checks how LoadSyuBun turns the four summary tables into lists of class IDs. Each table names
 * food groups, and each group takes in the ZKIND classes whose BUN points at it. SYSITEM rows 1 to
 * 4 give the four group colours, and a group with no row falls back to Schema::kColorWindowText.
 * IsAgi, IsSheet, IsGohan, IsMiso and GetSyuColor answer from what the last LoadSyuBun read, so
 * the test reloads after every change to the tables. GetSyuTblName maps the group numbers 0 to 3
 * to table names.
 */
#include "data/Db.h"
#include "data/Schema.h"
#include "data/SummaryGroups.h"
#include "support/TestEnv.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace basFile;

namespace {
// Food groups 1..5; classes 11,12 in group 1, 21 in 2, 31 in 3, 41 in 4, none in 5.
void fill() {
    Db::exec("INSERT INTO ZKIND2 (ID, DTV, ODR) VALUES "
             "(1,'調味料',0),(2,'容器',1),(3,'米',2),(4,'汁',3),(5,'空',4)");
    Db::exec(
        "INSERT INTO ZKIND (ID, DTV, ODR, BUN) VALUES (11,'a',0,1),(12,'b',1,1),(21,'c',2,2),(31,'d',3,3),"
        "(41,'e',4,4),(99,'f',5,NULL)");
    // Only group 1 is marked as seasoning, so its classes 11 and 12 become the agi list.
    Db::exec("INSERT INTO SYUAGI (DTV) VALUES (1)");
    Db::exec("INSERT INTO SYUSHEET (DTV) VALUES (2), (2), (5)"); // listed twice, and an empty group
    Db::exec("INSERT INTO SYUGOHAN (DTV) VALUES (3), (1)");      // group 1 also counts as rice
    // Rows 1 to 4 colour agi, sheet, gohan and miso in that order. Row 4 uses kColorWindow so that
    // the miso colour differs from the default.
    Db::exec("INSERT INTO SYSITEM (ID, SYSCOLOR) VALUES (1, 255), (2, 65280), (3, 16711680), (4, ?)",
             {Schema::kColorWindow});
}
// The test sorts a copy of each list because the order LoadSyuBun builds it in is not part of what
// is checked.
QVector<int> sorted(QVector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}
} // namespace

TEST(SummaryGroups, ListsColoursAndTests) {
    ProgDir p;
    // Before fill, every table is empty, so all four lists are empty and all four colours are the
    // default.
    LoadSyuBun();
    for (const auto* l : {&gSyuAgi, &gSyuSheet, &gSyuGohan, &gSyuMiso})
        EXPECT_TRUE(l->isEmpty());
    for (int c : {gAgiColor, gSheetColor, gGohanColor, gMisoColor})
        EXPECT_EQ(c, Schema::kColorWindowText);

    fill();
    LoadSyuBun();
    EXPECT_EQ(sorted(gSyuAgi), (QVector<int>{11, 12}));
    EXPECT_EQ(sorted(gSyuSheet), (QVector<int>{21, 21}))
        << "a food group listed twice adds its classes twice";
    EXPECT_EQ(sorted(gSyuGohan), (QVector<int>{11, 12, 31}));
    EXPECT_TRUE(gSyuMiso.isEmpty());
    // The miso list is empty, but its colour still comes from SYSITEM row 4.
    EXPECT_EQ(gMisoColor, Schema::kColorWindow);

    struct Case {
        int cls;
        bool agi, sheet, gohan, miso;
        int color;
    } cases[] = {
        {11, true, false, true, false, 255}, // seasoning colour wins over rice
        {21, false, true, false, false, 65280},
        {31, false, false, true, false, 16711680},
        {41, false, false, false, false, Schema::kColorWindowText},
        {99, false, false, false, false, Schema::kColorWindowText},
        {0, false, false, false, false, Schema::kColorWindowText},
    };
    // Class 41 gets the default colour here because SYUMISO does not list group 4 yet. Class 99
    // has no group, and 0 is no class at all.
    for (const auto& c : cases) {
        EXPECT_EQ(IsAgi(c.cls), c.agi) << c.cls;
        EXPECT_EQ(IsSheet(c.cls), c.sheet) << c.cls;
        EXPECT_EQ(IsGohan(c.cls), c.gohan) << c.cls;
        EXPECT_EQ(IsMiso(c.cls), c.miso) << c.cls;
        EXPECT_EQ(GetSyuColor(c.cls), c.color) << c.cls;
    }

    // A group whose colour row goes away falls back to the default on the next load.
    Db::exec("DELETE FROM SYSITEM WHERE ID = 1");
    // Listing group 4 under miso brings class 41 into gSyuMiso after the reload, and 41 then takes
    // row 4's colour.
    Db::exec("INSERT INTO SYUMISO (DTV) VALUES (4)");
    LoadSyuBun();
    EXPECT_EQ(gAgiColor, Schema::kColorWindowText);
    EXPECT_EQ(gSyuMiso, (QVector<int>{41}));
    EXPECT_EQ(GetSyuColor(41), Schema::kColorWindow);
}

TEST(SummaryGroups, TableNamesAndInList) {
    ProgDir p;
    const char* names[] = {"SYUAGI", "SYUSHEET", "SYUGOHAN", "SYUMISO"};
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(GetSyuTblName(g), names[g]);
    // A group number outside 0 to 3 throws FatalCalled.
    EXPECT_THROW(GetSyuTblName(4), FatalCalled);
    EXPECT_THROW(GetSyuTblName(-1), FatalCalled);
    // InList tests membership: an empty list never matches, and a repeated value still matches.
    EXPECT_FALSE(InList(0, {}));
    EXPECT_TRUE(InList(3, {1, 3, 3}));
    EXPECT_FALSE(InList(2, {1, 3}));
}
