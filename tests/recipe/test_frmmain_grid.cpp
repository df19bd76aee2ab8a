// The recipe editor's ingredient grid (display types, row texts, merges,
// check boxes, colours, editing, the grade dialog, tooltips, dish nutrition),
// its picture, and the commands whose windows come through links (fakes).
#include "FrmMainWorld.h"
#include "data/Fields.h"
#include "recipe/frmKMemo.h"
#include "recipe/frmKikakuInp.h"
#include "ui/common/Twips.h"
#include "ui/common/VbColor.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

struct FrmMainGrid : ::testing::Test, FrmMainWorld {
    // A window on a recipe of the given dishes, unmodified.
    std::unique_ptr<frmMain> with(std::initializer_list<int> dishes) {
        auto w = newRecipe(bareKind);
        for (int k : dishes)
            EXPECT_TRUE(w->Doc().AddDish(k));
        w->Doc().DataModi = false;
        w->ShowList();
        return w;
    }
};

// A selection list answering from a queue of ids.
struct FakeSelect : WindowLinks::SelectWindow {
    struct Log {
        QVector<QPair<int, int>> modes;
        QVector<int> bun, presets;
        int shows = 0;
    };
    Log* log;
    QVector<int>* answers;
    int sel = -1;
    FakeSelect(Log* l, QVector<int>* a) : log(l), answers(a) {}
    void SetMode(int md, int md2) override { log->modes << qMakePair(md, md2); }
    void SetBun(int b) override { log->bun << b; }
    void setSelID(int id) override { log->presets << id; }
    int exec() override {
        ++log->shows;
        sel = answers->isEmpty() ? -1 : answers->takeFirst();
        return 0;
    }
    int SelID() const override { return sel; }
};

} // namespace

TEST_F(FrmMainGrid, DisplayTypesHeadersWidthsAndThePrintButton) {
    WindowLinks::links().recipeSheet = [](QWidget*, int, const QVector<QPair<QString, int>>&) {};
    WindowLinks::links().order = [](QWidget*, const QDate&, int, int) {};
    auto w = with({dishA});
    Grid* g = w->VSFlexGrid1;
    struct Case {
        int option;
        QStringList heads;
        QList<int> twips;
        bool print;
    };
    const Case cases[] = {
        {2,
         {"献立名", "盛付量", "食品名", "1人当", "廃棄", "準備量", "単価", "単位", "価格", "規格", "メーカー",
          "市況" + w->SijouName, "発注先", "発注量"},
         {1095, 675, 2100, 900, 0, 750, 795, 420, 705, 1500, 1005, 1155, 2300, 900},
         true},
        {3,
         {"献立名", "盛付量", "食品名", "1人当", "廃棄", "準備量", "単価", "単位", "価格", "規格", "メーカー",
          "重量小計", "価格小計"},
         {1095, 675, 2100, 900, 0, 750, 795, 420, 705, 1500, 1005, 1200, 1200},
         false},
        {0,
         {"献立名", "盛付量", "食品名", "1人当", "廃棄", "準備量", "単価", "単位", "価格", "規格", "メーカー",
          "仕込み", "当日調理", "※"},
         {1095, 675, 2100, 900, 0, 750, 795, 420, 705, 1500, 1005, 2095, 2095, 200},
         true},
    };
    for (const Case& c : cases) {
        w->optHyouji[c.option]->click();
        EXPECT_EQ(headers(g), c.heads) << c.option;
        ASSERT_EQ(g->Cols(), c.twips.size());
        g->fitColumns(); // as before the next paint
        for (int k = 0; k < g->Cols(); ++k)
            if (c.twips[k] == 0)
                EXPECT_TRUE(g->isColumnHidden(k)) << c.option << " col " << k;
            else
                // The design width, or wider where a caption needs it ("単位").
                EXPECT_EQ(g->columnWidth(k), std::max(basSub::Px(c.twips[k]), g->textWidthNeeded(k)))
                    << c.option << " col " << k;
        EXPECT_EQ(w->cmdPrint->isEnabled(), c.print) << c.option;
    }
    // 食数 mode: the quantity header reads 人数当.
    w->txtQT->setText(QStringLiteral("200"));
    emit w->txtQT->textEdited(w->txtQT->text());
    EXPECT_EQ(g->TextMatrix(0, 3), QStringLiteral("人数当"));
}

