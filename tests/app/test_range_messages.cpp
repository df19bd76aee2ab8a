// The number boxes of the editing windows refuse what lies outside their
// range with a message that names the range a user may type, and take both
// of its ends.
#include "app/frmMent.h"
#include "data/Globals.h"
#include "masters/frmDishora.h"
#include "recipe/frmMain.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"
#include "ui/common/ScreenSize.h"
#include "ui/common/WindowLinks.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Types the text over the box's text and presses Enter, as a user does;
// the message boxes it brought up.
QStringList typeAndEnter(QLineEdit* box, const QString& text) {
    // The earlier boxes are cleared so the list returned holds only those this typing brought up.
    MsgBox::clearShown();
    box->setFocus(Qt::OtherFocusReason);
    // Selecting everything first makes the typed text replace the box's value instead of adding to
    // it.
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
    QStringList out;
    for (const auto& s : MsgBox::shownBoxes()) {
        // Every refusal from these boxes carries the same title.
        EXPECT_EQ(s.title, QStringLiteral("設定エラー"));
        out << s.text;
    }
    return out;
}

} // namespace

TEST(RangeMessages, EachBoxNamesTheRangeItTakes) {
    ProgDir p(ProgDir::Db::Fixture);
    QDir().mkpath(gRpicDir);
    WindowLinks::links() = {};
    basSub::SetScreenSizeForTest(QSize(1280, 1024));
    MsgBox::startScript();
    // In-range startup values, so the settings window starts with nothing to refuse.
    gKijunWei = 10000;
    gKijunNin = 200;
    gKamaSize = 200;

    frmMain recipe;
    frmDishora dish;
    frmMent settings;
    for (QWidget* w :
         {static_cast<QWidget*>(&recipe), static_cast<QWidget*>(&dish), static_cast<QWidget*>(&settings)})
        w->show();

    struct Case {
        const char* name;
        QLineEdit* box;
        const char *lo, *hi, *below, *above, *range;
    } cases[] = {
        {"食数", recipe.txtQT, "0", "99999", "-1", "100000", "0 ～ 99999"},
        {"販売食数", recipe.txtQT2, "0", "99999", "-1", "100000", "0 ～ 99999"},
        {"重量", dish.txtMW, "0", "9999999", "-1", "10000000", "0 ～ 9999999"},
        {"価格", dish.txtMM, "0", "9999999", "-1", "10000000", "0 ～ 9999999"},
        {"人数", dish.txtQnin, "1", "9999", "0", "10000", "1 ～ 9999"},
        {"重量(g)", settings.txtKW, "0", "9999999", "-1", "10000000", "0 ～ 9999999"},
        {"人数 (設定)", settings.txtKN, "1", "9999", "0", "10000", "1 ～ 9999"},
        {"釜サイズ", settings.txtKama, "0", "9999", "-1", "10000", "0 ～ 9999"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.box, nullptr) << c.name;
        // The message names the range, for example "範囲を超えています。(1 ～ 9999)" for a persons box.
        const QStringList refusal{QStringLiteral("範囲を超えています。(%1)").arg(QString::fromUtf8(c.range))};
        // Both ends are taken with no message, and the text stays as typed.
        for (const char* ok : {c.lo, c.hi}) {
            EXPECT_EQ(typeAndEnter(c.box, QString::fromLatin1(ok)), QStringList()) << c.name << " " << ok;
            EXPECT_EQ(c.box->text(), QString::fromLatin1(ok)) << c.name;
        }
        // One past each end is refused with that exact message, and the text is left for
        // correction.
        for (const char* out : {c.below, c.above}) {
            EXPECT_EQ(typeAndEnter(c.box, QString::fromLatin1(out)), refusal) << c.name << " " << out;
            EXPECT_EQ(c.box->text(), QString::fromLatin1(out)) << c.name << ": kept for correction";
        }
        // The box is put back in range so that moving focus to the next case's box finds nothing
        // to refuse.
        c.box->setText(QString::fromLatin1(c.lo));
    }
    // The windows are hidden and the screen size reset so that later tests start without them.
    MsgBox::clearShown();
    for (QWidget* w : {static_cast<QWidget*>(&recipe), static_cast<QWidget*>(&dish)})
        w->hide();
    basSub::SetScreenSizeForTest(QSize());
}
