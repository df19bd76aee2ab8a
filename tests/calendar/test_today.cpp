// Today's view: its data, the panels, paging, memo writes, opening through
// the window links, the month view, leaving and the hand-over from the start
// window.
#include "app/frmStart.h"
#include "calc/Eiyou.h"
#include "calc/Genka.h"
#include "calendar/TodayData.h"
#include "calendar/frmMenu2W.h"
#include "calendar/frmToday.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "support/Files.h"
#include "support/Modal.h"
#include "support/Pictures.h"
#include "support/TestEnv.h"
#include "support/TypedDates.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Registry.h"
#include "ui/common/ScreenSize.h"
#include "ui/common/WindowLinks.h"

#include <QCalendarWidget>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <cmath>
#include <QApplication>
#include <gtest/gtest.h>

namespace {

const QDate kSunday(2026, 1, 11);
const QDate kMonday(2026, 1, 12);
const QDate kEmptyDay(2026, 3, 2); // no recipes

// Returns the ID of the recipe stored for this kind on this day; DATE is compared against
// DateLit's form of the day, so the tests ask in the same form the rows use.
int recipeOf(int kind, const QDate& d) {
    return readLong(
        Db::scalar("SELECT ID FROM RECIPE WHERE KIND = ? AND DATE = ?", {kind, basSub::DateLit(d)}));
}

// Reads the stored memo text of one recipe, so the tests can see what the window wrote to RECIPE.
QString memoOf(int id) {
    return readText(Db::scalar("SELECT MEMOTX FROM RECIPE WHERE ID = ?", {id}));
}

// The window links are the program's one table: tests put back what they found.
struct LinksGuard {
    // The copy is taken when the guard is built and is put back in the destructor, so a test that
    // swaps the recipe or summary link leaves the next test with the links it found.
    WindowLinks::Links saved = WindowLinks::links();
    ~LinksGuard() { WindowLinks::links() = saved; }
};

void typeInto(QPlainTextEdit* t, const QString& text) {
    // Moving to the end first makes the text append to any memo already in the box instead of
    // landing wherever the cursor was.
    t->moveCursor(QTextCursor::End);
    t->insertPlainText(text); // marks the box changed, as typing does
}

} // namespace

TEST(TodayData, SplitsTheNameAtTheFirstSpace) {
    struct Case {
        const char* name;
        const char* first;
        const char* second;
    } cases[] = {
        {"幕の内 弁当", "幕の内", "弁当"},
        {"幕の内　弁当", "幕の内", "弁当"},            // full-width space alike
        {"幕の内　弁当 特製", "幕の内　弁当", "特製"}, // a half-width space wins
        {" 弁当", "", "弁当"},                         // an empty first line
        {"弁当", "弁当", ""},
        {"A  B  ", "A", "B"},  // half-width spaces trimmed
        {"A 　B", "A", "　B"}, // full-width ones are not
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const auto [a, b] = TodayData::SplitName(QString::fromUtf8(c.name));
        // The name is streamed into the failure message so a failing row can be told apart.
        EXPECT_EQ(a, QString::fromUtf8(c.first)) << c.name;
        EXPECT_EQ(b, QString::fromUtf8(c.second)) << c.name;
    }
    // A Sunday is never shown: ShownDay moves it to the following Monday, while a Saturday stays
    // as it is.
    EXPECT_EQ(TodayData::ShownDay(kSunday), kMonday);
    EXPECT_EQ(TodayData::ShownDay(QDate(2026, 1, 10)), QDate(2026, 1, 10));
    // The caption has no leading zeros on month or day and ends with the weekday in parentheses.
    EXPECT_EQ(TodayData::DateCaption(kMonday), QStringLiteral("1月12日(月)"));
    EXPECT_EQ(TodayData::DateCaption(QDate(2026, 12, 5)), QStringLiteral("12月5日(土)"));
    // Fit: aspect kept, centred horizontally (the free width halved toward zero).
    EXPECT_EQ(TodayData::FitRect(QSize(400, 100), QSize(317, 49)), QRect(60, 0, 196, 49));
    // Worked numbers: 400x100 into 317x49 is bounded by height, giving a width of 400*49/100 = 196
    // and a free width of 121, halved to 60. For 100x400 the width is 100*49/400, about 12.25, so
    // 12, and the free width of 305 halves to 152.
    EXPECT_EQ(TodayData::FitRect(QSize(100, 400), QSize(317, 49)), QRect(152, 0, 12, 49));
    // A null source size gives a null rectangle rather than a division by zero.
    EXPECT_EQ(TodayData::FitRect(QSize(), QSize(317, 49)), QRect());
}

