// The weekly pamphlet: the week a date stands for, days without a recipe
// greyed on screen and left out on paper, the picture kept from one opening
// to the next, and the page printed to PDF and read back.
#include "PdfRead.h"
#include "app/FillLinks.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "print/LayoutGrid.h"
#include "print/PamphletData.h"
#include "print/PamphletLayout.h"
#include "print/Printers.h"
#include "print/frmPF.h"
#include "support/Files.h"
#include "support/Modal.h"
#include "support/Pictures.h"
#include "support/TestEnv.h"
#include "support/TypedDates.h"
#include "ui/common/ClickLabel.h"
#include "ui/common/FileDialog.h"
#include "ui/common/MsgBox.h"
#include "ui/common/PictureHolder.h"
#include "ui/common/Registry.h"
#include "ui/common/WindowLinks.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;
const QDate kMonday(2026, 1, 12);

void clearPicSetting() {
    basSub::DeleteSetting(QStringLiteral("PFT"), QStringLiteral("PICFILE"));
    basSub::DeleteSetting(QStringLiteral("WINPOS"), QStringLiteral("PPRINT"));
}

struct PamphletWin : ::testing::Test {
    ProgDir dir{ProgDir::Db::Fixture};
    QString pdf = dir.file(QStringLiteral("out.pdf"));
    int kind = 0;
    QString kindName;
    void SetUp() override {
        ASSERT_GT(dir.copyRes(), 0);
        clearPicSetting();
        MsgBox::startScript();
        FileDialog::clearScript();
        Printers::setTestPdf(pdf);
        gFontName = QStringLiteral("FG丸ｺﾞｼｯｸ体Ca-M");
        kind = TestEnv::recipeKinds().value(0);
        ASSERT_GT(kind, 0);
        kindName = Db::scalar(QStringLiteral("SELECT DTV FROM RKIND WHERE ID = ?"), {kind}).toString();
    }
    void TearDown() override {
        MsgBox::stopScript();
        FileDialog::clearScript();
        Printers::clearTest();
        clearPicSetting();
    }

    // A recipe of the kind on day i of the test week: one ingredient line
    // worth exactly cal kcal (none when cal is negative).
    struct DaySpec {
        int day;
        const char* name;
        double cal;
    };
    void setWeek(const QVector<DaySpec>& days) {
        Db::exec(QStringLiteral("DELETE FROM RECIPE WHERE KIND = ? AND DATE >= ? AND DATE <= ?"),
                 {kind, kMonday.toString(Qt::ISODate), kMonday.addDays(6).toString(Qt::ISODate)});
        for (const DaySpec& d : days) {
            Db::exec(QStringLiteral("INSERT INTO RECIPE (KIND, DATE, NAME, QT) VALUES (?, ?, ?, 1)"),
                     {kind, kMonday.addDays(d.day).toString(Qt::ISODate), QString::fromUtf8(d.name)});
            const int rid = Db::scalar(QStringLiteral("SELECT MAX(ID) FROM RECIPE")).toInt();
            if (d.cal < 0) continue;
            Db::exec(QStringLiteral("INSERT INTO ZMASTER (NAME, TW, CAL, BUNRUI) VALUES (?, 1, ?, 0)"),
                     {QStringLiteral("試験材料%1").arg(rid), d.cal});
            const int zid = Db::scalar(QStringLiteral("SELECT MAX(ID) FROM ZMASTER")).toInt();
            Db::exec(QStringLiteral("INSERT INTO DISHORA (RID, KID, RPTR, CNT) VALUES (?, 1, 1, 1)"), {rid});
            Db::exec(QStringLiteral("INSERT INTO ZAIRYOU (RID, KID, ZID, RGRP, QT, QT2, ODR) "
                                    "VALUES (?, 1, ?, 1, 100, 1, 0)"),
                     {rid, zid});
        }
    }
    void open(frmPF& w) {
        w.SetTitle(kindName, kind);
        w.SetDate(kMonday.addDays(2));
    }
};

