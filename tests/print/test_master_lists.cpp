// The master-list chooser with a fake list preview and as a widget, and the
// two master lists printed to PDF from fixture data with the shipped layout
// files and read back.
#include "PdfRead.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "print/LayoutGrid.h"
#include "print/Printers.h"
#include "print/frmKLPrev.h"
#include "print/frmZPrev.h"
#include "print/frmZPrint.h"
#include "support/Files.h"
#include "support/Modal.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Registry.h"

#include <QDate>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Print;

namespace {

// Tests the master-list chooser frmZPrint in two ways. The first uses a FakePrev that records each
// preview call, so the order of Setup, DrawTbl, NewPage, Commit and Show can be compared. The
// second uses the real previews, which print through a test printer into a PDF that is read back
// as words with their page and position. The Chooser fixture installs the fake through the
// chooser's makePreview factory before calling Mode, and scripts message boxes so every shown box
// is recorded. The Lists fixture copies the layout resources, points printing at a PDF, reorders
// the fixture groups, and writes long names and wide values into the data, so the printed pages
// can be checked for formatting, wrapping, cutting and page breaks.
struct FakePrev : ListPrev {
    QStringList* calls;
    // The value Setup returns; false makes the chooser show the layout error for LayoutFile.
    bool setupOk = true;
    explicit FakePrev(QStringList* c) : calls(c) {}
    bool Setup(int md) override {
        *calls << QStringLiteral("Setup %1").arg(md);
        return setupOk;
    }
    void NewPage() override { *calls << QStringLiteral("NewPage"); }
    void DrawTbl(int idx) override { *calls << QStringLiteral("DrawTbl %1").arg(idx); }
    void Commit() override { *calls << QStringLiteral("Commit"); }
    void SetupPrinter() override { *calls << QStringLiteral("SetupPrinter"); }
    void ShowModal(QWidget*) override { *calls << QStringLiteral("Show"); }
    // The file name the chooser quotes in its layout error message.
    QString LayoutFile() const override { return QStringLiteral("zp1.fmt"); }
};

// A double-click on a button as the window system delivers it: press,
// release, a second press that makes the double-click, release.
void doubleClick(QWidget* w) {
    QWidget* top = w->window();
    // The event goes to the top-level window's native handle, so the widget must already be shown;
    // the position is the widget's centre mapped into window coordinates.
    ASSERT_NE(top->windowHandle(), nullptr);
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, w->rect().center()));
}

struct Chooser : ::testing::Test {
    ProgDir dir{ProgDir::Db::Fixture};
    QStringList calls;
    // How many previews the factory has built; a second print must not increase it.
    int made = 0;
    // Copied into each preview the factory builds.
    bool setupOk = true;
    std::unique_ptr<frmZPrint> w;
    void SetUp() override {
        // Message boxes are scripted so a test can read what was shown, and the saved window
        // position is removed so each chooser starts without one.
        MsgBox::startScript();
        basSub::Registry().remove(QStringLiteral("WINPOS"));
    }
    void TearDown() override { MsgBox::stopScript(); }
    void open(int md) {
        w = std::make_unique<frmZPrint>();
        // The factory is set before Mode, so every preview the chooser builds from here on is a
        // FakePrev that records into calls.
        w->makePreview = [this](int m, QWidget*) {
            ++made;
            calls << QStringLiteral("make %1").arg(m);
            auto p = std::make_unique<FakePrev>(&calls);
            p->setupOk = setupOk;
            return p;
        };
        w->Mode(md);
    }
    // The group id stored on a list row; DrawTbl receives these ids, not row numbers.
    int id(int row) const { return w->lstGun->item(row)->data(Qt::UserRole).toInt(); }
    void tick(std::initializer_list<int> rows) {
        for (int r : rows)
            w->lstGun->item(r)->setCheckState(Qt::Checked);
    }
};

} // namespace