// Int(c + 0.5) of the recipe's calories: the largest whole number not above
// it, also below zero (a negative total from negative stored values).
TEST(TodayData, CalorieTextOfNegativeTotals) {
    ProgDir pd(ProgDir::Db::Fixture);
    const int r0 = recipeOf(TestEnv::recipeKinds()[0], kMonday);
    // Picks one ingredient line of the recipe whose group also appears in DISHORA for that recipe,
    // so the line takes part in the calorie total.
    QSqlQuery q = Db::exec(
        "SELECT ZAIRYOU.ID, ZAIRYOU.ZID, ZAIRYOU.RGRP FROM ZAIRYOU INNER JOIN DISHORA"
        " ON ZAIRYOU.RGRP = DISHORA.RPTR AND ZAIRYOU.RID = DISHORA.RID WHERE ZAIRYOU.RID = ? LIMIT 1",
        {r0});
    ASSERT_TRUE(q.next());
    const int line = q.value(0).toInt(), zid = q.value(1).toInt(), grp = q.value(2).toInt();
    // Finishing the query releases it before the UPDATE statements run on the same database.
    q.finish();
    // One line of 100 g left counting, of an ingredient outside the rice group.
    Db::exec("UPDATE ZAIRYOU SET QT2 = 0 WHERE RID = ? AND ID <> ?", {r0, line});
    Db::exec("UPDATE ZAIRYOU SET QT = 100, QT2 = 1 WHERE ID = ?", {line});
    // A count of 1 for the line's group makes the total equal to the one line's value.
    Db::exec("UPDATE DISHORA SET CNT = 1 WHERE RID = ? AND RPTR = ?", {r0, grp});
    Db::exec("UPDATE ZMASTER SET TW = 1, BUNRUI = 0 WHERE ID = ?", {zid});
    struct Case {
        double cal; // per 100 g, so the recipe's total
        const char* text;
    } cases[] = {{-2.5, "-2"}, {-2.6, "-3"}, {-2.4, "-2"}, {-0.4, "0"}, {-0.5, "0"}, {-0.6, "-1"}, {2.5, "3"}};
    for (const Case& c : cases) {
        Db::exec("UPDATE ZMASTER SET CAL = ? WHERE ID = ?", {c.cal, zid});
        // Checks the setup first: with 100 g of a single line, CalcCal returns exactly the stored
        // per-100 g value, so the text check below tests only the rounding.
        ASSERT_DOUBLE_EQ(basFile::CalcCal(r0).toDouble(), c.cal);
        // The text is the rounded calories, " Kcal / ", then the cost string from GetGenkaR for
        // the same recipe.
        EXPECT_EQ(TodayData::CalText(r0), QStringLiteral("%1 Kcal / %2").arg(c.text, basGenka::GetGenkaR(r0)))
            << c.cal;
    }
}