TEST_F(FrmMainGrid, RowTextsMergesCheckBoxesAndColours) {
    auto w = with({dishA, dishA, dishB});
    Grid* g = w->VSFlexGrid1;
    ASSERT_EQ(g->Rows(), 8);
    // Two neighbouring dishes of one name stay two blocks; the third has no blank.
    EXPECT_EQ(g->TextMatrix(1, 0), QStringLiteral("生姜焼"));
    EXPECT_EQ(g->TextMatrix(4, 0), QStringLiteral("生姜焼 "));
    EXPECT_EQ(g->TextMatrix(7, 0), QStringLiteral("人参炒め"));
    EXPECT_EQ(g->rowSpan(1, 0), 3);
    EXPECT_EQ(g->rowSpan(4, 0), 3);
    EXPECT_EQ(g->rowSpan(1, 1), 3);
    EXPECT_EQ(g->rowSpan(1, 2), 1) << "ingredient names never merge";
    EXPECT_EQ(g->TextMatrix(1, 1), QStringLiteral("180g"));
    EXPECT_EQ(g->TextMatrix(1, 11), QStringLiteral("仕込"));
    EXPECT_EQ(g->TextMatrix(1, 13), QStringLiteral("○"));
    // Check boxes: seasonings start not ordered; a click toggles and marks.
    EXPECT_EQ(g->cellChecked(1, 2), 2);
    EXPECT_EQ(g->cellChecked(3, 2), 1);
    EXPECT_EQ(g->cellForeColor(3, 2), basFile::GetSyuColor(zSalt ? agiCls : 0));
    emit g->cellCheckChanged(1, 2, 1);
    EXPECT_EQ(w->Doc().RcpLines[0].STOCK, 2);
    EXPECT_EQ(g->cellChecked(1, 2), 1);
    EXPECT_TRUE(w->Doc().DataModi);
    // Starting to edit the cell by a key toggles it back and opens no editor.
    w->show();
    g->setFocus();
    g->setRowCol(1, 2);
    QTest::keyClick(g, Qt::Key_A);
    EXPECT_EQ(w->Doc().RcpLines[0].STOCK, 1);
    EXPECT_EQ(g->cellChecked(1, 2), 2);
    EXPECT_FALSE(g->isEditing());
    // 発注表: market price, supplier, order quantity; a fixed text in dark red.
    w->Doc().RcpLines[6].TMQTS = QStringLiteral("2箱");
    w->optHyouji[2]->click();
    EXPECT_EQ(g->TextMatrix(1, 11), QStringLiteral("---"));
    EXPECT_EQ(g->TextMatrix(1, 12), QStringLiteral("肉屋"));
    EXPECT_EQ(g->TextMatrix(7, 13), QStringLiteral("2箱"));
    EXPECT_EQ(g->cellForeColor(7, 13), 0x0000BF);
    EXPECT_EQ(g->cellForeColor(1, 13), 0);
    EXPECT_EQ(g->rowSpan(1, 12), 1);
    // 重量調整: subtotals merge per dish.
    w->optHyouji[3]->click();
    EXPECT_EQ(g->TextMatrix(1, 11), QStringLiteral("180g"));
    EXPECT_EQ(g->rowSpan(1, 11), 3);
    EXPECT_EQ(g->rowSpan(4, 12), 3);
}

