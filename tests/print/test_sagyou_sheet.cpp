// The work-instruction sheet of recipes built on the fixture's masters,
// printed to PDF through the test printer and read back.
#include "PdfRead.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Money.h"
#include "data/SummaryGroups.h"
#include "print/Printers.h"
#include "print/frmSagyouPrint.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Registry.h"

#include <QApplication>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Print;

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;
double mmOf(double pt) {
    return pt / kPtPerMm;
}
double centreMm(const PdfWord& w) {
    return mmOf((w.yMin + w.yMax) / 2);
}

// One dish group of a test recipe.
struct Grp {
    int lines = 1;
    double sumwf = 0; // DISHORA.SUMWF
    int flg = 0;      // DISHORA.FLG (2: counted in pieces)
    int cnt = 1;
    QString szname = {};
    bool batch = true; // the dish's main class shows batch counts
    int kid = 0;       // 0: the next dish of its kind
    double qt = 10;    // amount of every line
    QString tmqts = {}, shiyou = {}, basyoc = {};
};

struct Sheet : ::testing::Test {
    ProgDir dir{ProgDir::Db::Fixture};
    QString pdf = dir.file(QStringLiteral("sheet.pdf"));
    QString kindName;
    QVector<int> batchDishes, plainDishes, zids;
    int nextDish = 0, nextZai = 0, lineNo = 0, grpNo = 0;
    int rid = 0;

    void SetUp() override {
        Printers::setTestPdf(pdf);
        MsgBox::startScript();
        gKndMode = 0;
        basFile::LoadSyuBun();
        // One main class without batch counts, the others with; no dish is
        // counted in pieces unless its dish row says so.
        const int plainMain = Db::scalar(QStringLiteral("SELECT MAX(ID) FROM KKIND2")).toInt();
        Db::exec(QStringLiteral("UPDATE KKIND2 SET FLG = CASE WHEN ID = ? THEN 0 ELSE 1 END"), {plainMain});
        Db::exec(QStringLiteral("UPDATE KMASTER SET WAGIF = 0"));
        QSqlQuery q = Db::exec(QStringLiteral("SELECT KMASTER.ID, KKIND.BUN FROM KMASTER INNER JOIN KKIND ON "
                                              "KMASTER.BUNRUI = KKIND.ID ORDER BY KMASTER.ID"));
        while (q.next())
            (q.value(1).toInt() == plainMain ? plainDishes : batchDishes) << q.value(0).toInt();
        q = Db::exec(QStringLiteral("SELECT ID FROM ZMASTER ORDER BY ID"));
        while (q.next())
            zids << q.value(0).toInt();
        ASSERT_FALSE(plainDishes.isEmpty());
        ASSERT_GT(batchDishes.size(), 4);
        const int kind = Db::scalar(QStringLiteral("SELECT ID FROM RKIND ORDER BY ODR LIMIT 1")).toInt();
        kindName = Db::scalar(QStringLiteral("SELECT DTV FROM RKIND WHERE ID = ?"), {kind}).toString();
        Db::exec(QStringLiteral("INSERT INTO RECIPE (KIND, DATE, QT, NAME, TANTOU, TEJUN, SPNO) "
                                "VALUES (?, ?, 200, '作業指示', '山田花子', ?, 12)"),
                 {kind, QDate(2008, 5, 3), QStringLiteral("ご飯を盛る\r\n主菜を置く\r\n蓋をする")});
        rid = static_cast<int>(Db::lastInsertId());
    }
    void TearDown() override {
        MsgBox::stopScript();
        Printers::clearTest();
        gKndMode = 0;
    }

