// The two dish recipe cards: the grid primitives' mapping and the fixed
// card's fitting on their own, then both cards built from fixture data with
// the shipped layout file, printed to PDF and read back.
#include "PdfRead.h"
#include "RecTarget.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "data/SummaryGroups.h"
#include "calc/QtyText.h"
#include "print/DishCardData.h"
#include "print/Printers.h"
#include "print/frmKPrev.h"
#include "print/frmKRPrev.h"
#include "support/Pictures.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Print;

// Grid lines are given in millimetres, and a cell span such as (0, 1, 0, 1) covers x from 10 to 50
// mm and y from 20 to 30 mm. Each primitive must issue exactly one target call with these
// converted coordinates.
TEST(CardGrid, PrimitivesMapOnTheLayerOperations) {
    RecTarget r;
    LayoutGrid g(&r);
    g.GridX = {10, 50, 90};
    g.GridY = {20, 30, 80};
    // The expected strings encode the text insets: a left box starts 2 mm in with a width of 40 −
    // 4 = 36 mm, a right box 1 mm in with 38 mm, and a centred box uses the full 40 mm. "fffffff"
    // is the "f" tag followed by the white fill "ffffff".
    const int x10 = MmToTwips(10), y20 = MmToTwips(20), y30 = MmToTwips(30);
    struct Case {
        std::function<void()> draw;
        QString op;
    } cases[] = {
        {[&] { KGrid::GridLText(g, 0, 1, 0, 1, QStringLiteral("左")); },
         QStringLiteral("box a6 %1 %2 %3 %4 左 @9").arg(MmToTwips(12)).arg(y20).arg(MmToTwips(36)).arg(y30 - y20)},
        {[&] { KGrid::GridRText(g, 0, 1, 0, 1, QStringLiteral("右")); },
         QStringLiteral("box a8 %1 %2 %3 %4 右 @9").arg(MmToTwips(11)).arg(y20).arg(MmToTwips(38)).arg(y30 - y20)},
        {[&] { KGrid::GridCText(g, 0, 1, 0, 1, QStringLiteral("中")); },
         QStringLiteral("box a7 %1 %2 %3 %4 中 @9").arg(x10).arg(y20).arg(MmToTwips(40)).arg(y30 - y20)},
        {[&] { KGrid::GridBox(g, 0, 0, 1, 1); },
         QStringLiteral("rect %1 %2 %3 %4 c0,0 fffffff").arg(x10).arg(y20).arg(MmToTwips(50)).arg(y30)},
        {[&] { KGrid::GridRoundBox(g, 0, 0, 1, 1); },
         QStringLiteral("rect %1 %2 %3 %4 c%5,%5 fffffff").arg(x10).arg(y20).arg(MmToTwips(50)).arg(y30).arg(MmToTwips(3))},
        {[&] { KGrid::GridHLine(g, 0, 2, 1); },
         QStringLiteral("line %1 %2 %3 %2").arg(x10).arg(y30).arg(MmToTwips(90))},
        {[&] { KGrid::GridVLine(g, 1, 0, 2); },
         QStringLiteral("line %1 %2 %1 %3").arg(MmToTwips(50)).arg(y20).arg(MmToTwips(80))},
    };
    for (auto& c : cases) {
        // ops is cleared for each case, so a count of 1 also shows that the primitive changes no
        // pen, clip or page.
        r.ops.clear();
        c.draw();
        ASSERT_EQ(r.ops.size(), 1) << c.op.toStdString();
        EXPECT_EQ(r.ops[0], c.op);
    }
    // The block: clipped to its cell, 2 mm inside, the clip given back.
    r.ops.clear();
    // The block spans cells x 0..1 and y 1..2, that is 10–50 mm by 30–80 mm. The clip is one twip
    // larger on each side to include both edges. Its text starts at 12 and 32 mm. The final "clip
    // 0 0 0 0" is RecTarget's empty starting QRect set back.
    KGrid::GridBlock(g, r, 0, 1, 1, 2, QStringLiteral("作り方"));
    ASSERT_EQ(r.ops.size(), 3);
    EXPECT_EQ(r.ops[0], QStringLiteral("clip %1 %2 %3 %4").arg(x10).arg(y30).arg(MmToTwips(50) - x10 + 1).arg(MmToTwips(80) - y30 + 1));
    EXPECT_TRUE(r.ops[1].startsWith(QStringLiteral("box a0 %1 %2").arg(MmToTwips(12)).arg(MmToTwips(32))));
    EXPECT_EQ(r.ops[2], QStringLiteral("clip 0 0 0 0"));
    // The fill colour comes back after a coloured round box.
    r.fill = 0x123456;
    KGrid::FillRoundBox(g, 0, 0, 1, 1, 0xFF);
    EXPECT_EQ(r.fill, 0x123456);
    // A name too long for its cell at any size ends at the landed floor.
    r.ops.clear();
    r.size = 9;
    // 500 copies of one CJK character never fit the cell. The second-to-last size requested is the
    // floor, and the last one puts back 9, which the 0.05 step leaves exact.
    KGrid::FitText(g, 0, 1, 0, 1, 30, QString(500, QChar(0x4E9C)));
    EXPECT_EQ(r.sizesSet.value(r.sizesSet.size() - 2), LayoutGrid::kMinFitPt);
    EXPECT_EQ(r.size, 9);
}