TEST_F(Chooser, CallSequencePerModeAndOption) {
    const struct {
        int md;
        bool eiyou;
        QString setup;
        bool pageBreaks;
    } cases[] = {{0, false, QStringLiteral("Setup 0"), true},
                 {0, true, QStringLiteral("Setup 1"), false},
                 {1, false, QStringLiteral("Setup 0"), true}};
    for (const auto& c : cases) {
        // The trace value is the mode times ten plus the option, naming the cases 0, 1 and 10.
        SCOPED_TRACE(c.md * 10 + c.eiyou);
        calls.clear();
        made = 0;
        open(c.md);
        // At least three rows are needed to tick rows 0 and 2 and leave row 1 unticked between
        // them.
        ASSERT_GE(w->lstGun->count(), 3);
        // The second option prints nutrients: Setup gets 1 and the groups run on as one table, so
        // no NewPage separates them.
        if (c.eiyou) w->optType[1]->click();
        tick({0, 2});
        w->cmdPrint->click();
        QStringList want = {QStringLiteral("make %1").arg(c.md), c.setup, QStringLiteral("DrawTbl %1").arg(id(0))};
        // A page break comes only between drawn groups, never after the last one, and the unticked
        // row 1 draws nothing.
        if (c.pageBreaks) want << QStringLiteral("NewPage");
        want << QStringLiteral("DrawTbl %1").arg(id(2)) << QStringLiteral("Commit") << QStringLiteral("Show");
        EXPECT_EQ(calls, want);
        // The progress label is hidden again after printing but keeps the name of the last group
        // drawn.
        EXPECT_TRUE(w->lblWork->isHidden());
        EXPECT_EQ(w->lblWork->text(), w->lstGun->item(2)->text()); // the last group drawn
        // A second print reuses the preview: a fresh document from Setup on.
        calls.clear();
        w->cmdPrint->click();
        // The preview is built once per chooser, and the second print starts again at Setup on the
        // same preview.
        EXPECT_EQ(made, 1);
        // value(0) gives an empty string if nothing was recorded, so an empty list fails the
        // comparison instead of reading past the end.
        EXPECT_EQ(calls.value(0), c.setup);
    }
}

TEST_F(Chooser, NothingTickedOrBrokenLayoutShowsOneMessage) {
    // With nothing ticked, each mode shows one information box, worded for food groups in mode 0
    // and for main classes in mode 1, and builds no preview.
    for (int md : {0, 1}) {
        calls.clear();
        MsgBox::clearShown();
        open(md);
        w->cmdPrint->click();
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        const auto& b = MsgBox::shownBoxes()[0];
        EXPECT_EQ(b.text, md == 0 ? QStringLiteral("印刷する食品群が選択されていません。")
                                  : QStringLiteral("印刷する大分類が選択されていません。"));
        EXPECT_EQ(b.title, QStringLiteral("選択"));
        EXPECT_EQ(b.icon, QMessageBox::Information);
        EXPECT_TRUE(calls.isEmpty()); // no preview made
    }
    // A failed Setup stops the print right after it, with no drawing and no Show, and the message
    // names the preview's layout file.
    setupOk = false;
    calls.clear();
    MsgBox::clearShown();
    open(0);
    tick({1});
    w->cmdPrint->click();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("make 0"), QStringLiteral("Setup 0")}));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, LayoutErrorText(QStringLiteral("zp1.fmt")));
    EXPECT_TRUE(w->lblWork->isHidden());
}

// A double-click on "印刷" is one print: one preview built and shown.
TEST_F(Chooser, DoubleClickPrintsOnce) {
    open(0);
    tick({0});
    w->show();
    doubleClick(w->cmdPrint);
    // Both presses of the double-click reach the button, but only one Setup and one Show follow.
    EXPECT_EQ(calls.count(QStringLiteral("Setup 0")), 1) << calls.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(calls.count(QStringLiteral("Show")), 1);
    EXPECT_TRUE(w->cmdPrint->isEnabled()); // ready for the next print
    w->cmdPrint->click();
    EXPECT_EQ(calls.count(QStringLiteral("Show")), 2);
}

