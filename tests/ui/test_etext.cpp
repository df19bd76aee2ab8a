// Edit texts: canonical texts per mode, range checks, the Enter key, leaving
// the box, and the modified flag.
#include "ui/common/MsgBox.h"
#include "ui/common/clsEtext.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Wraps a whole-unit bound in Money, so the tables below can give their ranges as plain integers.
Money M(int64_t whole) {
    return Money::fromInt(whole);
}

// SetUp starts the MsgBox script and TearDown stops it, so shownBoxes lists only the boxes raised
// during one test.
struct EtextBox : ::testing::Test {
    void SetUp() override { MsgBox::startScript(); }
    void TearDown() override { MsgBox::stopScript(); }
    // Counts the recorded boxes and checks each one as a range refusal: warning icon, the
    // setting-error title, OK alone, and text that starts with the out-of-range phrase. A
    // no-number refusal would fail these checks.
    static int refusals() {
        int n = 0;
        for (const auto& s : MsgBox::shownBoxes()) {
            EXPECT_TRUE(s.text.startsWith(QStringLiteral("範囲を超えています。"))) << s.text.toStdString();
            EXPECT_EQ(s.title, QStringLiteral("設定エラー"));
            EXPECT_EQ(s.icon, QMessageBox::Warning);
            EXPECT_EQ(s.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            ++n;
        }
        return n;
    }
};

} // namespace

