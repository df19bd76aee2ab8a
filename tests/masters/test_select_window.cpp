// The selection window driven offscreen: its layout per mode, the class boxes'
// cascade, paging, selection, adopting and closing, and the commands through
// the editors (fakes) and the window links.
#include "app/FillLinks.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "masters/frmSelect.h"
#include "masters/frmZairyou.h"
#include "support/Modal.h"
#include "support/TestEnv.h"
#include "ui/common/Beep.h"
#include "ui/common/ClickLabel.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Registry.h"
#include "ui/common/Twips.h"
#include "ui/common/VbColor.h"
#include "ui/common/WindowLinks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using basSub::Px;

namespace {

// Two food groups: 野菜 with 葉物 (31 items) and 根菜 (2 items), 肉 with no class.
struct Data {
    // Filled by makeData: the two group IDs, the two classes of veg, the one supplier, and the
    // ingredient IDs of leaf and root in ODR order.
    int veg, meat, leaf, root, supplier;
    QVector<int> leafItems, rootItems;
};
// leaf's 31 items are one more than a page of 30, so they span two pages. root's items have no
// supplier, and meat gets no class.
Data makeData() {
    Data d;
    d.veg = DbRow("ZKIND2").set("DTV", "野菜").set("ODR", 0).insert();
    d.meat = DbRow("ZKIND2").set("DTV", "肉").set("ODR", 1).insert();
    d.leaf = DbRow("ZKIND").set("DTV", "葉物").set("BUN", d.veg).set("ODR", 0).insert();
    d.root = DbRow("ZKIND").set("DTV", "根菜").set("BUN", d.veg).set("ODR", 1).insert();
    d.supplier = DbRow("SMASTER").set("NAME", "八百屋").set("ODR", 0).insert();
    // The supplier is linked to veg only, so the supplier list under meat is empty.
    DbRow("SMBUN").set("SID", d.supplier).set("BUN", d.veg).insert();
    for (int i = 0; i < 31; ++i)
        d.leafItems << DbRow("ZMASTER")
                           .set("NAME", QStringLiteral("葉%1").arg(i))
                           .set("BUNRUI", d.leaf)
                           .set("ODR", i)
                           .set("SHIIRE", d.supplier)
                           .insert();
    for (int i = 0; i < 2; ++i)
        d.rootItems << DbRow("ZMASTER")
                           .set("NAME", QStringLiteral("根%1").arg(i))
                           .set("BUNRUI", d.root)
                           .set("ODR", i)
                           .insert();
    return d;
}

QStringList comboTexts(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Reads the background a slot label is given through its palette.
QColor back(const QLabel* l) {
    return l->palette().color(QPalette::Window);
}

// Clears every link this file sets, whatever a test left.
struct LinkReset {
    // The fakes set below capture test locals by reference. Clearing every link on scope exit
    // keeps a later test from calling into a finished one.
    ~LinkReset() {
        auto& l = WindowLinks::links();
        l.dishEditor = nullptr;
        l.srcRef = nullptr;
        l.masterPrint = nullptr;
        l.marketPrices = nullptr;
        l.select = nullptr;
    }
};

} // namespace

TEST(frmSelect, LayoutAndControlsPerMode) {
    ProgDir p;
    makeData();
    // md and md2 go to SetMode; the flags say which controls each mode shows.
    struct Case {
        int md, md2;
        const char *caption, *newCaption, *groupLabel;
        bool groupShown, shikyou, order, copy, printSearch, okEnabled;
    };
    // Only the ingredient case passes md2 1, the maintenance use seen later in this file, and
    // there OK is expected to be disabled.
    const Case cases[] = {
        {0, 1, "材料選択", "新規材料", "食品群", true, true, true, true, true, false},
        {1, 0, "献立選択", "新規献立", "大分類", true, false, false, false, true, true},
        {2, 0, "仕入先選択", "新規入力", nullptr, false, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        frmSelect w;
        w.SetMode(c.md, c.md2);
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w.cmdNew->text(), QString::fromUtf8(c.newCaption));
        EXPECT_EQ(!w.comboKind2->isHidden(), c.groupShown);
        EXPECT_EQ(!w.lblBun2->isHidden(), c.groupShown);
        if (c.groupLabel) {
            EXPECT_EQ(w.lblBun2->text(), QString::fromUtf8(c.groupLabel));
        }
        EXPECT_EQ(!w.cmdShikyou->isHidden(), c.shikyou);
        EXPECT_EQ(!w.cmdUp->isHidden(), c.order);
        EXPECT_EQ(!w.cmdDown->isHidden(), c.order);
        EXPECT_EQ(!w.lblOdr->isHidden(), c.order);
        EXPECT_EQ(!w.cmdCopy->isHidden(), c.copy);
        EXPECT_EQ(!w.cmdPrint->isHidden(), c.printSearch);
        EXPECT_EQ(!w.cmdSrcRef->isHidden(), c.printSearch);
        EXPECT_EQ(w.cmdOk->isEnabled(), c.okEnabled);
        for (QPushButton* b : {w.cmdDel, w.cmdCancel, w.cmdPrev, w.cmdNext})
            EXPECT_FALSE(b->isHidden());
    }

    // A window without SetMode still has its fixed layout. The Px arguments are twip values.
    frmSelect w;
    EXPECT_EQ(w.size(), QSize(730, 543));
    EXPECT_EQ(w.lblName[0]->geometry(), QRect(Px(240), Px(960), Px(4455), Px(375)));
    // Places 0 to 14 run down the first column at a 475-twip pitch, so place 14 sits at 960 + 14 ×
    // 475 = 7610.
    EXPECT_EQ(w.lblName[14]->y(), Px(960 + 14 * 475));
    // Place 15 opens the second column: one label width plus a 240 gap to the right.
    EXPECT_EQ(w.lblName[15]->geometry().topLeft(), QPoint(Px(240 + 4455 + 240), Px(960)));
    EXPECT_EQ(w.lblName[22]->y(), w.lblName[7]->y());
    // The marker of place 22 (second column, row 7) stands 120 twips left of that column's labels
    // and 60 below the row top: 960 + 7 × 475 + 60 = 4345.
    EXPECT_EQ(w.lblNetm[22]->geometry(), QRect(Px(4935 - 120), Px(960 + 7 * 475 + 60), Px(75), Px(255)));
    EXPECT_EQ(w.lblNetm[0]->toolTip(), QStringLiteral("公開時には常に転送されます"));
    EXPECT_EQ(w.cmdOk->geometry(), QRect(Px(9600), Px(6960), Px(1215), Px(615)));
    EXPECT_EQ(w.chkDispDel->text(), QStringLiteral("削除された分類も表示"));
    // The links of later windows are unset here: their buttons wait.
    EXPECT_FALSE(w.cmdPrint->isEnabled());
    EXPECT_FALSE(w.cmdSrcRef->isEnabled());
    EXPECT_FALSE(w.cmdShikyou->isEnabled());
}

TEST(frmSelect, LongNamesEndWithEllipsisAndKeepTheirSupplier) {
    ProgDir p;
    const Data d = makeData();
    const QString longName = QStringLiteral("北海道産じゃがいも男爵Ｌサイズ皮むき済み冷凍品業務用一キロ袋");
    // Thirty characters are more than the slot width holds, which the cut checks below rely on.
    ASSERT_EQ(longName.size(), 30);
    Db::exec("UPDATE ZMASTER SET NAME = ? WHERE ID = ?", {longName, d.leafItems[3]});
    frmSelect w;
    w.SetMode(0, 0);
    // Shown so that the labels have their laid-out widths when the text is fitted.
    w.show();
    QLabel* l = w.lblName[3];
    const QString full = longName + QStringLiteral(" [八百屋]");
    // The cut falls inside the name, and the bracketed supplier stays whole at the end.
    EXPECT_TRUE(l->text().endsWith(QStringLiteral("… [八百屋]"))) << l->text().toStdString();
    EXPECT_TRUE(full.startsWith(l->text().left(l->text().indexOf(QStringLiteral("…")))));
    EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width());
    // Only a cut text gets the full text as its tooltip; place 0's uncut text leaves the tooltip
    // empty.
    EXPECT_EQ(l->toolTip(), full);
    EXPECT_EQ(w.lblName[0]->text(), QStringLiteral("葉0 [八百屋]")); // short names whole
    EXPECT_EQ(w.lblName[0]->toolTip(), QString());
    // Other lists cut at the end.
    const QFontMetrics fm(l->font());
    // With false the ellipsis ends the text; with true the short dish name comes back unchanged.
    EXPECT_TRUE(frmSelect::SlotText(fm, full, 120, false).endsWith(QStringLiteral("…")));
    EXPECT_EQ(frmSelect::SlotText(fm, QStringLiteral("肉じゃが"), 120, true), QStringLiteral("肉じゃが"));
}