const PdfWord* findWord(const QVector<PdfWord>& words, const QString& text) {
    for (const PdfWord& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

} // namespace

TEST(PamphletWeek, ADateStandsForItsWeeksMonday) {
    const struct {
        QDate date, monday;
        const char* range;
    } cases[] = {
        {QDate(2026, 1, 11), QDate(2026, 1, 12), "2026年 1月 12日 ～ 1月 17日"}, // Sunday: the week after
        {QDate(2026, 1, 12), QDate(2026, 1, 12), "2026年 1月 12日 ～ 1月 17日"},
        {QDate(2026, 1, 15), QDate(2026, 1, 12), "2026年 1月 12日 ～ 1月 17日"},
        {QDate(2026, 1, 17), QDate(2026, 1, 12), "2026年 1月 12日 ～ 1月 17日"}, // Saturday: five days back
        {QDate(2026, 1, 1), QDate(2025, 12, 29), "2025年 12月 29日 ～ 1月 3日"}, // across the year
        {QDate(2025, 12, 28), QDate(2025, 12, 29), "2025年 12月 29日 ～ 1月 3日"},
        {QDate(2024, 3, 3), QDate(2024, 3, 4), "2024年 3月 4日 ～ 3月 9日"},
        {QDate(2024, 2, 29), QDate(2024, 2, 26), "2024年 2月 26日 ～ 3月 2日"},
    };
    ProgDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(basSub::WeekMonday(c.date), c.monday);
        frmPF w;
        w.SetTitle(QStringLiteral("幕の内弁当"), 1);
        w.SetDate(c.date);
        EXPECT_EQ(w.Monday(), c.monday);
        EXPECT_EQ(w.lblRange->text(), QString::fromUtf8(c.range));
        EXPECT_EQ(w.lblDate[0]->text(), QStringLiteral("%1日").arg(c.monday.day(), 2));
        EXPECT_EQ(w.lblDate[5]->text(), QStringLiteral("%1日").arg(c.monday.addDays(5).day(), 2));
    }
    EXPECT_EQ(Pamphlet::DayText(QDate(2026, 1, 5)), QStringLiteral(" 5日"));
    EXPECT_EQ(Pamphlet::DayText(QDate(2026, 1, 12)), QStringLiteral("12日"));
}

// Rows without a recipe grey their day and hide name and calories; a recipe
// with a name and no calories shows "0Kcal"; calories round halves up.
TEST_F(PamphletWin, DaysWithoutARecipeAreGreyed) {
    const QString longName = QStringLiteral("特製ハンバーグと季節の野菜の彩り盛り合わせ弁当・大盛りご飯付き");
    setWeek({{0, "月曜の献立", 919.5},
             {2, "", -1},
             {3, "木曜の献立", 919.4},
             {4, "金曜の献立", -1},
             {5, longName.toUtf8().constData(), 500}});
    frmPF w;
    open(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("パンフレット印刷"));
    EXPECT_EQ(w.lblTitle->text(), kindName);
    const struct {
        bool has;
        const char* name;
        const char* cal;
    } rows[] = {{true, "月曜の献立", "920Kcal"},
                {false, "", ""},
                {false, "", ""},
                {true, "木曜の献立", "919Kcal"},
                {true, "金曜の献立", "0Kcal"},
                {true, nullptr, "500Kcal"}};
    for (int i = 0; i < frmPF::kDays; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(w.lblDate[i]->isVisibleTo(&w));
        EXPECT_EQ(w.lblDate[i]->isEnabled(), rows[i].has);
        EXPECT_EQ(w.lblRname[i]->isVisibleTo(&w), rows[i].has);
        EXPECT_EQ(w.lblEnergy[i]->isVisibleTo(&w), rows[i].has);
        if (!rows[i].has) continue;
        EXPECT_EQ(w.lblRname[i]->text(), rows[i].name ? QString::fromUtf8(rows[i].name) : longName);
        EXPECT_EQ(w.lblEnergy[i]->text(), QString::fromUtf8(rows[i].cal));
    }
    // The long name shrinks to its label; the next week's short name there
    // gets the full size back.
    const qreal full = w.lblRname[0]->font().pointSizeF();
    EXPECT_LT(w.lblRname[5]->font().pointSizeF(), full);
    EXPECT_LE(QFontMetricsF(w.lblRname[5]->font()).horizontalAdvance(longName), w.lblRname[5]->width());
    Db::exec(QStringLiteral("UPDATE RECIPE SET NAME = ? WHERE KIND = ? AND DATE = ?"),
             {QStringLiteral("土"), kind, kMonday.addDays(5).toString(Qt::ISODate)});
    w.SetDate(kMonday.addDays(5));
    EXPECT_EQ(w.lblRname[5]->font().pointSizeF(), full);
    // Another kind's recipes are not this kind's.
    w.SetTitle(kindName, kind + 1000);
    w.SetDate(kMonday);
    for (int i = 0; i < frmPF::kDays; ++i)
        EXPECT_FALSE(w.lblDate[i]->isEnabled()) << i;
}

