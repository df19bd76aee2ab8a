// Move or copy of a day's recipe: the data side on real files, then the
// command with its dialog.
#include "calendar/CalMove.h"
#include "calendar/CalMoveData.h"
#include "calendar/frmCalMove.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/RecipePlace.h"
#include "support/Files.h"
#include "support/Modal.h"
#include "support/Pictures.h"
#include "support/TestEnv.h"
#include "support/TypedDates.h"
#include "ui/common/MsgBox.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QDate kTue(2026, 1, 6);  // every kind has a recipe
const QDate kFree(2026, 2, 3); // after the fixture's last day
const QDate kSunday(2026, 2, 8);

int count(const QString& table) {
    return Db::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

// The values of a row (or of the rows of a recipe) without the named columns.
QVector<QVariantList> rows(const QString& table, const QString& where, int key, const QStringList& skip) {
    QStringList cols;
    for (const QString& c : Db::columnNames(Db::conn(), table))
        if (!skip.contains(c, Qt::CaseInsensitive)) cols << QStringLiteral("\"%1\"").arg(c);
    QSqlQuery q = Db::exec(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY ID").arg(cols.join(','), table, where),
        {key});
    QVector<QVariantList> out;
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < cols.size(); ++i)
            r << q.value(i);
        out << r;
    }
    return out;
}

// Everything a copy must not touch, to compare before and after.
struct Snapshot {
    int recipes, lines, dishRows;
    QStringList rpic;
    bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot() {
    return {count("RECIPE"), count("ZAIRYOU"), count("DISHORA"), folderListing(gRpicDir)};
}

// Recipes without a day (the fixture's numbered ones among them).
int nullDates() {
    return Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE WHERE DATE IS NULL")).toInt();
}

int nextRecipeId() {
    return Db::scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'RECIPE'")).toInt() + 1;
}

} // namespace

TEST(CalMoveData, CopyRepeatsEveryColumnOfTheRecipeItsLinesAndDishRowsAndReplacesAnOldPictureFile) {
    ProgDir pd(ProgDir::Db::Fixture);
    const QVector<int> k = TestEnv::recipeKinds();
    const int src = CalMoveData::FindRecipe(k[0], kTue);
    ASSERT_GT(src, 0);
    Db::exec(QStringLiteral("UPDATE RECIPE SET MEMOTX = ?, SPNO = 7, MGENKAR = '44.9%' WHERE ID = ?"),
             {QStringLiteral("一行目\r\n二行目"), src});
    writeJpeg(QDir(gRpicDir).filePath(QStringLiteral("R%1.jpg").arg(src)));
    // A file already bears the copy's name: the copy's picture replaces it.
    const int expectId = nextRecipeId();
    const QString target = QDir(gRpicDir).filePath(QStringLiteral("R%1.jpg").arg(expectId));
    writeFile(target, "old picture");
    const QStringList keys = {"ID", "DATE", "KIND", "PIC"};
    const auto srcRow = rows("RECIPE", "ID", src, keys);
    const auto srcLines = rows("ZAIRYOU", "RID", src, {"ID", "RID"});
    const auto srcDish = rows("DISHORA", "RID", src, {"ID", "RID"});
    ASSERT_GT(srcLines.size(), 3);
    ASSERT_GT(srcDish.size(), 1);

    const CalMoveData::CopyResult r = CalMoveData::Copy(k[0], kTue, k[1], kFree);
    ASSERT_EQ(r.newId, expectId);
    EXPECT_EQ(CalMoveData::FindRecipe(k[1], kFree), r.newId);
    EXPECT_EQ(rows("RECIPE", "ID", r.newId, keys), srcRow);
    EXPECT_EQ(rows("ZAIRYOU", "RID", r.newId, {"ID", "RID"}), srcLines);
    EXPECT_EQ(rows("DISHORA", "RID", r.newId, {"ID", "RID"}), srcDish);
    EXPECT_EQ(readText(Db::scalar("SELECT PIC FROM RECIPE WHERE ID = ?", {r.newId})),
              QStringLiteral("R%1.jpg").arg(r.newId));
    EXPECT_TRUE(r.pictureCopied);
    EXPECT_EQ(readFile(target), readFile(QDir(gRpicDir).filePath(QStringLiteral("R%1.jpg").arg(src))));
    // The source stays where it was, with its own lines.
    EXPECT_EQ(CalMoveData::FindRecipe(k[0], kTue), src);
    EXPECT_EQ(rows("ZAIRYOU", "RID", src, {"ID", "RID"}), srcLines);
}

