// The summary and order-sheet windows offscreen, driven by real events.
#include "ReportsWorld.h"
#include "reports/frmOrder.h"
#include "reports/frmSumXL.h"
#include "ui/common/Registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// Monday 19 March 2012, the start of the week used throughout.
const QDate kMon(2012, 3, 19);

// Space toggles the check of the current row only when the list has focus, so focus is set first.
// A second tick on the same row clears it.
void tick(QListWidget* list, int row) {
    list->setFocus();
    list->setCurrentRow(row);
    QTest::keyClick(list->viewport(), Qt::Key_Space);
}

// Returns the texts of the checked items in list order.
QStringList ticked(const QListWidget* list) {
    QStringList t;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) t << list->item(i)->text();
    return t;
}

// A double-click as the window system delivers it: press, release, then a
// press that comes as a double-click, and its release.
void doubleClick(QWidget* b) {
    // The click is sent through the window handle so that it goes through the same event path as a
    // real one. The point is the widget's centre, mapped into window coordinates.
    QTest::mouseDClick(b->window()->windowHandle(), Qt::LeftButton, {}, b->mapTo(b->window(), b->rect().center()));
}

// Saves a screenshot only when DISHORA_GRAB_DIR is set. Otherwise it does nothing.
void grab(QWidget& w, const char* name) {
    const QString dir = qEnvironmentVariable("DISHORA_GRAB_DIR");
    if (!dir.isEmpty()) w.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name));
}

} // namespace

class SumWindow : public ReportsWorld {
  protected:
    // Adds six days of one recipe, Monday to Saturday, for kind.
    void addWeek() {
        const int sup = addSupplier(QStringLiteral("青果の店"));
        const int z = addIngredient(QStringLiteral("キャベツ"), sup, TestEnv::ordinaryZaiClass());
        for (int d = 0; d < 6; ++d)
            addRecipe(kind, kMon.addDays(d), 1200, 1150, 1480, {{z, 1234.5, 10}});
    }
};

TEST_F(SumWindow, OptionsPeriodLabelAndKindName) {
    frmSumXL w;
    // A Sunday belongs to the following week, so the label shows 26 March to 1 April.
    w.SetDate(QDate(2012, 3, 25)); // a Sunday
    w.SetType(kind, QStringLiteral("日替わり弁当スペシャル・デラックス三十文字の名前です"));
    w.show();
    EXPECT_TRUE(w.optTarget[0]->isChecked());
    EXPECT_TRUE(w.optRange[0]->isChecked());
    EXPECT_EQ(w.lblRange->text(), QStringLiteral("2012年 3月 26日～ 4月 1日"));
    EXPECT_EQ(w.lblType->text(), QStringLiteral("日替わり弁当スペシャル・デラックス三十文字の名前です"));
    EXPECT_FALSE(w.lblProg->isVisible());
    // The click lands 6 pixels in from the left edge, on the radio indicator, the way a user would
    // click it.
    QTest::mouseClick(w.optRange[1], Qt::LeftButton, {}, QPoint(6, w.optRange[1]->height() / 2));
    EXPECT_TRUE(w.optRange[1]->isChecked());
    EXPECT_EQ(w.lblRange->text(), QStringLiteral("2012年 3月 1日～ 3月 31日"));
    // The month period ends on 1 April, which is exclusive.
    EXPECT_EQ(w.period().end, QDate(2012, 4, 1));
    grab(w, "frmSumXL.png");
}

