// Window placement in the per-user settings, the screen font, label fitting,
// the gradient corner and the small control helpers.
#include "data/Globals.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every placement test uses this one key, and the fixture deletes it before and after each test,
// so stored values never carry over.
const QString kKey = QStringLiteral("TESTWIN");

struct Placement : ::testing::Test {
    void SetUp() override { basSub::DelWinPos(kKey); }
    void TearDown() override { basSub::DelWinPos(kKey); }
    // Writes the raw string under WINPOS, so tests can feed values that SaveWinPos would never
    // produce.
    static void store(const QString& v) { basSub::SaveSetting(QStringLiteral("WINPOS"), kKey, v); }
    static QString stored() { return basSub::GetSetting(QStringLiteral("WINPOS"), kKey); }
};

} // namespace

// Stored as state, left, top, width and height at 15 twips per pixel: 157 gives 2355, 80 gives
// 1200, 806 gives 12090 and 594 gives 8910, after a leading state 0.
TEST_F(Placement, RoundTripInTwips) {
    QWidget w;
    w.setGeometry(100, 120, 400, 300);
    basSub::LoadWinPos(kKey, &w); // nothing stored: designed placement stays
    EXPECT_EQ(w.geometry(), QRect(100, 120, 400, 300));

    w.move(157, 80);
    w.resize(806, 594);
    basSub::SaveWinPos(kKey, &w);
    EXPECT_EQ(stored(), QStringLiteral("0,2355,1200,12090,8910"));

    QWidget again;
    again.setGeometry(10, 10, 200, 100);
    basSub::LoadWinPos(kKey, &again);
    EXPECT_EQ(again.pos(), QPoint(157, 80));
    EXPECT_EQ(again.size(), QSize(806, 594));

    // The value is kept as written, also across a fresh settings object.
    QSettings other(QSettings::IniFormat, QSettings::UserScope, "VEXO", "Dishora");
    EXPECT_EQ(other.value("WINPOS/" + kKey).toString(), QStringLiteral("0,2355,1200,12090,8910"));
}

// Only state 0 with five numeric fields moves the window. A minimized state, too few fields, a
// non-numeric state or a non-numeric measure each leave the designed geometry.
TEST_F(Placement, StatesAndMalformedValues) {
    struct Case {
        QString value;
        bool moved;
    } cases[] = {
        {"1,1500,1500,6000,6000", false}, // closed while minimized
        {"0,1500,1500", false},           // too few fields on a sizable window
        {"x,1500,1500,6000,6000", false}, // hand-edited state
        {"0,1500,abc,6000,6000", false},  // a measure that is no number
        {"0,1500,1500,6000,6000", true},
    };
    for (const auto& c : cases) {
        store(c.value);
        QWidget w;
        w.setGeometry(10, 20, 200, 100);
        basSub::LoadWinPos(kKey, &w);
        EXPECT_EQ(w.geometry() != QRect(10, 20, 200, 100), c.moved) << c.value.toStdString();
        EXPECT_FALSE(w.isMaximized());
    }

    // State 2 maximizes the window whatever the measures, even negative ones.
    store("2,-60,-60,20000,15000");
    QWidget max;
    max.setGeometry(10, 20, 200, 100);
    basSub::LoadWinPos(kKey, &max);
    EXPECT_TRUE(max.windowState().testFlag(Qt::WindowMaximized));

    // A window closed while maximized stores state 2; a missing key deletes quietly.
    max.show();
    basSub::SaveWinPos(kKey, &max);
    EXPECT_TRUE(stored().startsWith("2,"));
    basSub::DelWinPos(kKey);
    basSub::DelWinPos(kKey);
    EXPECT_EQ(stored(), QString());
}

TEST_F(Placement, ShownWindowReopensExactlyWhereItWasClosed) {
    // The offscreen windows have a frame, as real ones do: the placement is
    // the client area's, whatever the frame, also when saved after a hide.
    for (bool fixed : {false, true})
        for (bool hiddenFirst : {false, true}) {
            QRect shown;
            {
                QDialog d;
                if (fixed) d.setFixedSize(300, 200);
                else d.resize(420, 260);
                d.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
                d.move(211, 143);
                QApplication::processEvents();
                shown = d.geometry();
                // Guards the test's meaning: without a frame, client and frame positions could not
                // be told apart.
                ASSERT_NE(d.frameGeometry().topLeft(), shown.topLeft()) << "no frame to tell apart";
                if (hiddenFirst) d.hide();
                basSub::SaveWinPos(kKey, &d);
            }
            // Three reopen-and-save rounds land on the same client rectangle, so frame offsets
            // never accumulate from one round to the next.
            for (int reopen = 0; reopen < 3; ++reopen) {
                QDialog again;
                if (fixed) again.setFixedSize(300, 200);
                basSub::LoadWinPos(kKey, &again);
                again.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
                QApplication::processEvents();
                EXPECT_EQ(again.geometry(), shown) << fixed << hiddenFirst << reopen;
                basSub::SaveWinPos(kKey, &again);
            }
        }
}

// 1500 and 3000 twips give the position (100, 200). The stored 600-pixel size is ignored because
// the dialog's size is fixed.
TEST_F(Placement, FixedDialogKeepsItsSize) {
    store("0,1500,3000,9000,9000");
    QDialog d;
    d.setFixedSize(300, 200);
    d.move(5, 5);
    basSub::LoadWinPos(kKey, &d);
    EXPECT_EQ(d.pos(), QPoint(100, 200));
    EXPECT_EQ(d.size(), QSize(300, 200));
}

