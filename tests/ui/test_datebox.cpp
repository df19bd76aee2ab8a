// A date box alone: what ends a typed date (Tab,
// Enter, an arrow, a page key, the wheel, a click elsewhere or on the
// pop-up's arrow, Escape), editing the shown date, text pasted or dropped
// into a typed one, and one change of date per date taken.
#include "support/DateBoxWindow.h"
#include "support/TypedDates.h"
#include "ui/common/Beep.h"
#include "ui/common/DateBox.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

const auto iso = isoDay;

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
        {"2026/12/14", "Tab", key(Qt::Key_Tab, "\t"), QDate(2026, 12, 14), 0, 0},
        {"2027/1/5", "Escape", key(Qt::Key_Escape, "\x1b"), QDate(2026, 12, 14), 0, 0},
        {"2027/2/30", "Tab", key(Qt::Key_Tab, "\t"), QDate(2026, 12, 14), 1, 0},
        {"2027/2/30", "a click elsewhere", clickOther, QDate(2026, 12, 14), 1, 0},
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

// An action asks the box before it uses its day: a text that names a day is
// taken first; a refused one stops the action once, where the box shows its
// refusal (its day as before, the focus on it, the part typed on selected;
// the one beep heard when the text was refused). The click's press ends the
// text where the button takes the focus; where it takes none, the action
// reads the text itself. A text refused by an earlier gesture (a click
// elsewhere) has been heard: the next action goes on with the day shown.
TEST_F(DateBox, AnActionStopsAtATextTheBoxRefused) {
    auto* button = new QPushButton(QStringLiteral("出力"), &window);
    window.layout()->addWidget(button);
    int acted = 0;
    QDate actedOn;
    QObject::connect(button, &QPushButton::clicked, [&] {
        if (!static_cast<basSub::DateBox*>(box)->Accepted()) return;
        ++acted;
        actedOn = box->date();
    });
    const struct {
        const char* typed;
        bool buttonTakesFocus;
        bool clickElsewhereFirst;
        QDate want; // null: refused, nothing done
    } cases[] = {
        {"2027/1/5", true, false, QDate(2027, 1, 5)},
        {"2027/2/30", true, false, QDate()},
        {"2027/1/5", false, false, QDate(2027, 1, 5)},
        {"2027/2/30", false, false, QDate()},
        {"2027/2/30", true, true, kStart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.buttonTakesFocus ? "" : ", a button that takes no focus") +
                     (c.clickElsewhereFirst ? ", a click elsewhere first" : ""));
        box->setDate(kStart);
        button->setFocusPolicy(c.buttonTakesFocus ? Qt::StrongFocus : Qt::NoFocus);
        clickIn();
        Beep::resetCount();
        acted = 0;
        TypedDates::keys(QString::fromLatin1(c.typed));
        if (c.clickElsewhereFirst) {
            QTest::mouseClick(other, Qt::LeftButton);
            QCoreApplication::processEvents(); // as between two gestures
        }
        QTest::mouseClick(button, Qt::LeftButton);
        const QDate shown = c.want.isValid() ? c.want : kStart;
        EXPECT_EQ(iso(box->date()), iso(shown));
        EXPECT_EQ(edit->text().toStdString(), shown.toString(QStringLiteral("yyyy/MM/dd")).toStdString());
        EXPECT_EQ(Beep::count(), c.typed == std::string("2027/2/30") ? 1 : 0);
        if (c.want.isValid()) {
            EXPECT_EQ(acted, 1);
            EXPECT_EQ(iso(actedOn), iso(c.want));
            continue;
        }
        EXPECT_EQ(acted, 0);
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->currentSection(), QDateTimeEdit::YearSection);
        EXPECT_EQ(edit->selectedText().toStdString(), "2026");
        // Once: the next click acts on the day shown.
        QCoreApplication::processEvents();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(acted, 1);
        EXPECT_EQ(iso(actedOn), iso(kStart));
        EXPECT_EQ(Beep::count(), 1);
    }
}