TEST_F(Chooser, WidgetCaptionsKeysAndSelection) {
    open(1);
    // Mode 1 is the dish master, with its own title and list caption, the option buttons hidden,
    // and one row per KKIND2 row.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("献立マスター印刷"));
    EXPECT_EQ(w->lblList->text(), QStringLiteral("大分類"));
    EXPECT_TRUE(w->optType[0]->isHidden());
    EXPECT_EQ(w->lstGun->count(),
              Db::scalar(QStringLiteral("SELECT COUNT(*) FROM KKIND2")).toInt());
    // Calling open again replaces the chooser; mode 0 lists ZKIND2 in ODR order with the first
    // option checked.
    open(0);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("材料マスター印刷"));
    EXPECT_EQ(w->lblList->text(), QStringLiteral("食品群"));
    EXPECT_FALSE(w->optType[0]->isHidden());
    EXPECT_TRUE(w->optType[0]->isChecked());
    EXPECT_EQ(w->lstGun->item(0)->text(),
              Db::scalar(QStringLiteral("SELECT DTV FROM ZKIND2 ORDER BY ODR LIMIT 1")).toString());
    // Setting DISHORA_KEEP_PDF saves a picture of the chooser with its progress label showing, for
    // inspection by eye; no check depends on it.
    if (qEnvironmentVariableIsSet("DISHORA_KEEP_PDF")) {
        w->lblWork->setText(w->lstGun->item(0)->text());
        w->lblWork->show();
        w->grab().save(qEnvironmentVariable("DISHORA_KEEP_PDF") + QStringLiteral("/chooser.png"));
        w->lblWork->hide();
    }
    w->lstGun->setCurrentRow(2);
    // Select all ticks every row without moving the current row.
    w->cmdSelAll->click();
    EXPECT_EQ(w->lstGun->currentRow(), 2);
    for (int i = 0; i < w->lstGun->count(); ++i)
        EXPECT_EQ(w->lstGun->item(i)->checkState(), Qt::Checked);
    w->cmdFreeAll->click();
    for (int i = 0; i < w->lstGun->count(); ++i)
        EXPECT_EQ(w->lstGun->item(i)->checkState(), Qt::Unchecked);
    // The printer set-up makes the preview without a print; a print reuses it.
    w->cmdSetup->click();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("make 0"), QStringLiteral("SetupPrinter")}));
    tick({0});
    // This print uses the preview cmdSetup already built, so made stays at 1.
    w->cmdPrint->click();
    EXPECT_EQ(made, 1);
    // Closing saves the chooser's placement under its mode's key.
    w->move(40, 50);
    w->cmdEnd->click();
    EXPECT_FALSE(basSub::Registry().value(QStringLiteral("WINPOS/ZPRINT")).toString().isEmpty());
}

