// The order window's date boxes: the whole date shows in the screen font,
// a date typed into them or their pop-up month views is taken right or not
// at all, the supplier list reloaded on each change leaves the cursor where
// it is, and the order sheets are made for the days shown.
#include "ReportsWorld.h"
#include "data/DayRange.h"
#include "reports/OrderSheet.h"
#include "reports/frmOrder.h"
#include "support/TypedDates.h"
#include "ui/common/Beep.h"
#include "ui/common/DesktopOpen.h"
#include "ui/common/Fonts.h"
#include "xlsx/Template.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QWindow>
#include <functional>

namespace {

using OrderDates = ReportsWorld;

const QDate kMon(2026, 3, 16);

std::string iso(const QDate& d) {
    return d.toString(Qt::ISODate).toStdString();
}

QLabel* labelOf(const frmOrder& w, int index) {
    for (QLabel* l : w.findChildren<QLabel*>(QStringLiteral("Label1")))
        if (l->property("Index").toInt() == index) return l;
    return nullptr;
}

// The window shown and active, and body run for each of its two date boxes.
void eachBox(const std::function<void(frmOrder&, int)>& body) {
    frmOrder w;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        body(w, i);
    }
}

struct ScreenFont {
    QString saved = gFontName;
    ScreenFont() {
        Fonts::installSubstitutions();
        gFontName = QStringLiteral("FG丸ｺﾞｼｯｸ体Ca-M");
    }
    ~ScreenFont() { gFontName = saved; }
};

} // namespace

TEST_F(OrderDates, TheBoxesShowTheWholeDateBesideTheirTilde) {
    ScreenFont font;
    frmOrder w;
    w.SetDt(QDate(2026, 12, 28), 0, 0); // to 2027/01/03
    w.show();
    const QString dir = qEnvironmentVariable("DISHORA_GRAB_DIR");
    if (!dir.isEmpty()) w.grab().save(dir + QStringLiteral("/frmOrder-dates.png"));

    const char* shown[2] = {"2026/12/28", "2027/01/03"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QDateEdit* box = w.DTPicker1[i];
        auto* edit = box->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QString::fromLatin1(shown[i]));
        // The text field keeps 2 px either side of its text.
        EXPECT_LE(QFontMetrics(edit->font()).horizontalAdvance(edit->text()) + 4, edit->width());
        EXPECT_LE(box->geometry().right(), w.width() - 1);
        EXPECT_EQ(box->height(), 21); // the design height stays
    }
    // The tilde stands between the boxes, touching neither; the list below
    // stays clear of them.
    QLabel* tilde = labelOf(w, 1);
    ASSERT_NE(tilde, nullptr);
    EXPECT_GT(tilde->x(), w.DTPicker1[0]->geometry().right());
    EXPECT_LT(tilde->x() + QFontMetrics(tilde->font()).horizontalAdvance(tilde->text()), w.DTPicker1[1]->x());
    EXPECT_GT(w.lstKind->y(), w.DTPicker1[1]->geometry().bottom());
}

TEST_F(OrderDates, ThePopUpMonthViewsTakeATypedDateOrKeepTheirDay) {
    eachBox([&](frmOrder& w, int i) {
        QDateEdit* box = w.DTPicker1[i];
        EXPECT_EQ(box->minimumDate(), DayRange::first());
        EXPECT_EQ(box->maximumDate(), DayRange::last());
        TypedDates::check(
            i == 0 ? kMon : kMon.addDays(6),
            [&] {
                w.SetDt(kMon, 0, 0);
                return TypedDates::popUp(box);
            },
            [&] {
                EXPECT_FALSE(box->calendarWidget()->isVisible()) << "Return closes the month view";
                return box->date();
            });
        // The keys that move reach the pop-up each time it opens and after
        // each move, though the window reloads its suppliers whenever a date
        // changes.
        for (int round = 0; round < 2; ++round) {
            const QDate before = box->date();
            QCalendarWidget* v = TypedDates::popUp(box);
            ASSERT_NE(v, nullptr);
            QWindow* keys = w.windowHandle();
            QTest::keyClick(keys, Qt::Key_Right);
            QTest::keyClick(keys, Qt::Key_Down);
            EXPECT_EQ(v->selectedDate(), before.addDays(8));
            EXPECT_EQ(QApplication::focusWidget(), TypedDates::dayTable(v));
            QTest::keyClick(keys, Qt::Key_Return);
            EXPECT_FALSE(v->isVisible());
            EXPECT_EQ(box->date(), before.addDays(8));
        }
    });
}

