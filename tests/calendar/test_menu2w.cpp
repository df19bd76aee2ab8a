// The half-month calendar window offscreen, on the small fixture.
#include "calendar/CalLogic.h"
#include "calendar/CalTestEnv.h"
#include "calendar/frmMenu2W.h"
#include "data/DayRange.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "support/Modal.h"
#include "support/TypedDates.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/ctrlCalDate.h"
#include "ui/common/frmDate.h"
#include "ui/common/frmInput.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

using Menu2W = CalEnv;

const QDate kJan16(2026, 1, 16);

QString title(const frmMenu2W& w, int i) {
    return w.ctrlCalDate1[i]->TitleName();
}

void clickLabel(QLabel* l) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(l, &press);
    QApplication::sendEvent(l, &release);
}

// The recipe editor as the calendar sees it: it records what it was asked,
// and may change the database as a saving editor would.
struct FakeEditor {
    QVector<WindowLinks::RecipeRequest> calls;
    std::function<void(const WindowLinks::RecipeRequest&)> act;
    void install() {
        WindowLinks::links().recipe = [this](QWidget*, const WindowLinks::RecipeRequest& r) {
            calls << r;
            if (act) act(r);
            return r.id;
        };
    }
};

} // namespace

TEST_F(Menu2W, LoadsAtItsLayoutWithTheHalfMonthFilled) {
    gMsgMemo = QStringLiteral("一行目\r\n二行目\r\n三行目");
    frmMenu2W w;
    ASSERT_FALSE(w.ScreenRefused());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("2週間分の献立"));
    EXPECT_EQ(w.size(), QSize(1016, 718));
    EXPECT_EQ(gKndMode, 0);
    EXPECT_EQ(w.CurStart(), kJan16);
    EXPECT_EQ(w.lblDate->text(), QStringLiteral("2026年 1月 16日～1月 31日"));
    ASSERT_EQ(w.comboRecipe->count(), 2);
    EXPECT_EQ(w.comboRecipe->currentData().toInt(), kinds[0]);
    EXPECT_EQ(w.comboRecipe->geometry(), QRect(136, 8, 217, 27));
    EXPECT_EQ(w.cmdDate[0]->geometry(), QRect(368, 8, 33, 25));
    EXPECT_EQ(w.cmdDate[1]->geometry(), QRect(752, 8, 33, 25));
    EXPECT_EQ(w.lblDate->geometry(), QRect(412, 8, 337, 25));
    EXPECT_EQ(w.cmdOk->geometry(), QRect(516, 676, 117, 29));
    EXPECT_EQ(w.cmdSum->geometry(), QRect(648, 676, 117, 29));
    EXPECT_EQ(w.cmdEnd->geometry(), QRect(788, 676, 165, 29));
    EXPECT_EQ(w.cmdEnd->text(), QStringLiteral("トップページへ戻る"));

    // Five columns, three rows; the fifteenth place holds the message.
    const QDate days[] = {{2026, 1, 16}, {2026, 1, 17}, {2026, 1, 19}};
    for (int i = 0; i < CalLogic::kCells; ++i) {
        const QRect c(36 + 190 * (i % 5), 72 + 198 * (i / 5), 182, 161);
        EXPECT_EQ(w.ctrlCalDate1[i]->geometry(), c) << i;
        EXPECT_EQ(w.lblWeek[i]->geometry(), QRect(c.left(), c.top() - 28, 182, 21)) << i;
        EXPECT_EQ(w.imgDate[i]->geometry(), w.lblWeek[i]->geometry());
        EXPECT_TRUE(w.ctrlCalDate1[i]->isVisibleTo(&w));
        EXPECT_FALSE(w.chkDate[i]->isVisibleTo(&w));
        // Filled when the window loads: every day of this half month has a recipe.
        EXPECT_TRUE(w.ctrlCalDate1[i]->Value()) << i;
        EXPECT_TRUE(w.ctrlCalDate1[i]->MsgCal().contains(QStringLiteral(" Kcal / "))) << i;
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.ctrlCalDate1[i]->ctDt(), days[i]);
        EXPECT_EQ(title(w, i), QStringLiteral("幕の内弁当 %1").arg(days[i].toString("M/d")));
    }
    EXPECT_EQ(w.lblWeek[0]->text(), QStringLiteral("16(金)"));
    EXPECT_EQ(w.lblWeek[2]->text(), QStringLiteral("19(月)"));
    EXPECT_EQ(w.ctrlCalDate1[0]->MsgCal(),
              CalLogic::CalText(recipeOn(kinds[0], kJan16))); // ratio now stored: same text

    ASSERT_EQ(w.lblMemo.size(), 3);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(w.lblMemo[n]->geometry(), QRect(796, 476 + 17 * n, 217, 17));
    EXPECT_EQ(w.lblMemo[2]->text(), QStringLiteral("三行目"));

    // No mark, no links: nothing to open or run.
    EXPECT_EQ(w.SelIdx(), -1);
    for (QPushButton* b :
         {w.cmdOk, w.cmdSum, w.cmdPanf, w.cmdOdr, w.cmdZmaster, w.cmdNet, w.cmdMent, w.cmdMove})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(w.cmdEnd->isEnabled());
    EXPECT_FALSE(w.FrameExp->isVisibleTo(&w));
    EXPECT_FALSE(w.optKnd[2]->isVisibleTo(&w));
    EXPECT_FALSE(w.lblOpt[2]->isVisibleTo(&w));
    EXPECT_TRUE(w.optKnd[0]->isChecked());
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
}

