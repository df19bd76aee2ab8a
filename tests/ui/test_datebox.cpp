// A date box set up by SetupDateBox, alone: what ends a typed date (Tab,
// Enter, an arrow, a click elsewhere or on the pop-up's arrow, Escape),
// editing the shown date, and one change of date per date taken.
#include "support/TypedDates.h"
#include "ui/common/Beep.h"
#include "ui/common/WindowSetup.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

std::string iso(const QDate& d) {
    return d.toString(Qt::ISODate).toStdString();
}

struct DateBox : ::testing::Test {
    void SetUp() override {
        auto* lay = new QVBoxLayout(&window);
        box = new QDateEdit(&window);
        other = new QLineEdit(&window);
        lay->addWidget(box);
        lay->addWidget(other);
        basSub::SetupDateBox(box);
        box->setDate(kStart);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit = box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(edit, nullptr);
        Beep::setSilent(true);
        Beep::resetCount();
    }
    void TearDown() override { Beep::setSilent(false); }

    // The box focused by a click into its text.
    void clickIn() {
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(3, edit->height() / 2));
        ASSERT_EQ(QApplication::focusWidget(), box);
    }

    const QDate kStart{2026, 12, 14};
    QWidget window;
    QDateEdit* box = nullptr;
    QLineEdit* other = nullptr;
    QLineEdit* edit = nullptr;
};

} // namespace

// Whatever ends it, a typed date is read once, whole: the day named or
// nothing changed (a beep); Escape drops it. No change of date is signalled
// while the text is typed.
TEST_F(DateBox, WhatEndsATypedDate) {
    struct Case {
        const char* typed;
        const char* ends;
        std::function<void(DateBox&)> end;
        QDate want;
        int beeps;
        int changes; // dateChanged signals: one per day taken, one per step
    };
    const auto key = [](Qt::Key k, const char* text = "") {
        return [k, text](DateBox&) { TypedDates::key(k, QString::fromLatin1(text)); };
    };
    const auto clickOther = [](DateBox& t) { QTest::mouseClick(t.other, Qt::LeftButton); };
    const Case cases[] = {
        {"2027/1/5", "Tab", key(Qt::Key_Tab, "\t"), QDate(2027, 1, 5), 0, 1},
        // Enter signals the day once more, as in any of Qt's date boxes.
        {"2027/1/5", "Enter", key(Qt::Key_Return, "\r"), QDate(2027, 1, 5), 0, 2},
        {"2027/1/5", "a click elsewhere", clickOther, QDate(2027, 1, 5), 0, 1},
        // The typed day, then a step of its day.
        {"2027/1/5", "Up", key(Qt::Key_Up), QDate(2027, 1, 6), 0, 2},
        {"2027/1/5", "Page Down", key(Qt::Key_PageDown), QDate(2027, 1, 1), 0, 2},
        {"2026/12/14", "Tab", key(Qt::Key_Tab, "\t"), QDate(2026, 12, 14), 0, 0},
        {"2027/1/5", "Escape", key(Qt::Key_Escape, "\x1b"), QDate(2026, 12, 14), 0, 0},
        {"2027/2/30", "Tab", key(Qt::Key_Tab, "\t"), QDate(2026, 12, 14), 1, 0},
        {"2027/2/30", "a click elsewhere", clickOther, QDate(2026, 12, 14), 1, 0},
        {"2027/2/30", "Up", key(Qt::Key_Up), QDate(2027, 12, 14), 1, 1}, // the box's own section steps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + ", then " + c.ends);
        box->setDate(kStart);
        clickIn();
        Beep::resetCount();
        QSignalSpy changes(box, &QDateEdit::dateChanged);
        TypedDates::keys(QString::fromLatin1(c.typed));
        EXPECT_EQ(changes.count(), 0) << "nothing is taken while the text is typed";
        EXPECT_EQ(edit->text().toStdString(), c.typed);
        c.end(*this);
        EXPECT_EQ(iso(box->date()), iso(c.want));
        EXPECT_EQ(edit->text().toStdString(), c.want.toString(QStringLiteral("yyyy/MM/dd")).toStdString());
        EXPECT_EQ(Beep::count(), c.beeps);
        EXPECT_EQ(changes.count(), c.changes);
    }
}

// Backspace edits the date shown rather than replacing it; the pop-up opened
// on a typed date shows that day.
TEST_F(DateBox, BackspaceEditsTheDateAndThePopUpOpensOnTheTypedDay) {
    clickIn();
    TypedDates::key(Qt::Key_End);
    TypedDates::key(Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(edit->text().toStdString(), "2026/12/1");
    TypedDates::keys(QStringLiteral("5"));
    TypedDates::key(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(iso(box->date()), "2026-12-15");

    clickIn();
    TypedDates::keys(QStringLiteral("2027/1/5"));
    QCalendarWidget* v = TypedDates::popUp(box);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(iso(box->date()), "2027-01-05");
    EXPECT_EQ(iso(v->selectedDate()), "2027-01-05");
    TypedDates::key(Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(Beep::count(), 0);
}

// A number alone changes the part of the date the cursor stood on when typing
// began (Tab steps from the year to the month and the day); a number that
// makes no day with the rest, or too many digits for the part, changes
// nothing (a beep).
TEST_F(DateBox, ANumberAloneChangesThePartUnderTheCursor) {
    struct Case {
        int tabs; // 0: the year, 1: the month, 2: the day
        const char* typed;
        QDate want;
    } const cases[] = {
        {0, "2027", QDate(2027, 12, 14)},
        {0, "27", QDate()},
        {0, "20271", QDate()},
        {1, "3", QDate(2026, 3, 14)},
        {1, "03", QDate(2026, 3, 14)},
        {1, "13", QDate()},
        {1, "0", QDate()},
        {2, "15", QDate(2026, 12, 15)},
        {2, "5", QDate(2026, 12, 5)},
        {2, "31", QDate(2026, 12, 31)},
        {2, "32", QDate()},
        {2, "123", QDate()},
        {2, "1/5", QDate()},
        {2, "１５", QDate(2026, 12, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " after " + std::to_string(c.tabs) + " Tab");
        box->setDate(kStart);
        clickIn();
        for (int i = 0; i < c.tabs; ++i)
            TypedDates::key(Qt::Key_Tab, QStringLiteral("\t"));
        ASSERT_EQ(QApplication::focusWidget(), box);
        Beep::resetCount();
        TypedDates::keys(QString::fromUtf8(c.typed));
        TypedDates::key(Qt::Key_Tab, QStringLiteral("\t"));
        const QDate want = c.want.isValid() ? c.want : kStart;
        EXPECT_EQ(iso(box->date()), iso(want));
        EXPECT_EQ(edit->text().toStdString(), want.toString(QStringLiteral("yyyy/MM/dd")).toStdString());
        EXPECT_EQ(Beep::count(), c.want.isValid() ? 0 : 1);
    }
}