TEST(frmSelect, FirstClassPagesColoursAndMarkers) {
    ProgDir p;
    const Data d = makeData();
    Db::exec("UPDATE ZMASTER SET BCOLOR = ? WHERE ID = ?", {0xFF8080, d.leafItems[1]});
    Db::exec("UPDATE ZMASTER SET HID = 4, NETP = 1 WHERE ID = ?", {d.leafItems[2]});
    // Beeps are counted instead of sounded; each refused page turn adds one.
    Beep::setSilent(true);
    Beep::resetCount();
    frmSelect w;
    w.SetMode(0, 0);
    EXPECT_EQ(comboTexts(w.comboKind2), (QStringList{"野菜", "肉"}));
    EXPECT_EQ(comboTexts(w.comboKind), (QStringList{"葉物", "根菜"}));
    EXPECT_EQ(w.list().count(), 31);
    EXPECT_EQ(w.lblPage->text(), "1");
    EXPECT_EQ(w.lblName[0]->text(), QStringLiteral("葉0 [八百屋]"));
    // Place 15 shows the 16th item, so places fill down the left column before the right one.
    EXPECT_EQ(w.lblName[15]->text(), QStringLiteral("葉15 [八百屋]")) << "the left column fills first";
    EXPECT_EQ(back(w.lblName[0]), QColor(Qt::white));
    // An item's BCOLOR becomes its label background through ToQColor; an item without one is
    // white.
    EXPECT_EQ(back(w.lblName[1]), basSub::ToQColor(0xFF8080));
    // The marker label shows for the item with HID 4 and NETP 1 and stays hidden for the others.
    EXPECT_TRUE(!w.lblNetm[2]->isHidden());
    EXPECT_TRUE(w.lblNetm[1]->isHidden());

    QTest::mouseClick(w.lblName[1], Qt::LeftButton);
    EXPECT_EQ(w.SelID(), d.leafItems[1]);
    EXPECT_EQ(back(w.lblName[1]), basSub::ToQColor(0xC0FFFF)) << "selection outranks the own colour";

    // Page 1 has no previous page, so this beeps.
    w.cmdPrev->click();
    EXPECT_EQ(Beep::count(), 1);
    w.cmdNext->click();
    EXPECT_EQ(w.lblPage->text(), "2");
    EXPECT_EQ(w.SelID(), -1);
    EXPECT_EQ(w.lblName[0]->text(), QStringLiteral("葉30 [八百屋]"));
    EXPECT_EQ(w.lblName[1]->text(), QString());
    // Empty places get the background ToQColor gives for this value, not white.
    EXPECT_EQ(back(w.lblName[1]), basSub::ToQColor(static_cast<int>(0x8000000Fu)));
    QTest::mouseClick(w.lblName[5], Qt::LeftButton);
    EXPECT_EQ(w.SelID(), -1) << "an empty place is not selected";
    // Page 2 is the last page, so Next beeps.
    w.cmdNext->click();
    EXPECT_EQ(Beep::count(), 2);

    // Another class on page 2 shows page 1 with nothing selected.
    QTest::mouseClick(w.lblName[0], Qt::LeftButton);
    w.comboKind->setCurrentIndex(1);
    EXPECT_EQ(w.lblPage->text(), "1");
    EXPECT_EQ(w.SelID(), -1);
    EXPECT_EQ(w.list().count(), 2);
    // A food group without classes: empty class box and list.
    w.comboKind2->setCurrentIndex(1);
    EXPECT_EQ(w.comboKind->count(), 0);
    EXPECT_EQ(w.list().count(), 0);
    w.cmdNext->click();
    EXPECT_EQ(Beep::count(), 3) << "an empty list has only page 1";
    Beep::setSilent(false);
}