TEST_F(Menu2W, EscapeDoesNotCloseTheCalendar) {
    frmMenu2W w;
    ASSERT_FALSE(w.ScreenRefused());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.setFocus();
    QTest::keyClick(&w, Qt::Key_Escape);
    QTest::keyClick(w.comboRecipe, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.result(), 0);
}

TEST_F(Menu2W, LongHalfMonthHeaderKeepsClearOfTheArrows) {
    frmMenu2W w;
    ASSERT_FALSE(w.ScreenRefused());
    w.show();
    w.SetDate(QDate(2026, 12, 20));
    EXPECT_EQ(w.lblDate->text(), QStringLiteral("2026年 12月 16日～12月 31日"));
    // The whole text with air on both sides: clear of the arrow buttons
    // whatever the font draws.
    EXPECT_LE(QFontMetrics(w.lblDate->font()).horizontalAdvance(w.lblDate->text()), w.lblDate->width() - 12);
    // No ink in the outer 5 px of the header on either side.
    const QImage img = w.lblDate->grab().toImage();
    const QRgb bg = img.pixel(img.width() / 2, 1);
    for (int x : {0, 1, 2, 3, 4, img.width() - 5, img.width() - 4, img.width() - 3, img.width() - 2, img.width() - 1})
        for (int y = 0; y < img.height(); ++y)
            ASSERT_EQ(img.pixel(x, y), bg) << x << "," << y;
    w.SetDate(QDate(2026, 1, 5));
    EXPECT_EQ(w.lblDate->font().pointSizeF(), 18); // a short one keeps the design size
}

TEST_F(Menu2W, EmptyMessageShowsOneEmptyLine) {
    frmMenu2W w;
    ASSERT_EQ(w.lblMemo.size(), 1);
    EXPECT_EQ(w.lblMemo[0]->text(), QString());
}

TEST_F(Menu2W, MarkingAndOpeningADay) {
    // The 20th of kind 0 has no recipe: its cell is grey.
    const QDate jan20(2026, 1, 20);
    Db::exec(QStringLiteral("DELETE FROM RECIPE WHERE KIND = ? AND DATE = ?"),
             {kinds[0], basSub::DateLit(jan20)});
    FakeEditor ed;
    ed.act = [](const WindowLinks::RecipeRequest& r) {
        if (r.id > 0)
            Db::exec(QStringLiteral("UPDATE RECIPE SET NAME = '保存した献立' WHERE ID = ?"), {r.id});
    };
    ed.install();
    frmMenu2W w;
    ASSERT_FALSE(w.ctrlCalDate1[3]->Value());
    EXPECT_EQ(w.ctrlCalDate1[3]->TitleName(), QString());

    // A double-click marks the day, opens it, refills and keeps the mark.
    emit w.ctrlCalDate1[2]->Mark();
    emit w.ctrlCalDate1[2]->SelDate();
    ASSERT_EQ(ed.calls.size(), 1);
    const QDate jan19(2026, 1, 19);
    EXPECT_EQ(ed.calls[0].id, recipeOn(kinds[0], jan19));
    EXPECT_EQ(ed.calls[0].date, jan19);
    EXPECT_EQ(ed.calls[0].kind, kinds[0]);
    EXPECT_EQ(title(w, 2), QStringLiteral("保存した献立"));
    EXPECT_EQ(w.SelIdx(), 2);
    EXPECT_TRUE(w.cmdOk->isEnabled());
    EXPECT_TRUE(w.cmdMove->isEnabled());

    // A grey day: marked, opened as a new recipe of its date, kind and number.
    emit w.ctrlCalDate1[3]->Mark();
    EXPECT_EQ(w.SelIdx(), 3);
    EXPECT_TRUE(w.cmdOk->isEnabled());
    EXPECT_FALSE(w.cmdMove->isEnabled());
    w.cmdOk->click();
    ASSERT_EQ(ed.calls.size(), 2);
    EXPECT_EQ(ed.calls[1].id, -1);
    EXPECT_EQ(ed.calls[1].date, jan20);
    EXPECT_EQ(ed.calls[1].kind, kinds[0]);
    EXPECT_EQ(ed.calls[1].number, 4); // cell index + TopNo
    EXPECT_FALSE(w.ctrlCalDate1[3]->Value());
    EXPECT_EQ(w.SelIdx(), 3);

    // The kind changes: the mark goes, the other kind's recipes show.
    w.comboRecipe->setCurrentIndex(1);
    EXPECT_EQ(w.SelIdx(), -1);
    EXPECT_FALSE(w.cmdOk->isEnabled());
    EXPECT_TRUE(w.ctrlCalDate1[3]->Value());
    EXPECT_EQ(title(w, 0), QStringLiteral("のり弁当 1/16"));
}

