// The reference cost dialog: what it shows for a kind's record, its edit
// refusals, its recomputation and what the opener reads back.
#include "../calc/QtPrint.h"
#include "data/Globals.h"
#include "support/TestEnv.h"
#include "ui/common/CostGrid.h"
#include "ui/common/Grid.h"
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
    enterIn(dlg->txtGHMO, "abc");
    EXPECT_EQ(dlg->txtGHMO->text(), "0g");
    enterIn(dlg->txtGHMO, "-200");
    EXPECT_EQ(cell(4), "30.4円") << "a negative weight divides nothing either";
    enterIn(dlg->txtGHMO, "200");
    enterIn(dlg->txtGHFU, "-2.3");
    EXPECT_EQ(cell(4), "30.4円");
    enterIn(dlg->txtGHTK, "\\420");
    EXPECT_EQ(dlg->txtGHTK->text(), "\\420.00");
    EXPECT_EQ(cell(4), "30.4円");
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
