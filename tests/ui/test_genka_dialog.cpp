// The reference cost dialog: what it shows for a kind's record, its edit
// refusals, its recomputation and what the opener reads back.
#include "../calc/QtPrint.h"
#include "data/Globals.h"
#include "support/TestEnv.h"
#include "ui/common/CostGrid.h"
#include "ui/common/Grid.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Twips.h"
#include "ui/common/frmGenka.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

GenkaRec kindRecord() {
    GenkaRec r;
    r.Shoku = 1;
    r.FUKU = Money::fromInt(280);
    r.KOME = Money::fromRaw(255000); // stored 25.5, shown until a rice box is validated
    r.AGI = Money::fromInt(10);
    r.SHEET = Money::fromInt(24);
    r.URI = Money::fromInt(500);
    r.TGENKA = Money::fromRaw(3520);
    r.TEKAZU = 4;
    r.OKAZU = 350;
    r.KMFUE = Money::fromRaw(23000);
    r.KMTAN = Money::fromInt(350);
    r.KMWEI = Money::fromInt(200);
    return r;
}

class Genka : public ::testing::Test {
  protected:
    ProgDir dir{ProgDir::Db::Empty};
    frmGenka* dlg = nullptr;
    GenkaRec rec = kindRecord();

    void SetUp() override {
        MsgBox::startScript();
        gZeiRate = 0.05;
        dlg = new frmGenka;
        // As the code-table editor opens it.
        basFile::SetGenkaCol(*dlg->VSFlexGrid1, rec, 1, 1);
        dlg->setKMFUE(rec.KMFUE);
        dlg->setKMTAN(rec.KMTAN);
        dlg->setKMWEI(rec.KMWEI);
    }
    void TearDown() override { delete dlg; }
    QString cell(int r) const { return dlg->VSFlexGrid1->TextMatrix(r, 1); }
    void userEdit(int row, const QString& text) { dlg->VSFlexGrid1->item(row, 1)->setText(text); }
    void enterIn(QLineEdit* box, const QString& text) {
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    }
};

TEST_F(Genka, ShowsTheKindsTargetsAndRefusesOtherCells) {
    EXPECT_EQ(dlg->windowTitle(), "参考原価設定");
    EXPECT_EQ(cell(0), "目標価格");
    EXPECT_EQ(dlg->findChild<QLabel*>("Label1_0")->text(), "ごはんのKg単価");
    EXPECT_EQ(dlg->findChild<QPushButton*>("cmdOk")->text(), "登録");
    EXPECT_EQ(dlg->findChild<QPushButton*>("cmdCancel")->text(), "取消");
    EXPECT_EQ(dlg->txtGHFU->text(), "2.3");
    EXPECT_EQ(dlg->txtGHMO->text(), "200g");
    EXPECT_EQ(dlg->txtGHTK->text(), "\\350.00");
    EXPECT_EQ(cell(4), "25.5円"); // opening does not recompute the rice cost
    // Column 0 is at least as designed and holds every caption whole in the
    // grid's font; column 1 gives up the difference.
    Grid* g = dlg->VSFlexGrid1;
    EXPECT_GE(g->colWidthTwips(0), 1500);
    EXPECT_EQ(g->columnWidth(0) + g->columnWidth(1), basSub::Px(1500) + basSub::Px(1455));
    const int textMargins = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
    for (int r = 1; r < 18; ++r)
        EXPECT_GE(g->columnWidth(0),
                  QFontMetrics(g->font()).horizontalAdvance(g->TextMatrix(r, 0)) + textMargins)
            << g->TextMatrix(r, 0).toStdString();
    EXPECT_GE(g->columnWidth(1),
              QFontMetrics(g->font()).horizontalAdvance(QStringLiteral("28,600.0円")) + textMargins);
    for (int r = 0; r < 18; ++r) {
        const bool editable = r == 3 || r == 5 || r == 8 || r == 15;
        EXPECT_EQ(dlg->VSFlexGrid1->cellEditable(r, 1), editable) << r;
        EXPECT_FALSE(dlg->VSFlexGrid1->cellEditable(r, 0));
        if (editable) {
            EXPECT_EQ(dlg->VSFlexGrid1->cellBackColor(r, 1), 0x00E0FFE0);
        }
    }
    dlg->show();
    QTest::qWait(20);
}