TEST_F(Menu2W, WithoutTheEditorADoubleClickOnlyMarks) {
    frmMenu2W w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.ctrlCalDate1[4]->picRecipe, Qt::LeftButton, {}, {40, 40});
    QTest::mouseDClick(w.ctrlCalDate1[4]->picRecipe, Qt::LeftButton, {}, {40, 40});
    EXPECT_EQ(w.SelIdx(), 4);
    EXPECT_FALSE(w.cmdOk->isEnabled());
    // The mark shows: a light blue rim.
    const QImage img = w.ctrlCalDate1[4]->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(4, 80)), QColor(0xC0, 0xC0, 0xFF));
    w.cmdOk->click(); // disabled: nothing
    w.close();
}

TEST_F(Menu2W, DateNavigationAndTheDateDialog) {
    frmMenu2W w;
    w.cmdDate[1]->click();
    EXPECT_EQ(w.CurStart(), QDate(2026, 2, 2));
    EXPECT_EQ(w.lblDate->text(), QStringLiteral("2026年 2月 2日～2月 14日"));
    EXPECT_FALSE(w.ctrlCalDate1[12]->isVisibleTo(&w));
    EXPECT_FALSE(w.lblWeek[12]->isVisibleTo(&w));
    EXPECT_FALSE(w.imgDate[13]->isVisibleTo(&w));
    EXPECT_FALSE(w.ctrlCalDate1[1]->Value()); // the fixture ends on 1 February
    w.cmdDate[0]->click();
    w.cmdDate[0]->click();
    EXPECT_EQ(w.CurStart(), QDate(2026, 1, 1));
    EXPECT_FALSE(w.ctrlCalDate1[0]->Value());
    EXPECT_TRUE(w.ctrlCalDate1[3]->Value()); // Monday 5 January

    // The date dialog starts on the marked cell's date, past a Sunday.
    emit w.ctrlCalDate1[8]->Mark();
    const QDate marked = w.ctrlCalDate1[8]->ctDt();
    ASSERT_EQ(marked, QDate(2026, 1, 10));
    QDate preset;
    onModal<frmDate>([&](frmDate* d) {
        preset = d->dt();
        d->setDt(QDate(2026, 1, 27));
        d->OKButton->click();
    });
    clickLabel(w.lblDate);
    EXPECT_EQ(preset, marked);
    EXPECT_EQ(w.CurStart(), kJan16);
    EXPECT_EQ(w.SelIdx(), 8); // the mark stays on its cell
    EXPECT_EQ(title(w, 8), QStringLiteral("幕の内弁当 1/26"));

    // A jump that hides the marked cell clears the mark.
    emit w.ctrlCalDate1[13]->Mark();
    onModal<frmDate>([](frmDate* d) {
        d->setDt(QDate(2026, 2, 10));
        d->OKButton->click();
    });
    clickLabel(w.lblDate);
    EXPECT_EQ(w.CurStart(), QDate(2026, 2, 2));
    EXPECT_EQ(w.SelIdx(), -1);

    // Cancel changes nothing.
    onModal<frmDate>([](frmDate* d) {
        d->setDt(QDate(2026, 5, 10));
        d->CancelButton->click();
    });
    clickLabel(w.lblDate);
    EXPECT_EQ(w.CurStart(), QDate(2026, 2, 2));
}

// A date typed on the date dialog's month view turns the calendar to that
// day's half month or leaves it where it was.
TEST_F(Menu2W, ATypedDateTurnsToItsHalfMonthOrNowhere) {
    frmMenu2W w;
    ASSERT_EQ(w.CurStart(), kJan16);
    struct Case {
        const char* text;
        QDate start; // the half month shown afterwards
    } cases[] = {
        {"20270112", QDate(2027, 1, 1)},
        {"2026/12/13", QDate(2026, 12, 1)},
        {"12", kJan16},
        {"99991231", kJan16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        w.SetDate(kJan16);
        onModal<frmDate>([&](frmDate* d) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            TypedDates::typeAndReturn({QString::fromLatin1(c.text), QDate()});
            if (d->isVisible()) d->CancelButton->click(); // keep the test from hanging
        });
        clickLabel(w.lblDate);
        EXPECT_TRUE(w.CurStart() == kJan16 || w.CurStart() == c.start)
            << w.CurStart().toString(Qt::ISODate).toStdString();
        EXPECT_TRUE(DayRange::contains(w.CurStart()));
    }
}

