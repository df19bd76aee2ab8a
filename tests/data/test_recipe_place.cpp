// A kind holds one recipe a day and one a special-order number: the check
// that every writer of a recipe's kind, day or number makes in its
// transaction.
#include "data/Db.h"
#include "data/Fields.h"
#include "data/RecipePlace.h"
#include "data/Schema.h"
#include "support/FixtureBuilder.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

// The members are built in declaration order, so ProgDir is set up before the fixture builder
// calls Db::conn().
struct PlaceEnv {
    ProgDir p;
    FixtureBuilder::Info info = FixtureBuilder(Db::conn()).build(FixtureBuilder::Size::Small);

    // ORDER BY ID returns the lowest ID when several recipes match. The test treats 0 as no
    // recipe.
    int recipe(int kind, const QDate& day) {
        return Db::scalar(QStringLiteral("SELECT ID FROM RECIPE WHERE KIND = ? AND DATE = ? ORDER BY ID"),
                          {kind, basSub::DateLit(day)})
            .toInt();
    }
};

} // namespace

TEST(RecipePlace, AKindHoldsOneRecipeADayAndOneANumber) {
    PlaceEnv e;
    const int k0 = e.info.kinds[0], k1 = e.info.kinds[1];
    // This kind starts with no recipes, so a place under it is free unless the test inserts rows
    // for it.
    const int bare = static_cast<int>(DbRow("RKIND").set("DTV", "空弁当").set("ODR", 9).insert());
    const QDate mon = e.info.firstDay, tue = mon.addDays(1);
    const QDate free(2026, 3, 2); // after the fixture's days
    // a and b share Monday under different kinds, and aTue is a's kind on the next day.
    const int a = e.recipe(k0, mon), b = e.recipe(k1, mon), aTue = e.recipe(k0, tue);
    ASSERT_TRUE(a && b && aTue);
    // Two recipes of one kind on one day, stored before the check existed.
    const int dup1 = static_cast<int>(DbRow("RECIPE").set("KIND", bare).set("DATE", free).insert());
    // Both rows are inserted directly, without ClaimRecipePlace, so they hold the same kind and
    // day.
    const int dup2 = static_cast<int>(DbRow("RECIPE").set("KIND", bare).set("DATE", free).insert());
    const int no1 = e.info.numberedRecipe; // k0 No.1
    // dupNo and an unnamed twin share number 5 under the bare kind. Neither has a date.
    const int dupNo = static_cast<int>(DbRow("RECIPE").set("KIND", bare).set("SPNO", 5).insert());
    DbRow("RECIPE").set("KIND", bare).set("SPNO", 5).insert();
    // no1k1 uses the same number as no1 but under another kind, so the two may coexist.
    const int no1k1 = static_cast<int>(DbRow("RECIPE").set("KIND", k1).set("SPNO", 1).insert());

    using P = basFile::RecipePlace;
    // self is -1 for a recipe not yet stored. takenBy is the ID expected in the refusal.
    struct Case {
        const char* what;
        int self;
        P to;
        int takenBy; // 0: free
    };
    // A place counts as days when day is valid and spno is 0, and as numbers when day is invalid.
    // A stored duplicate saved again in its own place is not refused, but moving it onto a place
    // held by another recipe is.
    const Case cases[] = {
        {"a new recipe on a day its kind holds", -1, {k0, mon, 0}, a},
        {"a new recipe on a day only other kinds hold", -1, {bare, mon, 0}, 0},
        {"a recipe saved again on its own kind and day", a, {k0, mon, 0}, 0},
        {"a recipe's kind changed onto a day that kind holds", b, {k0, mon, 0}, a},
        {"a recipe's kind changed onto a kind free that day", b, {bare, mon, 0}, 0},
        {"a recipe moved to another day its kind holds", a, {k0, tue, 0}, aTue},
        {"one of two recipes stored on one day, saved again", dup1, {bare, free, 0}, 0},
        {"the other one", dup2, {bare, free, 0}, 0},
        {"one of them given a kind that has a recipe that day", dup1, {k1, mon, 0}, b},
        {"a new special order under a number its kind holds", -1, {k0, QDate(), 1}, no1},
        {"a new special order under a free number", -1, {k0, QDate(), 2}, 0},
        {"a special order saved again", no1k1, {k1, QDate(), 1}, 0},
        {"a special order's kind changed onto a number that kind holds", no1k1, {k0, QDate(), 1}, no1},
        {"a special order's kind changed onto a number free in that kind", no1k1, {bare, QDate(), 1}, 0},
        {"one of two special orders stored under one number, saved again", dupNo, {bare, QDate(), 5}, 0},
    };
    // A refusal in a case that expects none fails, because otherId is compared with 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            basFile::ClaimRecipePlace(c.self, c.to);
            EXPECT_EQ(c.takenBy, 0) << "not refused";
        } catch (const basFile::RecipePlaceTaken& t) {
            EXPECT_EQ(t.otherId(), c.takenBy);
        }
    }

    // The refusal names the kind and the day as the editor shows it, or the number.
    const auto refusal = [](int self, const P& to) {
        try {
            basFile::ClaimRecipePlace(self, to);
        } catch (const basFile::RecipePlaceTaken& t) {
            return t.message();
        }
        return QString();
    };
    // The fixture's first day, 2026-01-05, appears in the message with the weekday. The two lines
    // of the message are joined by CRLF.
    EXPECT_EQ(refusal(b, {k0, mon, 0}),
              QStringLiteral("幕の内弁当の2026/01/05(月)にはすでにレシピがあります。\r\n"
                             "同じ日に同じレシピ種別のレシピは登録できません。"));
    EXPECT_EQ(refusal(no1k1, {k0, QDate(), 1}),
              QStringLiteral("幕の内弁当のNo.1にはすでにレシピがあります。\r\n"
                             "同じ番号に同じレシピ種別のレシピは登録できません。"));

    // Where stored recipes stand.
    const auto at = [](int id) {
        const auto p = basFile::GetRecipePlace(id);
        return p ? QStringLiteral("%1 %2 %3").arg(p->kind).arg(p->day.toString(Qt::ISODate)).arg(p->spno)
                 : QStringLiteral("none");
    };
    EXPECT_EQ(at(a), QStringLiteral("%1 2026-01-05 0").arg(k0));
    EXPECT_EQ(at(no1), QStringLiteral("%1  1").arg(k0));
    // No recipe has this ID, so GetRecipePlace returns nothing.
    EXPECT_EQ(at(999999), QStringLiteral("none"));
}