TEST_F(PamphletWin, MonthViewChoosesAnotherWeek) {
    setWeek({{0, "月曜の献立", 600}});
    frmPF w;
    open(w);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_FALSE(w.MonthView1->isVisible());
    QTest::mouseClick(w.lblRange, Qt::LeftButton);
    ASSERT_TRUE(w.MonthView1->isVisible());
    EXPECT_EQ(w.MonthView1->selectedDate(), kMonday);
    emit w.MonthView1->clicked(QDate(2026, 1, 25)); // a Sunday
    EXPECT_EQ(w.Monday(), QDate(2026, 1, 26));
    EXPECT_EQ(w.lblRange->text(), QStringLiteral("2026年 1月 26日 ～ 1月 31日"));
    emit w.MonthView1->clicked(kMonday.addDays(3));
    EXPECT_EQ(w.Monday(), kMonday);
    EXPECT_TRUE(w.lblDate[0]->isEnabled());
    w.cmdPic->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(w.MonthView1->isVisible());
    // The close box hides the window for its opener.
    w.close();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(PamphletWin, TypedDatesShowTheWeekOfTheDayTypedOrKeepTheirWeek) {
    frmPF w;
    open(w);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    TypedDates::check(
        kMonday,
        [&] {
            w.SetDate(kMonday);
            QTest::mouseClick(w.lblRange, Qt::LeftButton);
            return w.MonthView1->isVisible() ? w.MonthView1 : nullptr;
        },
        [&] { return w.Monday(); }, &basSub::WeekMonday);
    w.close();
}

// The picture chosen is kept in PFT/PICFILE and shown again by the next
// window; a cancel or a file that does not load keeps both; a stored file
// that has gone leaves the box empty without a word.
TEST_F(PamphletWin, PictureKeptForTheNextOpening) {
    const QString jpg = dir.file(QStringLiteral("pics/logo.jpg"));
    writeJpeg(jpg, QSize(120, 200), QColor(20, 160, 60));
    {
        frmPF w;
        EXPECT_FALSE(w.LEAD1->hasPicture());
        FileDialog::setNextFileName(jpg);
        w.cmdPic->click();
        ASSERT_EQ(FileDialog::asked().size(), 1);
        EXPECT_EQ(FileDialog::asked()[0].title, QStringLiteral("画像読み込み"));
        EXPECT_EQ(w.LEAD1->image().size(), QSize(120, 200));
        EXPECT_EQ(basSub::GetSetting(QStringLiteral("PFT"), QStringLiteral("PICFILE")), jpg);
    }
    basSub::Registry().sync();
    {
        frmPF w; // as after a restart: only the stored value carries the picture
        ASSERT_TRUE(w.LEAD1->hasPicture());
        EXPECT_EQ(w.LEAD1->image().size(), QSize(120, 200));
        FileDialog::setNextFileName(QString()); // cancelled
        w.cmdPic->click();
        EXPECT_TRUE(w.LEAD1->hasPicture());
        const QString bad = dir.file(QStringLiteral("bad.jpg"));
        writeFile(bad, "not a picture");
        FileDialog::setNextFileName(bad);
        w.cmdPic->click();
        EXPECT_EQ(w.LEAD1->image().size(), QSize(120, 200));
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("画像読み込み"));
        EXPECT_EQ(basSub::GetSetting(QStringLiteral("PFT"), QStringLiteral("PICFILE")), jpg);
        // The dialog starts at the picture stored.
        EXPECT_EQ(FileDialog::asked().last().preset, jpg);
    }
    QFile::remove(jpg);
    MsgBox::clearShown();
    frmPF w;
    EXPECT_FALSE(w.LEAD1->hasPicture());
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
}