// The arrows page no further than the days the program can store, so that
// every shown day can be written.
TEST_F(Menu2W, TheArrowsStopAtTheEndsOfTheProgramsDays) {
    frmMenu2W w;
    w.SetDate(DayRange::last());
    EXPECT_EQ(w.lblDate->text(), QStringLiteral("9998年 12月 16日～12月 31日"));
    QTest::mouseClick(w.cmdDate[1], Qt::LeftButton);
    EXPECT_EQ(w.CurStart(), QDate(9998, 12, 16));
    EXPECT_EQ(w.ctrlCalDate1[13]->ctDt(), QDate(9998, 12, 31));
    QTest::mouseClick(w.cmdDate[0], Qt::LeftButton);
    EXPECT_EQ(w.CurStart(), QDate(9998, 12, 1));

    w.SetDate(DayRange::first());
    EXPECT_EQ(w.lblDate->text(), QStringLiteral("100年 1月 1日～1月 15日"));
    QTest::mouseClick(w.cmdDate[0], Qt::LeftButton);
    EXPECT_EQ(w.CurStart(), DayRange::first());
    QTest::mouseClick(w.cmdDate[1], Qt::LeftButton);
    EXPECT_EQ(w.CurStart(), QDate(100, 1, 16));
}

TEST_F(Menu2W, NumberedMode) {
    addNumbered(kinds[0], 15, QStringLiteral("特注 15"));
    const int first17 = addNumbered(kinds[0], 17, QStringLiteral("特注 17a"));
    addNumbered(kinds[0], 17, QStringLiteral("特注 17b"));
    addNumbered(kinds[0], 18, QStringLiteral("特注 18"));
    FakeEditor ed;
    ed.install();
    WindowLinks::links().storeDownload = [](QWidget*) {};
    WindowLinks::links().headUpload = [](QWidget*, const QDate&) {};
    frmMenu2W w;
    EXPECT_TRUE(w.cmdNet->isEnabled());
    EXPECT_TRUE(w.cmdSend->isEnabled());

    basSub::SetOpt(w.optKnd[1]);
    EXPECT_EQ(gKndMode, 1);
    EXPECT_EQ(w.TopNo(), 15); // the page of the highest number
    EXPECT_EQ(w.lblDate->text(), QStringLiteral("No.15 - 28"));
    EXPECT_FALSE(w.cmdNet->isEnabled());
    EXPECT_FALSE(w.cmdSend->isEnabled());
    EXPECT_EQ(w.lblWeek[2]->text(), QStringLiteral("17"));
    EXPECT_EQ(title(w, 0), QStringLiteral("特注 15"));
    EXPECT_FALSE(w.ctrlCalDate1[1]->Value());
    EXPECT_EQ(title(w, 2), QStringLiteral("特注 17a"));
    EXPECT_EQ(title(w, 3), QStringLiteral("特注 18")); // after a duplicated number
    for (int i = 0; i < CalLogic::kCells; ++i)
        EXPECT_TRUE(w.ctrlCalDate1[i]->isVisibleTo(&w));

    // The cell labelled 17 opens the first recipe numbered 17; move/copy stays off.
    emit w.ctrlCalDate1[2]->Mark();
    EXPECT_FALSE(w.cmdMove->isEnabled());
    emit w.ctrlCalDate1[2]->SelDate();
    ASSERT_EQ(ed.calls.size(), 1);
    EXPECT_EQ(ed.calls[0].id, first17);
    EXPECT_EQ(ed.calls[0].number, 17);
    emit w.ctrlCalDate1[5]->SelDate();
    EXPECT_EQ(ed.calls[1].id, -1);
    EXPECT_EQ(ed.calls[1].number, 20);

    // Paging: the first page holds the fixture's number 1 and stays on "←".
    w.cmdDate[0]->click();
    w.cmdDate[0]->click();
    EXPECT_EQ(w.TopNo(), 1);
    EXPECT_EQ(title(w, 0), QStringLiteral("特注 1"));
    w.cmdDate[1]->click();
    EXPECT_EQ(w.TopNo(), 15);

    // The number input: preset from the mark, a page and a mark for 30; no
    // number or one out of range is refused in the dialog with the reason
    // (and then cancelled here); a fraction goes to the nearest number.
    emit w.ctrlCalDate1[1]->Mark();
    const QString range = QStringLiteral("範囲を超えています。(1 ～ 2147483634)");
    struct Case {
        const char* text;
        bool ok;
        int top, sel;
        QString why;
    } cases[] = {{"30", true, 29, 1, ""},
                 {"abc", true, 29, 1, QStringLiteral("数値を入力してください。")},
                 {"-3", true, 29, 1, range},
                 {"0", true, 29, 1, range},
                 {"99999999999", true, 29, 1, range},
                 {"14", false, 29, 1, ""},
                 {"4.5", true, 1, 3, ""},
                 {"14", true, 1, 13, ""}};
    QString preset;
    for (const Case& c : cases) {
        QStringList refused;
        onModal<frmInput>([&](frmInput* d) {
            preset = d->Text1->text();
            EXPECT_EQ(d->windowTitle(), QStringLiteral("番号入力"));
            EXPECT_EQ(d->Label1->text(), QStringLiteral("レシピ番号"));
            d->Text1->setText(QString::fromUtf8(c.text));
            MsgBox::clearShown();
            (c.ok ? d->OKButton : d->CancelButton)->click();
            for (const auto& b : MsgBox::shownBoxes())
                refused << b.text;
            if (d->isVisible()) d->CancelButton->click();
        });
        const int expectPreset = w.SelIdx() >= 0 ? w.TopNo() + w.SelIdx() : w.TopNo();
        clickLabel(w.lblDate);
        EXPECT_EQ(preset, QString::number(expectPreset)) << c.text;
        EXPECT_EQ(refused, c.why.isEmpty() ? QStringList() : QStringList{c.why}) << c.text;
        EXPECT_EQ(w.TopNo(), c.top) << c.text;
        EXPECT_EQ(w.SelIdx(), c.sel) << c.text;
    }
    EXPECT_EQ(w.lblDate->text(), QStringLiteral("No.1 - 14"));

    // Back to dated mode: the same half month as before.
    basSub::SetOpt(w.optKnd[0]);
    EXPECT_EQ(gKndMode, 0);
    EXPECT_EQ(w.CurStart(), kJan16);
    EXPECT_TRUE(w.cmdNet->isEnabled());
    basSub::SetOpt(w.optKnd[1]);
    w.cmdEnd->click();
    EXPECT_EQ(gKndMode, 0); // closing leaves dated mode for today's view
}