TEST_F(FrmMainGrid, EditGuardEntriesAndRefusals) {
    auto w = with({dishA, dishB});
    w->show();
    Grid* g = w->VSFlexGrid1;
    // Which cells open, by display type (dish A is not counted in pieces).
    struct Case {
        int option;
        QList<int> open;
    };
    for (const Case& c : {Case{0, {3, 6}}, Case{2, {3, 6, 13}}, Case{3, {3, 6, 11, 12}}}) {
        w->optHyouji[c.option]->click();
        for (int k = 0; k < g->Cols(); ++k)
            EXPECT_EQ(g->cellEditable(1, k), c.open.contains(k)) << c.option << " col " << k;
    }
    w->optHyouji[0]->click();
    // A quantity: stored for one serving, the row rewritten, the cursor moves down.
    auto type = [&](int r, int c, const QString& text) {
        g->setFocus();
        g->editCell(r, c);
        QLineEdit* ed = g->cellEditor();
        if (!ed) return;
        ed->selectAll();
        QTest::keyClicks(ed, text);
        QTest::keyClick(ed, Qt::Key_Return);
    };
    type(1, 3, QStringLiteral("120"));
    EXPECT_FLOAT_EQ(w->Doc().RcpLines[0].Zai.WEI, 120.f);
    EXPECT_EQ(g->TextMatrix(1, 3), QStringLiteral("120g"));
    EXPECT_EQ(g->Row(), 2);
    EXPECT_TRUE(w->Doc().DataModi);
    // The price cell starts with the plain amount.
    g->editCell(1, 6);
    ASSERT_TRUE(g->cellEditor());
    EXPECT_EQ(g->cellEditor()->text(), w->Doc().PriceStartText(0));
    QTest::keyClick(g->cellEditor(), Qt::Key_Escape);
    // A divisor of 0 is refused: the エラー box, nothing stored, the cell editing.
    MsgBox::clearShown();
    type(1, 3, QStringLiteral("2/0"));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("エラー"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::Information);
    EXPECT_FLOAT_EQ(w->Doc().RcpLines[0].Zai.WEI, 120.f);
    ASSERT_TRUE(g->isEditing()) << "the cell goes on editing";
    EXPECT_EQ(g->cellEditor()->text(), QStringLiteral("2/0"));
    QTest::keyClick(g->cellEditor(), Qt::Key_Escape);
    EXPECT_EQ(g->TextMatrix(1, 3), QStringLiteral("120g"));
    // Texts that are not numbers, negative amounts and amounts beyond the
    // range are refused the same way (they became 0, the leading digits or a
    // 12-digit amount before).
    const QString range = QStringLiteral("範囲を超えています。(0 ～ 9999999)");
    const QString money = QStringLiteral("範囲を超えています。(0 ～ 922337203685477)");
    struct Refused {
        int col;
        const char* text;
        QString message;
    } refused[] = {
        {3, "abc", basSub::kNotNumberMsg}, {3, "1O0", basSub::kNotNumberMsg}, {3, "12x", basSub::kNotNumberMsg},
        {3, "-5", range},                  {3, "1e12", range},                {3, "3.4e38", range},
        {6, "abc", basSub::kNotNumberMsg}, {6, "-5", money},                  {6, "1e308", money},
    };
    const Money price = w->Doc().RcpLines[0].KAKAKU;
    for (const Refused& c : refused) {
        MsgBox::clearShown();
        type(1, c.col, QString::fromUtf8(c.text));
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1) << c.text;
        EXPECT_EQ(MsgBox::shownBoxes()[0].text, c.message) << c.text;
        EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::Information);
        ASSERT_TRUE(g->isEditing()) << c.text;
        EXPECT_EQ(g->cellEditor()->text(), QString::fromUtf8(c.text));
        QTest::keyClick(g->cellEditor(), Qt::Key_Escape);
        EXPECT_FLOAT_EQ(w->Doc().RcpLines[0].Zai.WEI, 120.f) << c.text;
        EXPECT_EQ(w->Doc().RcpLines[0].KAKAKU, price) << c.text;
    }
    // Full-width digits of the Japanese input method read as ASCII.
    g->editCell(1, 3);
    ASSERT_TRUE(g->cellEditor());
    g->cellEditor()->selectAll();
    imeCommit(g->cellEditor(), QStringLiteral("１２５ｇ"));
    QTest::keyClick(g->cellEditor(), Qt::Key_Return);
    EXPECT_FLOAT_EQ(w->Doc().RcpLines[0].Zai.WEI, 125.f);
    type(1, 3, QStringLiteral("120"));
    // A weight subtotal not above the per-piece part is refused with its message.
    w->optHyouji[3]->click();
    MsgBox::clearShown();
    type(1, 11, QStringLiteral("50"));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("81g 以上にしてください"));
}

// A weight typed on a line counted in 本 ("2kg" of なす was stored as
// 2,000本): refused with the line's unit named, the cell left editing and
// nothing stored; a count is taken, and the gram line reads kilograms as ever.
TEST_F(FrmMainGrid, WeightsRefusedOnALineCountedInPieces) {
    const int nasu = zai("なす", cls, 1, unit("本"), 44, 120);
    const int yaki = dish("焼きなす", 0, {{nasu, 2, 1}, {zMeat, 50, 1}});
    auto w = with({yaki});
    w->show();
    Grid* g = w->VSFlexGrid1;
    const QString hon =
        QStringLiteral("この材料の単位は「本」です。g や kg を付けずに「本」の数で入力してください。");
    struct Case {
        int row;
        QString typed; // ASCII keys; else the input method's commit
        QString refusal;
        float wei;
        const char* shown;
    } const cases[] = {
        {1, QStringLiteral("2kg"), hon, 2, "2本"},       {1, QStringLiteral("120g"), hon, 2, "2本"},
        {1, QStringLiteral("2KG"), hon, 2, "2本"},       {1, QStringLiteral("２ｋｇ"), hon, 2, "2本"},
        {1, QStringLiteral("2㎏"), hon, 2, "2本"},       {1, QStringLiteral("１２０Ｇ"), hon, 2, "2本"},
        {1, QStringLiteral("3"), {}, 3, "3本"},          {1, QStringLiteral("1/2本"), {}, 1, "1/2本"},
        {2, QStringLiteral("1.5kg"), {}, 1500, "1.5kg"}, // grams as ever
        // A unit or a divisor alone is no amount (stored as 0 before).
        {1, QStringLiteral("本"), basSub::kNotNumberMsg, 1, "1/2本"},
        {1, QStringLiteral("/3"), basSub::kNotNumberMsg, 1, "1/2本"},
        {2, QStringLiteral("kg"), basSub::kNotNumberMsg, 1500, "1.5kg"},
        {2, QStringLiteral("ｋｇ"), basSub::kNotNumberMsg, 1500, "1.5kg"},
        {2, QStringLiteral("/3g"), basSub::kNotNumberMsg, 1500, "1.5kg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        MsgBox::clearShown();
        g->setFocus();
        g->editCell(c.row, 3);
        QLineEdit* ed = g->cellEditor();
        ASSERT_TRUE(ed);
        ed->selectAll();
        const bool ascii =
            std::all_of(c.typed.begin(), c.typed.end(), [](QChar ch) { return ch.unicode() < 0x7F; });
        if (ascii)
            QTest::keyClicks(ed, c.typed);
        else
            imeCommit(ed, c.typed);
        QTest::keyClick(ed, Qt::Key_Return);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
            EXPECT_FALSE(g->isEditing());
        } else {
            ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
            EXPECT_EQ(MsgBox::shownBoxes()[0].text, c.refusal);
            EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("エラー"));
            ASSERT_TRUE(g->isEditing()) << "the cell goes on editing";
            EXPECT_EQ(g->cellEditor()->text(), c.typed);
            QTest::keyClick(g->cellEditor(), Qt::Key_Escape);
        }
        EXPECT_FLOAT_EQ(w->Doc().RcpLines[c.row - 1].Zai.WEI, c.wei);
        EXPECT_EQ(g->TextMatrix(c.row, 3), QString::fromUtf8(c.shown));
    }
}

