// The work-instruction editor offscreen: its controls and placement, the
// merged dish columns, cells that refuse editing, typed edits, the seasoning
// command, and what closing and 印刷 store.
#include "SagyouWorld.h"
#include "app/FillLinks.h"
#include "print/Printers.h"
#include "print/frmSagyou.h"
#include "print/frmSagyouPrint.h"
#include "recipe/frmMain.h"
#include "support/Modal.h"
#include "ui/common/FileDialog.h"
#include "ui/common/Grid.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Registry.h"
#include "ui/common/ScreenSize.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowLinks.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace Sagyou;
using basSub::Px;

namespace {

struct SagyouWindow : ::testing::Test {
    SagyouWorld w;
    std::unique_ptr<frmSagyou> f;
    void SetUp() override {
        MsgBox::startScript();
        basSub::Registry().remove(QStringLiteral("WINPOS"));
        basSub::DeleteSetting(QStringLiteral("SGYO"), QStringLiteral("WAKUF"));
        open();
    }
    void TearDown() override {
        f.reset();
        FileDialog::clearScript();
        Printers::clearTest();
        basSub::SetScreenSizeForTest(QSize());
    }
    void open() {
        f = std::make_unique<frmSagyou>();
        f->SetID(w.rid);
    }
    Grid* g() const { return f->VSFlexGrid1; }
    void showActive() {
        f->show();
        QApplication::setActiveWindow(f.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        g()->setFocus();
    }
    // Opens the cell's editor as F2 does, types text over its start text, ends
    // with Enter. What the editor started with is handed back.
    QString type(int r, int c, const QString& text) {
        g()->setRowCol(r, c);
        QTest::keyClick(g(), Qt::Key_F2);
        QLineEdit* ed = g()->cellEditor();
        if (!ed) return QStringLiteral("(no editor)");
        const QString start = ed->text();
        ed->selectAll();
        // Typed as an input method commits it (key clicks are ASCII only).
        if (text.isEmpty())
            QTest::keyClick(ed, Qt::Key_Delete);
        else
            ed->insert(text);
        QTest::keyClick(ed, Qt::Key_Return);
        return start;
    }
    std::vector<std::pair<int, int>> spans(int col) const {
        std::vector<std::pair<int, int>> out; // (row, rows) below the header
        for (int r = 1; r < g()->Rows();) {
            const int n = std::max(1, g()->rowSpan(r, col));
            out.emplace_back(r, n);
            r += n;
        }
        return out;
    }
};

} // namespace

TEST_F(SagyouWindow, ControlsCaptionsAndPlacement) {
    EXPECT_EQ(f->windowTitle(), QStringLiteral("作業指示表"));
    EXPECT_EQ(f->lblDate->text(), QStringLiteral("3月5日(木)"));
    EXPECT_EQ(f->lblKind->text(), QStringLiteral("テスト弁当"));
    EXPECT_EQ(f->lblSyoku->text(), QStringLiteral("予定数 200食"));
    EXPECT_EQ(f->chkWaku->text(), QStringLiteral("下の枠を描く"));
    EXPECT_TRUE(f->chkWaku->isChecked());
    EXPECT_EQ(f->lblTantou->text(), QStringLiteral("担当"));
    EXPECT_EQ(f->txtTantou->text(), QStringLiteral("山田"));
    EXPECT_EQ(f->cmdPrint->text(), QStringLiteral("印刷"));
    EXPECT_EQ(f->cmdClose->text(), QStringLiteral("閉じる"));
    EXPECT_EQ(f->lblMori->text(), QStringLiteral("盛付手順"));
    EXPECT_EQ(f->txtMori->toPlainText(), QStringLiteral("盛る\n包む"));
    EXPECT_EQ(f->cmdAjiNull->text(), QStringLiteral("調味料の発注量を空白にする"));
    // The sheet's titles are kept out of sight.
    EXPECT_EQ(f->txtTitle1->text(), QStringLiteral("題一"));
    EXPECT_EQ(f->lblTitle2->text(), QStringLiteral("タイトル 2"));
    f->show();
    for (QWidget* x : std::initializer_list<QWidget*>{f->lblTitle1, f->txtTitle1, f->lblTitle2, f->txtTitle2})
        EXPECT_FALSE(x->isVisible()) << x->objectName().toStdString();

    const struct {
        const char* caption;
        int twips;
    } cols[ColCount] = {{"献 立 名", 1680}, {"BT", 795},        {"盛付量", 795}, {"材 料 名", 1995},
                        {"業 者", 1005},    {"価格", 750},      {"規 格", 1905}, {"使用量", 1140},
                        {"発注量", 1140},   {"仕込指示", 1800}, {"冷蔵", 600},   {"冷凍", 600},
                        {"常温", 600},      {"仕込", 900},      {"在庫数", 705}};
    ASSERT_EQ(g()->Cols(), ColCount);
    EXPECT_EQ(g()->Rows(), 8);
    EXPECT_EQ(g()->FixedRows(), 1);
    g()->fitColumns(); // as before the next paint
    for (int c = 0; c < ColCount; ++c) {
        EXPECT_EQ(g()->TextMatrix(0, c), QString::fromUtf8(cols[c].caption));
        // The design width, or wider where the texts need it.
        EXPECT_EQ(g()->colWidthTwips(c), std::max(Px(cols[c].twips), g()->textWidthNeeded(c)) * 15) << c;
    }

    // 1024 x 740 on any screen but one of 1024 x 768; the grid and the two
    // frames follow the window's edges.
    EXPECT_EQ(f->size(), QSize(1024, 740));
    const QRect grid0 = g()->geometry();
    const int f1Gap = f->width() - f->Frame1->x();
    const int f2Gap = f->height() - f->Frame2->y();
    f->resize(1100, 800);
    EXPECT_EQ(g()->width(), grid0.width() + 76);
    EXPECT_EQ(g()->height(), grid0.height() + 60);
    EXPECT_EQ(f->width() - f->Frame1->x(), f1Gap);
    EXPECT_EQ(f->height() - f->Frame2->y(), f2Gap);
    f->hide();

    // The check box and the placement are kept when the window closes.
    f->chkWaku->setChecked(false);
    f->cmdClose->click();
    EXPECT_EQ(basSub::GetSetting(QStringLiteral("SGYO"), QStringLiteral("WAKUF")), QStringLiteral("0"));
    EXPECT_FALSE(basSub::GetSetting(QStringLiteral("WINPOS"), QStringLiteral("SAGYOU")).isEmpty());
    open();
    EXPECT_FALSE(f->chkWaku->isChecked());
    basSub::Registry().remove(QStringLiteral("WINPOS"));
    basSub::SetScreenSizeForTest(QSize(1024, 768));
    open();
    EXPECT_TRUE(f->windowState() & Qt::WindowMaximized);
}

TEST_F(SagyouWindow, DishColumnsMergeAndOnlyTextColumnsEdit) {
    // Each dish group is one block in the three dish columns, the twin
    // neighbours included.
    const std::vector<std::pair<int, int>> blocks = {{1, 2}, {3, 2}, {5, 1}, {6, 1}, {7, 1}};
    for (int c : {ColName, ColBT, ColMori})
        EXPECT_EQ(spans(c), blocks) << c;
    EXPECT_EQ(spans(ColZai).size(), 7u);
    EXPECT_EQ(g()->TextMatrix(1, ColBT), QStringLiteral("3.0"));
    EXPECT_EQ(g()->TextMatrix(6, ColMori), QStringLiteral(" 2ヶ"));
    EXPECT_EQ(g()->TextMatrix(1, ColShiyou), QStringLiteral("20.10kg"));
    EXPECT_EQ(g()->cellForeColor(2, ColZai), gAgiColor);

    showActive();
    for (int c = 0; c < ColCount; ++c) {
        const QString start = type(2, c, QStringLiteral("x"));
        EXPECT_EQ(start != QStringLiteral("(no editor)"), Editable(c)) << c;
        g()->commitEdit();
    }
    EXPECT_EQ(g()->TextMatrix(2, ColZai), QStringLiteral("塩P"));
    EXPECT_EQ(g()->TextMatrix(2, ColKikaku), QStringLiteral("国産"));

    // The tooltip shows the cell under the mouse; over the header it stays.
    const auto centre = [&](int r, int c) { return g()->visualRect(g()->model()->index(r, c)).center(); };
    QTest::mouseMove(g()->viewport(), centre(2, ColSiire));
    EXPECT_EQ(g()->toolTipText(), QStringLiteral("肉の山田"));
    QTest::mouseMove(g()->viewport(), centre(0, ColZai));
    EXPECT_EQ(g()->toolTipText(), QStringLiteral("肉の山田"));
}

TEST_F(SagyouWindow, TypedEditsNameGroupsAndMoveDown) {
    showActive();
    // The name's editor starts without the group mark; the new name stands
    // beside every line of that group only.
    EXPECT_EQ(type(4, ColName, QStringLiteral("若鶏の唐揚")), QStringLiteral("唐揚P"));
    EXPECT_EQ(g()->TextMatrix(3, ColName), QStringLiteral(" 若鶏の唐揚"));
    EXPECT_EQ(g()->TextMatrix(4, ColName), QStringLiteral(" 若鶏の唐揚"));
    EXPECT_EQ(g()->TextMatrix(1, ColName), QStringLiteral("唐揚P"));
    EXPECT_EQ(spans(ColName).front(), std::make_pair(1, 2));
    type(3, ColName, QString());
    EXPECT_EQ(g()->TextMatrix(4, ColName), QStringLiteral(" 唐揚P")) << "emptied: the print name";

    // Columns 8 to 13 move down after Enter; 7 and 14 stay.
    const struct {
        int col, row, after;
    } moves[] = {{ColShiyou, 1, 1}, {ColOrder, 1, 2}, {ColSksj, 1, 2},
                 {ColSkm, 1, 2},    {ColZaiko, 1, 1}, {ColJouon, 7, 7}}; // no row below the last
    for (const auto& m : moves) {
        type(m.row, m.col, QStringLiteral("○"));
        EXPECT_EQ(g()->Row(), m.after) << m.col;
        EXPECT_EQ(g()->TextMatrix(m.row, m.col), QStringLiteral("○"));
    }
    // An emptied order cell shows the computed quantity again.
    type(1, ColOrder, QString());
    EXPECT_EQ(g()->TextMatrix(1, ColOrder), QStringLiteral("20.10kg"));
    // Typing stops at the column's width.
    type(2, ColSkm, QString(20, QLatin1Char('z')));
    EXPECT_EQ(f->Data().Lines[1].SKM, QString(16, QLatin1Char('z')));
    EXPECT_TRUE(f->Data().LineModi);
}

TEST_F(SagyouWindow, SeasoningCommandBlanksSeasoningOrdersOnly) {
    f->cmdAjiNull->click();
    for (int r = 1; r < g()->Rows(); ++r) {
        const bool agi = r == 2 || r == 4 || r == 7;
        EXPECT_EQ(g()->TextMatrix(r, ColOrder) == QStringLiteral(" "), agi) << r;
    }
    EXPECT_EQ(g()->TextMatrix(5, ColOrder), QStringLiteral("16kg"));
    f->cmdClose->click();
    EXPECT_EQ(w.zairyou(1, "TMQTS"), QStringLiteral(" "));
    EXPECT_EQ(w.zairyou(0, "TMQTS"), QString());
}

TEST_F(SagyouWindow, ClosingStoresWithoutAskingAndOnlyWhatChanged) {
    // Unedited: nothing is written, whichever way it closes.
    const qint64 before = SagyouWorld::changes();
    f->show();
    f->close();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(SagyouWorld::changes(), before);

    open();
    showActive();
    f->txtTantou->setFocus();
    f->txtTantou->selectAll();
    f->txtTantou->insert(QStringLiteral("O'Hara") + QString(40, QLatin1Char('x')));
    f->txtMori->setPlainText(QStringLiteral("一\n二"));
    // An edit still open in the grid belongs to what is stored.
    g()->setRowCol(5, ColReizou);
    QTest::keyClick(g(), Qt::Key_F2);
    ASSERT_TRUE(g()->cellEditor());
    g()->cellEditor()->insert(QStringLiteral("◎"));
    f->close(); // the close box
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    EXPECT_EQ(w.recipe("TANTOU"), QStringLiteral("O'Hara") + QString(26, QLatin1Char('x')));
    EXPECT_EQ(w.recipe("TEJUN"), QStringLiteral("一\r\n二"));
    EXPECT_EQ(w.recipe("FTTL1"), QStringLiteral("題一"));
    EXPECT_EQ(w.zairyou(4, "BASYOC"), QStringLiteral("◎"));
}

TEST_F(SagyouWindow, PrintStoresFirstThenShowsTheSheet) {
    showActive();
    type(1, ColSksj, QStringLiteral("一口大"));
    QString seen;
    int sheets = 0;
    onModal<frmSagyouPrint>([&](frmSagyouPrint* p) {
        ++sheets;
        EXPECT_EQ(p->parentWidget(), f.get());
        seen = w.zairyou(0, "SKSJ");
        p->cmdClose->click();
    });
    f->cmdPrint->click();
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(seen, QStringLiteral("一口大")) << "stored before the sheet reads it";
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->Data().LineModi);
    EXPECT_TRUE(f->findChildren<frmSagyouPrint*>().isEmpty()) << "the sheet goes once closed";
}

