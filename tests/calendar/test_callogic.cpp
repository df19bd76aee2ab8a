// Half months, paging, the number input, the walks, the publication selection
// and the message lines, as tables of cases.
#include "calendar/CalLogic.h"

#include <gtest/gtest.h>

using namespace CalLogic;

namespace {
QDate D(int y, int m, int d) {
    return QDate(y, m, d);
}

// Days of the visible cells, in order.
QVector<int> visibleDays(const HalfDays& days) {
    QVector<int> v;
    for (const DayCell& c : days)
        if (c.visible) v << c.day;
    return v;
}
} // namespace

TEST(CalLogic, HalfMonths) {
    // Guards: Feb 2026 has Sundays on the 1st and the 15th; Mar 2026 a 1st and
    // 15th on Sunday and two Sundays (22, 29) in its second half; Aug 2026 three
    // (16, 23, 30) with the 16th a Sunday; May 31 2026 is a Sunday.
    ASSERT_EQ(D(2026, 2, 1).dayOfWeek(), Qt::Sunday);
    ASSERT_EQ(D(2026, 2, 15).dayOfWeek(), Qt::Sunday);
    ASSERT_EQ(D(2026, 8, 16).dayOfWeek(), Qt::Sunday);
    ASSERT_EQ(D(2026, 5, 31).dayOfWeek(), Qt::Sunday);
    struct Case {
        QDate any, start, end;
        const char* header;
        QVector<int> days; // visible cells
        const char* label0;
    } cases[] = {
        {D(2026, 2, 10),
         D(2026, 2, 2),
         D(2026, 2, 14),
         "2026年 2月 2日～2月 14日",
         {2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14},
         "2(月)"},
        {D(2026, 3, 31),
         D(2026, 3, 16),
         D(2026, 3, 31),
         "2026年 3月 16日～3月 31日",
         {16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 27, 28, 30, 31},
         "16(月)"},
        {D(2026, 8, 16),
         D(2026, 8, 17),
         D(2026, 8, 31),
         "2026年 8月 17日～8月 31日",
         {17, 18, 19, 20, 21, 22, 24, 25, 26, 27, 28, 29, 31},
         "17(月)"},
        {D(2026, 2, 20),
         D(2026, 2, 16),
         D(2026, 2, 28),
         "2026年 2月 16日～2月 28日",
         {16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 27, 28},
         "16(月)"},
        {D(2024, 2, 29),
         D(2024, 2, 16),
         D(2024, 2, 29),
         "2024年 2月 16日～2月 29日",
         {16, 17, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29},
         "16(金)"},
        {D(2026, 5, 20),
         D(2026, 5, 16),
         D(2026, 5, 30),
         "2026年 5月 16日～5月 30日",
         {16, 18, 19, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30},
         "16(土)"},
        {D(2012, 3, 15),
         D(2012, 3, 1),
         D(2012, 3, 15),
         "2012年 3月 1日～3月 15日",
         {1, 2, 3, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15},
         "1(木)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.any.toString(Qt::ISODate).toStdString());
        const QDate s = GetHalfStart(c.any);
        EXPECT_EQ(s, c.start);
        EXPECT_EQ(GetHalfEnd(c.any), c.end);
        EXPECT_EQ(GetHalfStart(s), s); // a start is its own half month's start
        EXPECT_EQ(DateHeader(s), QString::fromUtf8(c.header));
        const HalfDays days = Days(s);
        EXPECT_EQ(visibleDays(days), c.days);
        EXPECT_EQ(days[0].label, QString::fromUtf8(c.label0));
        for (const DayCell& d : days) {
            EXPECT_NE(d.date.dayOfWeek(), Qt::Sunday); // also hidden cells keep working days
            EXPECT_EQ(d.day, d.date.day());
        }
        // Visible cells come first; hidden ones only after the half month's end.
        for (int i = 0; i < kCells; ++i)
            EXPECT_EQ(days[i].visible, i < c.days.size()) << i;
    }
}

TEST(CalLogic, ArrowsLandInTheNeighbouringHalfMonths) {
    struct Case {
        QDate start, prev, next;
    } cases[] = {
        {D(2026, 2, 2), D(2026, 1, 16), D(2026, 2, 16)},  // from a start on the 2nd
        {D(2026, 8, 17), D(2026, 8, 1), D(2026, 9, 1)},   // from the 17th
        {D(2026, 1, 1), D(2025, 12, 16), D(2026, 1, 16)}, // across the year
        {D(2026, 1, 16), D(2026, 1, 1), D(2026, 2, 2)},   // next lands on a Sunday 1st
        {D(2024, 2, 16), D(2024, 2, 1), D(2024, 3, 1)},   // leap February
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(PrevHalf(c.start), c.prev);
        EXPECT_EQ(NextHalf(c.start), c.next);
    }
}

TEST(CalLogic, PagesAndNumberInput) {
    EXPECT_EQ(PrevPage(1), 1); // the first page stays
    EXPECT_EQ(PrevPage(15), 1);
    EXPECT_EQ(NextPage(1), 15);
    EXPECT_EQ(NextPage(NextPage(1)), 29);
    EXPECT_EQ(NumberHeader(1), QStringLiteral("No.1 - 14"));
    EXPECT_EQ(NumberHeader(15), QStringLiteral("No.15 - 28"));
    // Highest number of a kind -> its page (0: none yet).
    for (auto [n, top] : {std::pair{0, 1}, {-3, 1}, {1, 1}, {14, 1}, {15, 15}, {30, 29}, {42, 29}, {43, 43}})
        EXPECT_EQ(PageOf(n), top) << n;
    // The last page that fits in 32 bits is not paged past.
    const int last = PageOf(2147483634);
    EXPECT_EQ(NextPage(last), last);
    EXPECT_EQ(PageOf(2147483647), last); // a stored number past it: no overflow of the page's end
    EXPECT_EQ(NumberHeader(last), QStringLiteral("No.2147483633 - 2147483646"));

    // Read whole, to the nearest number (halves to even); a refusal says why,
    // an empty answer is none without one.
    const QString range = QStringLiteral("範囲を超えています。(1 ～ 2147483634)");
    const QString noNumber = QStringLiteral("数値を入力してください。");
    struct Case {
        const char* text;
        std::optional<int> n;
        QString why;
    } cases[] = {
        {"30", 30, ""},
        {" 7 ", 7, ""},
        {"1", 1, ""},
        {"2.5", 2, ""},
        {"3.5", 4, ""},
        {"1e3", 1000, ""},
        {"1,000", 1000, ""},
        {"１２", 12, ""}, // full-width digits of the Japanese input method
        {"　３０　", 30, ""},
        {"2147483634", 2147483634, ""},
        {"", std::nullopt, ""},
        {"  ", std::nullopt, ""},
        {"0", std::nullopt, range},
        {"0.4", std::nullopt, range},
        {"-5", std::nullopt, range},
        {"2147483635", std::nullopt, range},
        {"99999999999999999999", std::nullopt, range},
        {"abc", std::nullopt, noNumber},
        {"12abc", std::nullopt, noNumber},
        {"１２ａ", std::nullopt, noNumber},
        {"1 2", std::nullopt, noNumber},
        {"-", std::nullopt, noNumber},
    };
    for (const Case& c : cases) {
        QString why = QStringLiteral("unset");
        EXPECT_EQ(ParseNumber(QString::fromUtf8(c.text), &why), c.n) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
    }
}

TEST(CalLogic, Walks) {
    std::array<bool, kCells> all;
    all.fill(true);
    auto seq = [](int from) {
        std::array<int, kCells> k;
        for (int i = 0; i < kCells; ++i)
            k[i] = from + i;
        return k;
    };
    // Dated: Feb 2026 first half; rows of a Sunday (8) and two rows of the 3rd.
    const HalfDays feb = Days(D(2026, 2, 2));
    std::array<int, kCells> febKeys;
    std::array<bool, kCells> febVis;
    for (int i = 0; i < kCells; ++i) {
        febKeys[i] = feb[i].day;
        febVis[i] = feb[i].visible;
    }
    struct Case {
        const char* name;
        QVector<int> rows;
        std::array<int, kCells> keys;
        std::array<bool, kCells> vis;
        std::array<int, kCells> want;
    } cases[] = {
        {"dated, Sunday row and a second row of a day",
         {3, 3, 8, 9, 14},
         febKeys,
         febVis,
         {-1, 0, -1, -1, -1, -1, 3, -1, -1, -1, -1, 4, -1, -1}},
        {"dated, no rows", {}, febKeys, febVis, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        // Cells 12 and 13 of this half month are hidden (dates 16 and 17).
        {"dated, rows past the half month",
         {16, 17},
         febKeys,
         febVis,
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"numbered, a duplicate number does not hide the rows after it",
         {15, 17, 17, 18, 28},
         seq(15),
         all,
         {0, -1, 1, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, 4}},
        {"numbered, first page",
         {1, 2, 14},
         seq(1),
         all,
         {0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Walk(c.rows, c.keys, c.vis), c.want) << c.name;
}

TEST(CalLogic, PublicationSelection) {
    PubSelList l;
    const QDate a = D(2026, 1, 5), b = D(2026, 1, 6), c = D(2026, 1, 7);
    // Three ticked, the first unticked: the other two, each once.
    EXPECT_TRUE(l.Add(1, a));
    EXPECT_TRUE(l.Add(1, b));
    EXPECT_TRUE(l.Add(1, c));
    l.Del(1, a);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Items()[0].date, b);
    EXPECT_EQ(l.Items()[1].date, c);
    // A pair added again moves to the end, held once; kinds are apart.
    EXPECT_TRUE(l.Add(1, b));
    EXPECT_TRUE(l.Add(2, b));
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Items()[1].date, b);
    EXPECT_TRUE(l.Is(2, b));
    EXPECT_FALSE(l.Is(2, c));
    l.Del(2, c); // not held: nothing
    EXPECT_EQ(l.Count(), 3);
    // The list refuses the 500th place.
    l.Clear();
    for (int i = 0; i < 499; ++i)
        EXPECT_TRUE(l.Add(1, a.addDays(i)));
    EXPECT_FALSE(l.Add(1, a.addDays(600)));
    EXPECT_FALSE(l.Add(1, a)); // even a pair already held: the list stays as it was
    EXPECT_EQ(l.Count(), 499);
    EXPECT_TRUE(l.Is(1, a));
}

TEST(CalLogic, MessageLines) {
    EXPECT_EQ(MemoLines(QString()), QStringList{QString()});
    EXPECT_EQ(MemoLines(QStringLiteral("a\r\nb\r\nc")), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(MemoLines(QStringLiteral("a\r\n")), (QStringList{"a", ""}));
    EXPECT_EQ(MemoLines(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5")).size(), 5);
}