TEST_F(Genka, RiceBoxesRecomputeRiceCostAndRatios) {
    enterIn(dlg->txtGHFU, "2.30");
    EXPECT_EQ(dlg->txtGHFU->text(), "2.3");
    EXPECT_EQ(cell(4), "30.4円");
    EXPECT_EQ(cell(6), "67.3%");
    EXPECT_EQ(cell(9), "5.0%");
    EXPECT_EQ(cell(14), "72.3%");
    EXPECT_EQ(cell(11), "344.4円");
    EXPECT_EQ(cell(12), "361.7円");
    GenkaRec b;
    basFile::GetGenkaCol(*dlg->VSFlexGrid1, b, 1);
    EXPECT_EQ(b.KOME.toString(), "30.43");
    EXPECT_EQ(b.TGENKA.toString(), "0.673");

    // Serving weight 0: the rice cost keeps what the grid showed.
    enterIn(dlg->txtGHMO, "");
    EXPECT_EQ(dlg->txtGHMO->text(), "0g");
    EXPECT_EQ(cell(4), "30.4円");
    // No number, or a negative one: refused, the value before stays.
    enterIn(dlg->txtGHMO, "abc");
    EXPECT_EQ(dlg->txtGHMO->text(), "abc");
    EXPECT_EQ(dlg->KMWEI(), Money());
    enterIn(dlg->txtGHMO, "-200");
    EXPECT_EQ(cell(4), "30.4円");
    ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, "数値を入力してください。");
    EXPECT_EQ(MsgBox::shownBoxes()[1].text, "範囲を超えています。(0 ～ 922337203685477)");
    enterIn(dlg->txtGHMO, "200");
    enterIn(dlg->txtGHFU, "-2.3");
    EXPECT_EQ(cell(4), "30.4円");
    EXPECT_EQ(dlg->KMFUE(), Money::fromRaw(23000));
    enterIn(dlg->txtGHTK, "\\420");
    EXPECT_EQ(dlg->txtGHTK->text(), "\\420.00");
    EXPECT_EQ(cell(4), "36.5円") << "with the rate of 2.3 the refusal kept";
}

TEST_F(Genka, CellEditsRecomputeAndMoveOn) {
    dlg->CalcGHTK();
    userEdit(8, "30");
    EXPECT_EQ(cell(8), "30.0円");
    EXPECT_EQ(cell(6), "67.3%"); // the material ratio is not recomputed for row 8
    EXPECT_EQ(cell(9), "6.3%");
    EXPECT_EQ(cell(14), "73.6%"); // 0.673 + 0.063
    EXPECT_EQ(dlg->VSFlexGrid1->Row(), 15);
    userEdit(3, "300");
    EXPECT_EQ(cell(6), "71.5%");
    EXPECT_EQ(dlg->VSFlexGrid1->Row(), 5);

    // Set price 0: the ratios show "---" and the stored target ratio stays.
    userEdit(15, "0");
    EXPECT_EQ(cell(6), "---");
    EXPECT_EQ(cell(9), "---");
    EXPECT_EQ(cell(14), "71.5%");
    EXPECT_EQ(dlg->VSFlexGrid1->Row(), 16);
    GenkaRec b;
    basFile::GetGenkaCol(*dlg->VSFlexGrid1, b, 1);
    EXPECT_EQ(b.TGENKA.toString(), "0.715");
    EXPECT_EQ(b.URI, Money());
}