TEST(frmSelect, SelIDBeforeAndAfterSetModeAndSetBun) {
    ProgDir p;
    const Data d = makeData();
    frmSelect w;
    // Before SetMode there is no list to search.
    w.setSelID(d.leafItems[3]);
    EXPECT_EQ(w.SelID(), -1) << "no list before SetMode";
    w.SetMode(0, 0);
    w.setSelID(d.leafItems[30]);
    EXPECT_EQ(w.SelID(), d.leafItems[30]);
    // Index 30 is on the second page, and the page label counts from 1.
    EXPECT_EQ(w.lblPage->text(), "2");
    w.setSelID(d.rootItems[1]);
    // rootItems[1] is not in the leaf class, so the selection is cleared.
    EXPECT_EQ(w.SelID(), -1) << "another class is not found";
    // SetBun chooses the class in the class box, which reloads the list.
    w.SetBun(d.root);
    EXPECT_EQ(w.comboKind->currentText(), QStringLiteral("根菜"));
    EXPECT_EQ(w.list().count(), 2);
    w.setSelID(d.rootItems[1]);
    EXPECT_EQ(w.SelID(), d.rootItems[1]);
    w.SetBun(9999); // no such class: nothing changes
    EXPECT_EQ(w.comboKind->currentText(), QStringLiteral("根菜"));
    EXPECT_EQ(w.SelID(), d.rootItems[1]);
    // A class whose food group is gone: its classes and its list, the group box as it was.
    const int orphan = DbRow("ZKIND").set("DTV", "孤児").set("BUN", 999).set("ODR", 0).insert();
    DbRow("ZMASTER").set("NAME", "孤児材料").set("BUNRUI", orphan).insert();
    // The class box gets the orphan class alone, while the group box keeps veg.
    w.SetBun(orphan);
    EXPECT_EQ(comboTexts(w.comboKind), QStringList{"孤児"});
    EXPECT_EQ(w.comboKind2->currentText(), QStringLiteral("野菜"));
    EXPECT_EQ(w.lblName[0]->text(), QStringLiteral("孤児材料 []"));
    // In other modes SetBun does nothing.
    frmSelect s;
    // In supplier mode the class box holds the food groups. It stays on veg and lists veg's one
    // supplier.
    s.SetMode(2, 0);
    s.SetBun(d.root);
    EXPECT_EQ(s.comboKind->currentText(), QStringLiteral("野菜"));
    EXPECT_EQ(s.list().count(), 1);
}