TEST_F(FrmMainGrid, GradeDialogFromAGradeCell) {
    auto w = with({dishA});
    Grid* g = w->VSFlexGrid1;
    w->show();
    g->setRowCol(2, 9);
    int backDuring = 0;
    onModal<frmKikakuInp>([&](frmKikakuInp* d) {
        backDuring = g->cellBackColor(2, 5);
        d->findChild<QLineEdit*>("txtKikaku")->setText(QStringLiteral("Lサイズ"));
        d->findChild<QPushButton*>("cmdOk")->click();
    });
    emit g->dblClick(2, 9);
    EXPECT_EQ(backDuring, 0xFFC0C0);
    EXPECT_EQ(w->Doc().RcpLines[1].Zai.KIKAKU, QStringLiteral("Lサイズ"));
    EXPECT_EQ(g->TextMatrix(2, 9), QStringLiteral("Lサイズ"));
    EXPECT_NE(g->cellBackColor(2, 5), 0xFFC0C0);
    EXPECT_TRUE(w->Doc().DataModi);
}

TEST_F(FrmMainGrid, TooltipsIconsAndDishNutrition) {
    auto w = with({dishA, dishB});
    Grid* g = w->VSFlexGrid1;
    w->Doc().RcpLines[0].HKAKAKU = Money::fromDouble(12.5);
    w->Doc().RcpLines[0].InfoFlg = 0;
    w->Doc().RcpLines[3].InfoFlg = 3;
    w->ShowList();
    EXPECT_EQ(w->CellTip(1, 13), QStringLiteral("作り方、写真なし"));
    EXPECT_EQ(w->CellTip(4, 13), QStringLiteral("作り方、写真あり"));
    EXPECT_EQ(w->CellTip(1, 6), QStringLiteral("本部単価: ¥12.50"));
    EXPECT_EQ(w->CellTip(2, 9), g->TextMatrix(2, 9));
    // The mouse sets the grid's tooltip when it reaches another cell.
    emit g->mouseMoveCell(1, 6);
    EXPECT_EQ(g->toolTipText(), QStringLiteral("本部単価: ¥12.50"));
    emit g->mouseMoveCell(4, 13);
    EXPECT_EQ(g->toolTipText(), QStringLiteral("作り方、写真あり"));
    emit g->mouseMoveCell(0, 6); // the header leaves the last text
    EXPECT_EQ(g->toolTipText(), QStringLiteral("作り方、写真あり"));
    // Icon placement: capped at natural size, centred, 1 px margin.
    EXPECT_EQ(frmMain::IconTarget(QRect(0, 0, 40, 20), 3), QRect(1, 1, 15, 18));
    EXPECT_EQ(frmMain::IconTarget(QRect(10, 10, 60, 60), 1), QRect(11, 11 + 14, 26, 30));
    const QImage strip = frmMain::IconStrip();
    EXPECT_EQ(strip.size(), QSize(111, 46));
    EXPECT_NE(strip.pixel(10, 9), strip.pixel(0, 0)) << "the method icon is drawn";
    // The dish strip follows the current line's dish.
    EXPECT_FALSE(w->lblCal->isVisibleTo(w.get()));
    g->setRowCol(2, 3);
    EXPECT_EQ(w->lblEiyouSub->text(), QStringLiteral("[生姜焼]の"));
    EXPECT_TRUE(w->lblCal->isVisibleTo(w.get()));
    EXPECT_TRUE(w->lblCal->text().endsWith(QStringLiteral("kcal")));
    EXPECT_TRUE(w->lblNacl->text().endsWith(QStringLiteral("g")));
}

