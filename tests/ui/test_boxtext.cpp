// Long names in closed combo boxes and text boxes filled by the program;
// general alignment and captions giving way in the grid.
#include "ui/common/BoxText.h"
#include "ui/common/ButtonArt.h"
#include "ui/common/CodeCombos.h"
#include "ui/common/Grid.h"
#include "ui/common/WindowSetup.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using basSub::NewCtl;

const QString kLong = QStringLiteral("日替わり幕の内弁当（豚肉と季節野菜の味噌炒め添え）特製三種盛"); // 30
const QString kShort = QStringLiteral("日替弁当");

// The closed box, as painted.
QImage painted(QComboBox* c) {
    return c->grab().toImage();
}

TEST(BoxText, ClosedComboEndsALongNameWithEllipsisAndTipsItWhole) {
    ASSERT_EQ(kLong.size(), 30);
    QDialog w;
    basSub::SetupDialog(&w, QStringLiteral("w"), QStringLiteral("w"), QSize(400, 200));
    auto* c = NewCtl<QComboBox>(&w, "c", QRect(10, 10, 217, 23));
    auto* drop = NewCtl<xDrop>(&w, "drop", QRect(10, 40, 153, 25));
    // What the long name would look like cut to "…" by hand, in a box of
    // the same kind: the closed box must paint exactly that.
    auto* ref = NewCtl<QComboBox>(&w, "ref", QRect(10, 70, 217, 23));
    auto* sink = NewCtl<QLineEdit>(&w, "sink", QRect(10, 100, 100, 22));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    struct Case {
        QString name;
        bool cut;
    } cases[] = {{kShort, false}, {kLong, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name.toStdString());
        c->clear();
        c->addItems({QStringLiteral("他"), k.name});
        // The user picks the name in the list.
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Down);
        ASSERT_EQ(c->currentText(), k.name);
        const QString shown = basSub::ComboShownText(c);
        EXPECT_EQ(shown.endsWith(QChar(0x2026)), k.cut) << shown.toStdString();
        EXPECT_EQ(shown == k.name, !k.cut);
        EXPECT_EQ(c->toolTip(), k.cut ? k.name : QString());
        if (!k.cut) continue;
        EXPECT_LT(c->fontMetrics().horizontalAdvance(shown), c->width() - 16) << "room for the arrow";
        ref->clear();
        ref->addItem(shown);
        sink->setFocus();
        EXPECT_EQ(painted(c), painted(ref)) << "the closed box paints the name cut with …";
    }

    // Widened so that the name fits: the tooltip goes.
    c->resize(700, 23);
    EXPECT_EQ(basSub::ComboShownText(c), kLong);
    EXPECT_EQ(c->toolTip(), QString());
    // A tooltip of the program's own stays.
    c->resize(217, 23);
    c->setToolTip(QStringLiteral("種別"));
    c->setCurrentIndex(0);
    c->setCurrentIndex(1);
    EXPECT_EQ(c->toolTip(), QStringLiteral("種別"));

    // The coloured drop-down list of the same kind.
    drop->AddItem(kLong, 1, 0x00FFC0C0);
    drop->setListIndex(0);
    EXPECT_TRUE(basSub::ComboShownText(drop).endsWith(QChar(0x2026)));
    EXPECT_EQ(drop->toolTip(), kLong);
}

TEST(BoxText, TextBoxFilledByTheProgramShowsItsStart) {
    QDialog w;
    basSub::SetupDialog(&w, QStringLiteral("w"), QStringLiteral("w"), QSize(400, 200));
    auto* box = NewCtl<QLineEdit>(&w, "box", QRect(10, 10, 120, 22));
    auto* other = NewCtl<QLineEdit>(&w, "other", QRect(10, 40, 120, 22));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    other->setFocus();

    // Filled by the program, once and with the same text again.
    for (int round = 0; round < 2; ++round) {
        box->setText(kLong);
        box->repaint();
        EXPECT_EQ(box->cursorPosition(), 0) << round;
    }
    // The beginning is what shows: the box looks as it does with the text's
    // first characters only.
    auto* ref = NewCtl<QLineEdit>(&w, "ref", QRect(10, 70, 120, 22));
    ref->setText(kLong.left(8));
    const QImage a = box->grab().toImage(), b = ref->grab().toImage();
    const QRect left(0, 0, 60, a.height());
    EXPECT_EQ(a.copy(left), b.copy(left));

    // Typed by the user: the cursor follows the typing.
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, QStringLiteral("10000"));
    EXPECT_EQ(box->text(), QStringLiteral("10000"));
    EXPECT_EQ(box->cursorPosition(), 5);
    // Typed into a box that does not have the focus (no window focus):
    // still the user's typing, not a fill.
    other->setFocus();
    QTest::keyClicks(box, QStringLiteral("12"));
    EXPECT_EQ(box->text(), QStringLiteral("1000012"));
    // Filled while the user is in the box: left where the program put it.
    box->setFocus();
    box->setText(kLong);
    EXPECT_EQ(box->cursorPosition(), kLong.size());
}