TEST(frmSelect, DeletedClassesEntryAndItsStoredState) {
    ProgDir p;
    const Data d = makeData();
    const int lost = DbRow("ZMASTER").set("NAME", "迷子").set("BUNRUI", 999).set("ODR", 0).insert();
    // Stored as 0, so the window starts unticked.
    basSub::SaveSetting("SELECT", "DISPDEL", "0");
    {
        frmSelect w;
        w.SetMode(0, 1);
        EXPECT_FALSE(w.chkDispDel->isChecked());
        w.chkDispDel->setChecked(true);
        // Ticking appends the deleted-classes entry after the real classes.
        EXPECT_EQ(comboTexts(w.comboKind), (QStringList{"葉物", "根菜", "削除された分類"}));
        EXPECT_EQ(w.list().count(), 31) << "ticking does not reload";
        // Choosing the entry runs the unclassified search, which finds the one ingredient with
        // class 999.
        w.comboKind->setCurrentIndex(2);
        EXPECT_EQ(w.list().count(), 1);
        EXPECT_EQ(w.lblName[0]->text(), QStringLiteral("迷子 []"));
        // The work label is hidden again and the work table is dropped once the search ends.
        EXPECT_TRUE(w.lblWork->isHidden());
        EXPECT_FALSE(Db::tableExists(Db::conn(), "WORKZ"));
        // Unticking while it is chosen chooses the first class and lists it.
        w.chkDispDel->setChecked(false);
        EXPECT_EQ(comboTexts(w.comboKind), (QStringList{"葉物", "根菜"}));
        EXPECT_EQ(w.comboKind->currentIndex(), 0);
        EXPECT_EQ(w.list().count(), 31);
        EXPECT_EQ(w.lblName[0]->text(), QStringLiteral("葉0 [八百屋]"));
        w.chkDispDel->setChecked(true);
    }
    // The last state, ticked, was stored when the first window was destroyed at the end of the
    // block.
    EXPECT_EQ(basSub::GetSetting("SELECT", "DISPDEL"), "1");
    frmSelect w;
    // A new window reads the stored state at construction, before SetMode.
    EXPECT_TRUE(w.chkDispDel->isChecked());
    w.SetMode(2, 0);
    // In supplier mode the entry follows the food groups.
    EXPECT_EQ(comboTexts(w.comboKind), (QStringList{"野菜", "肉", "削除された分類"}));
    w.comboKind2->setCurrentIndex(-1); // hidden in supplier mode: nothing happens
    // Index 1 is meat, which has no supplier linked.
    w.comboKind->setCurrentIndex(1);
    EXPECT_EQ(w.list().count(), 0);
    (void)lost;
    (void)d;
    w.chkDispDel->setChecked(false); // stored when w goes
}