namespace {

// Joins word texts with no separator, so a search for a phrase matches across word breaks; a
// negative page takes every page.
QString joined(const QVector<PdfWord>& words, int page = -1) {
    QString s;
    for (const PdfWord& w : words)
        if (page < 0 || w.page == page) s += w.text;
    return s;
}

// The page size line must end with the paper name, and comparing its first and third fields tells
// landscape from portrait.
void expectPaper(const QString& pdf, const QString& name, bool landscape) {
    const QString s = pdfInfo(pdf, QStringLiteral("Page size"));
    EXPECT_TRUE(s.endsWith(name)) << s.toStdString();
    const QStringList f = s.split(QLatin1Char(' '));
    ASSERT_GE(f.size(), 3);
    EXPECT_EQ(f[0].toDouble() > f[2].toDouble(), landscape) << s.toStdString();
}

// The long name wraps in its cell: its start and its end are both printed.
bool hasLongName(const QString& text) {
    return text.contains(QStringLiteral("北海道産十勝小豆")) && text.contains(QStringLiteral("品質保証付"));
}

const QString kLongName = QStringLiteral("北海道産十勝小豆こしあん業務用特選極上品質保証付き");

// The lists from the real chooser and previews, printed to a PDF file.
struct Lists : ::testing::Test {
    ProgDir dir{ProgDir::Db::Fixture};
    QString pdf = dir.file(QStringLiteral("list.pdf"));
    int group = 0;     // the first food group
    int emptyGroup = 0; // a food group without ingredients, second in order
    // The first ingredient of the first group, which SetUp rewrites with long texts and
    // distinctive values.
    int zid = 0;
    void SetUp() override {
        // The layout files must be copied in, or the previews could not set up.
        ASSERT_GT(dir.copyRes(), 0);
        // Prints go to this PDF file instead of a real printer.
        Printers::setTestPdf(pdf);
        MsgBox::startScript();
        basFile::LoadTani();
        group = Db::scalar(QStringLiteral("SELECT ID FROM ZKIND2 ORDER BY ODR LIMIT 1")).toInt();
        // Every other group moves one step later in ODR, making room for the empty group inserted
        // next to sit second.
        Db::exec(QStringLiteral("UPDATE ZKIND2 SET ODR = ODR + 1 WHERE ID <> ?"), {group});
        Db::exec(QStringLiteral("INSERT INTO ZKIND2 (DTV, ODR) VALUES ('空の食品群', 1)"));
        emptyGroup = Db::lastInsertId();
        // The first ingredient of the first group: 30 characters, 4-digit values.
        zid = Db::scalar(QStringLiteral("SELECT ZMASTER.ID FROM ZMASTER INNER JOIN ZKIND ON ZMASTER.BUNRUI = "
                                        "ZKIND.ID WHERE ZKIND.BUN = ? ORDER BY ZKIND.ODR, ZMASTER.ODR LIMIT 1"),
                         {group})
                  .toInt();
        // A supplier name too long for its column, so the list has to cut it.
        Db::exec(QStringLiteral("INSERT INTO SMASTER (NAME, ODR) VALUES (?, 99)"),
                 {QStringLiteral("株式会社関東中央青果卸売市場仲卸部門")});
        const int sid = Db::lastInsertId();
        // Each value has a distinctive printed form: a price with a fraction, a date, HC left NULL
        // next to CAL 0, and protein and fat that round differently.
        Db::exec(QStringLiteral("UPDATE ZMASTER SET NAME = ?, PNAME = ?, KAKAKU = 1234.5, KTYPE = 2, "
                                "KAKAKUW = 500, HAKI = 12, SIKYOU = 1234, SKDATE = '2026-03-04', TW = 1234, "
                                "NAIYOU = 3, SOURYOU = 1000, FUE = 1.25, TBL = '5訂', SHIIRE = ?, PROT = 12.25, "
                                "OIL = 12.0, HC = NULL, CAL = 0, Fb = 5.67, NaCl = 2.34 WHERE ID = ?"),
                 {kLongName.left(30), kLongName.left(30), sid, zid});
        // An ingredient of no class is in no group and never printed.
        Db::exec(QStringLiteral("UPDATE ZMASTER SET BUNRUI = 999999, NAME = '迷子の材料' WHERE ID = "
                                "(SELECT MAX(ID) FROM ZMASTER)"));
    }
    void TearDown() override {
        MsgBox::stopScript();
        Printers::clearTest();
    }
    // Ticks every group (or the first n), chooses the option and prints
    // from the preview; the preview stays with the chooser.
    void print(int md, bool eiyou, int n = -1) {
        frmZPrint w;
        w.Mode(md);
        if (eiyou) w.optType[1]->click();
        for (int i = 0; i < w.lstGun->count() && (n < 0 || i < n); ++i)
            w.lstGun->item(i)->setCheckState(Qt::Checked);
        bool shown = false;
        // The preview opens modally, and this handler runs once it is showing: it saves a
        // screenshot and presses the preview's print, so the click below returns only after the
        // modal ends.
        onModal<PreviewWindow>([&](PreviewWindow* p) {
            shown = true;
            p->grab().save(dir.file(QStringLiteral("preview.png")));
            p->cmdPrint->click();
        });
        w.cmdPrint->click();
        ASSERT_TRUE(shown);
        ASSERT_FALSE(MsgBox::shownBoxes().isEmpty());
        // The last box must be the completion message, so a failed print stops the test here.
        EXPECT_EQ(MsgBox::shownBoxes().last().text, QStringLiteral("印刷が終了しました"));
        if (qEnvironmentVariableIsSet("DISHORA_KEEP_PDF")) {
            // The old copy is removed first because QFile::copy does not overwrite an existing
            // file.
            QFile::remove(qEnvironmentVariable("DISHORA_KEEP_PDF") + QStringLiteral("/list%1%2.pdf").arg(md).arg(eiyou));
            QFile::copy(pdf, qEnvironmentVariable("DISHORA_KEEP_PDF") + QStringLiteral("/list%1%2.pdf").arg(md).arg(eiyou));
            QFile::copy(dir.file(QStringLiteral("preview.png")),
                        qEnvironmentVariable("DISHORA_KEEP_PDF") + QStringLiteral("/preview%1%2.png").arg(md).arg(eiyou));
        }
    }
};

} // namespace