TEST(TodayData, PicturesAreReadWithinALimitAndFailSilently) {
    // No database is needed; only picture files in the program directory are used.
    ProgDir pd(ProgDir::Db::None);
    // A PNG claiming 100000 x 100000 pixels, with no picture data.
    auto be32 = [](QByteArray& b, quint32 v) {
        for (int s = 24; s >= 0; s -= 8)
            b.append(char((v >> s) & 0xff));
    };
    // Bitwise CRC-32 over the given bytes; each PNG chunk carries one over its tag and data, so
    // the file passes the header checks and fails only on its size.
    auto crc32 = [](const QByteArray& d) {
        quint32 c = 0xffffffffu;
        for (char ch : d) {
            c ^= quint8(ch);
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    // The header's data holds width and height (100000 each) followed by the remaining header
    // bytes.
    QByteArray ihdr("IHDR");
    be32(ihdr, 100000);
    be32(ihdr, 100000);
    ihdr.append("\x08\x02\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The chunk length counts only the 13 data bytes, not the tag or the CRC.
    be32(png, 13);
    png.append(ihdr);
    be32(png, crc32(ihdr));
    // Each trailing chunk has zero length, so its CRC covers the tag alone.
    for (const char* tag : {"IDAT", "IEND"}) {
        be32(png, 0);
        png.append(tag);
        be32(png, crc32(QByteArray(tag)));
    }
    writeFile(pd.file("huge.png"), png);
    writeFile(pd.file("broken.jpg"), "not a picture");
    writeJpeg(pd.file("ok.jpg"), QSize(40, 30));
    // The reader gets the full size from the header, so the null result below comes from the size
    // limit and not from an unreadable header.
    EXPECT_EQ(QImageReader(pd.file("huge.png")).size(), QSize(100000, 100000)) << "the header is read";
    EXPECT_TRUE(TodayData::LoadPicture(pd.file("huge.png")).isNull());
    EXPECT_TRUE(TodayData::LoadPicture(pd.file("broken.jpg")).isNull());
    // Missing, broken and oversized files all give a null image; the test setup makes no message
    // box available to these calls.
    EXPECT_TRUE(TodayData::LoadPicture(pd.file("missing.jpg")).isNull());
    EXPECT_EQ(TodayData::LoadPicture(pd.file("ok.jpg")).size(), QSize(40, 30));
    // Names from rows: bare names inside Rpic only.
    writeJpeg(pd.file("outside.jpg"));
    // Recipe pictures are looked up by bare file name inside gRpicDir.
    writeJpeg(QDir(gRpicDir).filePath("in.jpg"));
    EXPECT_FALSE(TodayData::LoadRecipePicture(QStringLiteral("in.jpg")).isNull());
    // A relative name that climbs out of the folder and an absolute path elsewhere are both
    // refused, even though both files exist.
    EXPECT_TRUE(TodayData::LoadRecipePicture(QStringLiteral("../outside.jpg")).isNull());
    EXPECT_TRUE(TodayData::LoadRecipePicture(pd.file("outside.jpg")).isNull());
}

TEST(frmToday, FillsBothPanelsForTheDayAndEmptiesThemOnADayWithoutRecipes) {
    ProgDir pd(ProgDir::Db::Fixture);
    // Removing the saved position makes the window open at its design size, checked below as
    // 793x630.
    basSub::DeleteSetting(QStringLiteral("WINPOS"), QStringLiteral("TODAY"));
    const QVector<int> k = TestEnv::recipeKinds();
    const int r0 = recipeOf(k[0], kMonday), r1 = recipeOf(k[1], kMonday);
    Db::exec("UPDATE RECIPE SET NAME = ?, MEMOTX = ? WHERE ID = ?",
             {QStringLiteral("鶏の照り焼き　和風弁当"), QStringLiteral("一行目\r\n二行目"), r0});
    Db::exec("UPDATE RECIPE SET NAME = ? WHERE ID = ?", {QStringLiteral("のり弁"), r1});
    // A picture named R<id>.jpg in the Rpic folder is what gives panel 0 its picture.
    writeJpeg(QDir(gRpicDir).filePath(QStringLiteral("R%1.jpg").arg(r0)), QSize(320, 240));
    // Panel 1's picture file is missing: no picture, no message.
    MsgBox::startScript();

    frmToday w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("今日の献立"));
    EXPECT_EQ(w.size(), QSize(793, 630));
    // Asking for kSunday shows kMonday, as ShownDay does.
    w.SetDate(kSunday);
    EXPECT_EQ(w.ShownDate(), kMonday);
    EXPECT_EQ(w.lblDate->text(), QStringLiteral("1月12日(月)"));
    EXPECT_EQ(w.PanelRecipe(0), r0);
    EXPECT_EQ(w.PanelRecipe(1), r1);
    EXPECT_EQ(w.lblName[0]->text(), QStringLiteral("鶏の照り焼き"));
    EXPECT_EQ(w.lblName2[0]->text(), QStringLiteral("和風弁当"));
    EXPECT_EQ(w.lblName[1]->text(), QStringLiteral("のり弁"));
    EXPECT_EQ(w.lblName2[1]->text(), QString());
    // The memo box lets the window's background through (no white box in
    // the pink corner): the window looks the same there with it or without.
    w.show();
    QApplication::processEvents();
    const QRect memo = w.txtMemo[1]->geometry();
    // A point 3 pixels inside the memo box's bottom-right corner, well clear of its border.
    const QPoint corner(memo.right() - 3, memo.bottom() - 3);
    const QImage with = w.grab().toImage();
    w.txtMemo[1]->hide();
    const QImage without = w.grab().toImage();
    w.txtMemo[1]->show();
    EXPECT_EQ(QColor(with.pixel(corner)), QColor(without.pixel(corner)));
    EXPECT_NE(QColor(without.pixel(corner)), QColor(Qt::white)) << "the corner is pink there";
    EXPECT_EQ(w.txtMemo[0]->toPlainText(), QStringLiteral("一行目\n二行目"));
    // The expected calories use the same floor(c + 0.5) as CalText, so the label is checked
    // against the database rather than a fixed number.
    const long long kcal = static_cast<long long>(std::floor(basFile::CalcCal(r0).toDouble() + 0.5));
    EXPECT_EQ(w.lblCal[0]->text(), QStringLiteral("%1 Kcal / %2").arg(kcal).arg(basGenka::GetGenkaR(r0)));
    EXPECT_TRUE(w.lblCal[1]->text().contains(QStringLiteral(" Kcal / ")));
    EXPECT_TRUE(w.LEAD1[0]->hasPicture());
    EXPECT_FALSE(w.LEAD1[1]->hasPicture());
    // Each button's text is its kind's name followed by "のレシピを開く".
    EXPECT_EQ(w.cmdOk[0]->text(), QStringLiteral("幕の内弁当のレシピを開く"));
    EXPECT_EQ(w.cmdOk[1]->text(), QStringLiteral("のり弁当のレシピを開く"));
    // No logos: the kind names stand in.
    EXPECT_TRUE(w.lblLogo[0]->isVisibleTo(&w));
    EXPECT_EQ(w.lblLogo[0]->text(), QStringLiteral("幕の内弁当"));
    EXPECT_FALSE(w.LeadKNDpic[0]->isVisibleTo(&w));

    // On a day with no recipes both panels drop their recipe, show "---" for calories and clear
    // the name, memo and picture.
    w.SetDate(kEmptyDay);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(w.PanelRecipe(i), 0);
        EXPECT_EQ(w.lblCal[i]->text(), QStringLiteral("---"));
        EXPECT_TRUE(w.lblName[i]->text().isEmpty());
        EXPECT_TRUE(w.txtMemo[i]->toPlainText().isEmpty());
        EXPECT_FALSE(w.LEAD1[i]->hasPicture());
    }
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
}

TEST(frmToday, ALongNameShrinksItsLabelAndAShortOneGetsTheDesignSizeBack) {
    ProgDir pd(ProgDir::Db::Fixture);
    const QVector<int> k = TestEnv::recipeKinds();
    Db::exec("UPDATE RECIPE SET NAME = ? WHERE ID = ?",
             {QStringLiteral("とても長い名前の特製幕の内弁当季節の野菜と焼き魚添え 二行目"),
              recipeOf(k[0], kMonday)});
    frmToday w;
    w.SetDate(kMonday);
    // The long name makes the label's font smaller than its 15.75 pt design size.
    EXPECT_LT(w.lblName[0]->font().pointSizeF(), 15.75);
    // The next day's shorter name brings both labels back to their design sizes, so the shrink
    // does not persist from one fill to the next.
    w.SetDate(QDate(2026, 1, 13));
    EXPECT_DOUBLE_EQ(w.lblName[0]->font().pointSizeF(), 15.75);
    EXPECT_DOUBLE_EQ(w.lblName2[0]->font().pointSizeF(), 11.25);
}

TEST(frmToday, ArrowsPageTheKindsTwoAtATime) {
    // The cases are one kind (the second deleted), the fixture's two kinds, and a third added
    // kind.
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        ProgDir pd(ProgDir::Db::Fixture);
        const QVector<int> k = TestEnv::recipeKinds();
        if (n == 1) Db::exec("DELETE FROM RKIND WHERE ID = ?", {k[1]});
        int third = 0;
        if (n == 3)
            third = static_cast<int>(
                DbRow("RKIND").set("DTV", QStringLiteral("唐揚弁当")).set("ODR", 9).insert());
        frmToday w;
        w.SetDate(kMonday);
        // With two kinds or fewer both arrows stay hidden.
        if (n <= 2) {
            EXPECT_FALSE(w.cmdLeft->isVisibleTo(&w));
            EXPECT_FALSE(w.cmdRight->isVisibleTo(&w));
        }
        // With a single kind the right panel is fully disabled: no button, logo or recipe.
        if (n == 1) {
            EXPECT_EQ(w.cmdOk[1]->text(), QStringLiteral("---"));
            EXPECT_FALSE(w.cmdOk[1]->isEnabled());
            EXPECT_FALSE(w.lblLogo[1]->isVisibleTo(&w));
            EXPECT_FALSE(w.LeadKNDpic[1]->isVisibleTo(&w));
            EXPECT_EQ(w.lblCal[1]->text(), QStringLiteral("---"));
            EXPECT_EQ(w.PanelRecipe(1), 0);
            continue;
        }
        if (n == 2) continue;
        EXPECT_TRUE(w.cmdLeft->isVisibleTo(&w));
        EXPECT_FALSE(w.cmdLeft->isEnabled());
        EXPECT_TRUE(w.cmdRight->isEnabled());
        w.cmdRight->click();
        // The offset counts kinds: at offset 1, k[1] moves to the left panel and the new kind
        // fills the right one, and the shown day is kept.
        EXPECT_EQ(w.PageOffset(), 1);
        EXPECT_TRUE(w.cmdLeft->isEnabled());
        EXPECT_FALSE(w.cmdRight->isEnabled());
        EXPECT_EQ(w.ShownDate(), kMonday);
        EXPECT_EQ(w.PanelRecipe(0), recipeOf(k[1], kMonday));
        EXPECT_EQ(w.PanelRecipe(1), 0) << "the new kind has no recipes";
        EXPECT_EQ(w.cmdOk[1]->text(), QStringLiteral("唐揚弁当のレシピを開く"));
        EXPECT_GT(third, 0);
        // At the last offset the right arrow is disabled, so a click leaves the offset unchanged.
        w.cmdRight->click(); // at the end: nothing
        EXPECT_EQ(w.PageOffset(), 1);
        w.cmdLeft->click();
        EXPECT_EQ(w.PageOffset(), 0);
        EXPECT_EQ(w.PanelRecipe(0), recipeOf(k[0], kMonday));
    }
}

