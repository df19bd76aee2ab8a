// The recipe sheet of a fixture recipe on every paper, built from the shipped
// rp1.fmt, printed to PDF and read back.
#include "PdfRead.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "print/Printers.h"
#include "print/RecipeSheetLayout.h"
#include "print/frmRPrev.h"
#include "support/Pictures.h"
#include "support/TestEnv.h"
#include "ui/common/FileDialog.h"
#include "ui/common/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace Print;

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;

struct RSheet : ::testing::Test {
    ProgDir dir{ProgDir::Db::Fixture};
    QString pdf = dir.file(QStringLiteral("out.pdf"));
    int rid = 0;
    void SetUp() override {
        ASSERT_GT(dir.copyRes(), 0);
        Printers::setTestPdf(pdf);
        MsgBox::startScript();
        gKndMode = 0;
        // The recipe with the most lines.
        rid = Db::scalar(QStringLiteral("SELECT RID FROM ZAIRYOU GROUP BY RID ORDER BY COUNT(*) DESC, RID "
                                        "LIMIT 1"))
                  .toInt();
        ASSERT_GT(rid, 0);
        Db::exec(
            QStringLiteral("UPDATE RECIPE SET NAME = ?, QT = 4, QTF = 1, DATE = ?, PIC = ? WHERE ID = ?"),
            {QStringLiteral("春の献立"), QDate(2012, 3, 21), QStringLiteral("R.jpg"), rid});
        QDir().mkpath(gRpicDir);
        writeJpeg(QDir(gRpicDir).filePath(QStringLiteral("R.jpg")), QSize(160, 120));
    }
    void TearDown() override {
        MsgBox::stopScript();
        FileDialog::clearScript();
        Printers::clearTest();
        gKndMode = 0;
    }
    QVector<int> groups() const {
        QVector<int> g;
        QSqlQuery q =
            Db::exec(QStringLiteral("SELECT DISTINCT RGRP FROM ZAIRYOU WHERE RID = ? ORDER BY RGRP"), {rid});
        while (q.next())
            g << q.value(0).toInt();
        return g;
    }
    // Copies the recipe's lines k times as further dish groups.
    void growLines(int k) {
        for (int i = 1; i <= k; ++i)
            Db::exec(QStringLiteral(
                         "INSERT INTO ZAIRYOU (RID, KID, ZID, RGRP, KAKAKU, QT, QT2, STOCK, TEKAZU, ODR) "
                         "SELECT RID, KID, ZID, RGRP + ?, KAKAKU, QT, QT2, STOCK, TEKAZU, ODR + ? "
                         "FROM ZAIRYOU WHERE RID = ? AND RGRP < 100"),
                     {100 * i, 1000 * i, rid});
    }
    // The recipe made anew of dish groups of the sizes given: each group
    // another named dish, each line another ingredient with a one-word name.
    // Returns the lines' ingredient names in order and the dishes' names.
    QStringList setGroups(const QVector<int>& sizes, QStringList* dishNames = nullptr) {
        int total = 0;
        for (int n : sizes)
            total += n;
        QVector<int> dishes, zai;
        QSqlQuery k = Db::exec(QStringLiteral("SELECT ID, PNAME FROM KMASTER WHERE PNAME <> '' AND PNAME NOT "
                                              "LIKE '% %' ORDER BY ID LIMIT ?"),
                               {static_cast<int>(sizes.size())});
        while (k.next()) {
            dishes << k.value(0).toInt();
            if (dishNames) *dishNames << k.value(1).toString();
        }
        QStringList names;
        QSqlQuery z =
            Db::exec(QStringLiteral("SELECT MIN(ID), PNAME FROM ZMASTER WHERE PNAME <> '' AND PNAME NOT "
                                    "LIKE '% %' AND PNAME NOT LIKE '%　%' GROUP BY PNAME ORDER BY 1 "
                                    "LIMIT ?"),
                     {total});
        while (z.next()) {
            zai << z.value(0).toInt();
            names << z.value(1).toString();
        }
        EXPECT_EQ(dishes.size(), sizes.size());
        EXPECT_EQ(zai.size(), total);
        Db::exec(QStringLiteral("DELETE FROM ZAIRYOU WHERE RID = ?"), {rid});
        Db::exec(QStringLiteral("DELETE FROM DISHORA WHERE RID = ?"), {rid});
        int odr = 0;
        for (int g = 0; g < sizes.size(); ++g)
            for (int i = 0; i < sizes[g]; ++i, ++odr)
                Db::exec(QStringLiteral("INSERT INTO ZAIRYOU (RID, KID, ZID, RGRP, KAKAKU, QT, QT2, ODR) "
                                        "VALUES (?, ?, ?, ?, 10, 20, 1, ?)"),
                         {rid, dishes.value(g), zai.value(odr), g + 1, odr + 1});
        return names;
    }
    // The sheet on the paper (A4 landscape: every group chosen) printed to
    // PDF and read back; pages receives the PDF's page count.
    QVector<PdfWord> printSheet(int ptype, int* pages) {
        frmRPrev w;
        w.SetPtype(ptype);
        if (ptype == 3) w.SetRejList(static_cast<int>(groups().size()), groups());
        int status = -1;
        w.SetID(rid, 0, status);
        EXPECT_EQ(Printers::PrintDocument(w.Doc(), nullptr), Printers::Result::Done);
        *pages = pdfInfo(pdf, QStringLiteral("Pages")).toInt();
        return pdfWords(pdf);
    }
    // The sheet's table row height in twips.
    static int rowHeight() {
        PrintDoc d;
        d.SetFontName(kMincho);
        d.SetFontSize(9);
        return WholeTwips(1.2 * d.TextHeight(QStringLiteral("亜")));
    }
    // Moves the first row's top and the table's bottom (Y(7) or Y(17), and
    // Y(6)) of the paper's layout to where whole rows fill the first page to
    // the twip (the rows drift from whole millimetres: the table may come out
    // short); false when no pair does.
    bool tableToTheTwip(int ptype) {
        QFile f(dir.file(RecipeSheet::kLayoutFile));
        if (!f.open(QIODevice::ReadOnly)) return false;
        QList<QByteArray> lines = f.readAll().split('\n');
        f.close();
        QList<QByteArray> y = lines[2 * ptype + 1].trimmed().split(',');
        const int t = ptype == 3 ? 17 : 7;
        const int h = rowHeight();
        for (int top = y[t].toInt(); top <= y[t].toInt() + 5; ++top)
            for (int bottom = y[6].toInt(); bottom >= top + 20; --bottom) {
                if ((MmToTwips(bottom) - MmToTwips(top)) % h != 0) continue;
                y[t] = QByteArray::number(top);
                y[6] = QByteArray::number(bottom);
                lines[2 * ptype + 1] = y.join(',') + "\r";
                return f.open(QIODevice::WriteOnly) && f.write(lines.join('\n')) > 0;
            }
        return false;
    }
    // Table rows that fit on the first page and on a continuation page, in
    // the sheet's own row height.
    std::pair<int, int> rowsPerPage(int ptype) const {
        LayoutGrid g;
        EXPECT_TRUE(g.LoadGrid(RecipeSheet::kLayoutFile, ptype, RecipeSheet::kNeedX[ptype],
                               RecipeSheet::kNeedY[ptype]));
        const int h = rowHeight();
        const int end = MmToTwips(g.GridY[6]);
        return {(end - MmToTwips(g.GridY[ptype == 3 ? 17 : 7])) / h, (end - MmToTwips(g.GridY[17])) / h};
    }
};