    // Adds a dish group with its dish row; every line's preparation text is
    // its marker "kNNN" (line number from 0).
    int addGroup(const Grp& g) {
        const int grp = ++grpNo;
        const QVector<int>& pool = g.batch ? batchDishes : plainDishes;
        const int kid = g.kid != 0 ? g.kid : pool[nextDish++ % pool.size()];
        Db::exec(QStringLiteral("INSERT INTO DISHORA (RID, KID, RPTR, SZNAME, SUMWF, CNT, FLG) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {rid, kid, grp, g.szname, g.sumwf, g.cnt, g.flg});
        for (int k = 0; k < g.lines; ++k) {
            Db::exec(
                QStringLiteral("INSERT INTO ZAIRYOU (RID, KID, ZID, RGRP, KAKAKU, QT, QT2, STOCK, ODR, "
                               "SKSJ, TMQTS, SHIYOU, BASYOC) VALUES (?, ?, ?, ?, 0, ?, 1, 1, ?, ?, ?, ?, ?)"),
                {rid, kid, zids[nextZai++ % zids.size()], grp, g.qt, lineNo,
                 QStringLiteral("k%1").arg(lineNo, 3, 10, QLatin1Char('0')), g.tmqts, g.shiyou, g.basyoc});
            ++lineNo;
        }
        return kid;
    }
    static QString marker(int line) { return QStringLiteral("k%1").arg(line, 3, 10, QLatin1Char('0')); }

    // Builds the sheet and prints it to the PDF file.
    QVector<PdfWord> print(frmSagyouPrint& w, bool waku, int id = 0) {
        w.SetWaku(waku);
        w.SetID(id ? id : rid, 1);
        EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Pages")).toInt(), w.Doc().PageCount());
        return pdfWords(pdf);
    }
};

const PdfWord* findWord(const QVector<PdfWord>& words, const QString& text, int page = -1) {
    for (const PdfWord& w : words)
        if (w.text == text && (page < 0 || w.page == page)) return &w;
    return nullptr;
}
int countWord(const QVector<PdfWord>& words, const QString& text, int page = -1) {
    int n = 0;
    for (const PdfWord& w : words)
        n += (w.text == text && (page < 0 || w.page == page)) ? 1 : 0;
    return n;
}
// The word standing between x1 and x2 (mm) whose centre is within 1.5 mm of
// yMm, or "" when there is none.
QString wordAt(const QVector<PdfWord>& words, int page, double x1, double x2, double yMm) {
    for (const PdfWord& w : words)
        if (w.page == page && mmOf(w.xMin) >= x1 - 0.2 && mmOf(w.xMax) <= x2 + 0.2 &&
            std::abs(centreMm(w) - yMm) < 1.5)
            return w.text;
    return QString();
}

// The height of a table row and the page-break limit, in twips.
int rowHeight() {
    PrintDoc d;
    d.SetFontName(QStringLiteral("ＭＳ Ｐ明朝"));
    d.SetFontSize(9);
    return WholeTwips(1.2 * d.TextHeight(QStringLiteral("亜")));
}
constexpr double kLimit = 405 * 1440 / 25.4;

} // namespace

TEST_F(Sheet, OnePageWithAndWithoutTheBottomBoxes) {
    addGroup({.lines = 3, .sumwf = 250});
    addGroup({.lines = 1, .sumwf = 100});
    addGroup({.lines = 2, .batch = false});
    for (bool waku : {false, true}) {
        SCOPED_TRACE(waku);
        frmSagyouPrint w;
        const QVector<PdfWord> words = print(w, waku);
        EXPECT_EQ(w.Doc().PageCount(), 1);
        EXPECT_EQ(w.Servings(), 200);
        EXPECT_TRUE(pdfInfo(pdf, QStringLiteral("Page size")).startsWith(QStringLiteral("842 x 1191")));
        // Title without a page number, ending at the table's right edge.
        const PdfWord* title = findWord(words, QStringLiteral("作業指示表"));
        ASSERT_TRUE(title);
        EXPECT_NEAR(mmOf(title->xMax), 280, 1);
        EXPECT_NEAR(mmOf(title->yMin), 15, 1.5);
        EXPECT_FALSE(findWord(words, QStringLiteral("[Page")));
        // Information line from 15 mm, person in charge ending at 260 mm.
        const PdfWord* date = findWord(words, QStringLiteral("5月3日(土)"));
        ASSERT_TRUE(date);
        EXPECT_NEAR(mmOf(date->xMin), 15 + 1.5, 1.5); // after the leading blank
        EXPECT_NEAR(mmOf(date->yMin), 25, 1.5);
        EXPECT_TRUE(findWord(words, QStringLiteral("【") + kindName + QStringLiteral("】")));
        EXPECT_TRUE(findWord(words, QStringLiteral("予定食数")));
        EXPECT_TRUE(findWord(words, QStringLiteral("200食")));
        EXPECT_TRUE(findWord(words, QStringLiteral("担当者氏名")));
        const PdfWord* person = findWord(words, QStringLiteral("山田花子"));
        ASSERT_TRUE(person);
        EXPECT_GT(mmOf(person->xMax), 255);
        EXPECT_LT(mmOf(person->xMax), 260);
        for (const char* cap : {"献立名", "BT", "盛付量", "材料名", "業者", "発注", "価格", "規格", "使用量",
                                "仕入量", "仕込指示", "保管場所", "冷蔵", "冷凍", "常温", "仕込", "在庫数"})
            EXPECT_TRUE(findWord(words, QString::fromUtf8(cap))) << cap;
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(findWord(words, marker(i))) << i;
        // The boxes: their captions and the arranging steps only when asked.
        EXPECT_EQ(findWord(words, QStringLiteral("盛付手順")) != nullptr, waku);
        EXPECT_EQ(findWord(words, QStringLiteral("主菜を置く")) != nullptr, waku);
        EXPECT_EQ(countWord(words, QStringLiteral("【") + kindName + QStringLiteral("】")), 1);
        EXPECT_EQ(countWord(words, kindName), waku ? 1 : 0);
        expectIpaFontsEmbedded(pdf, {QStringLiteral("IPAPGothic"), QStringLiteral("IPAPMincho")});
    }
}

TEST_F(Sheet, DishCellsBatchCountsWeightsAndLineTexts) {
    // 200 servings; single-line groups, so the dish cells stand level with
    // their line's marker.
    const struct {
        Grp g;
        const char* bt;
        const char* weight;
    } cases[] = {
        {{.sumwf = 285.7}, "5.8", "286g"},                 // 35 servings per tray
        {{.sumwf = 250}, "5.0", "250g"},                   // 40
        {{.sumwf = 1234.5}, "25.0", "1.2kg"},              // 8
        {{.sumwf = 999.6}, "20.0", "1,000g"},              // kilograms from 1000 on
        {{.sumwf = 0, .qt = 0}, "---", "0g"},              // no weight: no trays
        {{.sumwf = 250, .flg = 2, .cnt = 3}, "", "3ヶ"},   // pieces, whatever the class
        {{.sumwf = 250, .batch = false}, "", ""},          // class without batch counts
        {{.flg = 2, .cnt = 2, .batch = false}, "", "2ヶ"}, // pieces without batch counts
    };
    for (const auto& c : cases)
        addGroup(c.g);
    frmSagyouPrint w;
    const QVector<PdfWord> words = print(w, false);
    ASSERT_EQ(w.Doc().PageCount(), 1);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        const PdfWord* m = findWord(words, marker(i));
        ASSERT_TRUE(m);
        const double y = centreMm(*m);
        EXPECT_EQ(wordAt(words, 0, 40, 54, y), QString::fromUtf8(cases[i].bt));
        EXPECT_EQ(wordAt(words, 0, 54, 68, y), QString::fromUtf8(cases[i].weight));
    }
}