TEST(frmToday, TheMemoIsWrittenWhenLeftAndWhenChangedBeforeHidingOrRefilling) {
    ProgDir pd(ProgDir::Db::Fixture);
    const QVector<int> k = TestEnv::recipeKinds();
    const int r0 = recipeOf(k[0], kMonday), r1 = recipeOf(k[1], kMonday);
    frmToday w;
    w.SetDate(kMonday);
    w.show();
    // The window has to be active for the focus changes below to send the focus-out that triggers
    // the memo write.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    // Leaving the box writes, lines joined by CR LF.
    w.txtMemo[0]->setFocus();
    typeInto(w.txtMemo[0], QStringLiteral("朝\n昼"));
    w.txtMemo[1]->setFocus();
    QApplication::processEvents();
    // The box's line breaks are stored as CR LF.
    EXPECT_EQ(memoOf(r0), QStringLiteral("朝\r\n昼"));

    // Changed and then the day changed (a refill) without leaving the box.
    typeInto(w.txtMemo[1], QStringLiteral("夜"));
    // Changing the day refills the panels, and the changed memo is written for the old day's
    // recipe before the refill.
    w.SetDate(QDate(2026, 1, 13));
    EXPECT_EQ(memoOf(r1), QStringLiteral("夜"));
    EXPECT_EQ(memoOf(recipeOf(k[1], QDate(2026, 1, 13))), QString()) << "the new day's memo is untouched";

    // Changed and then the close box.
    const int r13 = w.PanelRecipe(1);
    typeInto(w.txtMemo[1], QStringLiteral("閉じる前"));
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(memoOf(r13), QStringLiteral("閉じる前"));
    // The close box leaves Tag empty.
    EXPECT_EQ(w.Tag, QString());

    // An empty panel writes nothing, however it is left.
    const int before = Db::scalar("SELECT COUNT(*) FROM RECIPE WHERE MEMOTX <> ''").toInt();
    w.SetDate(kEmptyDay);
    w.show();
    QApplication::setActiveWindow(&w);
    w.txtMemo[0]->setFocus();
    typeInto(w.txtMemo[0], QStringLiteral("書いても"));
    w.txtMemo[1]->setFocus();
    QApplication::processEvents();
    w.cmdEnd->click();
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM RECIPE WHERE MEMOTX <> ''").toInt(), before);
}