const PdfWord* findWord(const QVector<PdfWord>& words, const QString& text, int page = -1) {
    for (const PdfWord& w : words)
        if (w.text.contains(text) && (page < 0 || w.page == page)) return &w;
    return nullptr;
}

} // namespace

TEST_F(RSheet, EveryPaperPrintsToPdfAndReadsBack) {
    const struct {
        int ptype;
        const char* size;
        double wMm, hMm;
    } cases[] = {
        {0, "842 x 1191", 297, 420},
        {1, "729 x 1032", 257, 364},
        {2, "595 x 842", 210, 297},
        {3, "842 x 595", 297, 210},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ptype);
        frmRPrev w;
        w.SetPtype(c.ptype);
        if (c.ptype == 3) w.SetRejList(1, {groups().first()});
        int status = -1;
        w.SetID(rid, 0, status);
        EXPECT_EQ(status, 0);
        ASSERT_GE(w.Doc().PageCount(), 1);
        EXPECT_EQ(w.Servings(), 4);
        ASSERT_EQ(Printers::PrintDocument(w.Doc(), nullptr), Printers::Result::Done);
        EXPECT_TRUE(pdfInfo(pdf, QStringLiteral("Page size")).startsWith(QString::fromLatin1(c.size)))
            << pdfInfo(pdf, QStringLiteral("Page size")).toStdString();
        EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Pages")).toInt(), w.Doc().PageCount());
        const QVector<PdfWord> words = pdfWords(pdf);
        EXPECT_TRUE(findWord(words, QStringLiteral("春の献立"), 0));
        EXPECT_TRUE(findWord(words, QStringLiteral("4人分"), 0));
        EXPECT_TRUE(findWord(words, QStringLiteral("人数当"), 0));
        EXPECT_TRUE(findWord(words, QStringLiteral("メーカー"), 0));
        EXPECT_TRUE(findWord(words, QStringLiteral("2012年"), 0));
        EXPECT_TRUE(findWord(words, QStringLiteral("(水)"), 0));
        // The cost box, the strip and the picture only on upright paper.
        const bool upright = c.ptype != 3;
        EXPECT_EQ(findWord(words, QStringLiteral("製造原価"), 0) != nullptr, upright);
        EXPECT_EQ(findWord(words, QStringLiteral("おかず重量"), 0) != nullptr, upright);
        EXPECT_EQ(findWord(words, QStringLiteral("コレステロール"), 0) != nullptr, upright);
        EXPECT_EQ(findWord(words, QStringLiteral("レシピイメージ"), 0) != nullptr, upright);
        // Everything lies on the paper with 5 mm to spare.
        for (const PdfWord& wd : words) {
            EXPECT_GE(wd.xMin, 5 * kPtPerMm - 0.5) << wd.text.toStdString();
            EXPECT_LE(wd.xMax, (c.wMm - 5) * kPtPerMm + 0.5) << wd.text.toStdString();
            EXPECT_LE(wd.yMax, (c.hMm - 5) * kPtPerMm + 0.5) << wd.text.toStdString();
        }
        expectIpaFontsEmbedded(pdf, {QStringLiteral("IPAPGothic"), QStringLiteral("IPAPMincho")});
        {
            // Rendered to look at.
            // 150 dpi: twips / 9.6.
            QImage img(w.Doc().PageTwips() * 150 / 1440, QImage::Format_RGB32);
            img.setDotsPerMeterX(5906);
            img.setDotsPerMeterY(5906);
            img.fill(Qt::white);
            QPainter p(&img);
            w.Doc().Render(p, 0);
            p.end();
            if (qEnvironmentVariableIsSet("RSHEET_PNG"))
                img.save(qEnvironmentVariable("RSHEET_PNG") + QString::number(c.ptype) +
                         QStringLiteral(".png"));
        }
    }
}