// The number input answered with keys as a user types them: the number
// replaces the preset, Enter confirms, Escape leaves the page and mark alone.
TEST_F(Menu2W, NumberInputTakesTypedNumberAndEnter) {
    frmMenu2W w;
    basSub::SetOpt(w.optKnd[1]);
    ASSERT_EQ(w.TopNo(), 1);
    emit w.ctrlCalDate1[0]->Mark();
    struct Case {
        const char* typed;
        Qt::Key key;
        const char* preset;
        int top, sel;
    } cases[] = {
        {"30", Qt::Key_Return, "1", 29, 1}, // not 130
        {"5", Qt::Key_Escape, "30", 29, 1}, // cancelled
        {"", Qt::Key_Enter, "30", 29, 1},   // the preset confirmed
        {"14", Qt::Key_Return, "30", 1, 13},
    };
    for (const Case& c : cases) {
        QString preset;
        bool inBox = false;
        onModal<frmInput>([&](frmInput* d) {
            (void)QTest::qWaitForWindowActive(d); // keys go to the box either way
            preset = d->Text1->selectedText();
            QWidget* focus = QApplication::focusWidget();
            inBox = focus == d->Text1;
            if (!focus) {
                d->reject();
                return;
            }
            QTest::keyClicks(focus, QString::fromLatin1(c.typed));
            QTest::keyClick(focus, c.key);
        });
        clickLabel(w.lblDate);
        EXPECT_TRUE(inBox) << c.typed;
        EXPECT_EQ(preset, QString::fromLatin1(c.preset)) << c.typed;
        EXPECT_EQ(w.TopNo(), c.top) << c.typed;
        EXPECT_EQ(w.SelIdx(), c.sel) << c.typed;
    }
}

// A number the input refuses, typed and confirmed with Enter: the reason
// names the range or asks for a number, the dialog stays with the text
// selected for correction, and Escape then leaves the page and mark alone.
TEST_F(Menu2W, NumberInputRefusesWithTheReason) {
    frmMenu2W w;
    basSub::SetOpt(w.optKnd[1]);
    emit w.ctrlCalDate1[2]->Mark();
    const QString range = QStringLiteral("範囲を超えています。(1 ～ 2147483634)");
    const struct {
        const char* typed;
        QString why;
    } cases[] = {{"0", range},
                 {"99999999999", range},
                 {"abc", QStringLiteral("数値を入力してください。")},
                 {"12abc", QStringLiteral("数値を入力してください。")},
                 {"1 2", QStringLiteral("数値を入力してください。")}};
    QStringList shown, kept;
    bool stayed = true;
    onModal<frmInput>([&](frmInput* d) {
        (void)QTest::qWaitForWindowActive(d); // keys go to the box either way
        for (const auto& c : cases) {
            MsgBox::clearShown();
            d->Text1->selectAll();
            QTest::keyClicks(d->Text1, QString::fromLatin1(c.typed));
            QTest::keyClick(d->Text1, Qt::Key_Return);
            for (const auto& b : MsgBox::shownBoxes())
                shown << b.text;
            stayed = stayed && d->isVisible() && d->Text1->hasFocus();
            kept << d->Text1->selectedText();
        }
        QTest::keyClick(d->Text1, Qt::Key_Escape);
    });
    clickLabel(w.lblDate);
    QStringList whys, typed;
    for (const auto& c : cases) {
        whys << c.why;
        typed << QString::fromLatin1(c.typed);
    }
    EXPECT_EQ(shown, whys);
    EXPECT_TRUE(stayed) << "the dialog stays with the focus in its box";
    EXPECT_EQ(kept, typed) << "the refused text selected for correction";
    EXPECT_EQ(w.TopNo(), 1);
    EXPECT_EQ(w.SelIdx(), 2);
}