TEST_F(FrmMainGrid, PictureImportAndClearWithARealJpeg) {
    QTemporaryDir tmp;
    const QString jpg = tmp.filePath(QStringLiteral("pic.jpg"));
    QImage img(64, 32, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(jpg, "JPG", 90));
    auto w = with({dishA});
    // Cancel changes nothing.
    FileDialog::setNextFileName(QString());
    w->cmdPic->click();
    EXPECT_FALSE(w->LEAD1->hasPicture());
    EXPECT_FALSE(w->Doc().DataModi);
    ASSERT_EQ(FileDialog::asked().size(), 1);
    EXPECT_EQ(FileDialog::asked()[0].title, QStringLiteral("写真読み込み"));
    // A file that is no picture: said, nothing changes.
    const QString bad = tmp.filePath(QStringLiteral("bad.jpg"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    FileDialog::setNextFileName(bad);
    w->cmdPic->click();
    EXPECT_FALSE(w->LEAD1->hasPicture());
    EXPECT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_FALSE(w->Doc().DataModi);
    // The JPEG: shown, marked, written as R<id>.jpg by 登録.
    FileDialog::setNextFileName(jpg);
    w->cmdPic->click();
    EXPECT_TRUE(w->LEAD1->hasPicture());
    EXPECT_EQ(w->LEAD1->image().size(), QSize(64, 32));
    EXPECT_TRUE(w->Doc().DataModi);
    w->cmdReg->click();
    const QString stored = RecipeDoc::PicturePath(w->CurCode());
    EXPECT_TRUE(QFile::exists(stored));
    // Cleared and registered: the file goes.
    w->cmdPicDel->click();
    EXPECT_FALSE(w->LEAD1->hasPicture());
    EXPECT_TRUE(w->Doc().DataModi);
    w->cmdReg->click();
    EXPECT_FALSE(QFile::exists(stored));
}

TEST_F(FrmMainGrid, AddDishesLoopAndLineCommandsThroughTheSelectionList) {
    FakeSelect::Log log;
    QVector<int> answers = {dishB, dishC, -1};
    WindowLinks::links().select = [&] { return std::make_unique<FakeSelect>(&log, &answers); };
    auto w = with({});
    ASSERT_TRUE(w->cmdAdd->isEnabled());
    w->cmdAdd->click();
    EXPECT_EQ(log.shows, 3) << "shown again after each dish until closed";
    ASSERT_EQ(log.modes.size(), 1);
    EXPECT_EQ(log.modes[0], qMakePair(1, 0));
    ASSERT_EQ(w->Doc().RcpLines.size(), 2u);
    EXPECT_EQ(w->VSFlexGrid1->Rows(), 3);
    EXPECT_EQ(w->Doc().RcpLines[1].KID, dishC);
    EXPECT_TRUE(w->Doc().DataModi);

    // 材料追加 only from columns 0 and 2: elsewhere a beep.
    w->VSFlexGrid1->setRowCol(1, 3);
    w->cmdAddZ->click();
    EXPECT_EQ(Beep::count(), 1);
    answers = {zMeat};
    log = {};
    w->VSFlexGrid1->setRowCol(1, 0);
    w->cmdAddZ->click();
    EXPECT_EQ(log.presets, QVector<int>{zCarrot});
    ASSERT_EQ(w->Doc().RcpLines.size(), 3u);
    EXPECT_EQ(w->Doc().RcpLines[1].Zai.ZID, zMeat);
    EXPECT_EQ(w->Doc().RcpLines[1].KID, dishB);
    // 材料変更 opens on the ingredient's class.
    answers = {zSalt};
    log = {};
    w->VSFlexGrid1->setRowCol(2, 2);
    w->cmdChgZ->click();
    EXPECT_EQ(log.bun.size(), 1);
    EXPECT_EQ(w->Doc().RcpLines[1].Zai.ZID, zSalt);
    // 材料削除 of that line.
    w->cmdDelZ->click();
    EXPECT_EQ(w->Doc().RcpLines.size(), 2u);
}

TEST_F(FrmMainGrid, RegisterFirstQuestionAndTheSetupsDishList) {
    QVector<QPair<QString, int>> listed;
    int printedId = 0, prints = 0;
    WindowLinks::links().recipeSheet = [&](QWidget*, int id, const QVector<QPair<QString, int>>& d) {
        printedId = id;
        listed = d;
        ++prints;
    };
    int works = 0;
    WindowLinks::links().workSheet = [&](QWidget*, int) { ++works; };
    auto w = newRecipe(); // default dishes only, never registered
    ASSERT_TRUE(w->cmdPrint->isEnabled());
    // A recipe never registered is asked about too; No opens nothing.
    MsgBox::pushAnswer(QMessageBox::No);
    w->cmdPrint->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text,
              QStringLiteral("データが変更されています。新規登録して印刷しますか？"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("登録確認"));
    EXPECT_EQ(prints, 0);
    EXPECT_EQ(w->CurCode(), -1);
    MsgBox::pushAnswer(QMessageBox::Yes);
    w->cmdPrint->click();
    ASSERT_EQ(prints, 1);
    EXPECT_GT(printedId, 0);
    EXPECT_EQ(printedId, w->CurCode());
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].first, QStringLiteral("生姜焼"));
    EXPECT_EQ(listed[1].second, w->Doc().RcpLines[3].RGRP);
    // Registered and unchanged: no question.
    MsgBox::clearShown();
    w->cmdPrint->click();
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    EXPECT_EQ(prints, 2);
    // After a change: 上書.
    w->Doc().DataModi = true;
    MsgBox::pushAnswer(QMessageBox::No);
    w->cmdSagyou->click();
    EXPECT_EQ(MsgBox::shownBoxes().last().text,
              QStringLiteral("データが変更されています。上書登録して印刷しますか？"));
    EXPECT_EQ(works, 0);

    // Another recipe of the kind on that day is refused its register and
    // prints nothing.
    auto v = newRecipe(bareKind);
    v->show();
    pickKind(*v, kind);
    ASSERT_FALSE(v->Doc().RcpLines.empty());
    MsgBox::clearShown();
    MsgBox::pushAnswer(QMessageBox::Yes);
    QTest::mouseClick(v->cmdPrint, Qt::LeftButton);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
    EXPECT_EQ(MsgBox::shownBoxes()[1].text,
              QStringLiteral("テスト弁当の2026/03/05(木)にはすでにレシピがあります。\r\n"
                             "同じ日に同じレシピ種別のレシピは登録できません。"));
    EXPECT_EQ(MsgBox::shownBoxes()[1].icon, QMessageBox::NoIcon);
    EXPECT_EQ(prints, 2);
    EXPECT_EQ(v->CurCode(), -1);
}