TEST(CalMoveData, CopyUsesOnlyBarePictureNamesInsideRpic) {
    struct Case {
        const char* pic; // the source's PIC
        bool fileExists; // a file of that name is there (inside or beside Rpic)
        bool copyNamed;  // the copy's PIC is R<id>.jpg
    } cases[] = {
        {"", false, false},             // no picture: PIC stays empty, no file
        {"R1.jpg", false, true},        // named but missing: no file, no message
        {"../outside.jpg", true, true}, // a path out of Rpic is never read
        {"sub/inner.jpg", true, true},  // nor one into a folder below it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pic);
        ProgDir pd(ProgDir::Db::Fixture);
        QDir().mkpath(gRpicDir);
        const QVector<int> k = TestEnv::recipeKinds();
        const int src = CalMoveData::FindRecipe(k[0], kTue);
        const QString pic = QString::fromUtf8(c.pic);
        Db::exec(QStringLiteral("UPDATE RECIPE SET PIC = ? WHERE ID = ?"), {pic, src});
        if (c.fileExists) writeJpeg(QDir(gRpicDir).filePath(pic));
        const QStringList before = folderListing(gRpicDir);

        const CalMoveData::CopyResult r = CalMoveData::Copy(k[0], kTue, k[0], kFree);
        ASSERT_GT(r.newId, 0);
        EXPECT_FALSE(r.pictureCopied);
        EXPECT_EQ(readText(Db::scalar("SELECT PIC FROM RECIPE WHERE ID = ?", {r.newId})),
                  c.copyNamed ? QStringLiteral("R%1.jpg").arg(r.newId) : QString());
        EXPECT_EQ(folderListing(gRpicDir), before);
    }
}

TEST(CalMoveData, MoveKeepsTheRecipeWithItsLinesAndPicture) {
    ProgDir pd(ProgDir::Db::Fixture);
    const QVector<int> k = TestEnv::recipeKinds();
    // Another kind on the same day, free once its own recipe has gone.
    Db::exec(QStringLiteral("DELETE FROM RECIPE WHERE KIND = ? AND DATE = ?"), {k[1], basSub::DateLit(kTue)});
    const int src = CalMoveData::FindRecipe(k[0], kTue);
    const auto lines = rows("ZAIRYOU", "RID", src, {});
    const QString pic = readText(Db::scalar("SELECT PIC FROM RECIPE WHERE ID = ?", {src}));

    EXPECT_TRUE(CalMoveData::Move(k[0], kTue, k[1], kTue));
    EXPECT_EQ(CalMoveData::FindRecipe(k[1], kTue), src);
    EXPECT_EQ(CalMoveData::FindRecipe(k[0], kTue), 0);
    EXPECT_EQ(rows("ZAIRYOU", "RID", src, {}), lines);
    EXPECT_EQ(readText(Db::scalar("SELECT PIC FROM RECIPE WHERE ID = ?", {src})), pic);

    // A source that is gone moves and copies nothing.
    EXPECT_FALSE(CalMoveData::Move(k[0], kTue, k[0], kFree));
    const Snapshot s = snapshot();
    EXPECT_EQ(CalMoveData::Copy(k[0], kTue, k[0], kFree).newId, 0);
    EXPECT_EQ(snapshot(), s);
}

// The command looks first and says so in the move/copy's own words; the
// writers refuse a taken place themselves, whoever calls them.
TEST(CalMoveData, AMoveOrCopyOntoAPlaceItsKindHoldsChangesNothing) {
    ProgDir pd(ProgDir::Db::Fixture);
    const QVector<int> k = TestEnv::recipeKinds();
    const int src = CalMoveData::FindRecipe(k[0], kTue);
    const int other = CalMoveData::FindRecipe(k[1], kTue);
    const auto srcRow = rows("RECIPE", "ID", src, {});
    const Snapshot before = snapshot();
    EXPECT_THROW(CalMoveData::Move(k[0], kTue, k[1], kTue), basFile::RecipePlaceTaken);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(rows("RECIPE", "ID", src, {}), srcRow);
    EXPECT_EQ(CalMoveData::FindRecipe(k[1], kTue), other);

    // A copy keeps the source's special-order number (a dated recipe of an
    // older file may carry one): not into a kind that has that number.
    Db::exec(QStringLiteral("UPDATE RECIPE SET SPNO = 1 WHERE ID = ?"), {other});
    ASSERT_EQ(
        Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE WHERE KIND = ? AND SPNO = 1"), {k[0]}).toInt(),
        1);
    const Snapshot numbered = snapshot();
    EXPECT_THROW(CalMoveData::Copy(k[1], kTue, k[0], kFree), basFile::RecipePlaceTaken);
    EXPECT_EQ(snapshot(), numbered);
    EXPECT_EQ(CalMoveData::FindRecipe(k[0], kFree), 0);
    // Moved within its kind it keeps its own number.
    EXPECT_TRUE(CalMoveData::Move(k[1], kTue, k[1], kFree));
    EXPECT_EQ(CalMoveData::FindRecipe(k[1], kFree), other);
}