// Monday and Thursday only: the page is one A5 landscape sheet with the
// kind, the week, both days one step apart, their calories right-aligned at
// X(4), the picture in its box, in embedded IPA fonts.
TEST_F(PamphletWin, PrintsOneA5LandscapePage) {
    setWeek({{0, "鶏の照り焼き弁当", 919.5}, {3, "鮭の塩焼き弁当", 702.4}});
    const QString jpg = dir.file(QStringLiteral("pic.jpg"));
    writeJpeg(jpg, QSize(90, 160), QColor(20, 60, 200));
    basSub::SaveSetting(QStringLiteral("PFT"), QStringLiteral("PICFILE"), jpg);
    frmPF w;
    open(w);
    w.show();
    w.cmdPrint->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("印刷が終了しました"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("印刷完了"));
    EXPECT_TRUE(w.isVisible()) << "the window stays open after printing";

    EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    const QString size = pdfInfo(pdf, QStringLiteral("Page size"));
    EXPECT_TRUE(size.startsWith(QStringLiteral("595 x 420"))) << size.toStdString();

    Print::LayoutGrid g;
    ASSERT_TRUE(g.LoadGrid(Pamphlet::kLayoutFile, 0, Pamphlet::kNeedX, Pamphlet::kNeedY));
    const auto& X = g.GridX;
    const auto& Y = g.GridY;
    const QVector<PdfWord> words = pdfWords(pdf);
    QStringList all;
    for (const PdfWord& wd : words)
        all << wd.text;
    const QString text = all.join(QLatin1Char(' '));
    for (const char* s :
         {"2026年", "12日", "15日", "鶏の照り焼き弁当", "鮭の塩焼き弁当", "920Kcal", "702Kcal"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << " in " << text.toStdString();
    EXPECT_TRUE(text.contains(kindName)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("17日"))) << "the period's Saturday";
    for (const char* s : {"13日", "14日", "16日"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(s))) << s;

    const PdfWord* mon = findWord(words, QStringLiteral("鶏の照り焼き弁当"));
    const PdfWord* thu = findWord(words, QStringLiteral("鮭の塩焼き弁当"));
    const PdfWord* cal = findWord(words, QStringLiteral("920Kcal"));
    ASSERT_TRUE(mon && thu && cal);
    // Thursday moves up into the room Tuesday and Wednesday left.
    EXPECT_NEAR(thu->yMin - mon->yMin, Y[5] * kPtPerMm, 0.5);
    EXPECT_NEAR(mon->xMin, X[3] * kPtPerMm, 1.5);
    EXPECT_NEAR(mon->yMin, Y[4] * kPtPerMm, 2.0);
    EXPECT_NEAR(cal->xMax, X[4] * kPtPerMm, 1.5);
    EXPECT_NEAR(cal->yMin, (Y[4] + Y[6]) * kPtPerMm, 2.0);
    for (const PdfWord& wd : words) {
        EXPECT_GE(wd.xMin, 5 * kPtPerMm) << wd.text.toStdString();
        EXPECT_LE(wd.xMax, (210 - 5) * kPtPerMm) << wd.text.toStdString();
        EXPECT_LE(wd.yMax, (148 - 5) * kPtPerMm) << wd.text.toStdString();
    }

    expectIpaFontsEmbedded(pdf);

    // The picture lies in its box: its centre is the picture's blue.
    const QString png = dir.file(QStringLiteral("page"));
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, png});
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    const double px = 60 / 25.4;
    const QColor mid = page.pixelColor(int((X[5] + X[6]) / 2.0 * px), int((Y[7] + Y[8]) / 2.0 * px));
    EXPECT_LT(std::abs(mid.blue() - 200) + std::abs(mid.red() - 20) + std::abs(mid.green() - 60), 40)
        << mid.name().toStdString();
}

TEST_F(PamphletWin, AWeekWithoutRecipesPrintsTitleAndPeriodOnly) {
    setWeek({});
    frmPF w;
    open(w);
    w.cmdPrint->click();
    ASSERT_EQ(w.Doc().PageCount(), 1);
    EXPECT_EQ(w.Doc().PageTexts(0), (QStringList{kindName, QStringLiteral("2026年 1月 12日 ～ 1月 17日")}));
}