TEST_F(RSheet, A4StripNarrowsInsideThePaper) {
    // 17 columns of 15 mm would pass A4's 210 mm; A3 and B4 keep theirs.
    EXPECT_EQ(RecipeSheet::StripColumnMm(0, 15), 15);
    EXPECT_EQ(RecipeSheet::StripColumnMm(1, 9), 14);
    const double w = RecipeSheet::StripColumnMm(2, 10);
    EXPECT_LT(w, 15);
    EXPECT_LE(10 + 17 * w, 200);
    EXPECT_GT(10 + 17 * w, 198);
    frmRPrev s;
    s.SetPtype(2);
    int status = -1;
    s.SetID(rid, 0, status);
    ASSERT_EQ(Printers::PrintDocument(s.Doc(), nullptr), Printers::Result::Done);
    const QVector<PdfWord> words = pdfWords(pdf);
    for (const char* name : {"カロリー", "食物繊維", "食塩"}) {
        const PdfWord* wd = findWord(words, QString::fromUtf8(name), 0);
        ASSERT_TRUE(wd) << name;
        EXPECT_LE(wd->xMax, 200 * kPtPerMm) << name;
    }
}

TEST_F(RSheet, ContinuationPagesCarryRowsAndNumbers) {
    growLines(6);
    for (int ptype : {2, 3}) {
        SCOPED_TRACE(ptype);
        frmRPrev w;
        w.SetPtype(ptype);
        if (ptype == 3) w.SetRejList(static_cast<int>(groups().size()), groups());
        int status = -1;
        w.SetID(rid, 0, status);
        const int pages = w.Doc().PageCount();
        ASSERT_GT(pages, 1);
        QStringList names;
        for (const RecipeLine& l : w.Lines())
            names << l.Zai.PNAME;
        for (int p = 0; p < pages; ++p) {
            const QStringList texts = w.Doc().PageTexts(p);
            EXPECT_TRUE(texts.contains(QStringLiteral("[Page %1]").arg(p + 1))) << p;
            bool rows = false;
            for (const QString& t : texts)
                rows = rows || (names.contains(t) && !t.isEmpty());
            EXPECT_TRUE(rows) << "page " << p << " has no rows";
        }
    }
}