TEST_F(Menu2W, TimerLoadsThePicturesOneATick) {
    QVector<int> ids;
    for (int i = 0; i < CalLogic::kCells; ++i)
        ids << recipeOn(kinds[0], CalLogic::Days(kJan16)[i].date);
    auto pic = [](int id) { return QDir(gRpicDir).filePath(QStringLiteral("R%1.jpg").arg(id)); };
    writeJpeg(pic(ids[0]), QSize(1280, 960));
    writeJpeg(pic(ids[2]));
    writeFile(pic(ids[4]), "broken");
    writeJpeg(QDir(gProgDir).filePath(QStringLiteral("outside.jpg")));
    // A row naming a path is not followed out of the pictures' folder.
    Db::exec(QStringLiteral("UPDATE RECIPE SET PIC = '../outside.jpg' WHERE ID = ?"), {ids[5]});
    Db::exec(QStringLiteral("UPDATE RECIPE SET PIC = NULL WHERE ID = ?"), {ids[6]});

    frmMenu2W w;
    w.Init();
    EXPECT_EQ(w.Timer1->interval(), 500);
    EXPECT_TRUE(w.Timer1->isActive());
    // The first tick fills the cells again: a title changed since the load shows.
    Db::exec(QStringLiteral("UPDATE RECIPE SET NAME = '新しい名前' WHERE ID = ?"), {ids[1]});
    QTRY_COMPARE_WITH_TIMEOUT(title(w, 1), QStringLiteral("新しい名前"), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(w.ctrlCalDate1[2]->PicLoaded(), 3000);
    EXPECT_EQ(w.Timer1->interval(), 10);
    QTRY_VERIFY(w.ctrlCalDate1[0]->PicLoaded());
    // Let the last cells pass.
    QTest::qWait(300);
    for (int i : {1, 3, 4, 5, 6, 13})
        EXPECT_FALSE(w.ctrlCalDate1[i]->PicLoaded()) << i;
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());

    // Another kind restarts the pictures from the first cell: none there.
    w.comboRecipe->setCurrentIndex(1);
    QTRY_VERIFY(!w.ctrlCalDate1[0]->PicLoaded());
    QTRY_VERIFY(!w.ctrlCalDate1[2]->PicLoaded());
    w.cmdEnd->click();
    EXPECT_FALSE(w.Timer1->isActive());
}