// In the calendar's numbered mode the date label shows the recipe's number
// as the sheet heads it; the sheet printed to a PDF file proposes the
// recipe's name and number in the user's documents.
TEST_F(SagyouWindow, NumberedModeShowsTheNumberAndNamesTheFile) {
    gKndMode = 1;
    Db::exec(QStringLiteral("UPDATE RECIPE SET SPNO = 12 WHERE ID = ?"), {w.rid});
    open();
    EXPECT_EQ(f->lblDate->text(), QStringLiteral("No.12"));
    f->show();
    // The label shows it whole.
    EXPECT_GE(f->lblDate->contentsRect().width(),
              f->lblDate->fontMetrics().horizontalAdvance(QStringLiteral("No.12")));

    Printers::setNoPrinter();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString out = w.p.file(QStringLiteral("sheet.pdf"));
    FileDialog::setNextFileName(out);
    onModal<frmSagyouPrint>([&](frmSagyouPrint* p) { p->cmdPrint->click(); });
    f->cmdPrint->click();
    ASSERT_EQ(FileDialog::asked().size(), 1);
    EXPECT_EQ(FileDialog::asked()[0].preset,
              QDir(documents).filePath(QStringLiteral("作業指示表 作業の献立 No.12.pdf")));
    EXPECT_TRUE(QFile::exists(out));
}