// Each mode rewrites differently. Mode 2 rounds to a whole number with halves to even (2.5 gives
// 2, 3.5 gives 4, -2.5 gives -2). Mode 3 rounds halves away from zero (1.005 gives 1.01). Mode 13
// drops one leading yen sign and appends 円 with two decimals. Full-width digits and commas read as
// ASCII.
TEST(EtextLogic, CanonicalTexts) {
    struct Case {
        int mode;
        QString in, out;
    } cases[] = {
        {0, " abc ", " abc "},
        {1, "a\nb", "a\nb"},
        {2, "0.96", "1"},
        {2, "9999.05", "9999"},
        {2, "2.5", "2"},
        {2, "3.5", "4"},
        {2, "-2.5", "-2"},
        {2, "", "0"},
        {2, "1,200", "1200"},
        // No number, or beyond its tenths: left as typed for the check to refuse.
        {2, "abc", "abc"},
        {2, "12abc", "12abc"},
        {2, "99999999999", "99999999999"},
        {3, "1.005", "1.01"}, // patterns round halves away from zero
        {3, "-1.005", "-1.01"},
        {3, "2.675", "2.68"},
        {3, "", "0.00"},
        {4, "25.55", "25.6℃"},
        {5, "1.24", "1.2 sec"},
        {6, "2.5", "3 msec"},
        {7, "3", "3.0℃/sec"},
        {8, "255", "&H00FF"},
        {8, "-1", "&HFFFF"},
        {8, "", "&H0000"},
        {9, "m5", "M05"},
        {9, "M123", "M00"},
        {9, "2.5", "2.5"},
        {9, "3", "3"},
        {9, "-0.5", "-0.5"},
        {10, "7", "M07"},
        {10, "M-1", "M00"},
        {10, "", "M00"},
        {11, "1.2345", "1.235V"},
        {12, "5", "5%"},
        {12, "5%", "5%"},
        {12, "5.5", "6%"},
        {12, "", "0%"},
        {12, "６０％", "60%"},
        {12, "-5 %", "-5%"},
        {13, "1234.5", "1234.50円"},
        {13, "\\1234.5", "1234.50円"},
        {13, "1234.50円", "1234.50円"},
        {13, "", "0.00円"},
        {13, "1,200", "1200.00円"},
        {13, "１，２００円", "1200.00円"},
        {13, "￥980", "980.00円"},
        {13, "\\", "\\"},       // a lone yen sign is no number
        {13, "\\\\5", "\\\\5"}, // one sign only
        {14, "\\12", "\\12.00"},
        {14, "12.345", "\\12.35"},
        {99, "x", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Etext::CanoText(c.mode, c.in), c.out) << c.mode << " " << c.in.toStdString();
}

// Values are compared after rounding to tenths. 0.96 becomes 1.0 and passes a minimum of 1, while
// 0.94 becomes 0.9 and fails. 9999.05 becomes 9999.0 and passes, while 9999.06 becomes 9999.1 and
// fails. An empty text passes even a range that excludes 0.
TEST(EtextLogic, RangeChecks) {
    struct Case {
        int mode;
        QString text;
        int64_t min, max;
        bool ok;
    } cases[] = {
        // Both ends are in the range; one tenth past either is not.
        {2, "1", 1, 9999, true},
        {2, "9999", 1, 9999, true},
        {2, "0.9", 1, 9999, false},
        {2, "9999.1", 1, 9999, false},
        {2, "0", 0, 99999, true},
        {2, "99999", 0, 99999, true},
        {2, "-0.1", 0, 99999, false},
        {2, "99999.1", 0, 99999, false},
        {13, "0", 0, 100000, true},
        {13, "-0.0001", 0, 100000, false},
        {13, "100000.0001", 0, 100000, false},
        {2, "0.96", 1, 9999, true},
        {2, "0.94", 1, 9999, false},
        {2, "9999.05", 1, 9999, true},
        {2, "9999.06", 1, 9999, false},
        {2, "10000", 1, 9999, false},
        {2, "", 1, 9999, true},
        {2, "-500", 0, 0, true},
        {12, "99", 0, 99, true},
        {12, "99.06", 0, 99, false},
        {12, "5%", 0, 99, true},
        {13, "100000", 0, 100000, true},
        {13, "\\100000", 0, 100000, true},
        {13, "-1", 0, 100000, false},
        {14, "\\5", 1, 10, true},
        {11, "\\5", 1, 10, false},
        {13, "1e300", 0, 100000, false},
        {3, "abc", 1, 5, false},
        // Too large to compare: out of range, not read as 0 (no range: not checked).
        {2, "3000000000", -100, 100, false},
        {12, "-99999999999", -99, 100, false},
        // Without a range of its own a box takes what its tenths hold, and a
        // number at all.
        {2, "3000000000", 0, 0, false},
        {2, "214748364", 0, 0, true},
        {2, "-214748364", 0, 0, true},
        {2, "abc", 0, 0, false},
        {0, "abc", 0, 0, true},
        {9, "M5", 0, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Etext::RangeOk(c.mode, c.text, M(c.min), M(c.max)), c.ok)
            << c.mode << " " << c.text.toStdString();
    // Money ranges compare to the ten-thousandth.
    EXPECT_FALSE(Etext::RangeOk(13, "100000.01", M(0), M(100000)));
    // 100000.00004 rounds to 100000.0000 at the ten-thousandth, so it passes the upper end that
    // 100000.01 exceeds.
    EXPECT_TRUE(Etext::RangeOk(13, "100000.00004", M(0), M(100000)));
}

// The reason of a refusal: no number asks for one, a number out of range
// names the range (the box's own, or what its mode holds without one).
TEST(EtextLogic, Refusals) {
    const QString noNumber = QStringLiteral("数値を入力してください。");
    // Refusal returns the message a check would show, or an empty string when the text is
    // accepted. Without a range of its own, modes 2 and 3 name ±214748364 and mode 13 names
    // ±922337203685477. A range given to the box replaces those limits, as the two 1e300 rows
    // show.
    struct Case {
        int mode;
        QString text;
        int64_t min, max;
        QString why;
    } cases[] = {
        {2, "abc", 1, 9999, noNumber},
        {2, "12abc", 1, 9999, noNumber},
        {2, "1.2.3", 1, 9999, noNumber},
        {2, "-", 1, 9999, noNumber},
        {2, "+", 0, 0, noNumber},
        {2, "1 2", 1, 9999, noNumber},
        {2, "1,2", 1, 9999, noNumber},
        {3, "1.5.", 0, 0, noNumber},
        {12, "5%%", 0, 99, noNumber},
        {13, "円", 0, 100000, noNumber},
        {13, "\\", 0, 100000, noNumber},
        {13, "12円x", 0, 100000, noNumber},
        {2, "10000", 1, 9999, "範囲を超えています。(1 ～ 9999)"},
        {12, "100%", 0, 99, "範囲を超えています。(0 ～ 99)"},
        {13, "100000.01", 0, 100000, "範囲を超えています。(0 ～ 100000)"},
        {2, "3000000000", 0, 0, "範囲を超えています。(-214748364 ～ 214748364)"},
        {3, "-1e20", 0, 0, "範囲を超えています。(-214748364 ～ 214748364)"},
        {13, "1e300", 0, 0, "範囲を超えています。(-922337203685477 ～ 922337203685477)"},
        {13, "1e300", 0, 100000, "範囲を超えています。(0 ～ 100000)"},
        // Accepted.
        {2, "", 1, 9999, ""},
        {2, "１，２００", 0, 99999, ""},
        {12, "６０％", 0, 99, ""},
        {13, "1,200円", 0, 100000, ""},
        {13, "￥1,200", 0, 100000, ""},
        {13, "\\ 1200 円", 0, 100000, ""},
        {3, "-1.5", 0, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Etext::Refusal(c.mode, c.text, M(c.min), M(c.max)), c.why)
            << c.mode << " " << c.text.toStdString();
}

// An accepted text is rewritten to its canonical form with no box shown. A refused text stays as
// typed and is fully selected, so the next keystroke replaces it. An empty box stays empty here,
// though CanoText would make it 0.
TEST_F(EtextBox, CheckAcceptsRewritesOrRefuses) {
    QLineEdit box;
    clsExtTexts texts;
    // Add binds the line edit to mode 2 with the range 1 to 9999 and returns the clsEtext whose
    // Check reads and rewrites that box.
    clsEtext* e = texts.Add(&box, 2, M(1), M(9999));
    struct Case {
        QString typed, shown;
        bool ok;
    } cases[] = {{"0.96", "1", true}, {"9999.05", "9999", true}, {"10000", "10000", false}, {"", "", true}};
    for (const auto& c : cases) {
        // Cleared per case, so refusals counts only the box this case raised.
        MsgBox::clearShown();
        box.setText(c.typed);
        EXPECT_EQ(e->Check(), c.ok) << c.typed.toStdString();
        EXPECT_EQ(box.text(), c.shown);
        EXPECT_EQ(refusals(), c.ok ? 0 : 1);
        if (!c.ok) {
            EXPECT_EQ(box.selectedText(), c.typed);
        }
    }
}

// 40000 is over 32767, so the refusal names the box's own range, (0 ～ 32767). The full-width ３０ is
// then accepted and rewritten as ASCII 30.
TEST_F(EtextBox, RefusalNamesTheRangeAndFullWidthDigitsReadAsAscii) {
    QLineEdit box;
    clsExtTexts texts;
    clsEtext* count = texts.Add(&box, 2, M(0), M(32767));
    box.setText("40000");
    EXPECT_FALSE(count->Check());
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1u);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("範囲を超えています。(0 ～ 32767)"));
    MsgBox::clearShown();
    box.setText(QStringLiteral("３０"));
    EXPECT_TRUE(count->Check());
    EXPECT_EQ(box.text(), QStringLiteral("30"));

    QLineEdit price;
    clsEtext* yen = texts.Add(&price, 13, M(0), M(100000));
    price.setText(QStringLiteral("１２３４．５"));
    EXPECT_TRUE(yen->Check());
    EXPECT_EQ(price.text(), QStringLiteral("1234.50円"));
    price.setText("100000.5");
    EXPECT_FALSE(yen->Check());
    // back() reads the newest box; the accepted check after clearShown added none.
    EXPECT_EQ(MsgBox::shownBoxes().back().text, QStringLiteral("範囲を超えています。(0 ～ 100000)"));

    // A free text keeps its full-width characters.
    QLineEdit name;
    // Given only a mode, a mode-0 box keeps full-width characters, unlike the numeric modes above
    // that read them as ASCII.
    clsEtext* free = texts.Add(&name, 0);
    name.setText(QStringLiteral("ＡＢ１"));
    EXPECT_TRUE(free->Check());
    EXPECT_EQ(name.text(), QStringLiteral("ＡＢ１"));
}

// In the multi-line memo, Return is left to insert a line break. In the single-line boxes, Return
// and keypad Enter run the check: 2.5 becomes 2 and is selected, and 1234.5 becomes 1234.50円.
TEST_F(EtextBox, EnterKey) {
    QWidget w;
    auto* memo = new QPlainTextEdit(&w);
    auto* num = new QLineEdit(&w);
    auto* price = new QLineEdit(&w);
    clsExtTexts texts;
    texts.Add(memo, 1, {}, {});
    texts.Add(num, 2, M(1), M(9999));
    texts.Add(price, 13, M(0), M(100000));

    memo->setPlainText("ab");
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("ab\n"));

    num->setText("2.5");
    QTest::keyClick(num, Qt::Key_Return);
    EXPECT_EQ(num->text(), QStringLiteral("2"));
    EXPECT_EQ(num->selectedText(), QStringLiteral("2"));

    num->setText("10000");
    // The cursor sits mid-text, so the full selection seen after Enter comes from the refusal
    // rather than from an earlier selection.
    num->setCursorPosition(2);
    QTest::keyClick(num, Qt::Key_Enter);
    EXPECT_EQ(num->text(), QStringLiteral("10000"));
    EXPECT_EQ(num->selectedText(), QStringLiteral("10000"));
    // The earlier Return on 2.5 was accepted, so the refused 10000 accounts for the single box.
    EXPECT_EQ(refusals(), 1);

    price->setText("1234.5");
    QTest::keyClick(price, Qt::Key_Return);
    EXPECT_EQ(price->text(), QStringLiteral("1234.50円"));

    // What the window runs on Enter: only after an accepted check, with the
    // canonical text in the box.
    QStringList entered;
    // Item indexes follow the order of Add (memo 0, num 1, price 2). Entered fires only after an
    // accepted check: 10000 gives nothing, and 12.7 reaches the handler already rewritten as 13.
    QObject::connect(texts.Item(1), &clsEtext::Entered, [&] { entered << num->text(); });
    num->setText("10000");
    QTest::keyClick(num, Qt::Key_Return);
    EXPECT_TRUE(entered.isEmpty());
    num->setText("12.7");
    QTest::keyClick(num, Qt::Key_Return);
    EXPECT_EQ(entered, QStringList{"13"});
}