TEST_F(FrmMainGrid, OrderSheetsInTheOrderViewAndNotInNumberedMode) {
    QVector<int> modes;
    WindowLinks::links().order = [&](QWidget*, const QDate& d, int mode, int k) {
        EXPECT_EQ(d, QDate(2026, 3, 5));
        EXPECT_EQ(k, kind);
        modes << mode;
    };
    {
        auto w = newRecipe();
        w->optHyouji[2]->click();
        ASSERT_TRUE(w->cmdPrint->isEnabled());
        MsgBox::pushAnswer(QMessageBox::Yes);
        w->cmdPrint->click();
        EXPECT_EQ(modes, QVector<int>{1});
    }
    gKndMode = 1;
    auto w = newRecipe();
    EXPECT_EQ(w->lblDate->text(), QStringLiteral("No.0"));
    w->optHyouji[2]->click();
    EXPECT_FALSE(w->cmdPrint->isEnabled()) << "a numbered recipe has no day";
}

TEST_F(FrmMainGrid, DishEditorTakesTheGroupAndGivesItBack) {
    WindowLinks::Links::DishEditRequest asked;
    WindowLinks::links().dishEditor = [&](QWidget*, const WindowLinks::Links::DishEditRequest& r) {
        asked = r;
        WindowLinks::Links::DishEditResult res;
        res.closeMode = 1;
        res.curCode = r.curCode;
        res.dish.AWmode = r.dish.AWmode;
        res.dish.Lines = r.dish.Lines;
        res.dish.Lines[0].WEI = 150; // meat 100 -> 150
        res.dish.Lines.pop_back();   // salt gone
        res.dish.MakeText = QStringLiteral("自分の作り方");
        return res;
    };
    auto w = with({dishA, dishB});
    ASSERT_TRUE(w->cmdDishora->isEnabled());
    w->VSFlexGrid1->setRowCol(2, 0);
    w->cmdDishora->click();
    EXPECT_EQ(asked.mode, 2);
    EXPECT_EQ(asked.curCode, dishA);
    ASSERT_EQ(asked.dish.Lines.size(), 3u);
    EXPECT_EQ(asked.dish.Lines[2].ZID, zSalt);
    EXPECT_TRUE(asked.dish.PrnStr.startsWith(QStringLiteral("(2026年3月5日、")));
    ASSERT_EQ(w->Doc().RcpLines.size(), 3u);
    EXPECT_FLOAT_EQ(w->Doc().RcpLines[0].Zai.WEI, 150.f);
    EXPECT_EQ(w->Doc().RcpLines[0].MAKE, QStringLiteral("自分の作り方"));
    EXPECT_EQ(w->Doc().RcpLines[2].KID, dishB);
    EXPECT_EQ(w->VSFlexGrid1->Rows(), 4);
    EXPECT_TRUE(w->Doc().DataModi);
    // The double-click on a dish name does the same; 閉じる there takes nothing.
    WindowLinks::links().dishEditor = [&](QWidget*, const WindowLinks::Links::DishEditRequest&) {
        return WindowLinks::Links::DishEditResult{};
    };
    w->Doc().DataModi = false;
    w->VSFlexGrid1->setRowCol(3, 0);
    emit w->VSFlexGrid1->dblClick(3, 0);
    EXPECT_FALSE(w->Doc().DataModi);
    EXPECT_EQ(w->Doc().RcpLines.size(), 3u);
}