TEST(CalMoveData, ACopyFailingHalfWayLeavesTheDatabaseAndRpicAsTheyWere) {
    ProgDir pd(ProgDir::Db::Fixture);
    const QVector<int> k = TestEnv::recipeKinds();
    const int src = CalMoveData::FindRecipe(k[0], kTue);
    writeJpeg(QDir(gRpicDir).filePath(QStringLiteral("R%1.jpg").arg(src)));
    // The dish rows are copied last: the recipe and its lines are in by then.
    Db::exec(QStringLiteral(
        "CREATE TRIGGER fail_copy BEFORE INSERT ON DISHORA BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const Snapshot before = snapshot();
    EXPECT_THROW(CalMoveData::Copy(k[0], kTue, k[1], kFree), DbError);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(CalMoveData::FindRecipe(k[1], kFree), 0);

    // Through the command: the user is told, and nothing changed.
    MsgBox::startScript();
    onModal<frmCalMove>([&](frmCalMove* d) {
        d->setKind(k[1]);
        d->setMDate(kFree);
        d->cmdCopy->click();
    });
    EXPECT_TRUE(CalMove::Command(nullptr, k[0], kTue));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_TRUE(MsgBox::shownBoxes()[0].text.startsWith(
        QStringLiteral("コピーできませんでした。データは変更されていません。")));
    EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(snapshot(), before);
}

TEST(frmCalMove, OpensOnTheSourceAndRefusesASunday) {
    ProgDir pd(ProgDir::Db::Fixture);
    MsgBox::startScript();
    const QVector<int> k = TestEnv::recipeKinds();
    frmCalMove d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("移動/コピー先の指定"));
    EXPECT_EQ(d.size(), QSize(373, 309));
    EXPECT_EQ(d.comboRecipe->count(), k.size());
    EXPECT_EQ(d.kind(), k[0]);
    d.setKind(k[1]);
    d.setMDate(kTue);
    EXPECT_EQ(d.kind(), k[1]);
    EXPECT_EQ(d.MDate(), kTue);
    EXPECT_EQ(d.Tag, QStringLiteral("-1"));

    d.show();
    d.setMDate(kSunday);
    for (QPushButton* b : {d.cmdMove, d.cmdCopy}) {
        b->click();
        EXPECT_TRUE(d.isVisible()) << "a refusal leaves the dialog open";
    }
    ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("日曜日には移動／コピーできません"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("移動／コピー先エラー"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::Critical);

    d.setMDate(kFree);
    d.cmdCopy->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.Tag, QStringLiteral("1"));
}

TEST(CalMove, CommandMovesCopiesOrCancelsAsChosen) {
    ProgDir pd(ProgDir::Db::Fixture);
    MsgBox::startScript();
    const QVector<int> k = TestEnv::recipeKinds();
    const int src = CalMoveData::FindRecipe(k[0], kTue);
    const Snapshot start = snapshot();

    // Cancel by the button and by the close box: nothing changes, no refresh.
    const std::function<void(frmCalMove*)> cancels[] = {[](frmCalMove* d) { d->cmdClose->click(); },
                                                        [](frmCalMove* d) { d->close(); }};
    for (const auto& cancel : cancels) {
        onModal<frmCalMove>([&](frmCalMove* d) {
            d->setMDate(kFree);
            cancel(d);
        });
        EXPECT_FALSE(CalMove::Command(nullptr, k[0], kTue));
    }
    EXPECT_EQ(snapshot(), start);
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());

    // The dialog opens on the source; choosing it again is refused as occupied.
    for (QPushButton* frmCalMove::*button : {&frmCalMove::cmdMove, &frmCalMove::cmdCopy}) {
        onModal<frmCalMove>([&](frmCalMove* d) {
            EXPECT_EQ(d->kind(), k[0]);
            EXPECT_EQ(d->MDate(), kTue);
            (d->*button)->click();
        });
        EXPECT_TRUE(CalMove::Command(nullptr, k[0], kTue));
    }
    ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text,
              QStringLiteral("移動／コピー先にはすでにデータがあります\r\n先に削除しておいてください"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("移動/削除不可"));
    EXPECT_EQ(snapshot(), start);

    // Copy, then move the source to a free day.
    onModal<frmCalMove>([&](frmCalMove* d) {
        d->setKind(k[1]);
        d->setMDate(kFree);
        d->cmdCopy->click();
    });
    EXPECT_TRUE(CalMove::Command(nullptr, k[0], kTue));
    EXPECT_GT(CalMoveData::FindRecipe(k[1], kFree), src);
    onModal<frmCalMove>([&](frmCalMove* d) {
        d->setMDate(kFree);
        d->cmdMove->click();
    });
    EXPECT_TRUE(CalMove::Command(nullptr, k[0], kTue));
    EXPECT_EQ(CalMoveData::FindRecipe(k[0], kFree), src);
    EXPECT_EQ(CalMoveData::FindRecipe(k[0], kTue), 0);
    EXPECT_EQ(MsgBox::shownBoxes().size(), 2);
}