TEST(frmToday, AMemoThatCannotBeWrittenIsReported) {
    ProgDir pd(ProgDir::Db::Fixture);
    MsgBox::startScript();
    // The trigger makes every update of MEMOTX fail, so the window's memo write fails.
    Db::exec(QStringLiteral("CREATE TRIGGER fail_memo BEFORE UPDATE OF MEMOTX ON RECIPE BEGIN SELECT "
                            "RAISE(ABORT, 'disk full'); END"));
    frmToday w;
    w.SetDate(kMonday);
    typeInto(w.txtMemo[0], QStringLiteral("書けない"));
    // The click is queued so that it runs inside the event loop that exec starts, and exec returns
    // once the window hides.
    QTimer::singleShot(0, &w, [&] { w.cmdEnd->click(); });
    w.exec();
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_TRUE(MsgBox::shownBoxes()[0].text.startsWith(QStringLiteral("メモを保存できませんでした。")));
    // The failed update leaves the stored memo empty, as it was in the fixture.
    EXPECT_EQ(memoOf(w.PanelRecipe(0)), QString());
}

TEST(frmToday, LeavingSetsTagAndHides) {
    ProgDir pd(ProgDir::Db::Fixture);
    basSub::DeleteSetting(QStringLiteral("WINPOS"), QStringLiteral("TODAY"));
    frmToday w;
    w.SetDate(kSunday);
    // The two-week button sets Tag to the shown day (kMonday for kSunday) and saves the window
    // position under WINPOS/TODAY.
    QTimer::singleShot(0, &w, [&] { w.cmd2W->click(); });
    w.exec();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.Tag, QStringLiteral("2026-01-12"));
    EXPECT_FALSE(basSub::GetSetting(QStringLiteral("WINPOS"), QStringLiteral("TODAY")).isEmpty());

    QTimer::singleShot(0, &w, [&] { w.cmdEnd->click(); });
    w.exec();
    EXPECT_EQ(w.Tag, QString());

    // A Tag set beforehand is still cleared by the close box, so callers cannot see a stale value.
    w.Tag = QStringLiteral("x");
    QTimer::singleShot(0, &w, [&] { w.close(); });
    w.exec();
    EXPECT_EQ(w.Tag, QString());
    EXPECT_FALSE(w.isVisible());
}