TEST_F(Genka, TypedEditsGoThroughTheCellEditor) {
    dlg->show();
    Grid* g = dlg->VSFlexGrid1;
    g->editItem(g->item(4, 1)); // rice cost: refused
    EXPECT_EQ(g->viewport()->findChildren<QLineEdit*>().size(), 0);
    g->setRowCol(5, 1);
    g->editItem(g->item(5, 1));
    QLineEdit* ed = g->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(ed, nullptr);
    ed->selectAll();
    QTest::keyClicks(ed, "12.5");
    QTest::keyClick(ed, Qt::Key_Return);
    QTest::qWait(20); // the delegate commits through a queued call
    EXPECT_EQ(cell(5), "12.5円");
    EXPECT_EQ(cell(6), "66.8%"); // (280 + 25.5 + 12.5) / (500 / 1.05)
    EXPECT_EQ(g->Row(), 8);
}

namespace {
// Real keys, one per character (a full-width one as the keyboard layer sends it).
void typeKeys(QWidget* w, const QString& text) {
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}
} // namespace

// A rice box reads its whole text (yen sign and "円" for the price, "g" for
// the weight, full-width digits and grouping commas) when Return or Tab
// leaves it; anything else, or a negative number, is refused with the reason,
// the focus back in the box and its value as before (it was read by its
// digits: "4２0x" as 420, "1 2" as 12).
TEST_F(Genka, RiceBoxesReadTheWholeTextOrRefuse) {
    const QString notNumber = QStringLiteral("数値を入力してください。");
    const QString range = QStringLiteral("範囲を超えています。(0 ～ 922337203685477)");
    enum class End { Return, Tab };
    struct {
        QLineEdit* frmGenka::*box;
        const char* typed;
        End end;
        const QString& refusal; // empty: taken
        const char* shown;      // the box afterwards
        Money (frmGenka::*value)() const;
        Money expected;
    } cases[] = {
        {&frmGenka::txtGHTK, "￥420", End::Return, QString(), "\\420.00", &frmGenka::KMTAN,
         Money::fromInt(420)},
        {&frmGenka::txtGHTK, "１，２００円", End::Tab, QString(), "\\1200.00", &frmGenka::KMTAN,
         Money::fromInt(1200)},
        {&frmGenka::txtGHTK, "4２0x", End::Return, notNumber, "4２0x", &frmGenka::KMTAN, Money::fromInt(350)},
        {&frmGenka::txtGHTK, "1 2", End::Tab, notNumber, "1 2", &frmGenka::KMTAN, Money::fromInt(350)},
        {&frmGenka::txtGHMO, "180g", End::Return, QString(), "180g", &frmGenka::KMWEI, Money::fromInt(180)},
        {&frmGenka::txtGHMO, "１８０ｇ", End::Tab, QString(), "180g", &frmGenka::KMWEI, Money::fromInt(180)},
        {&frmGenka::txtGHMO, "18o", End::Return, notNumber, "18o", &frmGenka::KMWEI, Money::fromInt(200)},
        {&frmGenka::txtGHMO, "-200", End::Tab, range, "-200", &frmGenka::KMWEI, Money::fromInt(200)},
        {&frmGenka::txtGHFU, "2.5", End::Return, QString(), "2.5", &frmGenka::KMFUE, Money::fromRaw(25000)},
        {&frmGenka::txtGHFU, "2.5倍", End::Tab, notNumber, "2.5倍", &frmGenka::KMFUE, Money::fromRaw(23000)},
        {&frmGenka::txtGHFU, "1,0", End::Return, notNumber, "1,0", &frmGenka::KMFUE, Money::fromRaw(23000)},
    };
    dlg->show();
    QApplication::setActiveWindow(dlg);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dlg->setKMFUE(rec.KMFUE);
        dlg->setKMTAN(rec.KMTAN);
        dlg->setKMWEI(rec.KMWEI);
        MsgBox::clearShown();
        QLineEdit* box = dlg->*c.box;
        box->setFocus();
        box->selectAll();
        typeKeys(box, QString::fromUtf8(c.typed));
        if (c.end == End::Return) {
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            QTest::keyClick(box, Qt::Key_Tab);
            QCoreApplication::processEvents(); // a refusal waits for the focus change to end
        }
        EXPECT_EQ(box->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ((dlg->*c.value)(), c.expected);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
        } else {
            ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
            EXPECT_EQ(MsgBox::shownBoxes()[0].text, c.refusal);
            EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("設定エラー"));
            EXPECT_EQ(QApplication::focusWidget(), box);
        }
    }
}