TEST_F(Sheet, LineTextsPrintAsStored) {
    addGroup({.lines = 1,
              .szname = QStringLiteral("O'Brien煮"),
              .tmqts = QStringLiteral("2箱"),
              .shiyou = QStringLiteral("999kg"),
              .basyoc = QStringLiteral("○")});
    addGroup({.lines = 1, .tmqts = QStringLiteral(" ")}); // a blank clears the purchase quantity
    Db::exec(QStringLiteral("UPDATE ZAIRYOU SET SKSJ = ?, ZAIKO = '12' WHERE RID = ? AND ODR = 0"),
             {QStringLiteral("O'Brien切り"), rid});
    frmSagyouPrint w;
    const QVector<PdfWord> words = print(w, false);
    const PdfWord* name = findWord(words, QStringLiteral("O'Brien煮"));
    ASSERT_TRUE(name);
    const double y0 = centreMm(*name);
    EXPECT_LT(mmOf(name->xMax), 40);
    EXPECT_EQ(wordAt(words, 0, 192, 237, y0), QStringLiteral("O'Brien切り"));
    EXPECT_EQ(wordAt(words, 0, 176, 192, y0), QStringLiteral("2箱"));
    EXPECT_EQ(wordAt(words, 0, 237, 245, y0), QStringLiteral("○"));
    EXPECT_EQ(wordAt(words, 0, 269, 280, y0), QStringLiteral("12"));
    EXPECT_EQ(wordAt(words, 0, 115, 122, y0), QString()); // "発注" stays blank
    EXPECT_FALSE(findWord(words, QStringLiteral("999kg")));
    EXPECT_NE(wordAt(words, 0, 162, 176, y0), QString()); // the use quantity is computed
    const PdfWord* m1 = findWord(words, marker(1));
    ASSERT_TRUE(m1);
    EXPECT_EQ(wordAt(words, 0, 176, 192, centreMm(*m1)), QString());
}