TEST_F(OrderDates, EachBoxTakesTheDayTypedOrKeepsItsDay) {
    eachBox([&](frmOrder& w, int i) {
        // A kind ticked: every change of date reloads the suppliers.
        TypedDates::checkBox(
            kMon,
            [&] {
                w.SetDt(kMon, 1, kind);
                return w.DTPicker1[i];
            },
            [&] { return w.DTPicker1[i]->date(); });
        EXPECT_EQ(w.TickedKinds(), QVector<int>{kind});
    });
}

TEST_F(OrderDates, AStepThatEndsATypedDateStepsThePartUnderTheCursor) {
    eachBox([&](frmOrder& w, int i) {
        TypedDates::checkStepEnds(
            kMon,
            [&] {
                w.SetDt(kMon, 1, kind);
                return w.DTPicker1[i];
            },
            [&] { return w.DTPicker1[i]->date(); });
    });
}

TEST_F(OrderDates, EditsAndTheTurnOfTheYearGoThroughTheReading) {
    eachBox([&](frmOrder& w, int i) {
        TypedDates::checkEdits(
            [&](const QDate& d) {
                w.SetDt(d, 1, kind);
                return w.DTPicker1[i];
            },
            [&] { return w.DTPicker1[i]->date(); });
    });
}

// The window opens with the cursor on the first box's year, and Tab enters
// the second on its year: a month and day typed there, by keys or committed
// at once by the input method, is the nearest such day to the box's day,
// four digits near its year are a year. A period never ends before it starts
// for want of a year typed.
TEST_F(OrderDates, AMonthAndDayTypedOnTheYearIsTheNearestSuchDay) {
    const struct {
        QDate opened; // the first box; the second shows six days later
        const char* first;
        const char* second;
        QDate want0, want1;     // null: no day, the box's own kept with a beep
        bool committed = false; // committed at once by the input method, not typed as keys
    } cases[] = {
        {kMon, "1214", "0112", QDate(2025, 12, 14), QDate(2026, 1, 12)},
        {kMon, "2027", "2027", QDate(2027, 3, 16), QDate(2027, 3, 22)},
        {kMon, "1232", "5000", QDate(), QDate()},
        // Opened by the calendar on the last week of the year.
        {QDate(2026, 12, 28), "0105", "0109", QDate(2027, 1, 5), QDate(2027, 1, 9)},
        {QDate(2026, 12, 28), "0105", "0109", QDate(2027, 1, 5), QDate(2027, 1, 9), true},
        {kMon, "1232", "5000", QDate(), QDate(), true},
    };
    Beep::setSilent(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(iso(c.opened) + " " + c.first + " " + c.second +
                     (c.committed ? " committed at once" : ""));
        const auto type = [&](const char* text) {
            if (c.committed)
                TypedDates::commit(QString::fromLatin1(text));
            else
                TypedDates::keys(QString::fromLatin1(text));
        };
        frmOrder w;
        w.SetDt(c.opened, 0, 0); // to six days later
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        Beep::resetCount();
        ASSERT_EQ(QApplication::focusWidget(), w.DTPicker1[0]);
        ASSERT_EQ(w.DTPicker1[0]->currentSection(), QDateTimeEdit::YearSection);
        type(c.first);
        TypedDates::key(Qt::Key_Tab, QStringLiteral("\t"));
        if (!c.want0.isValid()) {
            // The cursor is back on the year: Tab goes on to the month,
            // then the day, then the next box.
            EXPECT_EQ(QApplication::focusWidget(), w.DTPicker1[0]);
            TypedDates::key(Qt::Key_Tab, QStringLiteral("\t"));
            TypedDates::key(Qt::Key_Tab, QStringLiteral("\t"));
        }
        ASSERT_EQ(QApplication::focusWidget(), w.DTPicker1[1]);
        ASSERT_EQ(w.DTPicker1[1]->currentSection(), QDateTimeEdit::YearSection);
        type(c.second);
        TypedDates::key(Qt::Key_Tab, QStringLiteral("\t"));
        const QDate from = c.want0.isValid() ? c.want0 : c.opened;
        const QDate to = c.want1.isValid() ? c.want1 : c.opened.addDays(6);
        EXPECT_EQ(iso(w.DTPicker1[0]->date()), iso(from));
        EXPECT_EQ(iso(w.DTPicker1[1]->date()), iso(to));
        EXPECT_LE(from, to) << "the period ends before it starts";
        EXPECT_EQ(Beep::count(), int(!c.want0.isValid()) + int(!c.want1.isValid()));
    }
    Beep::setSilent(false);
}