TEST_F(RSheet, A4LandscapePrintsOnlyTheChosenGroups) {
    growLines(6);
    const QVector<int> g = groups();
    ASSERT_GT(g.size(), 3);
    frmRPrev w;
    w.SetPtype(3);
    // The first and the last group: nothing between them breaks a page.
    w.SetRejList(2, {g.first(), g.last()});
    int status = -1;
    w.SetID(rid, 0, status);
    EXPECT_EQ(w.Doc().PageCount(), 1);
    EXPECT_FALSE(w.Doc().PageTexts(0).contains(QStringLiteral("[Page 1]")));
}

TEST_F(RSheet, NumberedModeAndMissingLayout) {
    gKndMode = 1;
    Db::exec(QStringLiteral("UPDATE RECIPE SET SPNO = 12 WHERE ID = ?"), {rid});
    {
        frmRPrev w;
        int status = -1;
        w.SetID(rid, 0, status);
        EXPECT_TRUE(w.Doc().PageTexts(0).contains(QStringLiteral("No.12")));
    }
    QFile::remove(dir.file(QStringLiteral("rp1.fmt")));
    frmRPrev w;
    int status = -1;
    w.SetID(rid, 0, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(w.Doc().PageCount(), 0);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text,
              QStringLiteral("レイアウトファイル「rp1.fmt」を読み込めません。"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("エラー"));
}

TEST_F(RSheet, PrinterWithoutThePaperRefusesEachPaper) {
    const struct {
        QList<QPageSize::PageSizeId> sizes;
        bool refused[4]; // A3, B4, A4, A4 landscape
    } cases[] = {
        {{QPageSize::A3}, {false, true, true, true}},
        {{QPageSize::A4, QPageSize::JisB4}, {true, false, false, false}},
        {{QPageSize::A4, QPageSize::B4}, {true, true, false, false}}, // ISO B4 is not the sheet's B4
        {{}, {false, false, false, false}},                            // nothing listed: nothing refused
    };
    for (const auto& c : cases) {
        Printers::TestPrinter p;
        p.pdfPath = pdf;
        p.sizes = c.sizes;
        Printers::setTestPrinter(p);
        for (int ptype : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "sizes " << c.sizes.size() << " ptype " << ptype);
            frmRPrev w;
            w.SetPtype(ptype);
            if (ptype == 3) w.SetRejList(1, {groups().first()});
            int status = 0;
            w.SetID(rid, 0, status);
            EXPECT_EQ(status != 0, c.refused[ptype]);
            EXPECT_EQ(w.Doc().PageCount() > 0, status == 0);
        }
    }
}

TEST_F(RSheet, ServingsCaptionsAndPicture) {
    const struct {
        QVariant qt;
        int qtf;
        const char* pic;
        int servings;
        const char* caption;
        bool pictureBox;
    } cases[] = {
        {5, 0, "", 1, "1人当", false}, // per-serving quantities
        {1, 1, "R.jpg", 1, "1人当", true},
        {2, 1, "none.jpg", 2, "人数当", true},         // a missing file keeps frame and caption
        {QVariant(), 1, "../R.jpg", 1, "1人当", true}, // Null servings; a path is no picture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        Db::exec(QStringLiteral("UPDATE RECIPE SET QT = ?, QTF = ?, PIC = ? WHERE ID = ?"),
                 {c.qt, c.qtf, QString::fromUtf8(c.pic), rid});
        frmRPrev w;
        int status = -1;
        w.SetID(rid, 0, status);
        EXPECT_EQ(w.Servings(), c.servings);
        const QStringList texts = w.Doc().PageTexts(0);
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.caption)));
        EXPECT_TRUE(texts.contains(QStringLiteral("%1人分").arg(c.servings)));
        EXPECT_EQ(texts.contains(QStringLiteral("レシピイメージ")), c.pictureBox);
    }
}