// 登録 with a text a rice box refuses hands nothing back: the box says why.
TEST_F(Genka, RegisterRefusesWhatARiceBoxCannotRead) {
    dlg->show();
    QApplication::setActiveWindow(dlg);
    dlg->txtGHMO->setFocus();
    dlg->txtGHMO->selectAll();
    typeKeys(dlg->txtGHMO, QStringLiteral("2OO"));
    QTest::mouseClick(dlg->cmdOk, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->Tag, "0");
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1) << "one message, not one per way of asking";
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("数値を入力してください。"));
    EXPECT_EQ(QApplication::focusWidget(), dlg->txtGHMO);
    EXPECT_EQ(dlg->KMWEI(), Money::fromInt(200));
}

// A cost typed into the grid is read whole; anything else, or a negative
// amount, is refused and the cell goes on editing with what was typed ("1e3"
// was read as 13 by its digits, "12x" as 12).
TEST_F(Genka, CostCellsReadTheWholeTextOrRefuse) {
    const QString notNumber = QStringLiteral("数値を入力してください。");
    const QString range = QStringLiteral("範囲を超えています。(0 ～ 922337203685477)");
    struct {
        int row;
        const char* typed;
        const QString& refusal; // empty: taken
        const char* shown;      // the cell once taken
        Money GenkaRec::*field;
        Money expected;
    } cases[] = {
        {3, "１，５００円", QString(), "1,500.0円", &GenkaRec::FUKU, Money::fromInt(1500)},
        {5, "12x", notNumber, "", &GenkaRec::AGI, Money::fromInt(10)},
        {8, "-5", range, "", &GenkaRec::SHEET, Money::fromInt(24)},
        {15, "\\600", QString(), "600.0円", &GenkaRec::URI, Money::fromInt(600)},
        {3, "1e3", QString(), "1,000.0円", &GenkaRec::FUKU, Money::fromInt(1000)},
        {5, "12.25", QString(), "12.3円", &GenkaRec::AGI, Money::fromRaw(122500)},
    };
    dlg->show();
    QApplication::setActiveWindow(dlg);
    Grid* g = dlg->VSFlexGrid1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        MsgBox::clearShown();
        g->setRowCol(c.row, 1);
        g->editItem(g->item(c.row, 1));
        QLineEdit* ed = g->cellEditor();
        ASSERT_NE(ed, nullptr);
        ed->selectAll();
        typeKeys(ed, QString::fromUtf8(c.typed));
        QTest::keyClick(ed, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits through a queued call
        GenkaRec b;
        basFile::GetGenkaCol(*g, b, 1);
        EXPECT_EQ(b.*c.field, c.expected);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
            EXPECT_EQ(cell(c.row), QString::fromUtf8(c.shown));
        } else {
            ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
            EXPECT_EQ(MsgBox::shownBoxes()[0].text, c.refusal);
            ASSERT_NE(g->cellEditor(), nullptr) << "still editing";
            EXPECT_EQ(g->cellEditor()->text(), QString::fromUtf8(c.typed));
            QTest::keyClick(g->cellEditor(), Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
    }
}

TEST_F(Genka, RegisterHandsBackExactValuesCancelAndCloseBoxDoNot) {
    rec.FUKU = Money::fromRaw(2802500);
    basFile::SetGenkaCol(*dlg->VSFlexGrid1, rec, 1, 1);
    QTimer::singleShot(0, dlg, [this] { dlg->cmdOk->click(); });
    dlg->exec();
    ASSERT_EQ(dlg->Tag, "1");
    GenkaRec back = rec;
    basFile::GetGenkaCol(*dlg->VSFlexGrid1, back, 1);
    back.KMFUE = dlg->KMFUE();
    back.KMTAN = dlg->KMTAN();
    back.KMWEI = dlg->KMWEI();
    EXPECT_EQ(back.FUKU, rec.FUKU);     // not cut to the one decimal shown
    EXPECT_EQ(back.TGENKA, rec.TGENKA); // not replaced by the shown ratio
    EXPECT_EQ(back.YoukiRate, Money::fromRaw(500));
    EXPECT_EQ(back.KMFUE, rec.KMFUE);
    EXPECT_EQ(back.KMTAN, rec.KMTAN);
    EXPECT_EQ(back.KMWEI, rec.KMWEI);
    EXPECT_EQ(back.TEKAZU, 4);
    EXPECT_EQ(back.OKAZU, 350);

    QTimer::singleShot(0, dlg, [this] { dlg->cmdCancel->click(); });
    dlg->exec();
    EXPECT_EQ(dlg->Tag, "0");
    dlg->Tag = "1";
    QTimer::singleShot(0, dlg, [this] { dlg->close(); });
    dlg->exec();
    EXPECT_EQ(dlg->Tag, "0");
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->testAttribute(Qt::WA_DeleteOnClose));
}

