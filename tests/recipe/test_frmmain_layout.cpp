// The recipe editor at its default size with real-size data: the cost table
// shows every figure whole, a long kind name ends with "…" in the closed
// box, the name box opens at the name's start.
#include "FrmMainWorld.h"
#include "ui/common/BoxText.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>

namespace {

struct FrmMainLayout : ::testing::Test, FrmMainWorld {};

// 30 characters, as the longest names of the masters run.
const QString kLongKind = QStringLiteral("日替わり幕の内弁当（豚肉と季節野菜の味噌炒め添え）特製三種盛");
const QString kLongName = QStringLiteral("日替弁当（豚肉と野菜の味噌炒め）と季節の小鉢三種盛り合わせ日");

void typeCount(QLineEdit* box, const QString& n) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, n);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

TEST_F(FrmMainLayout, CostTableShowsEveryFigureWholeAtTheDefaultSize) {
    // A kind with targets of real size.
    const int big = static_cast<int>(DbRow("RKIND")
                                         .set("DTV", kLongKind)
                                         .set("ODR", 1)
                                         .set("URI", Money::fromInt(1600))
                                         .set("FUKU", Money::fromInt(1250))
                                         .insert());
    auto w = newRecipe(big);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_EQ(w->size(), QSize(1016, 713));
    Grid* c = w->VSFlexGrid2;
    // Servings made and sold: one, a day's 110 and a large order's 1500.
    for (const QString& n : {QStringLiteral("1"), QStringLiteral("110"), QStringLiteral("1500")}) {
        SCOPED_TRACE(n.toStdString());
        typeCount(w->txtQT, n);
        typeCount(w->txtQT2, n);
        ASSERT_TRUE(c->TextMatrix(1, 3).startsWith(n));
        c->fitColumns();
        QApplication::processEvents();
        EXPECT_FALSE(c->horizontalScrollBar()->isVisible());
        int sum = 0;
        for (int k = 0; k < c->Cols(); ++k)
            sum += c->columnWidth(k);
        EXPECT_LE(sum, c->viewport()->width());
        for (int k = 1; k < c->Cols(); ++k)
            EXPECT_GE(c->columnWidth(k), c->textWidthNeeded(k)) << k;
        // Every figure's text fits its column; the captions fit theirs in
        // the type they are drawn in.
        for (int r = 0; r < c->Rows(); ++r)
            for (int k = 0; k < c->Cols(); ++k) {
                const QString t = c->TextMatrix(r, k);
                EXPECT_LT(QFontMetrics(c->shownFont(r, k)).horizontalAdvance(t), c->columnWidth(k))
                    << r << "," << k << " " << t.toStdString();
            }
    }
    EXPECT_EQ(c->TextMatrix(3, 1), QStringLiteral("1,875,000.0円"));
}

TEST_F(FrmMainLayout, LongKindNameAndRecipeNameShowTheirStart) {
    const int big = static_cast<int>(DbRow("RKIND").set("DTV", kLongKind).set("ODR", 1).insert());
    DbRow("KOTEI").set("RTYPE", big).set("KID", dishA).set("ODR", 0).insert();
    int id = 0;
    {
        auto w = newRecipe(big);
        w->txtName->clear();
        imeCommit(w->txtName, kLongName);
        w->cmdReg->click();
        id = w->CurCode();
        ASSERT_GT(id, 0);
    }
    frmMain w;
    w.setCurCode(id);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.txtName->text(), kLongName);
    EXPECT_EQ(w.txtName->cursorPosition(), 0);
    EXPECT_EQ(w.comboRecipe->currentText(), kLongKind);
    const QString shown = basSub::ComboShownText(w.comboRecipe);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(kLongKind.startsWith(shown.chopped(1)));
    EXPECT_EQ(w.comboRecipe->toolTip(), kLongKind);
}