// Return on a refused text goes no further: a dialog's default button does
// not act on the day shown before; on a day named it does.
TEST(DateBoxInADialog, ReturnOnARefusedTextPressesNoDefaultButton) {
    QDialog dialog;
    auto* lay = new QVBoxLayout(&dialog);
    auto* box = new basSub::DateBox(&dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    lay->addWidget(box);
    lay->addWidget(ok);
    ok->setDefault(true);
    box->setDate(QDate(2026, 12, 14));
    QDate actedOn;
    QObject::connect(ok, &QPushButton::clicked, [&] { actedOn = box->date(); });
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    Beep::setSilent(true);
    Beep::resetCount();
    box->setFocus(Qt::TabFocusReason);
    TypedDates::keys(QStringLiteral("2027/2/30"));
    TypedDates::key(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_FALSE(actedOn.isValid()) << "acted on " << iso(actedOn);
    EXPECT_EQ(Beep::count(), 1);
    TypedDates::keys(QStringLiteral("2027/1/5"));
    TypedDates::key(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(iso(actedOn), "2027-01-05");
    EXPECT_EQ(Beep::count(), 1);
    Beep::setSilent(false);
}

// An arrow, a page key or the wheel that ends a typed date steps the part of
// the date the cursor stood on, and the cursor stays there ("3" on the month
// of 2026/12/14, then Up: 2026/04/14; "2027" on the year, then Down:
// 2026/12/14).
TEST_F(DateBox, AStepThatEndsATypedDateStepsThePartUnderTheCursor) {
    TypedDates::checkStepEnds(
        kStart,
        [&] {
            box->setDate(kStart);
            return box;
        },
        [&] { return box->date(); });
}

// The turn of the year, the context menu's steps, cut, delete,
// Ctrl+Backspace, undo and redo: every text they leave is read as a typed
// one.
TEST_F(DateBox, EditsAndTheTurnOfTheYearGoThroughTheReading) {
    TypedDates::checkEdits(
        [&](const QDate& d) {
            box->setDate(d);
            return box;
        },
        [&] { return box->date(); });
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
// nothing (a beep). A month and day typed with a slash is read whole.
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
        // A month and day with a slash, on any part: the nearest such day.
        {2, "1/5", QDate(2027, 1, 5)},
        {0, "12/1", QDate(2026, 12, 1)},
        {1, "13/1", QDate()},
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

// Text pasted by a key or dropped while a date is typed joins the typed text
// at the cursor (a drop: where it is dropped), and the whole is read at once;
// an empty clipboard pastes nothing and ends nothing. (The context menu, once
// opened, has ended the typed text: its steps start from the typed day.)
TEST_F(DateBox, TextPastedOrDroppedIntoATypedDateJoinsIt) {
    using Way = TypedDates::Way;
    struct Case {
        const char* typed;
        const char* added;
        QDate want; // null: a beep, the box as it was
    } const cases[] = {
        {"2027/", "1/5", QDate(2027, 1, 5)},
        {"2027/1/", "５", QDate(2027, 1, 5)},
        {"20", "270112", QDate(2027, 1, 12)},
        {"2027/1", "3/5", QDate()},
        {"2027/", "abc", QDate()},
    };
    for (const Case& c : cases)
        for (const Way way : {Way::CtrlV, Way::ShiftInsert, Way::Drop}) {
            SCOPED_TRACE(std::string(c.typed) + " + " + c.added + " " + TypedDates::wayName(way));
            box->setDate(kStart);
            clickIn();
            Beep::resetCount();
            TypedDates::keys(QString::fromLatin1(c.typed));
            if (way == Way::Drop)
                // At the end of the typed text.
                TypedDates::drop(box, QString::fromUtf8(c.added), edit->width() - 3);
            else
                TypedDates::enter(box, QString::fromUtf8(c.added), way);
            const QDate want = c.want.isValid() ? c.want : kStart;
            EXPECT_EQ(iso(box->date()), iso(want));
            EXPECT_EQ(edit->text().toStdString(), want.toString(QStringLiteral("yyyy/MM/dd")).toStdString());
            EXPECT_EQ(Beep::count(), c.want.isValid() ? 0 : 1);
            EXPECT_EQ(QApplication::focusWidget(), box);
        }

    // Nothing on the clipboard: the typed text stays, read when Tab ends it.
    box->setDate(kStart);
    clickIn();
    Beep::resetCount();
    TypedDates::keys(QStringLiteral("2027/1/5"));
    QGuiApplication::clipboard()->clear();
    TypedDates::key(Qt::Key_V, QString(), Qt::ControlModifier);
    EXPECT_EQ(edit->text().toStdString(), "2027/1/5");
    TypedDates::key(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(iso(box->date()), "2027-01-05");
    EXPECT_EQ(Beep::count(), 0);
}

// A text dropped on a box that does not have the focus is read at once: the
// window's other controls see the day, or the box's day with a beep.
TEST_F(DateBox, ADropOnABoxWithoutTheFocusIsReadAtOnce) {
    const struct {
        const char* dropped;
        QDate want;
    } cases[] = {{"2027/1/5", QDate(2027, 1, 5)}, {"2026/11/31", QDate()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dropped);
        box->setDate(kStart);
        other->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), other);
        Beep::resetCount();
        QSignalSpy changes(box, &QDateEdit::dateChanged);
        TypedDates::drop(box, QString::fromLatin1(c.dropped));
        const QDate want = c.want.isValid() ? c.want : kStart;
        EXPECT_EQ(iso(box->date()), iso(want));
        EXPECT_EQ(edit->text().toStdString(), want.toString(QStringLiteral("yyyy/MM/dd")).toStdString());
        EXPECT_EQ(changes.count(), c.want.isValid() ? 1 : 0);
        EXPECT_EQ(Beep::count(), c.want.isValid() ? 0 : 1);
        EXPECT_EQ(QApplication::focusWidget(), other);
        EXPECT_FALSE(edit->hasSelectedText()) << "the box without the cursor shows no selection";
        const QString dir = qEnvironmentVariable("DISHORA_GRAB_DIR");
        if (!dir.isEmpty())
            window.grab().save(
                dir + QStringLiteral("/datebox-dropped-%1.png").arg(c.want.isValid() ? "taken" : "refused"));
    }
}