TEST_F(Sheet, PagesBreakBetweenDishesByTheRoomLeft) {
    // Groups of varied length; groups 5 and 6 are one dish and count together.
    const int sizes[] = {3, 5, 1, 4, 2, 3, 3, 6, 1, 2, 4, 5, 3, 1, 2, 6, 4, 3, 2, 5};
    QVector<int> groupLines;
    QVector<int> kids;
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < int(std::size(sizes)); ++i) {
            Grp g{.lines = sizes[i], .sumwf = 200};
            if (i == 6) g.kid = kids.last();
            kids << addGroup(g);
            groupLines << sizes[i];
        }
    // Expected page of every group: after a group, the next dish's lines and
    // one row more must fit between the top of the row just drawn and 405 mm.
    const int h0 = rowHeight();
    QVector<int> page;
    int p = 0;
    double y = MmToTwips(40);
    for (int g = 0; g < groupLines.size(); ++g) {
        page << p;
        const int h = groupLines[g] == 1 ? WholeTwips(1.5 * h0) : h0;
        const double lastTop = y + (groupLines[g] - 1) * h;
        int n = 0;
        for (int k = g + 1; k < groupLines.size() && kids[k] == kids[g + 1]; ++k)
            n += groupLines[k];
        if (n > 0 && kLimit - lastTop < (n + 2) * h) {
            ++p;
            y = MmToTwips(40);
        } else {
            y = lastTop + h;
        }
    }
    ASSERT_GE(p, 2) << "the recipe should need three pages or more";

    frmSagyouPrint w;
    const QVector<PdfWord> words = print(w, false);
    ASSERT_EQ(w.Doc().PageCount(), p + 1);
    int line = 0;
    for (int g = 0; g < groupLines.size(); ++g)
        for (int k = 0; k < groupLines[g]; ++k, ++line) {
            const PdfWord* m = findWord(words, marker(line));
            ASSERT_TRUE(m) << line;
            EXPECT_EQ(m->page, page[g]) << "group " << g;
            EXPECT_LT(mmOf(m->yMax), 405);
            EXPECT_GT(mmOf(m->yMin), 40);
        }
    for (int pg = 0; pg <= p; ++pg) {
        SCOPED_TRACE(pg);
        // Every page: header, columns, rows, and its numbered title at the right.
        EXPECT_TRUE(findWord(words, QStringLiteral("5月3日(土)"), pg));
        EXPECT_TRUE(findWord(words, QStringLiteral("担当者氏名"), pg));
        EXPECT_TRUE(findWord(words, QStringLiteral("献立名"), pg));
        EXPECT_TRUE(w.Doc().PageTexts(pg).contains(QStringLiteral("作業指示表  [Page %1]").arg(pg + 1)));
        const PdfWord* num = findWord(words, QStringLiteral("%1]").arg(pg + 1), pg);
        ASSERT_TRUE(num);
        EXPECT_NEAR(mmOf(num->xMax), 280, 1);
        EXPECT_TRUE(page.contains(pg)) << "a page without rows";
    }
}