// Moving the focus to another box runs the check. On a refusal the focus comes back with the text
// selected. On acceptance the canonical text is written and the focus moves on.
TEST_F(EtextBox, LeavingTheBoxChecksAndKeepsFocusOnRefusal) {
    QWidget w;
    auto* lay = new QVBoxLayout(&w);
    auto* num = new QLineEdit(&w);
    auto* other = new QLineEdit(&w);
    auto* cancel = new QPushButton("ｷｬﾝｾﾙ", &w);
    // A control with CausesValidation false skips the check when it takes the focus, which lets a
    // cancel button leave a bad value.
    cancel->setProperty("CausesValidation", false);
    lay->addWidget(num);
    lay->addWidget(other);
    lay->addWidget(cancel);
    clsExtTexts texts;
    texts.Add(num, 12, M(0), M(99));
    // Focus changes only take effect in a shown, active window, so the focus-out check needs both.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    num->setFocus(Qt::OtherFocusReason);
    num->setText("99.06");
    other->setFocus(Qt::TabFocusReason);
    // QTRY_COMPARE keeps processing events until the count reaches 1, so the check need not finish
    // inside setFocus.
    QTRY_COMPARE(refusals(), 1);
    EXPECT_TRUE(num->hasFocus());
    EXPECT_EQ(num->selectedText(), QStringLiteral("99.06"));

    num->setText("5");
    other->setFocus(Qt::TabFocusReason);
    // Mode 12 writes 5 as 5%, and the accepted box lets the focus stay on the other field.
    QTRY_COMPARE(num->text(), QStringLiteral("5%"));
    EXPECT_TRUE(other->hasFocus());

    // A control that does not validate lets an out-of-range text go.
    MsgBox::clearShown();
    num->setFocus(Qt::OtherFocusReason);
    num->setText("500");
    cancel->setFocus(Qt::MouseFocusReason);
    // The wait gives any deferred check time to run before asserting that none was shown.
    QTest::qWait(20);
    EXPECT_EQ(refusals(), 0);
    EXPECT_TRUE(cancel->hasFocus());
}