// Four-digit values ("2278kcal", "3504mg") stay inside their columns of the
// nutrition strip on every paper: clear of the column's left rule and
// right-aligned 2 mm short of the next one.
TEST_F(RSheet, NutritionValuesStayInsideTheirBoxes) {
    // One line of 100 g whose ingredient carries the totals wanted per 100 g.
    const int line =
        Db::scalar(QStringLiteral("SELECT ID FROM ZAIRYOU WHERE RID = ? ORDER BY ODR LIMIT 1"), {rid})
            .toInt();
    const int zid = Db::scalar(QStringLiteral("SELECT ZID FROM ZAIRYOU WHERE ID = ?"), {line}).toInt();
    Db::exec(QStringLiteral("DELETE FROM ZAIRYOU WHERE RID = ? AND ID <> ?"), {rid, line});
    Db::exec(QStringLiteral("UPDATE ZAIRYOU SET QT = 100, QT2 = 1 WHERE ID = ?"), {line});
    const double totals[kEiyouCount] = {2278, 123.4, 98.7,  345.6, 3504, 3504, 1170, 1234, 12.3,
                                        1234, 12,    12.34, 12.34, 1234, 1234, 23.4, 23.4};
    QString set = QStringLiteral("TW = 1");
    QVariantList binds;
    for (int k = 0; k < kEiyouCount; ++k) {
        set += QStringLiteral(", %1 = ?").arg(QLatin1String(kEiyouColumns[static_cast<size_t>(k)]));
        binds << totals[k];
    }
    Db::exec(QStringLiteral("UPDATE ZMASTER SET %1 WHERE ID = ?").arg(set), binds << zid);
    for (int ptype : {0, 1, 2}) {
        SCOPED_TRACE(ptype);
        LayoutGrid g;
        ASSERT_TRUE(g.LoadGrid(RecipeSheet::kLayoutFile, ptype, RecipeSheet::kNeedX[ptype],
                               RecipeSheet::kNeedY[ptype]));
        const double x0 = g.GridX[4], y0 = g.GridY[1];
        const double w = RecipeSheet::StripColumnMm(ptype, g.GridX[4]);
        frmRPrev s;
        s.SetPtype(ptype);
        int status = -1;
        s.SetID(rid, 0, status);
        ASSERT_EQ(Printers::PrintDocument(s.Doc(), nullptr), Printers::Result::Done);
        QStringList values;
        for (const PdfWord& wd : pdfWords(pdf)) {
            const double mid = (wd.yMin + wd.yMax) / 2 / kPtPerMm;
            if (wd.page != 0 || mid < y0 + 5 || mid > y0 + 10 || wd.xMax < x0 * kPtPerMm ||
                wd.xMin > (x0 + 17 * w) * kPtPerMm)
                continue;
            // The column the value ends in; its text starts in the same one.
            const int v = static_cast<int>((wd.xMax / kPtPerMm - x0) / w);
            values << wd.text;
            EXPECT_GE(wd.xMin, (x0 + v * w + 0.3) * kPtPerMm) << wd.text.toStdString() << " column " << v;
            EXPECT_LE(wd.xMax, (x0 + (v + 1) * w - 2 + 0.3) * kPtPerMm) << wd.text.toStdString();
        }
        EXPECT_EQ(values.size(), 17) << values.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(values.contains(QStringLiteral("2278kcal")) && values.contains(QStringLiteral("3504mg")))
            << values.join(QLatin1Char(' ')).toStdString();
    }
}