TEST_F(Sheet, BottomBoxesGoToTheirOwnPageOnlyWhenTheTableEndsLow) {
    // Single-line groups until the table ends 68 mm or less above 405 mm.
    const int h = WholeTwips(1.5 * rowHeight());
    const int rowsToLow = int((kLimit - 68 * 1440 / 25.4 - MmToTwips(40)) / h) + 1;
    for (int lowEnd : {0, 1}) {
        SCOPED_TRACE(lowEnd);
        Db::exec(QStringLiteral("DELETE FROM ZAIRYOU WHERE RID = ?"), {rid});
        lineNo = 0;
        for (int i = 0; i < (lowEnd ? rowsToLow : 3); ++i)
            addGroup({.sumwf = 100});
        frmSagyouPrint w;
        const QVector<PdfWord> words = print(w, true);
        const bool own = (68 * 1440 / 25.4) > kLimit - w.TableBottom();
        EXPECT_EQ(own, lowEnd == 1) << w.TableBottom();
        const int last = w.Doc().PageCount() - 1;
        EXPECT_EQ(last, own ? 1 : 0);
        const PdfWord* cap = findWord(words, QStringLiteral("盛付手順"));
        ASSERT_TRUE(cap);
        EXPECT_EQ(cap->page, last);
        if (own) {
            // Information lines but no column header; the boxes start at 48 mm.
            EXPECT_TRUE(findWord(words, QStringLiteral("担当者氏名"), last));
            EXPECT_FALSE(findWord(words, QStringLiteral("献立名"), last));
            EXPECT_NEAR(mmOf(cap->yMax), 48, 1.5);
            EXPECT_TRUE(w.Doc().PageTexts(last).contains(QStringLiteral("作業指示表  [Page 2]")));
        } else {
            EXPECT_TRUE(w.Doc().PageTexts(0).contains(QStringLiteral("作業指示表")));
        }
    }
}