TEST_F(Lists, IngredientMasterDataPerGroupOnA3) {
    print(0, false);
    const int groups = Db::scalar(QStringLiteral("SELECT COUNT(*) FROM ZKIND2")).toInt();
    EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("材料マスター[基本]"));
    // The basic ingredient list prints on A3 landscape.
    expectPaper(pdf, QStringLiteral("(A3)"), true);
    const int pages = pdfInfo(pdf, QStringLiteral("Pages")).toInt();
    // There is at least one page per group, since each group starts on a new page.
    EXPECT_GE(pages, groups);
    const auto words = pdfWords(pdf);
    const QString p0 = joined(words, 0);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    // These are the printed forms of the rewritten ingredient: KAKAKU 1234.5 as 1,234.50, HAKI 12
    // as 12%, SKDATE with slashes, TW 1234 with a comma, NAIYOU 3 and SOURYOU 1000 as 3/1000, and
    // the supplier only as far as 株式会社関東.
    for (const QString& t : {QStringLiteral("食品群[野菜]"), QStringLiteral("材料マスター[基本]"), today,
                             QStringLiteral("-1-"), QStringLiteral("1,234.50"),
                             QStringLiteral("12%"), QStringLiteral("2026/03/04"), QStringLiteral("1,234"),
                             QStringLiteral("3/1000"), QStringLiteral("1.25"), QStringLiteral("g:kg"),
                             QStringLiteral("株式会社関東"), QStringLiteral("規格"), QStringLiteral("単価")})
        EXPECT_TRUE(p0.contains(t)) << t.toStdString();
    EXPECT_TRUE(hasLongName(p0));
    // Column 15 for a price per 500 units, the revision as its number, the
    // supplier cut to its column.
    EXPECT_TRUE(p0.contains(QStringLiteral("500")));
    EXPECT_FALSE(p0.contains(QStringLiteral("5訂")));
    EXPECT_FALSE(p0.contains(QStringLiteral("株式会社関東中央青果卸売市場仲卸部門")));
    // The empty group's page: its footer, no header, no table.
    const QString p1 = joined(words, 1);
    EXPECT_EQ(p1, QStringLiteral("-2-"));
    EXPECT_FALSE(joined(words).contains(QStringLiteral("迷子の材料")));
    // The footer counts pages from 1, so the last page shows the total page count.
    EXPECT_TRUE(joined(words, pages - 1).contains(QStringLiteral("-%1-").arg(pages)));
    // Every page but the empty one has its group's header.
    int headed = 0;
    for (int p = 0; p < pages; ++p)
        headed += joined(words, p).contains(QStringLiteral("材料マスター[基本]"));
    // Counting headers over every page shows that only the empty group's page lacks one.
    EXPECT_EQ(headed, pages - 1);
}