TEST_F(FrmMainGrid, CommentDialog) {
    auto w = with({dishA});
    w->Doc().MemoText = QStringLiteral("一行目\r\n二行目");
    // 取消 keeps the old comment even after typing.
    onModal<frmKMemo>([](frmKMemo* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("献立コメント"));
        EXPECT_EQ(d->VV(), QStringLiteral("一行目\r\n二行目"));
        d->setVV(QStringLiteral("変えた"));
        d->cmdCancel->click();
    });
    w->cmdMemo->click();
    EXPECT_EQ(w->Doc().MemoText, QStringLiteral("一行目\r\n二行目"));
    EXPECT_FALSE(w->Doc().DataModi);
    // 決定, even unchanged, takes the text and marks the recipe.
    onModal<frmKMemo>([](frmKMemo* d) { d->cmdOk->click(); });
    w->cmdMemo->click();
    EXPECT_EQ(w->Doc().MemoText, QStringLiteral("一行目\r\n二行目"));
    EXPECT_TRUE(w->Doc().DataModi);
    // Registered with the recipe.
    w->cmdReg->click();
    EXPECT_EQ(Db::scalar(QStringLiteral("SELECT MEMOTX FROM RECIPE WHERE ID = ?"), {w->CurCode()}).toString(),
              QStringLiteral("一行目\r\n二行目"));
}

TEST_F(FrmMainGrid, ArrangementWorkbookOfTheKindAndDay) {
    auto w = with({dishA});
    ASSERT_TRUE(w->cmdMori->isEnabled());
    // Without a received short name the name starts with the date; missing file.
    w->cmdMori->click();
    const QString plain = QDir(gProgDir).filePath(QStringLiteral("260305.xls"));
    EXPECT_EQ(DesktopOpen::openedPaths(), QStringList{plain});
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_TRUE(MsgBox::shownBoxes()[0].text.startsWith(QStringLiteral("ファイル ") + plain +
                                                        QStringLiteral(" を開けませんでした。\n")));
    // With one: 弁当260305.xls; the program cannot start: the Excel box.
    Db::exec(QStringLiteral("CREATE TABLE IF NOT EXISTS RKINDN (ID INTEGER, NAME2 TEXT)"));
    Db::exec(QStringLiteral("INSERT INTO RKINDN (ID, NAME2) VALUES (?, '弁当')"), {bareKind});
    MsgBox::clearShown();
    DesktopOpen::clearScript();
    DesktopOpen::pushResult(DesktopOpen::Result::Failed);
    w->cmdMori->click();
    EXPECT_EQ(DesktopOpen::openedPaths(),
              QStringList{QDir(gProgDir).filePath(QStringLiteral("弁当260305.xls"))});
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("Excel との交信に失敗しました。"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("Excel エラー"));
    // A short name that is no bare file name: said so, nothing opened.
    Db::exec(QStringLiteral("UPDATE RKINDN SET NAME2 = '../弁当' WHERE ID = ?"), {bareKind});
    MsgBox::clearShown();
    DesktopOpen::clearScript();
    w->cmdMori->click();
    EXPECT_TRUE(DesktopOpen::openedPaths().isEmpty());
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("ファイル ../弁当260305.xls を開けませんでした。\n"
                                                           "献立種類の略称がファイル名として使えません。"));
    // Numbered mode has no day: disabled.
    gKndMode = 1;
    auto n = with({dishA});
    EXPECT_FALSE(n->cmdMori->isEnabled());
}

TEST_F(FrmMainGrid, FailedRegistrationIsSaidAndChangesNothing) {
    auto w = with({dishA});
    Db::exec(QStringLiteral("CREATE TRIGGER no_lines BEFORE INSERT ON ZAIRYOU BEGIN "
                            "SELECT RAISE(ABORT, 'refused'); END"));
    const int recipes = Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE")).toInt();
    w->Doc().DataModi = true;
    w->cmdReg->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1) << "no success message after a failure";
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("エラー"));
    EXPECT_EQ(w->CurCode(), -1);
    EXPECT_TRUE(w->Modified());
    EXPECT_EQ(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE")).toInt(), recipes);
    Db::exec(QStringLiteral("DROP TRIGGER no_lines"));
}