TEST(frmSelect, AdoptCloseAndShowAgain) {
    ProgDir p;
    const Data d = makeData();
    // startScript records each message box and answers it from the pushed answers instead of
    // showing it.
    MsgBox::startScript();
    frmSelect w;
    w.SetMode(0, 0);
    w.cmdOk->click();
    // OK with nothing selected shows one box, titled with the window's caption and without an
    // icon.
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("材料を選択してください。"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("材料選択"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::NoIcon);

    // onModal runs the callback once exec shows the frmSelect modally.
    onModal<frmSelect>([](frmSelect* s) {
        QTest::mouseClick(s->lblName[4], Qt::LeftButton);
        s->cmdOk->click();
    });
    w.exec();
    // The adopted ID stays readable after exec returns.
    EXPECT_EQ(w.SelID(), d.leafItems[4]);
    // Shown again it keeps the selection; 採用 returns it once more.
    onModal<frmSelect>([](frmSelect* s) { s->cmdOk->click(); });
    w.exec();
    EXPECT_EQ(w.SelID(), d.leafItems[4]);
    // 閉じる and the close box return -1 and leave the window alive.
    onModal<frmSelect>([](frmSelect* s) { s->cmdCancel->click(); });
    w.exec();
    // Cancel makes SelID -1 even though an item was selected before.
    EXPECT_EQ(w.SelID(), -1);
    onModal<frmSelect>([](frmSelect* s) {
        QTest::mouseClick(s->lblName[2], Qt::LeftButton);
        s->close();
    });
    w.exec();
    EXPECT_EQ(w.SelID(), -1);
    // The window still holds its full list, so closing only ended exec.
    EXPECT_EQ(w.list().count(), 31);
}

TEST(frmSelect, DoubleClickAdoptsOnlyAnItem) {
    ProgDir p;
    const Data d = makeData();
    MsgBox::startScript();
    frmSelect w;
    w.SetMode(0, 0);
    w.setSelID(d.leafItems[30]);
    ASSERT_EQ(w.lblPage->text(), "2");
    // An empty place on the page of an earlier selection adopts nothing.
    emit w.lblName[10]->doubleClicked();
    EXPECT_FALSE(w.result() == QDialog::Accepted);
    EXPECT_EQ(w.SelID(), d.leafItems[30]);
    onModal<frmSelect>([](frmSelect* s) { QTest::mouseDClick(s->lblName[10], Qt::LeftButton); });
    // A fallback that cancels after 300 ms if the double-click did not end exec, so the test
    // cannot hang.
    QTimer::singleShot(300, &w, [&w] {
        if (w.isVisible()) w.cmdCancel->click();
    });
    w.exec();
    EXPECT_EQ(w.SelID(), -1) << "closed by the test, not adopted";
    // A double-click on an item adopts it.
    onModal<frmSelect>([](frmSelect* s) { QTest::mouseDClick(s->lblName[0], Qt::LeftButton); });
    // Page 2 is still shown after the cancel, so place 0 holds leafItems[30], which the
    // double-click adopts.
    w.exec();
    EXPECT_EQ(w.SelID(), d.leafItems[30]);
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
}

TEST(frmSelect, NewEditCopyDeleteThroughTheList) {
    ProgDir p;
    const Data d = makeData();
    MsgBox::startScript();
    frmSelect w;
    struct Call {
        int bunrui, curCode;
    };
    QVector<Call> calls;
    int answer = -1;
    // The fake editor records its arguments and returns answer as the ID of the new or edited row;
    // -1 means cancelled.
    w.zairyouEditor = [&](QWidget* parent, int bunrui, int curCode) {
        EXPECT_EQ(parent, &w);
        calls.push_back({bunrui, curCode});
        return answer;
    };
    // md2 1 is the maintenance use, where a double-click edits.
    w.SetMode(0, 1);
    w.SetBun(d.root);
    // New: the chosen class is handed over; a new row is found and selected.
    answer = DbRow("ZMASTER").set("NAME", "新人").set("BUNRUI", d.root).set("ODR", 5).insert();
    w.cmdNew->click();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].bunrui, d.root);
    EXPECT_EQ(calls[0].curCode, -1);
    EXPECT_EQ(w.SelID(), answer);
    EXPECT_EQ(w.list().count(), 3);
    // Edit: a double-click in maintenance use edits; cancelled editors change nothing.
    answer = -1;
    // Place 0 holds rootItems[0], the item with ODR 0.
    emit w.lblName[0]->doubleClicked();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].curCode, d.rootItems[0]);
    // Edit passes -1 for the class and the item's ID as curCode, the reverse of New.
    EXPECT_EQ(calls[1].bunrui, -1);
    EXPECT_EQ(w.SelID(), d.rootItems[0]) << "the double-clicked item is selected";
    EXPECT_EQ(w.list().count(), 3);
    emit w.lblName[20]->doubleClicked(); // empty place: no editor
    EXPECT_EQ(calls.size(), 2);

    // COPY after the selected item, and delete it again with the question.
    w.setSelID(d.rootItems[1]);
    w.cmdCopy->click();
    EXPECT_EQ(w.list().count(), 4);
    // The copy sits at place 2, right after rootItems[1] at place 1. Its text is the name plus the
    // mark, then empty brackets, since it has no supplier.
    EXPECT_EQ(w.lblName[2]->text(), QStringLiteral("根1[Copy] []"));
    EXPECT_EQ(w.list().selPlace(), 2);
    MsgBox::pushAnswer(QMessageBox::Cancel);
    w.cmdDel->click();
    EXPECT_EQ(w.list().count(), 4);
    // The question quotes the item's list text in brackets.
    EXPECT_EQ(MsgBox::shownBoxes().last().text, QStringLiteral("[根1[Copy] []] を削除します"));
    EXPECT_EQ(MsgBox::shownBoxes().last().title, QStringLiteral("削除"));
    EXPECT_EQ(MsgBox::shownBoxes().last().buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(MsgBox::shownBoxes().last().icon, QMessageBox::Question);
    MsgBox::pushAnswer(QMessageBox::Ok);
    w.cmdDel->click();
    EXPECT_EQ(w.list().count(), 3);
    // Ok deletes the row and clears the selection.
    EXPECT_EQ(w.SelID(), -1);
    EXPECT_EQ(readLong(Db::scalar("SELECT COUNT(*) FROM ZMASTER WHERE NAME LIKE '%Copy%'")), 0);

    // ↑ writes the order.
    w.setSelID(d.rootItems[1]);
    // rootItems[1] moves from place 1 to place 0, and its ODR 0 is written at once.
    w.cmdUp->click();
    EXPECT_EQ(w.list().selPlace(), 0);
    EXPECT_EQ(readLong(Db::scalar("SELECT ODR FROM ZMASTER WHERE ID = ?", {d.rootItems[1]})), 0);

    // A copy refused for its length reports it and keeps the list.
    Db::exec("UPDATE ZMASTER SET NAME = ? WHERE ID = ?", {QString(50, QChar(u'長')), d.rootItems[1]});
    // Reloads so that the list shows the new name before selecting.
    w.LoadList();
    w.setSelID(d.rootItems[1]);
    const int shown = MsgBox::shownBoxes().size();
    w.cmdCopy->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), shown + 1);
    // The refusal is reported in a box, and the list keeps its three items.
    EXPECT_TRUE(MsgBox::shownBoxes().last().text.contains(QStringLiteral("長すぎる")));
    EXPECT_EQ(w.list().count(), 3);

    // New with an empty class box is refused.
    w.comboKind2->setCurrentIndex(1);
    w.cmdNew->click();
    EXPECT_EQ(MsgBox::shownBoxes().last().text, QStringLiteral("先に分類を登録してください"));
    EXPECT_EQ(MsgBox::shownBoxes().last().icon, QMessageBox::Critical);
    EXPECT_EQ(calls.size(), 2);
}

