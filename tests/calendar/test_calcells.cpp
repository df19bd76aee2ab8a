// The one read that fills the cells, on the fixture database, and the start
// window's way into the calendar.
#include "app/basMain.h"
#include "app/frmStart.h"
#include "calc/Eiyou.h"
#include "calendar/CalLogic.h"
#include "calendar/CalTestEnv.h"
#include "calendar/frmMenu2W.h"
#include "data/Fields.h"
#include "support/Modal.h"

#include "ui/common/FormHelpers.h"
#include <QLockFile>
#include <QPushButton>
#include <cmath>

namespace {

using CalCells = CalEnv;

std::array<int, CalLogic::kCells> keysOf(const CalLogic::HalfDays& d) {
    std::array<int, CalLogic::kCells> k;
    for (int i = 0; i < CalLogic::kCells; ++i)
        k[i] = d[i].day;
    return k;
}
std::array<bool, CalLogic::kCells> visibleOf(const CalLogic::HalfDays& d) {
    std::array<bool, CalLogic::kCells> v;
    for (int i = 0; i < CalLogic::kCells; ++i)
        v[i] = d[i].visible;
    return v;
}

} // namespace

TEST_F(CalCells, DatedReadSkipsSundaysAndSecondRows) {
    const QDate start(2026, 1, 16);
    const QDate sunday(2026, 1, 18), jan19(2026, 1, 19);
    const int k = kinds[0];
    const int first19 = recipeOn(k, jan19);
    // A Sunday recipe and a second recipe of the 19th, added after the first.
    Db::exec(QStringLiteral("INSERT INTO RECIPE (KIND, DATE, NAME, PIC) VALUES (?, ?, '日曜', '')"),
             {k, basSub::DateLit(sunday)});
    Db::exec(QStringLiteral("INSERT INTO RECIPE (KIND, DATE, NAME, PIC) VALUES (?, ?, '二つ目', '')"),
             {k, basSub::DateLit(jan19)});
    Db::exec(QStringLiteral("UPDATE RECIPE SET NAME = NULL, PIC = NULL, MGENKAR = '12.5%' WHERE ID = ?"),
             {recipeOn(k, QDate(2026, 1, 17))});

    const auto days = CalLogic::Days(start);
    const CalLogic::HalfCells cells = CalLogic::ReadCells(k, 0, start, 1, keysOf(days), visibleOf(days));
    for (int i = 0; i < CalLogic::kCells; ++i) {
        SCOPED_TRACE(i);
        const int id = recipeOn(k, days[i].date);
        EXPECT_TRUE(cells[i].has);
        EXPECT_EQ(cells[i].id, id);
        EXPECT_EQ(cells[i].msgCal, CalLogic::CalText(id));
    }
    EXPECT_EQ(cells[2].id, first19);
    EXPECT_EQ(cells[0].title, QStringLiteral("幕の内弁当 1/16"));
    EXPECT_EQ(cells[0].pic, QStringLiteral("R%1.jpg").arg(cells[0].id));
    // A row without name or picture: empty texts; a stored ratio is taken as it is.
    EXPECT_EQ(cells[1].title, QString());
    EXPECT_EQ(cells[1].pic, QString());
    EXPECT_TRUE(cells[1].msgCal.endsWith(QStringLiteral(" Kcal / 12.5%")));
    // Calories: whole kilocalories of the recipe without its rice.
    const double cal = basFile::CalcCal(cells[0].id).toDouble();
    EXPECT_TRUE(cells[0].msgCal.startsWith(QString::number(static_cast<qint64>(std::floor(cal + 0.5))) +
                                           QStringLiteral(" Kcal / ")));
    // The cost ratio was worked out once and stored.
    EXPECT_FALSE(
        Db::scalar(QStringLiteral("SELECT MGENKAR FROM RECIPE WHERE ID = ?"), {cells[0].id}).isNull());

    // Opening looks a day up the same way: the first row of the day.
    EXPECT_EQ(CalLogic::LookupRecipe(k, 0, jan19, 3), first19);
    EXPECT_EQ(CalLogic::LookupRecipe(k, 0, QDate(2026, 3, 2), 1), -1);
    // Hidden cells come back empty even when a row has their day.
    auto vis = visibleOf(days);
    vis[13] = false;
    EXPECT_FALSE(CalLogic::ReadCells(k, 0, start, 1, keysOf(days), vis)[13].has);
}