// Opened on the last week of the year (12/28 to 01/03): a click after a
// box's day and the input method's commit in place of the characters before
// the cursor, in one event, changes those characters alone, and Tab takes
// the day.
TEST_F(OrderDates, ACommitInPlaceOfTheCharactersBeforeTheCursorChangesThemAlone) {
    const struct {
        int box;
        const char* committed;
        int replaced; // characters before the cursor
        QDate want0, want1;
    } cases[] = {
        {0, "9", 1, QDate(2026, 12, 29), QDate(2027, 1, 3)},
        {1, "2/05", 4, QDate(2026, 12, 28), QDate(2027, 2, 5)},
    };
    Beep::setSilent(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.committed) + " over " + std::to_string(c.replaced) + " in box " +
                     std::to_string(c.box));
        frmOrder w;
        w.SetDt(QDate(2026, 12, 28), 0, 0);
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        Beep::resetCount();
        QDateEdit* box = w.DTPicker1[c.box];
        ASSERT_NO_FATAL_FAILURE(TypedDates::clickAfterDay(box));
        TypedDates::commitOver(QString::fromLatin1(c.committed), c.replaced);
        TypedDates::key(Qt::Key_Tab, QStringLiteral("\t"));
        EXPECT_EQ(iso(w.DTPicker1[0]->date()), iso(c.want0));
        EXPECT_EQ(iso(w.DTPicker1[1]->date()), iso(c.want1));
        EXPECT_NE(QApplication::focusWidget(), box) << "Tab goes on";
        EXPECT_EQ(Beep::count(), 0);
    }
    Beep::setSilent(false);
}