TEST_F(FrmMainGrid, DishDeleteAndMoves) {
    auto w = with({dishA, dishB, dishC});
    Grid* g = w->VSFlexGrid1;
    // ↑ in the name column moves the whole dish; in 食品名 the line within it.
    g->setRowCol(4, 0);
    w->cmdUp->click();
    EXPECT_EQ(w->Doc().RcpLines[0].KID, dishB);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->TextMatrix(1, 0), QStringLiteral("人参炒め"));
    g->setRowCol(2, 2); // dish A's first line (meat)
    w->cmdDown->click();
    EXPECT_EQ(w->Doc().RcpLines[1].Zai.ZID, zPiece);
    EXPECT_EQ(w->Doc().RcpLines[2].Zai.ZID, zMeat);
    EXPECT_EQ(g->Row(), 3);
    // 献立削除 removes the current line's dish without asking.
    g->setRowCol(2, 0);
    w->cmdDel->click();
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    ASSERT_EQ(w->Doc().RcpLines.size(), 2u);
    EXPECT_EQ(g->Rows(), 3);
    EXPECT_EQ(w->Doc().RcpLines[1].KID, dishC);
    // Header row: nothing.
    w->Doc().DataModi = false;
    g->setRowCol(0, 0);
    w->cmdDel->click();
    w->cmdUp->click();
    EXPECT_FALSE(w->Doc().DataModi);
}

TEST_F(FrmMainGrid, IconsDrawnInTheMarkColumn) {
    auto w = with({dishA, dishB});
    w->Doc().RcpLines[0].InfoFlg = 0;
    w->Doc().RcpLines[1].InfoFlg = 0;
    w->Doc().RcpLines[2].InfoFlg = 0;
    w->Doc().RcpLines[3].InfoFlg = 3;
    w->ShowList();
    w->show();
    Grid* g = w->VSFlexGrid1;
    // Drawn (not white) pixels in the cell of a dish with an icon only.
    auto dark = [&](int row) {
        const QRect r = g->visualRect(g->model()->index(row, 13)).adjusted(1, 1, -1, -1);
        const QImage img = g->viewport()->grab(r).toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 200) ++n;
        return n;
    };
    EXPECT_GT(dark(4), 0);
    EXPECT_EQ(dark(1), 0) << "no icon and no mark text under it";
    // 発注表 has no icons: the column holds the order quantity.
    w->optHyouji[2]->click();
    EXPECT_NE(g->TextMatrix(4, 13), QStringLiteral("☆"));
}

TEST_F(FrmMainGrid, WorkSheetReloadsWhatItWrote) {
    int opened = 0;
    WindowLinks::links().workSheet = [&](QWidget*, int id) {
        opened = id;
        Db::exec(QStringLiteral("UPDATE RECIPE SET NAME = '作業後' WHERE ID = ?"), {id});
    };
    auto w = with({dishA});
    w->cmdReg->click();
    const int id = w->CurCode();
    MsgBox::clearShown();
    w->cmdSagyou->click();
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty()) << "registered and unchanged: no question";
    EXPECT_EQ(opened, id);
    EXPECT_EQ(w->txtName->text(), QStringLiteral("作業後"));
    EXPECT_FALSE(w->Modified());
}

TEST_F(FrmMainGrid, DishCountedInPieces) {
    auto w = with({dishA, dishB});
    for (int i = 0; i < 3; ++i)
        w->Doc().RcpLines[i].FLG |= 2;
    w->ShowList();
    w->show();
    Grid* g = w->VSFlexGrid1;
    EXPECT_EQ(g->TextMatrix(1, 1), QStringLiteral("1ヶ"));
    EXPECT_TRUE(g->cellEditable(2, 1));
    EXPECT_FALSE(g->cellEditable(4, 1)) << "a dish by weight has no count to type";
    auto type = [&](int r, int c, const QString& text) {
        g->setFocus();
        g->editCell(r, c);
        ASSERT_TRUE(g->cellEditor());
        g->cellEditor()->selectAll();
        QTest::keyClicks(g->cellEditor(), text);
        QTest::keyClick(g->cellEditor(), Qt::Key_Return);
    };
    // A count below 1 is refused and the cell stays editing.
    type(2, 1, QStringLiteral("0"));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("エラー"));
    EXPECT_TRUE(g->isEditing());
    QTest::keyClick(g->cellEditor(), Qt::Key_Escape);
    EXPECT_EQ(w->Doc().RcpLines[0].CNT, 1);
    // 3 pieces: every row of the dish, one merged block.
    type(2, 1, QStringLiteral("3"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w->Doc().RcpLines[i].CNT, 3);
    EXPECT_EQ(g->TextMatrix(1, 1), QStringLiteral("3ヶ"));
    EXPECT_EQ(g->rowSpan(1, 1), 3);
}