TEST_F(Menu2W, MaintenanceFrameAndCommands) {
    struct FakeSelect : WindowLinks::SelectWindow {
        QStringList* log;
        explicit FakeSelect(QStringList* l) : log(l) {}
        void SetMode(int md, int md2) override { *log << QStringLiteral("SetMode %1 %2").arg(md).arg(md2); }
        void SetBun(int) override {}
        void setSelID(int) override {}
        int exec() override {
            *log << QStringLiteral("exec");
            return 0;
        }
        int SelID() const override { return -1; }
    };
    QStringList log;
    auto& l = WindowLinks::links();
    l.select = [&log] { return std::make_unique<FakeSelect>(&log); };
    l.order = [&log](QWidget*, const QDate& d, int mode, int kind) {
        log << QStringLiteral("order %1 %2 %3").arg(d.toString(Qt::ISODate)).arg(mode).arg(kind);
    };
    l.pamphlet = [&log](QWidget*, const QString& name, int id, const QDate& d) {
        log << QStringLiteral("pamphlet %1 %2 %3").arg(name).arg(id).arg(d.toString(Qt::ISODate));
    };
    l.summary = [&log](QWidget*, const QDate& d, int id, const QString& name) {
        log << QStringLiteral("summary %1 %2 %3").arg(d.toString(Qt::ISODate)).arg(id).arg(name);
    };
    l.ment = [&log](QWidget*) {
        log << QStringLiteral("ment");
        gMsgMemo = QStringLiteral("新しい\r\nメッセージ");
    };
    frmMenu2W w;

    // The text "メンテナンス" ticks and unticks the box; the frame follows it.
    clickLabel(w.Label1);
    EXPECT_TRUE(w.chkExp->isChecked());
    EXPECT_TRUE(w.FrameExp->isVisibleTo(&w));
    EXPECT_FALSE(w.optKnd[2]->isVisibleTo(&w));
    EXPECT_EQ(w.FrameExp->geometry(), QRect(12, 656, 493, 57));
    struct B {
        QPushButton* b;
        const char* text;
        QPoint at;
        qreal pt;
        int width = 105;
    } buttons[] = {
        {w.cmdZmaster, "材料マスター", {4, 4}, 9.75}, {w.cmdKmaster, "献立マスター", {116, 4}, 9.75},
        {w.cmdSiire, "仕入マスター", {228, 4}, 9.75}, {w.cmdNet, "取  得", {356, 4}, 11.25, 50},
        {w.cmdSend, "送  信", {411, 4}, 11.25, 50},   {w.cmdPanf, "パンフレット", {4, 32}, 9},
        {w.cmdOdr, "発  注  表", {116, 32}, 9},       {w.cmdMove, "移動/コピー", {228, 32}, 9},
        {w.cmdMent, "各種設定", {356, 32}, 9}};
    for (const B& b : buttons) {
        EXPECT_EQ(b.b->parentWidget(), w.FrameExp);
        EXPECT_EQ(b.b->text(), QString::fromUtf8(b.text));
        EXPECT_EQ(b.b->geometry(), QRect(b.at, QSize(b.width, 25))) << b.text;
        EXPECT_EQ(b.b->font().pointSizeF(), b.pt) << b.text;
        EXPECT_TRUE(b.b->isVisibleTo(&w)) << b.text;
    }
    EXPECT_FALSE(w.cmdNet->isEnabled());  // its link is unset
    EXPECT_FALSE(w.cmdSend->isEnabled()); // its link is unset
    EXPECT_FALSE(w.cmdMove->isEnabled()); // nothing marked

    w.cmdZmaster->click();
    w.cmdKmaster->click();
    w.cmdSiire->click();
    w.cmdOdr->click();
    w.cmdPanf->click();
    w.cmdSum->click();
    emit w.ctrlCalDate1[3]->Mark();
    w.cmdPanf->click();
    w.cmdSum->click();
    const QString k0 = QString::number(kinds[0]);
    EXPECT_EQ(log, (QStringList{"SetMode 0 1", "exec", "SetMode 1 1", "exec", "SetMode 2 1", "exec",
                                "order 2026-01-16 0 0", "pamphlet 幕の内弁当 " + k0 + " 2026-01-16",
                                "summary 2026-01-16 " + k0 + " 幕の内弁当",
                                "pamphlet 幕の内弁当 " + k0 + " 2026-01-20",
                                "summary 2026-01-20 " + k0 + " 幕の内弁当"}));

    // The settings window: afterwards the kinds are filled again (the first
    // selected) and the message lines rebuilt.
    log.clear();
    w.comboRecipe->setCurrentIndex(1);
    w.cmdMent->click();
    EXPECT_EQ(log, QStringList{"ment"});
    EXPECT_EQ(w.comboRecipe->currentIndex(), 0);
    ASSERT_EQ(w.lblMemo.size(), 2);
    EXPECT_EQ(w.lblMemo[1]->text(), QStringLiteral("メッセージ"));

    basSub::ToggleCheck(w.chkExp);
    EXPECT_FALSE(w.FrameExp->isVisibleTo(&w));
}

TEST_F(Menu2W, HeadUploadOpensOnTheFirstShownDay) {
    QDate got;
    WindowLinks::links().headUpload = [&](QWidget* parent, const QDate& first) {
        EXPECT_TRUE(parent);
        got = first;
    };
    frmMenu2W w;
    basSub::ToggleCheck(w.chkExp);
    ASSERT_TRUE(w.cmdSend->isEnabled());
    QTest::mouseClick(w.cmdSend, Qt::LeftButton);
    EXPECT_EQ(got, w.CurStart());
}

TEST_F(Menu2W, StoreDownloadFollowUp) {
    int newKind = 0;
    WindowLinks::links().storeDownload = [&](QWidget* parent) {
        EXPECT_TRUE(parent);
        // The download brings a kind that sorts first and replaces the units.
        Db::exec(QStringLiteral("INSERT INTO RKIND (DTV, ODR) VALUES ('本部の新弁当', -1)"));
        newKind = static_cast<int>(Db::lastInsertId());
        Db::exec(QStringLiteral("INSERT INTO TKIND (DTV, ODR) VALUES ('箱', 99)"));
    };
    frmMenu2W w;
    w.comboRecipe->setCurrentIndex(1);
    emit w.ctrlCalDate1[5]->Mark();
    gTaniTbl.clear();
    basSub::ToggleCheck(w.chkExp);
    ASSERT_TRUE(w.cmdNet->isEnabled());
    w.cmdNet->click();
    ASSERT_GT(newKind, 0);
    EXPECT_EQ(w.comboRecipe->count(), 3);
    EXPECT_EQ(w.comboRecipe->currentIndex(), 0);
    EXPECT_EQ(w.comboRecipe->currentData().toInt(), newKind);
    EXPECT_EQ(w.SelIdx(), -1);
    EXPECT_FALSE(w.ctrlCalDate1[0]->Value()); // the new kind has no recipes yet
    EXPECT_FALSE(gTaniTbl.isEmpty());         // units read again
    bool box = false;
    for (const TaniItem& t : gTaniTbl)
        box = box || t.NAME == QStringLiteral("箱");
    EXPECT_TRUE(box);
}

