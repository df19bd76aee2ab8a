// The dish editor with real-size data: the columns' alignment, long names
// at their start, five figures in the adjustment boxes.
#include "DishDocWorld.h"
#include "masters/frmDishora.h"
#include "ui/common/BoxText.h"
#include "ui/common/Grid.h"
#include "ui/common/MsgBox.h"
#include "ui/common/WindowLinks.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

namespace {

const QString kLong = QStringLiteral("国産豚肩ロース薄切り（生姜焼用）冷凍真空パック業務用一キロ袋"); // 30

// The room a text has in a box: inside its frame and its text margins, less
// the box's own two-pixel margin each side.
int textRoom(const QLineEdit* box) {
    QStyleOptionFrame opt;
    opt.initFrom(box);
    opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    const QRect r = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box);
    const QMargins m = box->textMargins();
    return r.width() - m.left() - m.right() - 2 * 2;
}

} // namespace

TEST(frmDishoraLayout, ColumnsAlignNamesAndFiguresAsTheyRead) {
    DishDocWorld W;
    WindowLinks::links() = {};
    MsgBox::startScript();
    const int meat = W.zai(kLong, W.cls, 0, W.gUnit, 1000, 1);
    // 1,558 g a person of a 1000-yen-a-kilo ingredient: 単価 1,558.00.
    const int id = W.dish(QStringLiteral("焼肉"), W.clsA1, 4, {{meat, 1558, 1}, {W.zSalt, 2, 1}});
    frmDishora w;
    w.setCurCode(id);
    w.SetMode(1, 0);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    Grid* g = w.VSFlexGrid1;
    ASSERT_EQ(g->TextMatrix(1, 5), QStringLiteral("1,558.00"));
    const Qt::Alignment L = Qt::AlignLeft | Qt::AlignVCenter, R = Qt::AlignRight | Qt::AlignVCenter;
    const struct {
        int col;
        Qt::Alignment a;
    } cases[] = {
        {0, L}, // name (general, a text)
        {1, R}, // quantity
        {3, R}, // quantity to prepare
        {5, R}, // 単価 (general, a number)
        {6, R}, // unit
        {7, L}, // 価格 "100円": left, whatever it holds
        {8, L}, // 規格, a text
        {9, L}, // maker
    };
    for (const auto& k : cases)
        for (int r = 1; r < g->Rows(); ++r)
            EXPECT_EQ(g->shownAlignment(r, k.col), k.a)
                << r << "," << k.col << " " << g->TextMatrix(r, k.col).toStdString();
    EXPECT_EQ(g->TextMatrix(1, 0), kLong + QStringLiteral("P"));

    // The adjustment's weight and price keep their margin with five figures.
    for (QLineEdit* box : {w.txtMW, w.txtMM}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("10000"));
        EXPECT_EQ(box->text(), QStringLiteral("10000"));
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()) + 2 * 3, textRoom(box));
    }

    // Names filled by the load open at their start.
    for (QLineEdit* box : {w.txtName, w.txtPname})
        EXPECT_EQ(box->cursorPosition(), 0) << box->objectName().toStdString();
}