TEST_F(OrderDates, TypedAndSteppedDaysAreTheDaysOfTheOrderSheets) {
    installTemplates();
    // A recipe on each day meant, and on the days the boxes made of the
    // typed texts and steps.
    const int sup = addSupplier(QStringLiteral("青果の店"));
    for (const QDate& d :
         {QDate(2026, 1, 12), QDate(2026, 12, 12), QDate(2026, 12, 14), QDate(2026, 12, 16),
          QDate(2026, 12, 17), QDate(2026, 12, 19), QDate(2026, 12, 20), QDate(2028, 12, 15)}) {
        const int z = addIngredient(QStringLiteral("野菜") + d.toString(QStringLiteral("yyMMdd")), sup);
        addRecipe(kind, d, 100, 100, 0, {{z, 0, 30, 1}});
    }
    frmOrder w;
    w.SetDt(kMon, 1, kind);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::mouseClick(w.chkShiyou, Qt::LeftButton, Qt::NoModifier, QPoint(6, w.chkShiyou->height() / 2));
    ASSERT_TRUE(w.chkShiyou->isChecked());

    // Typed into the first box, Tab on into the second (its year selected),
    // typed there, Tab on to the kinds.
    auto* edit0 = w.DTPicker1[0]->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(edit0, nullptr);
    auto* edit1 = w.DTPicker1[1]->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(edit1, nullptr);
    QTest::mouseClick(edit0, Qt::LeftButton, Qt::NoModifier, QPoint(3, edit0->height() / 2));
    TypedDates::keys(QStringLiteral("2026/12/14"));
    TypedDates::key(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(iso(w.DTPicker1[0]->date()), iso(QDate(2026, 12, 14)));
    ASSERT_EQ(QApplication::focusWidget(), w.DTPicker1[1]);
    EXPECT_EQ(w.DTPicker1[1]->currentSection(), QDateTimeEdit::YearSection);
    TypedDates::keys(QStringLiteral("2026/12/19"));
    TypedDates::key(Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(iso(w.DTPicker1[1]->date()), iso(QDate(2026, 12, 19)));
    EXPECT_EQ(QApplication::focusWidget(), w.lstKind);
    ASSERT_EQ(w.lstShiire->count(), 1);

    // Up three times on the first box's day: 12/17.
    TypedDates::checkDaySteps(w.DTPicker1[0], [&] { return w.DTPicker1[0]->date(); });
    EXPECT_EQ(iso(w.DTPicker1[1]->date()), iso(QDate(2026, 12, 19)));

    // A day the month does not have, pasted into the second box, changes
    // nothing (a beep).
    Beep::setSilent(true);
    Beep::resetCount();
    QTest::mouseClick(edit1, Qt::LeftButton, Qt::NoModifier, QPoint(3, edit1->height() / 2));
    QGuiApplication::clipboard()->setText(QStringLiteral("2026/11/31"));
    TypedDates::key(Qt::Key_V, QString(), Qt::ControlModifier);
    EXPECT_EQ(iso(w.DTPicker1[1]->date()), iso(QDate(2026, 12, 19)));
    EXPECT_EQ(edit1->text().toStdString(), "2026/12/19");
    EXPECT_EQ(Beep::count(), 1);
    Beep::setSilent(false);

    // 出力: the sheets list the lines of 12/17 and 12/19 (their use dates), no other.
    QTest::mouseClick(w.cmdSSelectAll, Qt::LeftButton);
    QTest::mouseClick(w.cmdExec, Qt::LeftButton);
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    ASSERT_EQ(DesktopOpen::openedPaths().size(), 1);
    Xlsx::Template book;
    ASSERT_TRUE(book.open(DesktopOpen::openedPaths()[0])) << book.error().toStdString();
    static const QRegularExpression useDate(QStringLiteral("^[0-9]+/[0-9]+\\(.\\)$"));
    QStringList used;
    for (int r = 1; r <= 200; ++r)
        for (int c = 1; c <= 30; ++c)
            if (const QString t = book.text(r, c); useDate.match(t).hasMatch()) used << t;
    const QStringList want = {Order::UseDateText(QDate(2026, 12, 17)),
                              Order::UseDateText(QDate(2026, 12, 19))};
    EXPECT_EQ(used.join(QLatin1Char(' ')).toStdString(), want.join(QLatin1Char(' ')).toStdString());
}

// 出力 clicked while a box holds a typed text (the period 12/28 to 01/03,
// after a click on a part of the date): four digits are the nearest such
// day wherever the cursor stood, and the sheets cover the period taken; a
// refused text stops 出力 where the box shows its refusal, no workbook made,
// and the next click makes the sheets of the period shown.
TEST_F(OrderDates, OutputTakesTheTypedDayOrStopsWhereTheBoxRefusedIt) {
    using S = QDateTimeEdit::Section;
    installTemplates();
    const int sup = addSupplier(QStringLiteral("青果の店"));
    const QDate d1228(2026, 12, 28), d1229(2026, 12, 29), d1230(2026, 12, 30), d0103(2027, 1, 3);
    for (const QDate& d : {d1228, d1229, d1230, d0103, QDate(2027, 1, 4)}) {
        const int z = addIngredient(QStringLiteral("野菜") + d.toString(QStringLiteral("yyMMdd")), sup);
        addRecipe(kind, d, 100, 100, 0, {{z, 0, 30, 1}});
    }
    const auto days = [](std::initializer_list<QDate> ds) {
        QStringList t;
        for (const QDate& d : ds)
            t << Order::UseDateText(d);
        return t.join(QLatin1Char(' ')).toStdString();
    };
    const struct {
        int box;
        S part; // clicked on before typing
        const char* typed;
        std::string used; // the use dates the sheets list; empty: refused
    } cases[] = {
        {0, S::MonthSection, "1230", days({d1230, d0103})},
        {1, S::DaySection, "1229", days({d1228, d1229})},
        {1, S::YearSection, "0104", days({d1228, d1229, d1230, d0103, QDate(2027, 1, 4)})},
        {0, S::MonthSection, "1232", {}},
        {1, S::YearSection, "2027/2/30", {}},
    };
    const auto usedDates = [](const QString& path) {
        Xlsx::Template book;
        EXPECT_TRUE(book.open(path)) << book.error().toStdString();
        static const QRegularExpression useDate(QStringLiteral("^[0-9]+/[0-9]+\\(.\\)$"));
        QStringList used;
        for (int r = 1; r <= 200; ++r)
            for (int c = 1; c <= 30; ++c)
                if (const QString t = book.text(r, c); useDate.match(t).hasMatch()) used << t;
        return used.join(QLatin1Char(' ')).toStdString();
    };
    Beep::setSilent(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in box " + std::to_string(c.box));
        DesktopOpen::clearScript();
        MsgBox::clearShown();
        frmOrder w;
        w.SetDt(d1228, 0, 0); // to 2027/01/03
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        for (int i = 0; i < w.lstKind->count(); ++i)
            if (w.lstKind->item(i)->data(Qt::UserRole).toInt() == kind)
                w.lstKind->item(i)->setCheckState(Qt::Checked);
        ASSERT_EQ(w.TickedKinds(), QVector<int>{kind});
        w.chkShiyou->setChecked(true);
        QTest::mouseClick(w.cmdSSelectAll, Qt::LeftButton);
        QDateEdit* box = w.DTPicker1[c.box];
        auto* edit = box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(edit, nullptr);
        const QString before = edit->text();
        ASSERT_NO_FATAL_FAILURE(TypedDates::clickOnPart(box, c.part));
        Beep::resetCount();
        TypedDates::keys(QString::fromLatin1(c.typed));
        QTest::mouseClick(w.cmdExec, Qt::LeftButton);
        EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
        if (!c.used.empty()) {
            ASSERT_EQ(DesktopOpen::openedPaths().size(), 1);
            EXPECT_EQ(usedDates(DesktopOpen::openedPaths()[0]), c.used);
            EXPECT_EQ(Beep::count(), 0);
            continue;
        }
        EXPECT_TRUE(DesktopOpen::openedPaths().isEmpty()) << "a workbook made";
        EXPECT_EQ(edit->text(), before);
        EXPECT_EQ(Beep::count(), 1);
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->currentSection(), c.part) << "the cursor is back on the part typed on";
        EXPECT_TRUE(w.cmdExec->isEnabled());
        QCoreApplication::processEvents(); // as between two clicks
        QTest::mouseClick(w.cmdExec, Qt::LeftButton);
        ASSERT_EQ(DesktopOpen::openedPaths().size(), 1);
        EXPECT_EQ(usedDates(DesktopOpen::openedPaths()[0]), days({d1228, d1229, d1230, d0103}));
    }
    Beep::setSilent(false);
}

TEST_F(OrderDates, ThePopUpMonthViewsShowJapaneseNamesWhateverTheMachinesLanguage) {
    const TypedDates::EnglishMachine english;
    frmOrder w;
    w.SetDt(QDate(2026, 12, 14), 0, 0);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QCalendarWidget* v = TypedDates::popUp(w.DTPicker1[i]);
        ASSERT_NE(v, nullptr);
        TypedDates::checkJapaneseNames(v);
        const QString dir = qEnvironmentVariable("DISHORA_GRAB_DIR");
        if (!dir.isEmpty() && i == 0) v->window()->grab().save(dir + QStringLiteral("/frmOrder-popup.png"));
        QTest::keyClick(w.windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(v->isVisible());
    }
}