TEST(FormHelpers, SetFontChangesFamilyOnlyAndSkipsGrids) {
    // gFontName is global, so the previous name is saved and put back at the end for later tests.
    const QString saved = gFontName;
    gFontName = QStringLiteral("IPAGothic");
    QWidget w;
    QFont design(QStringLiteral("IPAMincho"));
    design.setPointSizeF(9);
    w.setFont(design);
    auto* box = new QGroupBox(&w);
    auto* label = new QLabel(QStringLiteral("名前"), box);
    QFont big = label->font();
    big.setPointSize(20);
    big.setBold(true);
    label->setFont(big);
    auto* button = new QPushButton(QStringLiteral("閉じる"), &w);
    auto* grid = new QTableWidget(2, 2, box);
    auto* child = new QDialog(&w); // another window, not a control of this one

    // Only the family changes on each control, keeping size and bold. The table and its viewport,
    // the window's own font and a child dialog all keep their fonts.
    basSub::SetFont(&w);
    EXPECT_EQ(label->font().family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(label->font().pointSize(), 20);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(button->font().family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(box->font().family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(grid->font().family(), QStringLiteral("IPAMincho"));
    EXPECT_EQ(grid->viewport()->font().family(), QStringLiteral("IPAMincho"));
    EXPECT_EQ(w.font().family(), QStringLiteral("IPAMincho")); // the window's own font stays
    EXPECT_NE(child->font().family(), QStringLiteral("IPAGothic"));
    gFontName = saved;
}

// A label that fits, or one whose text is blank, keeps its size. A label that is too wide shrinks
// until its text is narrower than the label. A zero-width label still ends at a positive size.
TEST(FormHelpers, FitLabelFont) {
    QLabel fits(QStringLiteral("短い"));
    QFont f = fits.font();
    f.setPointSize(14);
    fits.setFont(f);
    fits.resize(400, 30);
    basSub::FitLabelFont(&fits);
    EXPECT_EQ(fits.font().pointSizeF(), 14);

    QLabel blank(QStringLiteral("   "));
    blank.setFont(f);
    blank.resize(1, 30);
    basSub::FitLabelFont(&blank);
    EXPECT_EQ(blank.font().pointSizeF(), 14);

    QLabel tooWide(QStringLiteral("とても長い献立の名前が入ります"));
    tooWide.setFont(f);
    tooWide.resize(80, 30);
    basSub::FitLabelFont(&tooWide);
    EXPECT_LT(tooWide.font().pointSizeF(), 14);
    EXPECT_LT(QFontMetricsF(tooWide.font()).horizontalAdvance(tooWide.text()), 80);

    // A label too narrow for any size stops at a small size instead of looping.
    QLabel zero(QStringLiteral("献立"));
    zero.setFont(f);
    zero.resize(0, 30);
    basSub::FitLabelFont(&zero);
    EXPECT_GT(zero.font().pointSizeF(), 0);
}

TEST(FormHelpers, PaintGradColours) {
    QWidget w;
    w.resize(300, 300);
    // The image matches the widget's 300×300, so pixel positions line up with the widget's
    // lower-right corner.
    QImage img(300, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        basSub::PaintGrad(&w, p);
    }
    EXPECT_EQ(img.pixelColor(299, 299), QColor(241, 188, 189)); // the corner
    EXPECT_EQ(img.pixelColor(200, 200), QColor(255, 238, 239)); // line 200: red 241 + 50 capped
    EXPECT_EQ(img.pixelColor(44, 299), QColor(255, 252, 253));  // line 257, the long side
    EXPECT_EQ(img.pixelColor(10, 299), QColor(Qt::white));      // outside the triangle
}

TEST(FormHelpers, ComboOptionAndCheckHelpers) {
    QComboBox c;
    c.addItem("a", 10);
    c.addItem("b", 20);
    c.addItem("b2", 20);
    c.setCurrentIndex(-1);
    // With nothing selected, GetComboData falls back to the first item's data.
    EXPECT_EQ(basSub::GetComboData(&c), 10); // nothing selected: the first item
    // With two items holding 20, the first match, index 1, is selected.
    basSub::SetComboByData(&c, 20);
    EXPECT_EQ(c.currentIndex(), 1);
    basSub::SetComboByData(&c, 99); // no such item: selection stays
    EXPECT_EQ(c.currentIndex(), 1);
    EXPECT_EQ(basSub::GetComboData(&c), 20);

    QWidget box;
    QVector<QRadioButton*> opts{new QRadioButton(&box), new QRadioButton(&box), new QRadioButton(&box)};
    EXPECT_EQ(basSub::GetOptIndex(opts), -1);
    // SetOptIndex ignores an index past the last button, keeping the earlier choice. SetOpt on one
    // button clears its siblings.
    basSub::SetOptIndex(opts, 2);
    EXPECT_EQ(basSub::GetOptIndex(opts), 2);
    basSub::SetOptIndex(opts, 7);
    EXPECT_EQ(basSub::GetOptIndex(opts), 2);
    basSub::SetOpt(opts[0]);
    EXPECT_EQ(basSub::GetOptIndex(opts), 0);
    EXPECT_FALSE(opts[2]->isChecked());

    QCheckBox chk;
    chk.setTristate(true);
    const std::pair<Qt::CheckState, Qt::CheckState> toggles[] = {
        {Qt::Checked, Qt::Unchecked}, {Qt::Unchecked, Qt::Checked}, {Qt::PartiallyChecked, Qt::Checked}};
    // ToggleCheck sends Checked to Unchecked and both other states to Checked, so a partial check
    // becomes Checked.
    for (auto [from, to] : toggles) {
        chk.setCheckState(from);
        basSub::ToggleCheck(&chk);
        EXPECT_EQ(chk.checkState(), to);
    }
}