TEST_F(CalCells, NumberedReadAndLookup) {
    const int k = kinds[0];
    const int a = addNumbered(k, 17, QStringLiteral("17a"));
    addNumbered(k, 17, QStringLiteral("17b"));
    const int c = addNumbered(k, 18, QStringLiteral("18"));
    addNumbered(kinds[1], 16, QStringLiteral("other kind"));
    addNumbered(k, 29, QStringLiteral("next page"));
    std::array<int, CalLogic::kCells> keys;
    std::array<bool, CalLogic::kCells> vis;
    for (int i = 0; i < CalLogic::kCells; ++i) {
        keys[i] = 15 + i;
        vis[i] = true;
    }
    const auto cells = CalLogic::ReadCells(k, 1, QDate(2026, 1, 16), 15, keys, vis);
    QVector<int> shown;
    for (const auto& cell : cells)
        shown << cell.id;
    EXPECT_EQ(shown, (QVector<int>{-1, -1, a, c, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(CalLogic::LookupRecipe(k, 1, QDate(), 17), a);
    EXPECT_EQ(CalLogic::LookupRecipe(k, 1, QDate(), 16), -1);
}

TEST_F(CalCells, StartWindowOpensANewCalendarEachTime) {
    frmStart s;
    auto* week = s.findChild<QPushButton*>(QStringLiteral("cmdWeek"));
    ASSERT_TRUE(week);
    EXPECT_TRUE(week->isEnabled());
    QVector<frmMenu2W*> seen;
    for (int n = 0; n < 2; ++n) {
        onModal<frmMenu2W>([&](frmMenu2W* w) {
            seen << w;
            EXPECT_EQ(w->CurStart(), QDate(2026, 1, 16)); // today's half month
            EXPECT_EQ(w->parentWidget(), &s);
            basSub::SetOpt(w->optKnd[1]);
            w->cmdEnd->click();
        });
        week->click();
        EXPECT_EQ(gKndMode, 0);
    }
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(s.findChildren<frmMenu2W*>().isEmpty()); // each one gone when closed

    // From today's view: the half month of the date handed back, filled at once.
    onModal<frmMenu2W>([](frmMenu2W* w) {
        EXPECT_EQ(w->CurStart(), QDate(2026, 2, 2));
        w->close();
    });
    s.OpenCalendar(QDate(2026, 2, 10));
}

TEST(CalScreen, TooSmallAScreenEndsTheProgramCleanly) {
    ProgDir pd(ProgDir::Db::Empty, false);
    struct Reset {
        ~Reset() {
            basMain::ShutDown();
            basSub::SetScreenSizeForTest(QSize());
        }
    } reset;
    basMain::StartUp(pd.path());
    MsgBox::startScript();
    for (QSize screen : {QSize(1023, 768), QSize(1024, 767)}) {
        basSub::SetScreenSizeForTest(screen);
        MsgBox::clearShown();
        frmStart s;
        s.show();
        s.findChild<QPushButton*>(QStringLiteral("cmdWeek"))->click();
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        const MsgBox::Shown& box = MsgBox::shownBoxes()[0];
        EXPECT_EQ(box.text, QStringLiteral("1024×768以上の画面でお使いください。"));
        EXPECT_EQ(box.title, QStringLiteral("実行不可能"));
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The start window closes, so start-up goes on to its shutdown.
        EXPECT_FALSE(s.isVisible());
        EXPECT_EQ(s.result(), QDialog::Rejected);
        EXPECT_TRUE(s.findChildren<frmMenu2W*>().isEmpty());
    }
    basMain::ShutDown();
    QLockFile again(gLdbPath);
    EXPECT_TRUE(again.tryLock(0)); // the lock was released
    EXPECT_EQ(gKndMode, 0);
}