// The collection's ModiFlag is set when any item's own ModiFlag is, and ClrModiFlag clears every
// item. Bcolor takes the low byte as red, so 0x0000FF paints the base red.
TEST(Etext, ModifiedFlagAndCollection) {
    QLineEdit a, b;
    QPlainTextEdit memo;
    clsExtTexts texts;
    EXPECT_FALSE(texts.ModiFlag());
    texts.Add(&a, 2, {}, {});
    texts.Add(&b, 0, {}, {});
    texts.Add(&memo, 1, {}, {});
    EXPECT_FALSE(texts.ModiFlag());

    a.setText("12"); // a change by the program counts too
    EXPECT_TRUE(texts.ModiFlag());
    texts.ClrModiFlag();
    EXPECT_FALSE(texts.ModiFlag());
    memo.setPlainText("x");
    EXPECT_TRUE(texts.Item(2)->ModiFlag);
    texts.ClrModiFlag();

    // Cano rewrites: an empty mode-2 box becomes "0"; an unchanged text is no change.
    a.clear();
    // Cleared after the clear, so only Cano's own rewrite can set the flags checked below.
    texts.ClrModiFlag();
    texts.Cano();
    EXPECT_EQ(a.text(), QStringLiteral("0"));
    EXPECT_TRUE(texts.Item(0)->ModiFlag);
    EXPECT_FALSE(texts.Item(1)->ModiFlag);
    texts.ClrModiFlag();
    // A second Cano finds every text already canonical and marks nothing.
    texts.Cano();
    EXPECT_FALSE(texts.ModiFlag());

    texts.Bcolor(0x0000FF);
    EXPECT_EQ(texts.Bcolor(), 0x0000FF);
    EXPECT_EQ(b.palette().color(QPalette::Base), QColor(255, 0, 0));
}
