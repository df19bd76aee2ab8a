/*
 * Tests the window that moves food groups from a source list into a member list and saves them.
 * The members go to a table chosen by SetMode, and a colour goes to a SYSITEM row per mode.
 * Helpers read a list's texts and a table's DTV values in ascending order. Message boxes are
 * scripted, and the colour dialog is answered by a zero-delay timer that runs inside its modal
 * loop.
 */
#include "data/Db.h"
#include "data/Schema.h"
#include "masters/frmSyuBun.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"

#include <QApplication>
#include <QColorDialog>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
QStringList texts(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}
// The table name is spliced into the SQL text; values come back sorted.
QList<int> members(const char* table) {
    QList<int> out;
    QSqlQuery q = Db::exec(QStringLiteral("SELECT DTV FROM %1 ORDER BY DTV").arg(table));
    while (q.next())
        out << q.value(0).toInt();
    return out;
}
} // namespace

TEST(frmSyuBun, MovesFoodGroupsAndStoresMembersAndColour) {
    ProgDir p;
    QList<int> ids;
    for (const char* n : {"野菜", "調味料", "米", "容器"})
        ids << DbRow("ZKIND2").set("DTV", QString::fromUtf8(n)).set("ODR", ids.size()).insert();
    // Seeds ids[1] twice and 999, which names no group.
    for (int dtv : {ids[1], ids[1], 999})
        DbRow("SYUAGI").set("DTV", dtv).insert();

    frmSyuBun w;
    w.SetMode(0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("調味料とする大分類設定"));
    EXPECT_EQ(texts(w.listBun), QStringList{QStringLiteral("調味料")})
        << "a repeat shows once, an unknown ID not at all";
    EXPECT_EQ(texts(w.listSrc),
              (QStringList{QStringLiteral("野菜"), QStringLiteral("米"), QStringLiteral("容器")}));
    // Down with no source row selected must leave the window unchanged.
    w.cmdDown->click();
    EXPECT_FALSE(w.changed()) << "nothing selected, nothing changed";
    // Row 2 of the source list is 容器, since 調味料 already sits in the member list.
    w.listSrc->item(2)->setSelected(true);
    w.cmdDown->click();
    EXPECT_TRUE(w.changed());
    EXPECT_EQ(texts(w.listBun), (QStringList{QStringLiteral("調味料"), QStringLiteral("容器")}));

    // The timer fires once the colour dialog's modal loop runs, sets a colour and accepts it.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->setCurrentColor(QColor(10, 20, 30));
        d->accept();
    });
    w.cmdColor->click();
    w.show();
    w.cmdOk->click();
    EXPECT_TRUE(w.isHidden());
    // The repeated ids[1] is saved once, alongside the moved ids[3].
    EXPECT_EQ(members("SYUAGI"), (QList<int>{ids[1], ids[3]}));
    // Red in the low byte, green shifted 8, blue shifted 16: 10 + 5120 + 1966080 = 1971210.
    EXPECT_EQ(Db::scalar("SELECT SYSCOLOR FROM SYSITEM WHERE ID = 1").toInt(), 10 | 20 << 8 | 30 << 16);
}

TEST(frmSyuBun, DiscardPromptAndUnchangedSaveWritesTheColourRow) {
    ProgDir p;
    const int id = DbRow("ZKIND2").set("DTV", "米").set("ODR", 0).insert();
    {
        frmSyuBun w;
        w.SetMode(2);
        w.show();
        w.listSrc->item(0)->setSelected(true);
        w.cmdDown->click();
        // Started after the move, so the cancel prompt is the only box recorded.
        MsgBox::startScript();
        MsgBox::pushAnswer(QMessageBox::No);
        w.cmdCancel->click();
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("データが変更されています。破棄しますか？"));
        EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("破棄確認"));
        EXPECT_TRUE(w.isVisible()) << "No keeps the window and its edits";
        MsgBox::pushAnswer(QMessageBox::Yes);
        w.close();
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_TRUE(members("SYUGOHAN").isEmpty());
    {
        frmSyuBun w;
        w.SetMode(3);
        w.show();
        // OK with no edits still writes the mode 3 colour row, holding the default window-text
        // colour.
        w.cmdOk->click();
    }
    EXPECT_EQ(Db::scalar("SELECT SYSCOLOR FROM SYSITEM WHERE ID = 4").toInt(), Schema::kColorWindowText);
    Q_UNUSED(id);
}