TEST(frmToday, OpensTheRecipeThroughTheRecipeLinkAndRefillsThatPanelOnly) {
    ProgDir pd(ProgDir::Db::Fixture);
    LinksGuard lg;
    const QVector<int> k = TestEnv::recipeKinds();
    // With both links cleared, the recipe buttons and the summary button are disabled.
    WindowLinks::links().recipe = nullptr;
    WindowLinks::links().summary = nullptr;
    {
        frmToday w;
        w.SetDate(kMonday);
        EXPECT_FALSE(w.cmdOk[0]->isEnabled()) << "no recipe editor yet";
        EXPECT_FALSE(w.cmdSum->isEnabled());
    }

    QVector<WindowLinks::RecipeRequest> asked;
    int made = 0;
    // The fake editor records each request. For a new recipe (id -1) it inserts one for the
    // requested kind and day, yet still returns -1; the window then shows the inserted row, so the
    // panel is filled from the day's data rather than from the return value.
    WindowLinks::links().recipe = [&](QWidget*, const WindowLinks::RecipeRequest& r) {
        asked << r;
        if (r.id == -1) {
            made = static_cast<int>(DbRow("RECIPE")
                                        .set("KIND", r.kind)
                                        .set("DATE", r.date)
                                        .set("NAME", QStringLiteral("新しい レシピ"))
                                        .set("QT", 1)
                                        .insert());
        }
        return r.id;
    };
    frmToday w;
    w.SetDate(kMonday);
    ASSERT_TRUE(w.cmdOk[0]->isEnabled());
    w.cmdOk[0]->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].id, recipeOf(k[0], kMonday));

    // A day without a recipe: a new one for that day and kind, number 0.
    Db::exec("DELETE FROM RECIPE WHERE ID = ?", {recipeOf(k[1], kMonday)});
    w.SetDate(kMonday);
    const int left = w.PanelRecipe(0);
    // The left recipe is renamed behind the window's back; the last check shows that opening the
    // right recipe refills only the right panel.
    Db::exec("UPDATE RECIPE SET NAME = 'changed meanwhile' WHERE ID = ?", {left});
    w.cmdOk[1]->click();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].id, -1);
    EXPECT_EQ(asked[1].date, kMonday);
    EXPECT_EQ(asked[1].kind, k[1]);
    EXPECT_EQ(asked[1].number, 0);
    EXPECT_EQ(w.PanelRecipe(1), made);
    EXPECT_EQ(w.lblName[1]->text(), QStringLiteral("新しい"));
    EXPECT_EQ(w.lblName2[1]->text(), QStringLiteral("レシピ"));
    EXPECT_NE(w.lblName[0]->text(), QStringLiteral("changed meanwhile")) << "the other panel is not refilled";
}