TEST(frmSelect, SupplierEditorGetsTheFoodGroup) {
    ProgDir p;
    const Data d = makeData();
    frmSelect w;
    QVector<std::pair<int, int>> calls;
    // Returns curCode, so New answers -1 and Edit answers the supplier ID.
    w.siireEditor = [&](QWidget*, int bunrui, int curCode) {
        calls.push_back({bunrui, curCode});
        return curCode;
    };
    w.SetMode(2, 0);
    w.cmdNew->click();
    w.setSelID(d.supplier);
    w.cmdEdit->click();
    ASSERT_EQ(calls.size(), 2);
    // In supplier mode New hands over the chosen food group, veg, the first in the box.
    EXPECT_EQ(calls[0], std::make_pair(d.veg, -1));
    EXPECT_EQ(calls[1], std::make_pair(-1, d.supplier));
    EXPECT_EQ(w.SelID(), d.supplier) << "found again after the reload";
}

TEST(frmSelect, DishEditorThroughItsLink) {
    ProgDir p;
    LinkReset reset;
    const int main = DbRow("KKIND2").set("DTV", "主菜").set("PRFX", "A").insert();
    const int cls = DbRow("KKIND").set("DTV", "焼物").set("BUN", main).insert();
    const int other = DbRow("KKIND").set("DTV", "煮物").set("BUN", main).insert();
    const int k = DbRow("KMASTER").set("NAME", "焼魚").set("BUNRUI", cls).set("KNO", 7).insert();
    {
        frmSelect w;
        w.SetMode(1, 0);
        EXPECT_FALSE(w.cmdNew->isEnabled()) << "waits for the dish editor";
        EXPECT_FALSE(w.cmdEdit->isEnabled());
        w.setSelID(k);
        // Without the link, Edit does nothing and keeps the selection.
        w.cmdEdit->click(); // nothing happens without the link
        EXPECT_EQ(w.SelID(), k);
    }
    QVector<WindowLinks::Links::DishEditRequest> reqs;
    WindowLinks::Links::DishEditResult res;
    // A fake dish editor that records each request and returns res.
    WindowLinks::links().dishEditor = [&](QWidget*, const WindowLinks::Links::DishEditRequest& r) {
        reqs.push_back(r);
        return res;
    };
    // With gKSelMode 1, a double-click in picking use (md2 0) sends an edit request with mode 1.
    gKSelMode = 1;
    frmSelect w;
    w.SetMode(1, 0);
    EXPECT_TRUE(w.cmdNew->isEnabled());
    EXPECT_EQ(w.lblName[0]->text(), QStringLiteral("[A-    7]:焼魚"));
    // New dish: main class and class handed over, maintenance mode.
    res = {-1, 0};
    w.cmdNew->click();
    ASSERT_EQ(reqs.size(), 1);
    EXPECT_TRUE(reqs[0].setBunrui);
    EXPECT_EQ(reqs[0].bunrui2, main);
    EXPECT_EQ(reqs[0].bunrui, cls);
    EXPECT_EQ(reqs[0].curCode, -1);
    EXPECT_EQ(reqs[0].mode, 0);
    // Double-click in picking use with gKSelMode 1 edits with 採用; adopting hides the list.
    res = {k, 3};
    w.show();
    emit w.lblName[0]->doubleClicked();
    ASSERT_EQ(reqs.size(), 2);
    EXPECT_EQ(reqs[1].curCode, k);
    EXPECT_EQ(reqs[1].mode, 1);
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(w.SelID(), k);
    // Moved to another class by the editor: not in the reloaded list.
    Db::exec("UPDATE KMASTER SET BUNRUI = ? WHERE ID = ?", {other, k});
    res = {k, 0};
    w.cmdEdit->click();
    EXPECT_EQ(w.SelID(), -1);
    EXPECT_EQ(w.list().count(), 0);
    gKSelMode = 0;

    // Maintenance use edits without 採用.
    Db::exec("UPDATE KMASTER SET BUNRUI = ? WHERE ID = ?", {cls, k});
    frmSelect m;
    m.SetMode(1, 1);
    emit m.lblName[0]->doubleClicked();
    // The third request came from cmdEdit and the fourth from m's double-click.
    ASSERT_EQ(reqs.size(), 4);
    EXPECT_EQ(reqs[3].mode, 0);
}