namespace {

struct Cards : ::testing::Test {
    ProgDir dir{ProgDir::Db::Fixture};
    QString pdf = dir.file(QStringLiteral("card.pdf"));
    int dish = 0;
    void SetUp() override {
        ASSERT_GT(dir.copyRes(), 0);
        Printers::setTestPdf(pdf);
        MsgBox::startScript();
        basFile::LoadTani();
        basFile::LoadSyuBun();
        gKijunNin = 200;
        gKijunWei = 10000;
        gKamaSize = 200;
        // A main-class "A" dish with a 30-character name, number 12, 4-digit values.
        dish = Db::scalar(QStringLiteral("SELECT MIN(KMASTER.ID) FROM KMASTER INNER JOIN KKIND ON KMASTER.BUNRUI = "
                                         "KKIND.ID INNER JOIN KKIND2 ON KKIND.BUN = KKIND2.ID WHERE KKIND2.PRFX = 'A'"))
                   .toInt();
        ASSERT_GT(dish, 0);
        // MAKE holds a "\r\n" so that both of its lines can be looked for in the printed text.
        Db::exec(QStringLiteral("UPDATE KMASTER SET PNAME = ?, KNO = 12, WPP = 1234.5, NPR = 3, MAKE = ?, DEKI = ?, "
                                "ADV = ?, PIC2 = 'card.jpg' WHERE ID = ?"),
                 {QStringLiteral("北海道産十勝小豆こしあん業務用特選極上品質保証付き"),
                  QStringLiteral("鍋に湯を沸かし、材料を入れて煮る。\r\n味を調える。"),
                  QStringLiteral("つやよく仕上げる"), QStringLiteral("火加減に注意"), dish});
        QDir().mkpath(gKpicDir);
        // A 160×120 JPEG named card.jpg, matching PIC2, so a card that loads its picture shows
        // exactly one image.
        writeJpeg(QDir(gKpicDir).filePath(QStringLiteral("card.jpg")), QSize(160, 120));
    }
    void TearDown() override {
        MsgBox::stopScript();
        Printers::clearTest();
    }
    // Clicking print writes the PDF file set by setTestPdf. With DISHORA_KEEP_PDF set, the PDF and
    // a screenshot of the window are copied there under the given name. Every card must print as
    // one page titled 献立カード.
    template <class W> QVector<PdfWord> print(W& w, const char* keep) {
        w.cmdPrint->click();
        if (qEnvironmentVariableIsSet("DISHORA_KEEP_PDF")) {
            const QString to = qEnvironmentVariable("DISHORA_KEEP_PDF") + QLatin1Char('/') + QLatin1String(keep);
            QFile::remove(to + QStringLiteral(".pdf"));
            QFile::copy(pdf, to + QStringLiteral(".pdf"));
            w.grab().save(to + QStringLiteral(".png"));
        }
        EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
        EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("献立カード"));
        return pdfWords(pdf);
    }
    int images() const {
        // pdfimages -list prints two header lines and then one line per image, hence the − 2;
        // SkipEmptyParts drops the trailing empty line.
        return runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size() - 2;
    }
    // Each added row weighs 10 with WEI2 1; ODR values 1000, 1001 and so on keep the new rows
    // distinct.
    void addLines(int n, int zid) {
        for (int i = 0; i < n; ++i)
            Db::exec(QStringLiteral("INSERT INTO KZMASTER (KID, ZID, WEI, WEI2, ODR) VALUES (?, ?, 10, 1, ?)"),
                     {dish, zid, 1000 + i});
    }
};