TEST(frmToday, SummaryGoesToTheLinkWithTheLeftKindAndIsOffWithoutKinds) {
    ProgDir pd(ProgDir::Db::Fixture);
    LinksGuard lg;
    const QVector<int> k = TestEnv::recipeKinds();
    QDate gotDate;
    int gotKind = 0;
    QString gotName;
    // The summary link receives the shown day, the left panel's kind ID and that kind's name.
    WindowLinks::links().summary = [&](QWidget*, const QDate& d, int kind, const QString& name) {
        gotDate = d;
        gotKind = kind;
        gotName = name;
    };
    {
        frmToday w;
        w.SetDate(kSunday);
        ASSERT_TRUE(w.cmdSum->isEnabled());
        w.cmdSum->click();
        EXPECT_EQ(gotDate, kMonday);
        EXPECT_EQ(gotKind, k[0]);
        EXPECT_EQ(gotName, QStringLiteral("幕の内弁当"));
    }
    // With no kinds at all, the summary and first recipe buttons are disabled and the button shows
    // "---".
    Db::exec("DELETE FROM RKIND");
    frmToday w;
    w.SetDate(kMonday);
    EXPECT_FALSE(w.cmdSum->isEnabled());
    EXPECT_FALSE(w.cmdOk[0]->isEnabled());
    EXPECT_EQ(w.cmdOk[0]->text(), QStringLiteral("---"));
}

TEST(frmToday, TheMonthViewPopsUpAtThePressPointAndChoosesTheDay) {
    ProgDir pd(ProgDir::Db::Fixture);
    frmToday w;
    w.SetDate(kMonday);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_FALSE(w.MonthView1->isVisible());
    // The press point is given in lblDate's coordinates; the month view's top-left must land at
    // the same point mapped into the window.
    const QPoint press(150, 12);
    QTest::mouseClick(w.lblDate, Qt::LeftButton, Qt::NoModifier, press);
    ASSERT_TRUE(w.MonthView1->isVisible());
    EXPECT_EQ(w.MonthView1->pos(), w.lblDate->mapTo(&w, press));
    EXPECT_EQ(w.MonthView1->selectedDate(), kMonday);

    // Emitting the signal directly chooses a Sunday, which hides the view and, through ShownDay,
    // shows the following Monday.
    emit w.MonthView1->clicked(QDate(2026, 1, 18)); // a Sunday
    EXPECT_FALSE(w.MonthView1->isVisible());
    EXPECT_EQ(w.ShownDate(), QDate(2026, 1, 19));

    // Near the right edge it stays inside the window; leaving it hides it.
    QTest::mouseClick(w.lblDate, Qt::LeftButton, Qt::NoModifier, QPoint(w.lblDate->width() - 2, 5));
    ASSERT_TRUE(w.MonthView1->isVisible());
    // Pressed near the label's right edge, the view is moved left so its right edge stays within
    // the window.
    EXPECT_LE(w.MonthView1->geometry().right(), w.width() - 1);
    // Moving the focus elsewhere is enough to hide the month view.
    w.txtMemo[0]->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(w.MonthView1->isVisible());
}

TEST(frmToday, TypedDatesShowTheDayTypedOrKeepTheShownOne) {
    ProgDir pd(ProgDir::Db::Fixture);
    const QDate start(2026, 1, 14);
    frmToday w;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The check is given the start day, an opener that resets to that day and returns the month
    // view or null if it did not open, a reader of the shown day, and ShownDay as the expected day
    // mapping.
    TypedDates::check(
        start,
        [&] {
            w.SetDate(start);
            QTest::mouseClick(w.lblDate, Qt::LeftButton, Qt::NoModifier, QPoint(150, 12));
            return w.MonthView1->isVisible() ? w.MonthView1 : nullptr;
        },
        [&] { return w.ShownDate(); }, &TodayData::ShownDay);
}