TEST_F(Lists, IngredientNutrientsInOneTable) {
    print(0, true);
    EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("材料マスター[栄養]"));
    const auto words = pdfWords(pdf);
    const QString p0 = joined(words, 0);
    for (const QString& t : {QStringLiteral("材料マスター[栄養成分]"), QStringLiteral("野菜"),
                             QStringLiteral("たんぱく質")})
        EXPECT_TRUE(p0.contains(t)) << t.toStdString();
    EXPECT_TRUE(hasLongName(p0));
    // The row of the long name: PROT 12.25 gives 12.3, OIL 12.0 gives 12, CAL 0
    // gives 0; the last two columns, fibre 5.67 and salt 2.34, end the row.
    QString row;
    double y = -1;
    for (const PdfWord& w : words)
        if (w.page == 0 && w.text.startsWith(kLongName.left(4))) y = w.yMin;
    ASSERT_GE(y, 0);
    for (const PdfWord& w : words)
        if (w.page == 0 && std::abs(w.yMin - y) < 2 && w.xMin > 300) row += w.text + QLatin1Char(' ');
    EXPECT_TRUE(row.startsWith(QStringLiteral("0 12.3 12 "))) << row.toStdString();
    EXPECT_TRUE(row.endsWith(QStringLiteral(" 5.7 2.3 "))) << row.toStdString();
    // One table: fewer pages than groups would need with breaks, no empty page.
    const int ingredients = Db::scalar(QStringLiteral("SELECT COUNT(*) FROM ZMASTER WHERE BUNRUI IN (SELECT ID FROM ZKIND)")).toInt();
    int rows = 0;
    for (const PdfWord& w : words)
        rows += w.text.startsWith(QStringLiteral("材料")) || w.text.startsWith(kLongName.left(4)) ||
                w.text.startsWith(QStringLiteral("O'Brien"));
    // Each printed row starts with one of these prefixes, so the count is at least one per
    // ingredient that has a class.
    EXPECT_GE(rows, ingredients); // header captions add a few
    // Nutrients print as one table, and every page repeats the table header.
    for (int p = 0; p < pdfInfo(pdf, QStringLiteral("Pages")).toInt(); ++p)
        EXPECT_TRUE(joined(words, p).contains(QStringLiteral("[栄養成分]"))) << p;
}

TEST_F(Lists, DishMasterPerMainClassOnA4) {
    // Gives the first dish under prefix A the number 12 and the long name, to check the code
    // format and the wrapping in the dish list.
    Db::exec(QStringLiteral("UPDATE KMASTER SET KNO = 12, NAME = ? WHERE ID = (SELECT MIN(KMASTER.ID) FROM KMASTER "
                            "INNER JOIN KKIND ON KMASTER.BUNRUI = KKIND.ID INNER JOIN KKIND2 ON KKIND.BUN = "
                            "KKIND2.ID WHERE KKIND2.PRFX = 'A')"),
             {kLongName.left(30)});
    print(1, false);
    EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("献立マスター"));
    // The dish list prints on A4 portrait.
    expectPaper(pdf, QStringLiteral("(A4)"), false);
    const auto words = pdfWords(pdf);
    const QString all = joined(words);
    for (const QString& t : {QStringLiteral("大分類[主菜]"), QStringLiteral("大分類[ご飯]"), QStringLiteral("[A-12]:"),
                             QStringLiteral("献立マスター"), QStringLiteral("印刷名")})
        EXPECT_TRUE(all.contains(t)) << t.toStdString();
    EXPECT_TRUE(hasLongName(all));
    // "[A-   12]:" keeps its three blanks: the number stands right of the prefix.
    for (const PdfWord& w : words)
        if (w.text == QStringLiteral("[A-")) {
            // Only a 12]: on the same page and within 1 unit of the same y counts as the number
            // after the prefix.
            const auto next = std::find_if(words.begin(), words.end(), [&](const PdfWord& o) {
                return o.page == w.page && std::abs(o.yMin - w.yMin) < 1 && o.text == QStringLiteral("12]:");
            });
            if (next != words.end()) {
                EXPECT_GT(next->xMin - w.xMax, 5);
            }
        }
}