TEST_F(Menu2W, PublicationSelectionFromCode) {
    frmMenu2W w;
    basSub::SetOpt(w.optKnd[2]);
    EXPECT_EQ(gKndMode, 2);
    EXPECT_TRUE(w.cmdDeSel->isVisibleTo(&w));
    for (QCheckBox* c : w.chkDate)
        EXPECT_TRUE(c->isVisibleTo(&w));
    w.chkDate[0]->setChecked(true);
    w.chkDate[1]->setChecked(true);
    clickLabel(w.lblWeek[2]); // the day label ticks its box
    w.chkDate[0]->setChecked(false);
    EXPECT_TRUE(w.chkDate[2]->isChecked());
    ASSERT_EQ(w.PubSel().Count(), 2);
    EXPECT_EQ(w.PubSel().Items()[0].date, QDate(2026, 1, 17));
    EXPECT_EQ(w.PubSel().Items()[1].date, QDate(2026, 1, 19));

    // Another kind shows its own ticks; back again, the old ones, each pair once.
    w.comboRecipe->setCurrentIndex(1);
    for (QCheckBox* c : w.chkDate)
        EXPECT_FALSE(c->isChecked());
    w.chkDate[5]->setChecked(true);
    w.comboRecipe->setCurrentIndex(0);
    EXPECT_FALSE(w.chkDate[0]->isChecked());
    EXPECT_TRUE(w.chkDate[1]->isChecked());
    EXPECT_TRUE(w.chkDate[2]->isChecked());
    EXPECT_FALSE(w.chkDate[5]->isChecked());
    EXPECT_EQ(w.PubSel().Count(), 3);
    EXPECT_TRUE(w.PubSel().Is(kinds[1], QDate(2026, 1, 22)));

    // Paging keeps the list; a half month with hidden days hides their boxes.
    w.cmdDate[1]->click();
    EXPECT_FALSE(w.chkDate[13]->isVisibleTo(&w));
    EXPECT_EQ(w.PubSel().Count(), 3);
    w.cmdDate[0]->click();
    EXPECT_TRUE(w.chkDate[1]->isChecked());

    w.cmdDeSel->click();
    EXPECT_EQ(w.PubSel().Count(), 0);
    EXPECT_FALSE(w.chkDate[1]->isChecked());

    // Unticking "メンテナンス" leaves mode 2 for the dated mode.
    basSub::ToggleCheck(w.chkExp);
    basSub::ToggleCheck(w.chkExp);
    EXPECT_EQ(gKndMode, 0);
    EXPECT_TRUE(w.optKnd[0]->isChecked());
    EXPECT_FALSE(w.cmdDeSel->isVisibleTo(&w));
    EXPECT_FALSE(w.chkDate[0]->isVisibleTo(&w));
}

TEST_F(Menu2W, SetDateFillsAtOnce) {
    frmMenu2W w;
    w.SetDate(QDate(2026, 1, 7));
    EXPECT_EQ(w.CurStart(), QDate(2026, 1, 1));
    EXPECT_FALSE(w.ctrlCalDate1[2]->Value()); // 3 January, before the fixture's first day
    EXPECT_EQ(title(w, 3), QStringLiteral("幕の内弁当 1/5"));
}

struct Menu2WNoKind : CalEnv {
    Menu2WNoKind() : CalEnv(ProgDir::Db::Empty) {}
};

TEST_F(Menu2WNoKind, NothingNeedsAKind) {
    FakeEditor ed;
    ed.install();
    auto& l = WindowLinks::links();
    l.pamphlet = [](QWidget*, const QString&, int, const QDate&) { ADD_FAILURE(); };
    l.summary = [](QWidget*, const QDate&, int, const QString&) { ADD_FAILURE(); };
    frmMenu2W w;
    EXPECT_EQ(w.comboRecipe->count(), 0);
    emit w.ctrlCalDate1[0]->Mark();
    EXPECT_EQ(w.SelIdx(), 0);
    EXPECT_FALSE(w.cmdOk->isEnabled());
    EXPECT_FALSE(w.cmdPanf->isEnabled());
    EXPECT_FALSE(w.cmdSum->isEnabled());
    EXPECT_FALSE(w.cmdMove->isEnabled());
    emit w.ctrlCalDate1[0]->SelDate();
    EXPECT_TRUE(ed.calls.isEmpty());
    for (ctrlCalDate* c : w.ctrlCalDate1) {
        EXPECT_FALSE(c->Value());
        EXPECT_EQ(c->TitleName(), QString());
        EXPECT_EQ(c->MsgCal(), QString());
    }
}
