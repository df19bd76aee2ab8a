// The head-office upload's 転送先 date box: a date typed, pasted or dropped
// into it or typed on its pop-up month view is taken right or not at all,
// its steps move the part under the cursor alone, the items follow the day
// it shows, and its month view speaks Japanese.
#include "data/DayRange.h"
#include "data/Globals.h"
#include "exchange/frmNetTrans.h"
#include "support/TestEnv.h"
#include "support/TypedDates.h"
#include "ui/common/Beep.h"
#include "ui/common/MsgBox.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The window on its own program folder, active, with one item whose
// destination follows the box.
struct NetTransDate : ::testing::Test {
    void SetUp() override {
        MsgBox::startScript();
        w = std::make_unique<frmNetTrans>();
        w->show();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    void TearDown() override {
        w->reject();
        w.reset();
    }
    // The box shows start, and the one item goes to start.
    QDateEdit* preset(const QDate& start) {
        w->Clear();
        w->SetNdt(TestEnv::recipeKinds().value(0), start.addMonths(-1));
        w->SetRange(start, start);
        return w->DTPicker2;
    }
    QDate itemDst() const { return w->Items().items().value(0).DstDate; }

    ProgDir pd{ProgDir::Db::Fixture};
    std::unique_ptr<frmNetTrans> w;
    const QDate start{2026, 3, 18};
};

} // namespace

TEST_F(NetTransDate, ThePopUpMonthViewTakesATypedDateOrKeepsItsDay) {
    EXPECT_EQ(w->DTPicker2->minimumDate(), DayRange::first());
    EXPECT_EQ(w->DTPicker2->maximumDate(), DayRange::last());
    TypedDates::check(
        start,
        [&] {
            w->SetRange(start, start);
            return TypedDates::popUp(w->DTPicker2);
        },
        [&] { return w->DTPicker2->date(); });
}

TEST_F(NetTransDate, TheBoxTakesTheDayTypedOrKeepsItsDay) {
    TypedDates::checkBox(
        start, [&] { return preset(start); }, [&] { return itemDst(); });
}

TEST_F(NetTransDate, AStepThatEndsATypedDateStepsThePartUnderTheCursor) {
    TypedDates::checkStepEnds(
        start, [&] { return preset(start); }, [&] { return itemDst(); });
}

TEST_F(NetTransDate, EditsAndTheTurnOfTheYearGoThroughTheReading) {
    TypedDates::checkEdits([&](const QDate& d) { return preset(d); }, [&] { return itemDst(); });
}

TEST_F(NetTransDate, UpStepsTheDayAloneAndTheItemsFollow) {
    TypedDates::checkDaySteps(preset(start), [&] { return itemDst(); });
    ASSERT_EQ(w->List1->count(), 1);
    EXPECT_TRUE(w->List1->item(0)->text().endsWith(QStringLiteral("--> 2026/03/21(土)")));
}

// Escape drops a text being typed, by keys or committed at once by the input
// method, and nothing else: the window and its items stay. With no text
// held, Escape closes the window as ever.
TEST_F(NetTransDate, EscapeDropsATypedTextAndTheWindowStays) {
    for (const bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "committed at once" : "by keys");
        QDateEdit* box = preset(start);
        auto* edit = box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(3, edit->height() / 2));
        if (committed)
            TypedDates::commit(QStringLiteral("2027/1/5"));
        else
            TypedDates::keys(QStringLiteral("2027/1/5"));
        ASSERT_EQ(edit->text().toStdString(), "2027/1/5");
        const QString dir = qEnvironmentVariable("DISHORA_GRAB_DIR");
        if (!dir.isEmpty() && !committed) w->grab().save(dir + QStringLiteral("/frmNetTrans-typing.png"));
        TypedDates::key(Qt::Key_Escape, QStringLiteral("\x1b"));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(edit->text().toStdString(), "2026/03/18");
        EXPECT_EQ(box->date(), start);
        EXPECT_EQ(itemDst(), start);
        EXPECT_EQ(w->List1->count(), 1);
        EXPECT_EQ(QApplication::focusWidget(), box);
    }
    TypedDates::key(Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Rejected);
}