TEST_F(Sheet, ArrangingStepsFillTheLeftColumnThenTheRight) {
    addGroup({.lines = 2});
    auto steps = [](int n) {
        QStringList l;
        for (int i = 1; i <= n; ++i)
            l << QStringLiteral("手順%1").arg(i);
        return l;
    };
    const struct {
        QString tejun;
        int shown; // lines expected
    } cases[] = {
        {steps(3).join(QStringLiteral("\r\n")), 3},
        {steps(20).join(QStringLiteral("\r\n")), 20},
        {steps(40).join(QStringLiteral("\r\n")), 40}, // more than both columns hold at 11 pt
        {QStringLiteral("   \r\n  "), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        Db::exec(QStringLiteral("UPDATE RECIPE SET TEJUN = ? WHERE ID = ?"), {c.tejun, rid});
        frmSagyouPrint w;
        const QVector<PdfWord> words = print(w, true);
        const PdfWord* cap = findWord(words, QStringLiteral("盛付手順"));
        ASSERT_TRUE(cap);
        const double boxTop = mmOf(cap->yMax); // the caption stands just above the boxes
        int left = 0;
        double prevY = 0;
        bool inRight = false;
        for (int i = 1; i <= c.shown; ++i) {
            const PdfWord* s = findWord(words, QStringLiteral("手順%1").arg(i));
            ASSERT_TRUE(s) << i;
            // Inside the box: 2 mm in, 60 mm high.
            EXPECT_GT(mmOf(s->yMin), boxTop) << i;
            EXPECT_LT(mmOf(s->yMax), boxTop + 60) << i;
            const bool right = std::abs(mmOf(s->xMin) - 188) < 1;
            if (!right) {
                EXPECT_NEAR(mmOf(s->xMin), 105, 1) << i;
            }
            // Down the left column, then on down the right one.
            EXPECT_FALSE(inRight && !right) << i;
            if (right != inRight) {
                inRight = true;
            } else if (i > 1) {
                EXPECT_GT(centreMm(*s), prevY) << i;
            }
            prevY = centreMm(*s);
            left += right ? 0 : 1;
        }
        EXPECT_EQ(inRight, c.shown >= 20);
        if (c.shown == 20) {
            EXPECT_GT(left, 8);
        }
        EXPECT_FALSE(findWord(words, QStringLiteral("手順%1").arg(c.shown + 1)));
    }
}

TEST_F(Sheet, OverlongDishContinuesOnTheNextPage) {
    addGroup({.lines = 2, .szname = QStringLiteral("前菜")});
    addGroup({.lines = 150, .szname = QStringLiteral("大皿")});
    addGroup({.lines = 2, .szname = QStringLiteral("後菜")});
    frmSagyouPrint w;
    const QVector<PdfWord> words = print(w, false);
    ASSERT_GE(w.Doc().PageCount(), 2);
    for (int i = 0; i < 154; ++i) {
        const PdfWord* m = findWord(words, marker(i));
        ASSERT_TRUE(m) << i;
        EXPECT_LT(mmOf(m->yMax), 405) << i;
    }
    // The dish's name stands beside its rows on every page it covers.
    const int first = findWord(words, marker(2))->page, last = findWord(words, marker(151))->page;
    EXPECT_GT(last, first);
    for (int pg = first; pg <= last; ++pg)
        EXPECT_TRUE(findWord(words, QStringLiteral("大皿"), pg)) << pg;
}

TEST_F(Sheet, NumberedModeEmptyRecipeAndMissingRecipe) {
    gKndMode = 1;
    {
        frmSagyouPrint w;
        const QVector<PdfWord> words = print(w, true);
        EXPECT_EQ(w.Doc().PageCount(), 1);
        const PdfWord* no = findWord(words, QStringLiteral("No.12"));
        ASSERT_TRUE(no);
        EXPECT_NEAR(mmOf(no->yMin), 25, 1.5);
        EXPECT_FALSE(findWord(words, QStringLiteral("5月3日(土)")));
        // No lines: header, empty table, the boxes, the plain title.
        EXPECT_TRUE(findWord(words, QStringLiteral("献立名")));
        EXPECT_TRUE(findWord(words, QStringLiteral("盛付手順")));
        EXPECT_TRUE(w.Doc().PageTexts(0).contains(QStringLiteral("作業指示表")));
    }
    frmSagyouPrint w;
    print(w, false, rid + 1000);
    EXPECT_EQ(w.Doc().PageCount(), 1);
    EXPECT_TRUE(w.Lines().empty());
    EXPECT_FALSE(w.Doc().PageTexts(0).join(QString()).contains(QStringLiteral("No.")));
}

TEST_F(Sheet, WindowShowsTheBuiltSheetUnderItsKey) {
    for (int i = 0; i < 40; ++i)
        addGroup({.lines = 6, .sumwf = 200});
    basSub::Registry().remove(QStringLiteral("WINPOS"));
    {
        frmSagyouPrint w;
        w.SetWaku(true);
        w.SetID(rid);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("プレビュー"));
        EXPECT_GT(w.Doc().PageCount(), 1);
        w.show();
        QApplication::processEvents();
        EXPECT_EQ(w.VSPrinter1->pageCount(), w.Doc().PageCount());
        EXPECT_FALSE(QFile::exists(pdf)); // a preview prints nothing by itself
        w.cmdClose->click();
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_FALSE(basSub::GetSetting(QStringLiteral("WINPOS"), QStringLiteral("SAGYOUP")).isEmpty());
}