TEST(frmToday, LogosFitTheirBoxCentredAndAnUnreadableOneShowsTheName) {
    ProgDir pd(ProgDir::Db::Fixture);
    const QVector<int> k = TestEnv::recipeKinds();
    const QString logo = pd.file("logo0.jpg");
    // The logo is 400x100, the same proportions as the FitRect example, so the box is expected to
    // show it at the same rectangle.
    writeJpeg(logo, QSize(400, 100));
    writeFile(pd.file("logo1.jpg"), "not a picture");
    Db::exec("UPDATE RKIND SET PIC = ? WHERE ID = ?", {logo, k[0]});
    Db::exec("UPDATE RKIND SET PIC = ? WHERE ID = ?", {pd.file("logo1.jpg"), k[1]});
    frmToday w;
    w.SetDate(kMonday);
    EXPECT_TRUE(w.LeadKNDpic[0]->isVisibleTo(&w));
    EXPECT_FALSE(w.lblLogo[0]->isVisibleTo(&w));
    EXPECT_EQ(w.LeadKNDpic[0]->size(), QSize(317, 49));
    EXPECT_EQ(w.LeadKNDpic[0]->pictureRect(), QRect(60, 0, 196, 49));
    EXPECT_FALSE(w.LeadKNDpic[1]->isVisibleTo(&w));
    EXPECT_TRUE(w.lblLogo[1]->isVisibleTo(&w));
    EXPECT_EQ(w.lblLogo[1]->text(), QStringLiteral("のり弁当"));
    // The name label takes exactly the box of the unreadable logo, so the fallback sits where the
    // picture would have been.
    EXPECT_EQ(w.lblLogo[1]->geometry(), w.LeadKNDpic[1]->geometry());
}

TEST(frmStart, TodayButtonOpensTodaysViewOnTodayAndHandsItsDayToTheCalendar) {
    ProgDir pd(ProgDir::Db::Fixture);
    // Today is set to kSunday, so today's view must open on kMonday.
    Globals::setToday(kSunday);
    basSub::SetScreenSizeForTest(QSize(1280, 1024));
    frmStart s;
    auto* cmdToday = s.findChild<QPushButton*>(QStringLiteral("cmdToday"));
    ASSERT_TRUE(cmdToday && cmdToday->isEnabled());
    // One watcher for the whole test: a calendar opened after "トップページへ
    //戻る" would be caught by it and counted.
    int calendars = 0;
    QDate calendarStart;
    bool todayGone = false;
    // The calendar watcher records how often the calendar opens and where it starts, and whether
    // today's view was already destroyed at that moment.
    onModal<frmMenu2W>([&](frmMenu2W* w) {
        ++calendars;
        calendarStart = w->CurStart();
        todayGone = s.findChildren<frmToday*>().isEmpty();
        w->cmdEnd->click();
    });

    // Back to the top: nothing is handed over.
    QString shown;
    // Ending from today's view goes back to the start window; the calendar count stays at zero.
    onModal<frmToday>([&](frmToday* t) {
        shown = t->lblDate->text();
        t->cmdEnd->click();
    });
    cmdToday->click();
    EXPECT_EQ(shown, QStringLiteral("1月12日(月)"));
    EXPECT_EQ(calendars, 0);
    EXPECT_TRUE(s.findChildren<frmToday*>().isEmpty()) << "today's view is gone";

    // On to the two weeks, after another day was chosen: the calendar opens
    // at that day's half month, after today's view is gone.
    onModal<frmToday>([&](frmToday* t) {
        // Choosing a later day before the two-week button: that day falls in the second half of
        // the month, so the calendar is expected to start on the 16th.
        t->SetDate(QDate(2026, 1, 20));
        t->cmd2W->click();
    });
    cmdToday->click();
    EXPECT_EQ(calendars, 1);
    EXPECT_EQ(calendarStart, QDate(2026, 1, 16));
    // Checked inside the calendar watcher, this proves that today's view was gone before the
    // calendar opened.
    EXPECT_TRUE(todayGone);
}