TEST(GridAlign, GeneralPutsNumbersRightAndTextsLeft) {
    Grid g;
    g.setCols(2);
    g.setRows(2);
    g.setFixedRows(1);
    g.setColAlignment(0, Grid::kAlignGeneral, 1);
    g.setColAlignment(1, Qt::AlignLeft | Qt::AlignVCenter, 1);
    const struct {
        const char* text;
        bool number;
    } cases[] = {
        {"1,558", true},   {"1,558.00", true}, {"12", true},      {"-12.5", true},  {"0.05", true},
        {"1234567", true}, {"豚肉", false},    {"5%", false},     {"100円", false}, {"", false},
        {"12a", false},    {"1,55", false},    {"1,5580", false}, {"1.2.3", false}, {"25g", false},
    };
    for (const auto& k : cases) {
        const QString t = QString::fromUtf8(k.text);
        SCOPED_TRACE(k.text);
        g.setTextMatrix(1, 0, t);
        g.setTextMatrix(1, 1, t);
        EXPECT_EQ(Grid::IsNumberText(t), k.number);
        EXPECT_EQ(g.shownAlignment(1, 0), (k.number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        // A left-aligned column stays left whatever it holds.
        EXPECT_EQ(g.shownAlignment(1, 1), Qt::AlignLeft | Qt::AlignVCenter);
    }
}

// A strip that keeps its width: when the figures need more than is left
// beside the captions, the captions shrink, the figures stay whole.
TEST(GridKeepWidth, CaptionsGiveWayToFigures) {
    QDialog w;
    basSub::SetupDialog(&w, QStringLiteral("w"), QStringLiteral("w"), QSize(400, 300));
    auto* g = NewCtl<Grid>(&w, "g", QRect(4, 4, 341, 237));
    QFont f = g->font();
    f.setPointSizeF(9);
    g->setFont(f);
    g->setCols(4);
    g->setRows(4);
    g->setFixedRows(1);
    g->setFixedCols(1);
    g->setKeepWidth(true);
    for (int c = 0; c < 4; ++c)
        g->setColWidthTwips(c, c == 0 ? 1305 : 1260);
    g->setTextMatrix(1, 0, QStringLiteral("目標容器・包装費"));
    g->setTextMatrix(2, 0, QStringLiteral("食数"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const struct {
        const char* figure;
        bool captionsShrink;
    } cases[] = {{"289.5円", false}, {"21,600.0円", false}, {"348,900.0円", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.figure);
        for (int c = 1; c < 4; ++c)
            g->setTextMatrix(1, c, QString::fromUtf8(k.figure));
        g->fitColumns();
        QApplication::processEvents();
        int sum = 0;
        for (int c = 0; c < 4; ++c)
            sum += g->columnWidth(c);
        EXPECT_LE(sum, g->viewport()->width());
        EXPECT_FALSE(g->horizontalScrollBar()->isVisible());
        for (int c = 1; c < 4; ++c)
            EXPECT_GE(g->columnWidth(c), g->textWidthNeeded(c)) << c;
        const QFont cap = g->shownFont(1, 0);
        EXPECT_EQ(cap.pointSizeF() < f.pointSizeF(), k.captionsShrink) << cap.pointSizeF();
        EXPECT_LE(QFontMetrics(cap).horizontalAdvance(g->TextMatrix(1, 0)), g->columnWidth(0));
        EXPECT_EQ(g->shownFont(2, 0).pointSizeF(), f.pointSizeF()) << "a short caption keeps its type";
    }
}

// A picture button too narrow for its caption takes a smaller picture, then
// a smaller type; given the room back, it gets its design sizes back.
TEST(ButtonFace, CaptionAndPictureFitTheFace) {
    QDialog w;
    basSub::SetupDialog(&w, QStringLiteral("w"), QStringLiteral("w"), QSize(400, 200));
    auto* b = basSub::NewButton(&w, "b", QStringLiteral("2週間分の献立を見る"), QRect(10, 10, 400, 29));
    b->setIcon(ButtonArt::icon(ButtonArt::Pic::Week));
    b->setIconSize(QSize(22, 22));
    const qreal design = b->font().pointSizeF();
    ButtonArt::FitFace(b);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const struct {
        int width;
        bool smallerIcon, smallerType;
    } cases[] = {{400, false, false}, {161, true, true}, {300, false, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.width);
        b->resize(k.width, 29);
        EXPECT_LE(b->sizeHint().width(), b->width());
        EXPECT_EQ(b->iconSize().width() < 22, k.smallerIcon);
        EXPECT_EQ(b->font().pointSizeF() < design, k.smallerType);
    }
    // A new screen font family: fitted again from the design size.
    b->resize(161, 29);
    QFont f = b->font();
    f.setFamily(QStringLiteral("IPAGothic"));
    b->setFont(f);
    EXPECT_LE(b->sizeHint().width(), b->width());
}

} // namespace