// The page-break test at its edge, with the table's bottom where whole rows
// fill it to the twip: a next dish that just fits stays on the page; one
// needing a single row more than the room left starts the second page, and
// the sheet of exactly two pages is numbered [Page 1], [Page 2].
TEST_F(RSheet, NextGroupThatJustFitsOrNeedsOneRowMore) {
    for (int ptype : {2, 3}) {
        ASSERT_TRUE(tableToTheTwip(ptype));
        const int first = rowsPerPage(ptype).first;
        const struct {
            int extra; // rows the second dish needs beyond the room left
            int pages;
        } cases[] = {{0, 1}, {1, 2}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "paper " << ptype << ", " << c.extra << " row(s) more");
            const QStringList names = setGroups({2, first - 2 + c.extra});
            int pages = 0;
            const QVector<PdfWord> words = printSheet(ptype, &pages);
            EXPECT_EQ(pages, c.pages);
            for (int p = 0; p < 2; ++p) {
                const bool numbered = c.pages == 2 && p < c.pages;
                EXPECT_EQ(findWord(words, QStringLiteral("[Page"), p) != nullptr, numbered) << "page " << p;
                if (numbered) {
                    // "[Page 2]" comes back as two words.
                    const PdfWord* no = findWord(words, QStringLiteral("%1]").arg(p + 1), p);
                    ASSERT_TRUE(no) << "page " << p;
                }
            }
            EXPECT_FALSE(findWord(words, QStringLiteral("3]")));
            // The second dish's first line: on the first page, or at the top of
            // the second.
            const PdfWord* second = findWord(words, names[2]);
            ASSERT_TRUE(second);
            EXPECT_EQ(second->page, c.pages - 1);
        }
    }
}

// A dish taller than a page goes on over the next pages under its name
// again; no row is drawn below the table's bottom.
TEST_F(RSheet, GroupTallerThanAPageContinuesUnderItsName) {
    for (int ptype : {0, 3}) {
        SCOPED_TRACE(ptype);
        const auto [first, cont] = rowsPerPage(ptype);
        QStringList dishes;
        // A dish of more rows than two pages hold, then a small one.
        const QStringList names = setGroups({first + cont + 5, 3}, &dishes);
        LayoutGrid g;
        ASSERT_TRUE(g.LoadGrid(RecipeSheet::kLayoutFile, ptype, RecipeSheet::kNeedX[ptype],
                               RecipeSheet::kNeedY[ptype]));
        int pages = 0;
        const QVector<PdfWord> words = printSheet(ptype, &pages);
        EXPECT_EQ(pages, 3);
        for (const QString& name : names) {
            int seen = 0;
            for (const PdfWord& wd : words)
                if (wd.text == name) {
                    ++seen;
                    EXPECT_LE(wd.yMax, g.GridY[6] * kPtPerMm) << name.toStdString() << " below the table";
                }
            EXPECT_EQ(seen, 1) << name.toStdString();
        }
        for (int p = 0; p < pages; ++p) {
            EXPECT_TRUE(findWord(words, dishes[0], p)) << "the dish's name on page " << p;
            EXPECT_TRUE(findWord(words, QStringLiteral("%1]").arg(p + 1), p)) << "page number " << p + 1;
        }
        const PdfWord* next = findWord(words, dishes[1]);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->page, 2) << "the next dish follows on the last page";
    }
}

// Without a printer the sheet goes to a PDF file whose proposed name is the
// recipe's, with its day, in the user's documents; characters no file name
// takes become blanks.
TEST_F(RSheet, PdfFileNameFromTheRecipe) {
    Printers::setNoPrinter();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    const struct {
        int mode;
        const char* name;
        const char* file;
    } cases[] = {
        {0, "春の献立", "レシピ 春の献立 2012-03-21.pdf"},
        {1, "春の献立", "レシピ 春の献立 No.12.pdf"},
        {0, "春/夏:献立*", "レシピ 春 夏 献立 2012-03-21.pdf"},
        {0, "", "レシピ 2012-03-21.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        gKndMode = c.mode;
        Db::exec(QStringLiteral("UPDATE RECIPE SET NAME = ?, SPNO = 12 WHERE ID = ?"),
                 {QString::fromUtf8(c.name), rid});
        FileDialog::clearScript();
        const QString out = dir.file(QStringLiteral("chosen.pdf"));
        FileDialog::setNextFileName(out);
        MsgBox::clearShown();
        frmRPrev w;
        int status = -1;
        w.SetID(rid, 0, status);
        w.show();
        w.cmdPrint->click();
        ASSERT_EQ(FileDialog::asked().size(), 1);
        EXPECT_EQ(FileDialog::asked()[0].preset, QDir(documents).filePath(QString::fromUtf8(c.file)));
        EXPECT_EQ(pdfInfo(out, QStringLiteral("Title")), w.Doc().Title());
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("印刷が終了しました"));
    }
}