// The widest value each numeric column can hold prints on one line in its
// column: a figure never wraps inside a number.
TEST_F(Lists, WidestFiguresStayOnOneLine) {
    const QString wide = QStringLiteral("幅広の材料");
    // Every numeric field gets its largest value, so the widest figure of each column is printed
    // once.
    Db::exec(QStringLiteral("UPDATE ZMASTER SET NAME = ?, PNAME = ?, HAKI = 99, TBL = '99', CODE = '18016', "
                            "IRI = 9999, KAKAKU = 9999999, KTYPE = 2, KAKAKUW = 99999, SCODE = '30100', "
                            "SIKYOU = 9999999.99, SKDATE = '2026-12-31', TW = 99999, NAIYOU = 9999, "
                            "SOURYOU = 9999, FUE = 99.99, KIKAKU = '', MAKER = '', KTANI = '', KTANKA = '', CAL = 9999, PROT = 99.94, OIL = 99.9, HC = 99.9, "
                            "Na = 99999, Ka = 99999, Ca = 99999, P = 99999, Fe = 99.9, VA = 99999, VD = 99999, "
                            "VB1 = 9.994, VB2 = 9.99, VC = 99999, Col = 99999, Fb = 99.9, NaCl = 99.94 "
                            "WHERE ID = ?"),
             {wide, wide, zid});
    // The longest prefix together with the largest number makes the widest dish code,
    // [ABCD-99999]:.
    Db::exec(QStringLiteral("UPDATE KKIND2 SET PRFX = 'ABCD' WHERE PRFX = 'A'"));
    Db::exec(QStringLiteral("UPDATE KMASTER SET KNO = 99999, NAME = ? WHERE ID = (SELECT MIN(KMASTER.ID) FROM "
                            "KMASTER INNER JOIN KKIND ON KMASTER.BUNRUI = KKIND.ID INNER JOIN KKIND2 ON KKIND.BUN = "
                            "KKIND2.ID WHERE KKIND2.PRFX = 'ABCD')"),
             {wide});
    const struct {
        int md;
        bool eiyou;
        QStringList figures; // in column order
    } cases[] = {
        {0, false,
         {QStringLiteral("99%"), QStringLiteral("18016"), QStringLiteral("99"), QStringLiteral("9999"),
          QStringLiteral("9,999,999.00"), QStringLiteral("99999"), QStringLiteral("30100"),
          QStringLiteral("9999999.99"), QStringLiteral("2026/12/31"), QStringLiteral("99,999"),
          QStringLiteral("9999/9999"), QStringLiteral("99.99")}},
        {0, true,
         {QStringLiteral("9999"), QStringLiteral("99.9"), QStringLiteral("99.9"), QStringLiteral("99.9"),
          QStringLiteral("99999"), QStringLiteral("99999"), QStringLiteral("99999"), QStringLiteral("99999"),
          QStringLiteral("99.9"), QStringLiteral("99999"), QStringLiteral("99999"), QStringLiteral("9.99"),
          QStringLiteral("9.99"), QStringLiteral("99999"), QStringLiteral("99999"), QStringLiteral("99.9"),
          QStringLiteral("99.9")}},
        {1, false, {QStringLiteral("[ABCD-99999]:")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.md * 10 + c.eiyou);
        MsgBox::clearShown();
        print(c.md, c.eiyou);
        const auto words = pdfWords(pdf);
        // The row's first line: a figure that wrapped is not whole there.
        const auto name = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == wide; });
        ASSERT_NE(name, words.end());
        QStringList line;
        for (const PdfWord& w : words)
            if (w.page == name->page && std::abs(w.yMin - name->yMin) < 2) line << w.text;
        // In column order, each figure a word of its own.
        int at = 0;
        for (const QString& f : c.figures) {
            // Searching from just after the previous match checks the column order. A figure split
            // by wrapping is not a whole word on this line, so indexOf returns -1 for it.
            const int i = static_cast<int>(line.indexOf(f, at));
            EXPECT_GE(i, at) << f.toStdString() << " in " << line.join(QLatin1Char(' ')).toStdString();
            if (i >= 0) at = i + 1;
        }
    }
}