// Words are joined without separators, so a phrase that the PDF splits into several words still
// matches with contains().
QString joined(const QVector<PdfWord>& words) {
    QString s;
    for (const PdfWord& w : words)
        s += w.text;
    return s;
}

} // namespace

TEST_F(Cards, GridCardHeadingsAndTexts) {
    const struct {
        int nin;
        QStringList want;
    } cases[] = {{1, {QStringLiteral("1人当りの"), QStringLiteral("純使用量")}},
                 {200, {QStringLiteral("10Kg当り")}},
                 {50, {QStringLiteral("50人分"), QStringLiteral("純使用量")}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nin);
        frmKPrev w;
        w.SetID(dish, c.nin, 0, QStringLiteral("1,234g"), 8, QString());
        // Only the file name used by DISHORA_KEEP_PDF depends on the case.
        const auto words = print(w, c.nin == 1 ? "kcard1" : "kcard");
        const QString all = joined(words);
        for (const QString& t : c.want)
            EXPECT_TRUE(all.contains(t)) << t.toStdString();
        for (const QString& t : {QStringLiteral("A-12"), QStringLiteral("主菜"), QStringLiteral("【出来上り量1234.5kg(3BT)】"),
                                 QStringLiteral("鍋に湯を沸かし"), QStringLiteral("味を調える。"),
                                 QStringLiteral("つやよく仕上げる"), QStringLiteral("1,234g"), QStringLiteral("8人分"),
                                 QStringLiteral("材料名"), QStringLiteral("メーカー"), QStringLiteral("合"), QStringLiteral("計")})
            EXPECT_TRUE(all.contains(t)) << t.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("続きあり")));
        // The single image is card.jpg.
        EXPECT_EQ(images(), 1);
    }
}

TEST_F(Cards, GridCardOverflowDeletedMasterAndBadPicture) {
    // A deleted ingredient first, then far more rows than the band holds.
    Db::exec(QStringLiteral("UPDATE KZMASTER SET ODR = ODR + 1 WHERE KID = ?"), {dish});
    Db::exec(QStringLiteral("INSERT INTO KZMASTER (KID, ZID, WEI, WEI2, ODR) VALUES (?, 987654, 10, 1, 0)"), {dish});
    const int zid = Db::scalar(QStringLiteral("SELECT MIN(ID) FROM ZMASTER WHERE KTYPE = 0")).toInt();
    // With a price of 1000, a yield of 1 and no loss, each added row's amount is fixed.
    Db::exec(QStringLiteral("UPDATE ZMASTER SET KAKAKU = 1000, BUDOM = 1, HAKI = 0, SOURYOU = 0 WHERE ID = ?"), {zid});
    addLines(60, zid);
    // A picture name that is no bare file name is not loaded.
    Db::exec(QStringLiteral("UPDATE KMASTER SET PIC2 = '../card.jpg' WHERE ID = ?"), {dish});
    frmKPrev w;
    w.SetID(dish, 1, 0, QString(), 0, QString());
    const QString all = joined(print(w, "kcard_over"));
    EXPECT_TRUE(all.contains(QStringLiteral("[削除された材料]")));
    EXPECT_TRUE(all.contains(QStringLiteral("続きあり")));
    EXPECT_EQ(images(), 0);
    // The total is the whole dish's: 60 rows of 10 g at 1000 a kg, 10.00 each, and the rest.
    Money total;
    // The expected total is built the same way as the card's, from DishCard::LoadLines and
    // LineAmount; spaces are removed because joined() leaves none.
    for (const ZaiInfo& z : DishCard::LoadLines(dish))
        total += basSub::LineAmount(z);
    EXPECT_TRUE(all.contains(basSub::MoneyText(total).remove(QLatin1Char(' ')))) << basSub::MoneyText(total).toStdString();
}