TEST_F(SagyouWindow, FailedSaveSaysSoAndKeepsTheEdits) {
    showActive();
    type(1, ColSkm, QStringLiteral("前日"));
    f->txtTantou->setText(QStringLiteral("佐藤"));
    SagyouWorld::failWrites("ZAIRYOU");
    int sheets = 0;
    onModal<frmSagyouPrint>([&](frmSagyouPrint* p) {
        ++sheets;
        p->cmdClose->click();
    });
    // 印刷: the box, and no sheet of the stale rows.
    f->cmdPrint->click();
    QTest::qWait(30);
    EXPECT_EQ(sheets, 0);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("エラー"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(
        MsgBox::shownBoxes()[0].text.startsWith(QStringLiteral("作業指示表を登録できませんでした。")));
    EXPECT_EQ(w.recipe("TANTOU"), QStringLiteral("山田"));

    // 閉じる: the box, then the discard question; No keeps the window and edits.
    MsgBox::clearShown();
    MsgBox::pushAnswer(QMessageBox::Ok);
    MsgBox::pushAnswer(QMessageBox::No);
    f->cmdClose->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
    EXPECT_EQ(MsgBox::shownBoxes()[1].text, QStringLiteral("データが変更されています。破棄しますか？"));
    EXPECT_EQ(MsgBox::shownBoxes()[1].title, QStringLiteral("破棄確認"));
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(g()->TextMatrix(1, ColSkm), QStringLiteral("前日"));
    EXPECT_EQ(f->txtTantou->text(), QStringLiteral("佐藤"));

    // Once the database takes them, the same edits are stored.
    SagyouWorld::allowWrites("ZAIRYOU");
    f->cmdPrint->click();
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(w.zairyou(0, "SKM"), QStringLiteral("前日"));
    EXPECT_EQ(w.recipe("TANTOU"), QStringLiteral("佐藤"));

    // Yes to the question closes and drops what could not be stored.
    type(2, ColSkm, QStringLiteral("当日"));
    SagyouWorld::failWrites("ZAIRYOU");
    MsgBox::pushAnswer(QMessageBox::Ok);
    MsgBox::pushAnswer(QMessageBox::Yes);
    f->cmdClose->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(w.zairyou(1, "SKM"), QString());
}

TEST_F(SagyouWindow, RecipeEditorOpensItAndReloadsWhatItStored) {
    basMain::FillWindowLinks();
    {
        frmMain m;
        m.setCurCode(w.rid);
        ASSERT_TRUE(m.cmdSagyou->isEnabled());
        int shownId = 0;
        onModal<frmSagyou>([&](frmSagyou* s) {
            shownId = s->Data().RecipeId;
            EXPECT_EQ(s->lblSyoku->text(), QStringLiteral("予定数 200食"));
            s->cmdAjiNull->click();
            s->cmdClose->click();
        });
        m.cmdSagyou->click();
        EXPECT_EQ(shownId, w.rid);
        EXPECT_TRUE(MsgBox::shownBoxes().isEmpty()) << "stored and unchanged: no question first";
        // The editor holds the rows as the work-instruction editor left them.
        ASSERT_EQ(m.Doc().RcpLines.size(), 7u);
        EXPECT_EQ(m.Doc().RcpLines[1].TMQTS, QStringLiteral(" "));
        EXPECT_FALSE(m.Modified());
    }
    WindowLinks::links() = {};
}