// There are no recipes at all, so pressing Output shows an information box and opens nothing.
TEST_F(SumWindow, NoDataShowsTheMessageAndStartsNothing) {
    frmSumXL w;
    w.SetDate(kMon);
    w.SetType(kind, QStringLiteral("弁当"));
    w.show();
    QTest::mouseClick(w.cmdExec, Qt::LeftButton);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("対象期間にデータがありませんでした。"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("データ無し"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::Information);
    EXPECT_TRUE(DesktopOpen::openedPaths().isEmpty());
    EXPECT_FALSE(w.lblProg->isVisible());
}

// Choosing the second target writes 集計表.xlsx into a new folder. The file and folder stay on disk
// after opening, so the test removes both itself.
TEST_F(SumWindow, OutputGoesToAPrivateFolderAndARefusalRemovesIt) {
    addWeek();
    frmSumXL w;
    w.SetDate(kMon.addDays(2));
    w.SetType(kind, QStringLiteral("弁当"));
    w.show();
    QTest::mouseClick(w.optTarget[1], Qt::LeftButton, {}, QPoint(6, w.optTarget[1]->height() / 2));
    ASSERT_TRUE(w.optTarget[1]->isChecked());
    QTest::mouseClick(w.cmdExec, Qt::LeftButton);
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    ASSERT_EQ(DesktopOpen::openedPaths().size(), 1);
    const QFileInfo fi(DesktopOpen::openedPaths()[0]);
    EXPECT_EQ(fi.fileName(), QStringLiteral("集計表.xlsx"));
    EXPECT_TRUE(fi.exists()); // kept for the application that opens it
    // The mask 0x0077 covers the group and other permission bits, so the result is 0 only when
    // only the owner has access.
    EXPECT_EQ(QFileInfo(fi.absolutePath()).permissions() & 0x0077, 0); // owner only
    EXPECT_FALSE(w.lblProg->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QFile::remove(fi.filePath());
    QDir().rmdir(fi.absolutePath());

    // The next open is made to fail. The window then shows the Excel error, removes both the
    // workbook and its folder, and goes idle again.
    DesktopOpen::pushResult(DesktopOpen::Result::Failed);
    QTest::mouseClick(w.cmdExec, Qt::LeftButton);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("Excel との交信に失敗しました。"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("Excel エラー"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::Critical);
    ASSERT_EQ(DesktopOpen::openedPaths().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(DesktopOpen::openedPaths()[1]));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(DesktopOpen::openedPaths()[1]).absolutePath()));
    EXPECT_FALSE(w.lblProg->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The double-click produces a single run and a single workbook, and the button is enabled again
// afterwards.
TEST_F(SumWindow, ADoubleClickOnOutputHandsOverOneWorkbook) {
    addWeek();
    frmSumXL w;
    w.SetDate(kMon);
    w.SetType(kind, QStringLiteral("弁当"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    doubleClick(w.cmdExec);
    EXPECT_EQ(DesktopOpen::openedPaths().size(), 1);
    EXPECT_TRUE(w.cmdExec->isEnabled());
    QTest::mouseClick(w.cmdExec, Qt::LeftButton); // a later click is a new run
    EXPECT_EQ(DesktopOpen::openedPaths().size(), 2);
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
}

TEST_F(SumWindow, ADatabaseFailureMidwayIsNamedAndLeavesNoFile) {
    addWeek();
    frmSumXL w;
    w.SetDate(kMon);
    w.SetType(kind, QStringLiteral("弁当"));
    w.show();
    // Dropping the table after the window is shown makes the data query fail during the run.
    Db::exec(QStringLiteral("DROP TABLE ZAIRYOU"));
    QTest::mouseClick(w.cmdExec, Qt::LeftButton);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_TRUE(MsgBox::shownBoxes()[0].text.startsWith(QStringLiteral("集計表を作成できませんでした。")));
    EXPECT_TRUE(MsgBox::shownBoxes()[0].text.contains(QStringLiteral("ZAIRYOU")));
    EXPECT_TRUE(DesktopOpen::openedPaths().isEmpty());
    EXPECT_FALSE(w.lblProg->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

class OrderWindow : public ReportsWorld {
  protected:
    // Two suppliers are set up: kind has a Monday line from 青果の店, and kind2 has a Thursday line
    // from 精肉の店. The Tuesday recipe of kind keeps its 精肉の店 line in the supplier list, but its
    // DISHORA row is deleted, so an export finds no line for it.
    void SetUp() override {
        ReportsWorld::SetUp();
        supA = addSupplier(QStringLiteral("青果の店"));
        supB = addSupplier(QStringLiteral("精肉の店"));
        const int zA = addIngredient(QStringLiteral("キャベツ"), supA);
        const int zB = addIngredient(QStringLiteral("豚肉"), supB);
        addRecipe(kind, kMon, 100, 100, 0, {{zA, 0, 30, 1, 1, 1}});
        addRecipe(kind2, kMon.addDays(3), 100, 100, 0, {{zB, 0, 50, 1, 1, 1}});
        // Listed (its line is ordered) but without a dish row: the export finds nothing.
        const int rid = addRecipe(kind, kMon.addDays(1), 100, 100, 0, {{zB, 0, 5, 1, 1, 7}});
        Db::exec(QStringLiteral("DELETE FROM DISHORA WHERE RID = ?"), {rid});
    }
    // Finds the list row whose UserRole holds the kind id, or returns -1 when the kind is not
    // listed.
    int rowOfKind(const frmOrder& w, int k) {
        for (int i = 0; i < w.lstKind->count(); ++i)
            if (w.lstKind->item(i)->data(Qt::UserRole).toInt() == k) return i;
        return -1;
    }
    int supA = 0, supB = 0;
};

TEST_F(OrderWindow, FromTheCalendarAWeekAndNoKindThenTickingFills) {
    frmOrder w;
    // Mode 0 gives Monday to Sunday with no kind ticked, so the supplier list starts empty.
    w.SetDt(kMon, 0, 0);
    w.show();
    EXPECT_EQ(w.DTPicker1[0]->date(), kMon);
    EXPECT_EQ(w.DTPicker1[1]->date(), kMon.addDays(6));
    EXPECT_TRUE(w.DTPicker1[0]->calendarPopup());
    EXPECT_TRUE(ticked(w.lstKind).isEmpty());
    EXPECT_EQ(w.lstShiire->count(), 0);
    QTest::mouseClick(w.cmdSSelectAll, Qt::LeftButton); // nothing to tick
    EXPECT_EQ(w.lstShiire->count(), 0);

    tick(w.lstKind, rowOfKind(w, kind));
    EXPECT_EQ(w.TickedKinds(), QVector<int>{kind});
    // The week lists both suppliers: Monday's line from one, and Tuesday's line from the other.
    ASSERT_EQ(w.lstShiire->count(), 2);
    EXPECT_TRUE(ticked(w.lstShiire).isEmpty());
    tick(w.lstShiire, 0);
    const QString kept = ticked(w.lstShiire).value(0);
    // Another kind and another end day keep the supplier that is still listed.
    tick(w.lstKind, rowOfKind(w, kind2));
    EXPECT_EQ(ticked(w.lstShiire), QStringList{kept});
    w.DTPicker1[1]->setFocus();
    w.DTPicker1[1]->setCurrentSection(QDateTimeEdit::DaySection);
    // The end day moves to Saturday, and both suppliers are still in range.
    QTest::keyClick(w.DTPicker1[1], Qt::Key_Down); // one day earlier
    EXPECT_EQ(w.DTPicker1[1]->date(), kMon.addDays(5));
    EXPECT_EQ(ticked(w.lstShiire), QStringList{kept});
    QTest::mouseClick(w.cmdSSelectAll, Qt::LeftButton);
    EXPECT_EQ(ticked(w.lstShiire).size(), 2);
    // Clearing every kind empties the list.
    tick(w.lstKind, rowOfKind(w, kind));
    tick(w.lstKind, rowOfKind(w, kind2));
    EXPECT_EQ(w.lstShiire->count(), 0);
    grab(w, "frmOrder.png");
}

TEST_F(OrderWindow, FromTheRecipeEditorOneDayAndItsKind) {
    frmOrder w;
    // Mode 1 gives a single day, Thursday, with only kind2 ticked, so only kind2's supplier is
    // listed.
    w.SetDt(kMon.addDays(3), 1, kind2);
    EXPECT_EQ(w.DTPicker1[0]->date(), kMon.addDays(3));
    EXPECT_EQ(w.DTPicker1[1]->date(), kMon.addDays(3));
    EXPECT_EQ(w.TickedKinds(), QVector<int>{kind2});
    ASSERT_EQ(w.lstShiire->count(), 1);
    EXPECT_EQ(w.lstShiire->item(0)->text(), QStringLiteral("精肉の店"));

    frmOrder none;
    // An unknown kind id ticks nothing.
    none.SetDt(kMon, 1, 99999);
    EXPECT_TRUE(none.TickedKinds().isEmpty());
}

TEST_F(OrderWindow, ExportWritesTheBookOrNothingWhenNoLineIsFound) {
    installTemplates();
    frmOrder w;
    // Tuesday's only line has no dish row, so the run shows no message and opens no file.
    w.SetDt(kMon.addDays(1), 1, kind); // only the line without a dish row
    w.show();
    ASSERT_EQ(w.lstShiire->count(), 1);
    QTest::mouseClick(w.cmdSSelectAll, Qt::LeftButton);
    QTest::mouseClick(w.cmdExec, Qt::LeftButton);
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    EXPECT_TRUE(DesktopOpen::openedPaths().isEmpty());
    EXPECT_FALSE(w.lblProg->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    frmOrder v;
    v.SetDt(kMon, 0, 0);
    v.show();
    tick(v.lstKind, rowOfKind(v, kind));
    QTest::mouseClick(v.cmdSSelectAll, Qt::LeftButton);
    // Only the second output form is used here. Removing 発注表L.xlsx below makes that same run fail.
    QTest::mouseClick(v.optOutForm[1], Qt::LeftButton, {}, QPoint(6, v.optOutForm[1]->height() / 2));
    ASSERT_TRUE(v.optOutForm[1]->isChecked());
    QTest::mouseClick(v.cmdExec, Qt::LeftButton);
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    ASSERT_EQ(DesktopOpen::openedPaths().size(), 1);
    EXPECT_EQ(QFileInfo(DesktopOpen::openedPaths()[0]).fileName(), QStringLiteral("発注表.xlsx"));
    EXPECT_TRUE(QFileInfo::exists(DesktopOpen::openedPaths()[0]));
    EXPECT_FALSE(v.lblProg->isVisible());

    // A missing template: the message names it, the window is idle again.
    QFile::remove(prog.file(QStringLiteral("発注表L.xlsx")));
    QTest::mouseClick(v.cmdExec, Qt::LeftButton);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_TRUE(MsgBox::shownBoxes()[0].text.contains(QStringLiteral("発注表L.xlsx")));
    EXPECT_EQ(DesktopOpen::openedPaths().size(), 1);
    EXPECT_FALSE(v.lblProg->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(OrderWindow, OneWorkbookPerRunWhateverTheClicksDuringIt) {
    installTemplates();
    frmOrder w;
    w.SetDt(kMon, 0, 0);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    tick(w.lstKind, rowOfKind(w, kind));
    QTest::mouseClick(w.cmdSSelectAll, Qt::LeftButton);

    doubleClick(w.cmdExec);
    EXPECT_EQ(DesktopOpen::openedPaths().size(), 1);

    // A double-click that arrives while the run lets the event loop turn.
    bool enabledDuringRun = true;
    // The timer fires only if the run turns the event loop. At that moment it records whether the
    // button was enabled and double-clicks it, and that click must not start another workbook.
    QTimer::singleShot(0, &w, [&] {
        enabledDuringRun = w.cmdExec->isEnabled();
        grab(w, "frmOrder-running.png");
        doubleClick(w.cmdExec);
    });
    QTest::mouseClick(w.cmdExec, Qt::LeftButton);
    EXPECT_FALSE(enabledDuringRun);
    EXPECT_EQ(DesktopOpen::openedPaths().size(), 2);
    EXPECT_TRUE(w.cmdExec->isEnabled());
    EXPECT_FALSE(w.lblProg->isVisible());
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
}

TEST_F(OrderWindow, UseDateOptionSurvivesARestart) {
    // The setting is removed first so that the window starts unticked.
    basSub::DeleteSetting(QStringLiteral("ODR"), QStringLiteral("SIYOUBI"));
    {
        frmOrder w;
        EXPECT_FALSE(w.chkShiyou->isChecked());
        w.show();
        w.chkShiyou->setFocus();
        QTest::keyClick(w.chkShiyou, Qt::Key_Space);
        // Cancel still saves the option, as the stored "1" shows.
        QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
    }
    EXPECT_EQ(basSub::GetSetting(QStringLiteral("ODR"), QStringLiteral("SIYOUBI")), QStringLiteral("1"));
    frmOrder again;
    EXPECT_TRUE(again.chkShiyou->isChecked());
    again.show();
    // Showing and closing the window without any change leaves the stored value as it was.
    again.close();
    EXPECT_EQ(basSub::GetSetting(QStringLiteral("ODR"), QStringLiteral("SIYOUBI")), QStringLiteral("1"));
}