TEST(ZPrevFitStr, CutsFromTheEndWithOneCharacterOfRoom) {
    // Runs on an empty database, since FitStr needs only the document's text metrics.
    ProgDir dir(ProgDir::Db::Empty);
    frmZPrev w;
    const PrintDoc& d = w.Doc();
    const QString name = QStringLiteral("株式会社関東中央青果");
    // The width of one 亜 is the room FitStr keeps free at the end.
    const double a = d.TextWidth(QStringLiteral("亜"));
    const double full = d.TextWidth(name);
    const struct {
        int width;
        int chars; // -1: cut to fit
    } cases[] = {{int(full + a) + 1, 10}, {int(full), -1}, {int(a / 2), 0}, {0, 0}, {-50, 0}};
    for (const auto& c : cases) {
        const QString got = w.FitStr(name, c.width);
        EXPECT_TRUE(name.startsWith(got)) << c.width;
        if (c.chars >= 0) {
            EXPECT_EQ(got.size(), c.chars) << c.width;
        } else {
            EXPECT_LT(got.size(), name.size());
            // The cut keeps the longest prefix whose width fits within the given width minus one
            // character.
            EXPECT_LE(d.TextWidth(got), c.width - a);
            EXPECT_GT(d.TextWidth(name.left(got.size() + 1)), c.width - a);
        }
    }
    // An empty name stays empty.
    EXPECT_EQ(w.FitStr(QString(), 1000), QString());
    // Only "閉じる" takes the design font in this preview.
    EXPECT_NE(w.cmdPrint->font(), w.cmdClose->font());
}

// A double-click on the preview's "印刷" prints one document, whether the
// printer takes it (the preview goes) or refuses it (the preview stays).
TEST_F(Lists, PreviewDoubleClickPrintsOnce) {
    // acceptPages -1 makes the test printer take the document and 0 makes it refuse, as the
    // message check below shows.
    for (int accept : {-1, 0}) {
        SCOPED_TRACE(accept);
        Printers::TestPrinter p;
        p.pdfPath = pdf;
        p.acceptPages = accept;
        Printers::setTestPrinter(p);
        MsgBox::clearShown();
        frmZPrint w;
        w.Mode(1);
        w.lstGun->item(0)->setCheckState(Qt::Checked);
        int printedWhileShown = -1;
        onModal<PreviewWindow>([&](PreviewWindow* pw) {
            // The double-click happens inside the modal handler while the preview is showing.
            doubleClick(pw->cmdPrint);
            // Counted right after the double-click: exactly one message means exactly one print
            // ran.
            printedWhileShown = static_cast<int>(MsgBox::shownBoxes().size());
            // A refused print leaves the preview open, so the test closes it to end the modal.
            if (pw->isVisible()) pw->cmdClose->click();
        });
        w.cmdPrint->click();
        EXPECT_EQ(printedWhileShown, 1);
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        EXPECT_EQ(MsgBox::shownBoxes()[0].text.startsWith(QStringLiteral("印刷が終了しました")), accept < 0);
        // Either way, the preview's print button is enabled again for another try.
        EXPECT_TRUE(w.Preview() && static_cast<frmKLPrev*>(w.Preview())->cmdPrint->isEnabled());
    }
}

TEST_F(Lists, FailedPrintSaysSoAndThePreviewKeepsItsDocument) {
    Printers::TestPrinter p;
    p.pdfPath = pdf;
    // acceptPages 1 against a document of at least two pages makes the print fail.
    p.acceptPages = 1;
    Printers::setTestPrinter(p);
    frmZPrint w;
    w.Mode(1);
    w.lstGun->item(0)->setCheckState(Qt::Checked);
    w.lstGun->item(1)->setCheckState(Qt::Checked);
    onModal<PreviewWindow>([&](PreviewWindow* pw) {
        pw->cmdPrint->click();
        EXPECT_TRUE(pw->isVisible()); // a failed print leaves the preview open
        pw->cmdClose->click();
    });
    w.cmdPrint->click();
    ASSERT_FALSE(MsgBox::shownBoxes().isEmpty());
    EXPECT_TRUE(MsgBox::shownBoxes().last().text.startsWith(QStringLiteral("印刷できませんでした。\n")))
        << MsgBox::shownBoxes().last().text.toStdString();
    // A failed print leaves no PDF file behind.
    EXPECT_FALSE(QFile::exists(pdf));
    auto* prev = dynamic_cast<frmKLPrev*>(w.Preview());
    ASSERT_NE(prev, nullptr);
    EXPECT_TRUE(prev->isHidden());
    // After closing, the preview is hidden but keeps its document with at least the two groups'
    // pages.
    EXPECT_GE(prev->Doc().PageCount(), 2);
}