// The printer's answer decides the message: refused, a failure; cancelled,
// nothing; no printer at all, a PDF file named through the seam.
TEST_F(PamphletWin, PrintFailuresAndNoPrinter) {
    setWeek({{0, "月曜の献立", 600}});
    frmPF w;
    open(w);
    Printers::TestPrinter p;
    p.pdfPath = pdf;
    p.acceptPages = 0;
    Printers::setTestPrinter(p);
    w.cmdPrint->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text,
              QStringLiteral(
                  "印刷できませんでした。\nプリンタ「TestPrinter」が 1 ページ目を受け付けませんでした。"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("エラー"));
    EXPECT_FALSE(QFile::exists(pdf));

    MsgBox::clearShown();
    p.acceptPages = -1;
    Printers::setTestPrinter(p);
    Printers::setCancelAtPage(1);
    w.cmdPrint->click();
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
    Printers::setCancelAtPage(-1);

    Printers::setNoPrinter();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    FileDialog::setNextFileName(QString()); // cancelled
    w.cmdPrint->click();
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    const QString out = dir.file(QStringLiteral("chosen.pdf"));
    FileDialog::setNextFileName(out);
    w.cmdPrint->click();
    ASSERT_EQ(FileDialog::asked().size(), 2);
    EXPECT_EQ(FileDialog::asked()[0].title, Printers::Texts::kPdfTitle);
    // The kind and the week in the user's documents, not the window's caption.
    EXPECT_EQ(QFileInfo(FileDialog::asked()[0].preset).fileName(),
              QStringLiteral("パンフレット %1 2026-01-12.pdf").arg(kindName));
    EXPECT_EQ(QFileInfo(FileDialog::asked()[0].preset).absolutePath(), documents);
    EXPECT_EQ(pdfInfo(out, QStringLiteral("Pages")), QStringLiteral("1"));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("印刷が終了しました"));
}

// A layout file that is missing or damaged prints nothing and says so.
TEST_F(PamphletWin, UnreadableLayoutFileSaysSoAndPrintsNothing) {
    setWeek({{0, "月曜の献立", 600}});
    const QString fmt = dir.file(Pamphlet::kLayoutFile);
    const QByteArray damaged[] = {
        QByteArray(),                                                        // missing
        QByteArray("10,130,16,30,130,140,200\r\n"),                          // one line
        QByteArray("10,130,16,30,130,140\r\n6,15,15,21,23,20,10,8,140\r\n"), // six X values
        QByteArray("10,130,16,30,130,140,200\r\n6,15,x,21,23,20,10,8,140\r\n"),
    };
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        QFile::remove(fmt);
        if (!bytes.isEmpty()) writeFile(fmt, bytes);
        MsgBox::clearShown();
        frmPF w;
        open(w);
        w.cmdPrint->click();
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        EXPECT_EQ(MsgBox::shownBoxes()[0].text,
                  QStringLiteral("レイアウトファイル「pf1.fmt」を読み込めません。"));
        EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("エラー"));
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_EQ(w.Doc().PageCount(), 0);
    }
}

// The calendar's "パンフレット" opens the window on the kind and the week of
// the date it hands over, modally, and the window is gone once it has hidden.
TEST_F(PamphletWin, CalendarLinkOpensIt) {
    setWeek({{1, "火曜の献立", 600}});
    const WindowLinks::Links saved = WindowLinks::links();
    basMain::FillWindowLinks();
    ASSERT_TRUE(WindowLinks::links().pamphlet);
    QStringList seen;
    QPointer<frmPF> shown;
    onModal<frmPF>([&](frmPF* w) {
        shown = w;
        seen << w->lblTitle->text() << w->lblRange->text() << w->lblRname[1]->text();
        w->cmdEnd->click();
    });
    WindowLinks::links().pamphlet(nullptr, kindName, kind, kMonday.addDays(-1));
    WindowLinks::links() = saved;
    EXPECT_EQ(seen, (QStringList{kindName, QStringLiteral("2026年 1月 12日 ～ 1月 17日"),
                                 QStringLiteral("火曜の献立")}));
    EXPECT_TRUE(shown.isNull());
    EXPECT_FALSE(basSub::GetSetting(QStringLiteral("WINPOS"), QStringLiteral("PPRINT")).isEmpty());
}