// A day the row writer cannot store moves and copies nothing: the recipe
// stays on its page and no copy without a day is left behind.
TEST(CalMoveData, ADayOutsideTheProgramsDaysIsRefusedWithNothingChanged) {
    ProgDir pd(ProgDir::Db::Fixture);
    const QVector<int> k = TestEnv::recipeKinds();
    const int src = CalMoveData::FindRecipe(k[0], kTue);
    const Snapshot before = snapshot();
    const int undated = nullDates();
    for (const QDate& day : {QDate(-4714, 11, 25), QDate(10000, 1, 1), QDate(9999, 1, 4)}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        EXPECT_THROW(CalMoveData::Copy(k[0], kTue, k[1], day), DbError);
        EXPECT_THROW(CalMoveData::Move(k[0], kTue, k[1], day), DbError);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(CalMoveData::FindRecipe(k[0], kTue), src);
        EXPECT_EQ(nullDates(), undated);
    }
}

// Typed on the dialog's month view, a date moves or copies to exactly that
// day or to the day shown, never to another one and never to no day.
TEST(CalMove, ATypedDateCopiesToThatDayOrTheShownOne) {
    ProgDir pd(ProgDir::Db::Fixture);
    MsgBox::startScript();
    const QVector<int> k = TestEnv::recipeKinds();
    const QDate typed(2027, 1, 12);
    for (const char* text : {"20270112", "2027/01/12", "12"}) {
        SCOPED_TRACE(text);
        Db::exec(QStringLiteral("DELETE FROM RECIPE WHERE KIND = ? AND DATE IN (?, ?)"),
                 {k[1], basSub::DateLit(kFree), basSub::DateLit(typed)});
        const int recipes = count("RECIPE");
        const int undated = nullDates();
        onModal<frmCalMove>([&](frmCalMove* d) {
            d->setKind(k[1]);
            d->setMDate(kFree);
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            d->MonthView1->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(QApplication::focusWidget(), TypedDates::dayTable(d->MonthView1));
            TypedDates::typeAndReturn({QString::fromLatin1(text), typed});
            QTest::mouseClick(d->cmdCopy, Qt::LeftButton);
        });
        EXPECT_TRUE(CalMove::Command(nullptr, k[0], kTue));
        EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
        EXPECT_EQ(count("RECIPE"), recipes + 1);
        EXPECT_EQ(nullDates(), undated);
        EXPECT_EQ(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE WHERE KIND = ? AND DATE IN (?, ?)"),
                             {k[1], basSub::DateLit(kFree), basSub::DateLit(typed)})
                      .toInt(),
                  1);
    }
}

TEST(frmCalMove, TypedDatesSelectTheDayTypedOrKeepTheShownOne) {
    ProgDir pd(ProgDir::Db::Fixture);
    MsgBox::startScript();
    frmCalMove d;
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    TypedDates::check(
        kFree,
        [&] {
            d.setMDate(kFree);
            d.MonthView1->setFocus(Qt::TabFocusReason);
            return d.MonthView1;
        },
        [&] { return d.MDate(); });
    EXPECT_TRUE(d.isVisible());
}