// Every button clicked while 転送先 holds a text typed after a click on its
// month. A text that names a day (four digits, a month and day with a slash)
// is taken first, the items following it, and the button acts. A refused
// text stops the buttons that use the items' days where the box shows its
// refusal: アップロード and テスト ask nothing, 追加 adds no item on the old
// day, 削除 keeps the item, 転送元変更 and 転送先変更 open no month view.
// 制限設定 and 閉じる do not use that day: they act as ever.
TEST_F(NetTransDate, TheButtonsTakeTheTypedDayOrThoseOfTheItemsStopWhereTheBoxRefusedIt) {
    struct NoServers {
        const QString net = gNetHost, test = gTestHost;
        NoServers() { gNetHost.clear(), gTestHost.clear(); }
        ~NoServers() { gNetHost = net, gTestHost = test; }
    } noServers;
    enum Acts { kAsks, kAdds, kDeletes, kOpens, kCloses };
    const struct {
        QPushButton* frmNetTrans::*button;
        const char* typed;
        QDate want; // null: refused
        Acts acts;  // what the button does when it goes on
        const char* window = nullptr; // the modal window it opens
        bool actsRefused = false; // it goes on after a refusal too
    } cases[] = {
        {&frmNetTrans::cmdNetStart, "1230", QDate(2025, 12, 30), kAsks},
        {&frmNetTrans::cmdNetStart, "1232", QDate(), kAsks},
        {&frmNetTrans::cmdTest, "0105", QDate(2026, 1, 5), kAsks},
        {&frmNetTrans::cmdTest, "2026/2/30", QDate(), kAsks},
        {&frmNetTrans::cmdNetStart, "12/30", QDate(2025, 12, 30), kAsks},
        {&frmNetTrans::cmdTest, "1/4", QDate(2026, 1, 4), kAsks},
        {&frmNetTrans::cmdAdd, "1230", QDate(2025, 12, 30), kAdds},
        {&frmNetTrans::cmdAdd, "1232", QDate(), kAdds},
        {&frmNetTrans::cmdDel, "12/30", QDate(2025, 12, 30), kDeletes},
        {&frmNetTrans::cmdDel, "2/30", QDate(), kDeletes},
        {&frmNetTrans::cmdSrc, "0105", QDate(2026, 1, 5), kOpens, "frmDate"},
        {&frmNetTrans::cmdSrc, "1232", QDate(), kOpens, "frmDate"},
        {&frmNetTrans::cmdDst, "1/4", QDate(2026, 1, 4), kOpens, "frmDate"},
        {&frmNetTrans::cmdDst, "13/1", QDate(), kOpens, "frmDate"},
        {&frmNetTrans::cmdLimit, "1232", QDate(), kOpens, "frmPubLimit", true},
        {&frmNetTrans::cmdEnd, "1232", QDate(), kCloses, nullptr, true},
    };
    // Each modal window the button opens is named, then closed.
    QStringList opened;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened << QString::fromLatin1(d->metaObject()->className());
            d->reject();
        }
    });
    closer.start();
    Beep::setSilent(true);
    for (const auto& c : cases) {
        QPushButton* button = (*w).*c.button;
        SCOPED_TRACE(std::string(c.typed) + ", then " + button->text().toStdString());
        // Active again after a modal window (or a close) of the row before.
        w->show();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        MsgBox::clearShown();
        opened.clear();
        QDateEdit* box = preset(start);
        w->List1->setCurrentRow(0);
        ASSERT_NO_FATAL_FAILURE(TypedDates::clickOnPart(box, QDateTimeEdit::MonthSection));
        Beep::resetCount();
        TypedDates::keys(QString::fromLatin1(c.typed));
        QTest::mouseClick(button, Qt::LeftButton);
        const QDate want = c.want.isValid() ? c.want : start;
        EXPECT_EQ(box->date(), want);
        EXPECT_EQ(Beep::count(), c.want.isValid() ? 0 : 1);
        const bool goesOn = c.want.isValid() || c.actsRefused;
        EXPECT_EQ(w->isVisible(), !(goesOn && c.acts == kCloses));
        EXPECT_EQ(w->Items().count(), !goesOn ? 1 : c.acts == kAdds ? 2 : c.acts == kDeletes ? 0 : 1);
        if (w->Items().count() > 0) {
            EXPECT_EQ(itemDst(), want);
        }
        EXPECT_EQ(opened, goesOn && c.window ? QStringList{QString::fromLatin1(c.window)} : QStringList());
        if (goesOn && c.acts == kAsks) {
            ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
            EXPECT_TRUE(
                MsgBox::shownBoxes()[0].text.endsWith(QStringLiteral("ネットワーク設定がされていません")));
        } else {
            EXPECT_TRUE(MsgBox::shownBoxes().isEmpty()) << MsgBox::shownBoxes()[0].text.toStdString();
        }
        if (goesOn) continue;
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->currentSection(), QDateTimeEdit::MonthSection);
    }
    Beep::setSilent(false);
}

TEST(NetTransDateNames, ThePopUpMonthViewShowsJapaneseNamesWhateverTheMachinesLanguage) {
    ProgDir pd(ProgDir::Db::Fixture);
    MsgBox::startScript();
    const TypedDates::EnglishMachine english;
    frmNetTrans w;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QCalendarWidget* v = TypedDates::popUp(w.DTPicker2);
    ASSERT_NE(v, nullptr);
    TypedDates::checkJapaneseNames(v);
    QTest::keyClick(w.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(v->isVisible());
    w.reject();
}