// Deleting a dish says first how many recipes use it (each recipe once, by a
// dish row or by an ingredient line alone); deleting stays possible and the
// recipes keep their rows.
TEST(frmSelect, DeletingADishNamesHowManyRecipesUseIt) {
    ProgDir p;
    MsgBox::startScript();
    const int main = DbRow("KKIND2").set("DTV", "主菜").set("PRFX", "A").insert();
    const int cls = DbRow("KKIND").set("DTV", "焼物").set("BUN", main).insert();
    auto dish = [&](const char* name, int kno) {
        return DbRow("KMASTER").set("NAME", name).set("BUNRUI", cls).set("KNO", kno).insert();
    };
    const int twice = dish("焼魚", 1), lineOnly = dish("焼鳥", 2), unused = dish("焼飯", 3),
              orphan = dish("焼豚", 4);
    auto recipe = [](int day) {
        return DbRow("RECIPE").set("KIND", 1).set("DATE", QDate(2026, 1, day)).insert();
    };
    // Each group adds one dish row to DISHORA and two ingredient lines to ZAIRYOU for the recipe.
    auto group = [](int rid, int kid, int grp) {
        DbRow("DISHORA").set("RID", rid).set("KID", kid).set("RPTR", grp).insert();
        for (int i = 0; i < 2; ++i)
            DbRow("ZAIRYOU").set("RID", rid).set("KID", kid).set("RGRP", grp).set("ODR", i).insert();
    };
    const int r1 = recipe(5), r2 = recipe(6), r3 = recipe(7);
    group(r1, twice, 1);
    group(r1, twice, 2); // the same recipe twice: still one recipe
    group(r2, twice, 1);
    group(r3, lineOnly, 1);
    // Leaves r3 with only ZAIRYOU lines of lineOnly, which still count that recipe.
    Db::exec("DELETE FROM DISHORA WHERE RID = ? AND KID = ?", {r3, lineOnly}); // lines without their dish row
    // r3+100 has no RECIPE row, so these rows count for no recipe.
    group(r3 + 100, orphan, 1); // rows of a recipe that is gone

    frmSelect w;
    w.SetMode(1, 1);
    w.show();
    ASSERT_EQ(w.list().count(), 4);
    // The warning, with %1 for the count, comes before the plain question only when the count is
    // above 0.
    const QString used =
        QStringLiteral("この献立は %1件のレシピで使用されています。\r\n削除すると、それらのレシピでは"
                       "献立名が「削除されました」になり、盛付量が変わることがあります。\r\n");
    struct Case {
        int place, id;
        const char* label;
        int recipes;
    } cases[] = {
        {0, twice, "[A-    1]:焼魚", 2},
        {1, lineOnly, "[A-    2]:焼鳥", 1},
        {2, unused, "[A-    3]:焼飯", 0},
        {3, orphan, "[A-    4]:焼豚", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QTest::mouseClick(w.lblName[c.place], Qt::LeftButton);
        ASSERT_EQ(w.SelID(), c.id);
        MsgBox::pushAnswer(QMessageBox::Cancel);
        QTest::mouseClick(w.cmdDel, Qt::LeftButton);
        ASSERT_FALSE(MsgBox::shownBoxes().isEmpty());
        const MsgBox::Shown& b = MsgBox::shownBoxes().last();
        const QString plain = QStringLiteral("[%1] を削除します").arg(QString::fromUtf8(c.label));
        EXPECT_EQ(b.text, c.recipes > 0 ? used.arg(c.recipes) + plain : plain);
        EXPECT_EQ(b.title, QStringLiteral("削除"));
        EXPECT_EQ(b.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(b.icon, QMessageBox::Question);
        EXPECT_EQ(readLong(Db::scalar("SELECT COUNT(*) FROM KMASTER WHERE ID = ?", {c.id})), 1)
            << "cancelled";
    }

    // Told, the user may still delete it; the recipes keep their rows and the dish's id.
    const auto uses = [&] {
        // DISHORA rows times 100 plus ZAIRYOU rows: twice has 3 dish rows and 6 lines, which gives
        // 306.
        return readLong(Db::scalar("SELECT COUNT(*) FROM DISHORA WHERE KID = ?", {twice})) * 100 +
               readLong(Db::scalar("SELECT COUNT(*) FROM ZAIRYOU WHERE KID = ?", {twice}));
    };
    EXPECT_EQ(uses(), 306);
    QTest::mouseClick(w.lblName[0], Qt::LeftButton);
    MsgBox::pushAnswer(QMessageBox::Ok);
    QTest::mouseClick(w.cmdDel, Qt::LeftButton);
    EXPECT_TRUE(MsgBox::shownBoxes().last().text.startsWith(used.arg(2)));
    EXPECT_EQ(readLong(Db::scalar("SELECT COUNT(*) FROM KMASTER WHERE ID = ?", {twice})), 0);
    EXPECT_EQ(w.list().count(), 3);
    // Deleting the dish leaves its DISHORA and ZAIRYOU rows and all three recipes in place.
    EXPECT_EQ(uses(), 306);
    EXPECT_EQ(readLong(Db::scalar("SELECT COUNT(*) FROM RECIPE")), 3);
}

TEST(frmSelect, PrintSearchAndMarketPricesWaitForTheirLinks) {
    ProgDir p;
    LinkReset reset;
    const Data d = makeData();
    MsgBox::startScript();
    QVector<int> printed;
    QStringList searched;
    int ftp = 0;
    auto& l = WindowLinks::links();
    l.masterPrint = [&](QWidget*, int md) { printed << md; };
    l.srcRef = [&](QWidget*, int md, int id, const QString& name) {
        searched << QStringLiteral("%1:%2:%3").arg(md).arg(id).arg(name);
    };
    l.marketPrices = [&](QWidget*) { ++ftp; };
    // An empty host leaves the market-price button disabled.
    gShikyouHost.clear();
    {
        frmSelect w;
        w.SetMode(0, 0);
        EXPECT_TRUE(w.cmdPrint->isEnabled());
        EXPECT_FALSE(w.cmdShikyou->isEnabled()) << "no market-price server";
    }
    gShikyouHost = QStringLiteral("ftp.example");
    frmSelect w;
    w.SetMode(0, 0);
    ASSERT_TRUE(w.cmdShikyou->isEnabled());
    w.cmdPrint->click();
    // Print passes the mode, here 0.
    EXPECT_EQ(printed, QVector<int>{0});
    w.cmdSrcRef->click();
    EXPECT_TRUE(searched.isEmpty()) << "needs a selected item";
    w.setSelID(d.leafItems[0]);
    w.cmdSrcRef->click();
    // The search gets the mode, the ID and the item's list text.
    EXPECT_EQ(searched, QStringList{QStringLiteral("0:%1:葉0 [八百屋]").arg(d.leafItems[0])});
    MsgBox::pushAnswer(QMessageBox::No);
    w.cmdShikyou->click();
    // Answering No to the connect question calls nothing.
    EXPECT_EQ(ftp, 0);
    EXPECT_EQ(MsgBox::shownBoxes().last().text, QStringLiteral("市況データベースに接続します"));
    EXPECT_EQ(MsgBox::shownBoxes().last().title, QStringLiteral("接続確認"));
    EXPECT_EQ(MsgBox::shownBoxes().last().icon, QMessageBox::NoIcon);
    MsgBox::pushAnswer(QMessageBox::Yes);
    w.cmdShikyou->click();
    EXPECT_EQ(ftp, 1);
    gShikyouHost.clear();
}

TEST(frmSelect, OpenedThroughTheProgramsLink) {
    ProgDir p;
    LinkReset reset;
    const Data d = makeData();
    // FillWindowLinks sets the program's links, among them the factory for select windows.
    basMain::FillWindowLinks();
    ASSERT_TRUE(WindowLinks::links().select);
    auto s = WindowLinks::links().select();
    s->SetMode(0, 0);
    s->SetBun(d.root);
    s->setSelID(d.rootItems[1]);
    onModal<frmSelect>([](frmSelect* w) { w->cmdOk->click(); });
    s->exec();
    EXPECT_EQ(s->SelID(), d.rootItems[1]);
    // FillWindowLinks also sets ment, which LinkReset does not clear.
    WindowLinks::links().ment = nullptr;
}

TEST(frmSelect, PlacementIsKeptUnderTheModesKey) {
    ProgDir p;
    makeData();
    // Five twip values. The second and third, 1500 and 3000, divided by 15 give the expected
    // position 100, 200. The last two, 10950 and 8145, equal 730 × 543 pixels.
    basSub::SaveSetting("WINPOS", "SELECTS", "0,1500,3000,10950,8145");
    // Supplier mode uses SELECTS; SELECTZ is cleared to show it stays untouched.
    basSub::DeleteSetting("WINPOS", "SELECTZ");
    frmSelect w;
    w.SetMode(2, 0);
    EXPECT_EQ(w.pos(), QPoint(100, 200));
    EXPECT_EQ(w.size(), QSize(730, 543)) << "a fixed window keeps its size";
    w.show();
    w.move(150, 60);
    // The client area's place is kept, whatever frame the window system draws.
    const QPoint client = w.geometry().topLeft();
    w.cmdCancel->click();
    // Closing stores the client position times 15 and keeps the stored size fields.
    EXPECT_EQ(basSub::GetSetting("WINPOS", "SELECTS"),
              QStringLiteral("0,%1,%2,10950,8145").arg(client.x() * 15).arg(client.y() * 15));
    EXPECT_TRUE(basSub::GetSetting("WINPOS", "SELECTZ").isEmpty());
}