TEST_F(Genka, UntouchedRiceBoxesKeepTheirExactValues) {
    // Values the display formats round: 2.25 shows 2.3, 199.5 shows 200g,
    // 350.125 shows \350.13.
    dlg->setKMFUE(Money::fromRaw(22500));
    dlg->setKMWEI(Money::fromRaw(1995000));
    dlg->setKMTAN(Money::fromRaw(3501250));
    EXPECT_EQ(dlg->txtGHFU->text(), "2.3");
    EXPECT_EQ(dlg->txtGHMO->text(), "200g");
    EXPECT_EQ(dlg->txtGHTK->text(), "\\350.13");
    // Enter in an unchanged box validates it without losing the value.
    enterIn(dlg->txtGHMO, dlg->txtGHMO->text());
    QTimer::singleShot(0, dlg, [this] { dlg->cmdOk->click(); });
    dlg->exec();
    EXPECT_EQ(dlg->KMFUE(), Money::fromRaw(22500));
    EXPECT_EQ(dlg->KMWEI(), Money::fromRaw(1995000));
    EXPECT_EQ(dlg->KMTAN(), Money::fromRaw(3501250));
    // An edited box gives what it shows.
    enterIn(dlg->txtGHFU, "2.25");
    EXPECT_EQ(dlg->txtGHFU->text(), "2.3");
    EXPECT_EQ(dlg->KMFUE(), Money::fromRaw(23000));
}

TEST_F(Genka, ATaxRateOfMinus100PercentKeepsTheStoredTarget) {
    for (double rate : {-1.0, -1.5}) {
        gZeiRate = rate;
        enterIn(dlg->txtGHFU, "2.3");
        EXPECT_EQ(cell(6), "---") << rate;
        EXPECT_EQ(cell(9), "---");
        EXPECT_EQ(cell(14), "35.2%") << "the stored target alone";
        userEdit(3, "300");
        GenkaRec b;
        basFile::GetGenkaCol(*dlg->VSFlexGrid1, b, 1);
        EXPECT_EQ(b.TGENKA, rec.TGENKA) << "not overwritten with 0";
    }
}

TEST_F(Genka, PlacementIsKeptUnderItsKey) {
    dlg->show();
    dlg->move(40, 60);
    QTest::qWait(10);
    const QRect was = dlg->geometry();
    delete dlg;
    dlg = new frmGenka;
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    EXPECT_EQ(dlg->geometry(), was);
}

} // namespace