TEST_F(Cards, GridCardWithoutLayoutFileShowsTheMessageAndAnEmptyPreview) {
    // Three cases: no layout file at all, two lines of numbers, and a line with a non-number plus
    // a line with one field. Each must give zero pages and one message naming kp1.fmt.
    for (const QByteArray& content : {QByteArray(), QByteArray("10,20\r\n30,40\r\n"), QByteArray("1,x\r\n2\r\n")}) {
        MsgBox::clearShown();
        QFile::remove(dir.file(QStringLiteral("kp1.fmt")));
        if (!content.isEmpty()) {
            // The QFile goes out of scope at the end of this block, so the file is closed and
            // written before frmKPrev reads it.
            QFile f(dir.file(QStringLiteral("kp1.fmt")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        frmKPrev w;
        w.SetID(dish, 1, 0, QString(), 0, QString());
        EXPECT_EQ(w.Doc().PageCount(), 0);
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        EXPECT_EQ(MsgBox::shownBoxes()[0].text, LayoutErrorText(QStringLiteral("kp1.fmt")));
    }
}

TEST_F(Cards, FixedCardAreasVariantsAndTable) {
    const struct {
        bool ksfkg;
        int servings;
    } cases[] = {{false, 250}, {true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ksfkg);
        frmKRPrev w;
        w.SetSyoku(c.servings);
        w.SetID(dish, 50, 0, c.ksfkg ? QStringLiteral("3ヶ") : QStringLiteral("120g"), 83,
                QStringLiteral("(2026年3月4日、幕の内弁当)"), 1, c.ksfkg);
        const QString all = joined(print(w, c.ksfkg ? "krcard_kosu" : "krcard"));
        for (const QString& t :
             {QStringLiteral("献立イメージ"), QStringLiteral("盛付指示"), QStringLiteral("10Kg当りの分量"),
              QStringLiteral("1回で作る"), QStringLiteral("最大量"), QStringLiteral("50人分"),
              QStringLiteral("RUPANO-TEI"), QStringLiteral("A-12"), QStringLiteral("主菜"),
              QStringLiteral("作り方"), QStringLiteral("調理指示"), QStringLiteral("200Kg釜→"),
              QStringLiteral("120Kg"), QStringLiteral("%1食").arg(c.servings), QStringLiteral("合計"),
              QStringLiteral("(2026年3月4日、幕の内弁当)")})
            EXPECT_TRUE(all.contains(t)) << t.toStdString();
        // 「とれる」 and 「83人分」 appear only when ksfkg is false.
        EXPECT_EQ(all.contains(QStringLiteral("とれる")), !c.ksfkg);
        EXPECT_EQ(all.contains(QStringLiteral("83人分")), !c.ksfkg);
        // 250 servings at 83 a tray: 3.1 trays; none made: 0.0.
        EXPECT_TRUE(all.contains(c.servings ? QStringLiteral("3.1BT") : QStringLiteral("0.0BT")));
        EXPECT_EQ(images(), 1);
    }
}

TEST_F(Cards, FixedCardOverflowKeepsTotalAndCountsLeftOutIngredients) {
    const int zid = Db::scalar(QStringLiteral("SELECT MIN(ID) FROM ZMASTER WHERE KTYPE = 0")).toInt();
    // 150 added rows overflow the fixed card's list, so 「続きあり」 and a 「他」…「品」 count of left-out
    // rows are expected; the two characters are checked separately.
    addLines(150, zid);
    frmKRPrev w;
    w.SetSyoku(100);
    w.SetID(dish, 1, 0, QStringLiteral("120g"), 83, QString(), 1, false);
    const auto words = print(w, "krcard_over");
    const QString all = joined(words);
    EXPECT_TRUE(all.contains(QStringLiteral("続きあり")));
    EXPECT_TRUE(all.contains(QStringLiteral("他")));
    EXPECT_TRUE(all.contains(QStringLiteral("品")));
    // Nothing of the list runs into the footer band (282 mm) or off the paper.
    for (const PdfWord& wd : words)
        if (wd.xMax < 94 * 72 / 25.4 && wd.yMin > 190 * 72 / 25.4) {
            EXPECT_LE(wd.yMax, 282 * 72 / 25.4) << wd.text.toStdString();
        }
    Money total;
    for (const ZaiInfo& z : DishCard::LoadLines(dish))
        total += basSub::LineAmount(z);
    EXPECT_TRUE(all.contains(basSub::MoneyText(total).remove(QLatin1Char(' '))));
}

TEST(FixedCardFit, FloorsAndSizes) {
    ProgDir dir(ProgDir::Db::Empty);
    frmKRPrev w;
    PrintDoc& d = w.Doc();
    // The document is started before fitting, so what FitLongText draws lands on page 0, which
    // PageTexts(0) reads later.
    d.StartDoc();
    // A box text starts at the box's height in points and shrinks in half points.
    const struct {
        int chars;
        int boxW;
        double want; // 0: shrunk, below the start and above the floor
    } cases[] = {{3, 5000, 20}, {40, 5000, 0}, {2000, 500, frmKRPrev::kMinPt}};
    for (const auto& c : cases) {
        const double s = w.FitBoxText(QString(c.chars, QChar(0x4E9C)), 0, 0, c.boxW, 400, 0);
        if (c.want > 0) {
            EXPECT_EQ(s, c.want) << c.chars;
        } else {
            EXPECT_LT(s, 20);
            EXPECT_GT(s, frmKRPrev::kMinPt);
            // s × 2 being whole shows that the size moved in half-point steps.
            EXPECT_EQ(std::fmod(s * 2, 1.0), 0);
            EXPECT_LE(d.TextWidth(QString(c.chars, QChar(0x4E9C))), c.boxW);
        }
    }
    // A long text: the spacing goes first, then the size, to the 4 pt floor.
    const QRect box(0, 0, 4000, 2000);
    // A short text fits, so the call returns true.
    EXPECT_TRUE(w.FitLongText(QStringLiteral("短い"), 0, 4000, 2000, box, false));
    EXPECT_EQ(d.LineSpacing(), 100); // set back after drawing
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("材料%1 10g").arg(i);
    // 300 lines cannot fit a 2000-twip box even at the floor, so the call returns false and leaves
    // the font at kMinPt.
    EXPECT_FALSE(w.FitLongText(lines.join(QStringLiteral("\r\n")), 0, 4000, 2000, box, true));
    EXPECT_EQ(d.FontSize(), frmKRPrev::kMinPt);
    const QStringList texts = d.PageTexts(0);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.last().startsWith(QStringLiteral("他 "))) << texts.last().toStdString();
    // mid(2) skips 「他 」 and takes the number before the next space. That count plus the drawn 「材料」
    // lines must equal all 300 lines.
    const int left = texts.last().mid(2).split(QLatin1Char(' '))[0].toInt();
    EXPECT_EQ(left + texts.filter(QStringLiteral("材料")).size(), 300);
}

TEST_F(Cards, RowColoursResolveForPaper) {
    // An ingredient in no summary group takes the window-text colour: black on paper.
    const int plain = TestEnv::ordinaryZaiClass();
    ASSERT_GT(plain, 0);
    // PaperColor turns the class colour into one for paper; the class from gSyuAgi must come out
    // as (0, 128, 0).
    EXPECT_EQ(PaperColor(basFile::GetSyuColor(plain)), QColor(Qt::black));
    EXPECT_EQ(PaperColor(basFile::GetSyuColor(gSyuAgi.value(0))), QColor(0, 128, 0));
}
