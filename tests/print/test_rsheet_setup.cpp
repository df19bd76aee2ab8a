// The recipe sheet's print setup, offscreen: its rules, its messages and a
// refused paper.
#include "app/FillLinks.h"
#include "data/Db.h"
#include "print/Printers.h"
#include "print/frmRPSetup.h"
#include "print/frmRPrev.h"
#include "support/Modal.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"
#include "ui/common/WindowLinks.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Each test runs against a fresh copy of the fixture database. Printing goes to a PDF file in that
// copy, and message boxes are recorded rather than shown. TearDown undoes both hooks.
struct RPSetup : ::testing::Test {
    ProgDir dir{ProgDir::Db::Fixture};
    int rid = 0;
    void SetUp() override {
        ASSERT_GT(dir.copyRes(), 0);
        Printers::setTestPdf(dir.file(QStringLiteral("out.pdf")));
        MsgBox::startScript();
        // Any recipe id that has material lines will do, so the smallest one is taken.
        rid = Db::scalar(QStringLiteral("SELECT MIN(RID) FROM ZAIRYOU")).toInt();
    }
    void TearDown() override {
        MsgBox::stopScript();
        Printers::clearTest();
    }
    // SetID comes first because it empties the list. Each SetList adds one item, with its number
    // stored as the item's Qt::UserRole data.
    void fill(frmRPSetup& d) {
        d.SetID(rid);
        d.SetList(QStringLiteral("煮物"), 1);
        d.SetList(QStringLiteral("焼魚"), 2);
        d.SetList(QStringLiteral("汁"), 3);
    }
};

} // namespace

TEST_F(RPSetup, DesignStateAndListRules) {
    frmRPSetup d;
    fill(d);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("レシピ印刷"));
    ASSERT_EQ(d.optPaper.size(), 4);
    EXPECT_EQ(d.optPaper[3]->text(), QStringLiteral("A4横(出力選択)"));
    EXPECT_TRUE(d.optPaper[0]->isChecked());
    EXPECT_FALSE(d.List1->isEnabled());
    EXPECT_FALSE(d.cmdSelAll->isEnabled());
    ASSERT_EQ(d.List1->count(), 3);
    EXPECT_EQ(d.List1->item(1)->data(Qt::UserRole).toInt(), 2);

    // Only the fourth paper choice enables the menu list and the select-all button.
    d.optPaper[3]->click();
    EXPECT_TRUE(d.List1->isEnabled());
    EXPECT_TRUE(d.cmdSelAll->isEnabled());
    // A tick survives switching the list off and on again.
    d.List1->item(1)->setCheckState(Qt::Checked);
    d.optPaper[0]->click();
    EXPECT_FALSE(d.List1->isEnabled());
    d.optPaper[3]->click();
    EXPECT_EQ(d.List1->item(1)->checkState(), Qt::Checked); // ticks kept

    // The current row is set beforehand to show that select-all ticks every item without moving
    // the selection.
    d.List1->setCurrentRow(2);
    d.cmdSelAll->click();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d.List1->item(i)->checkState(), Qt::Checked) << i;
    EXPECT_EQ(d.List1->currentRow(), 2);

    // A screenshot of the dialog is saved only when RSHEET_PNG names a file.
    if (qEnvironmentVariableIsSet("RSHEET_PNG")) d.grab().save(qEnvironmentVariable("RSHEET_PNG"));
    // SetID starts the list afresh.
    d.SetID(rid);
    EXPECT_EQ(d.List1->count(), 0);
}

// On the fourth paper, printing with no ticked item shows a single OK box, and the dialog stays
// open for a choice.
TEST_F(RPSetup, NothingTickedOnA4LandscapeAsksAndStays) {
    frmRPSetup d;
    fill(d);
    d.show();
    d.optPaper[3]->click();
    d.cmdPrint->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("印刷する献立を選んでください"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("未選択"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_TRUE(d.isVisible());
}

// The test printer offers only A3, so papers 1 and 2 are refused. The recorded boxes are cleared
// each round, so the count is per paper.
TEST_F(RPSetup, RefusedPaperSaysSoAndCloses) {
    Printers::TestPrinter p;
    p.sizes = {QPageSize::A3};
    Printers::setTestPrinter(p);
    for (int paper : {1, 2}) {
        MsgBox::clearShown();
        frmRPSetup d;
        fill(d);
        d.show();
        d.optPaper[paper]->click();
        d.cmdPrint->click();
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1) << paper;
        EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("このプリンタでは印刷できません。"));
        EXPECT_EQ(MsgBox::shownBoxes()[0].title, MsgBox::kAppTitle); // no title of its own
        EXPECT_FALSE(d.isVisible());
    }
}

TEST_F(RPSetup, PrintShowsTheBuiltPreviewThenCloses) {
    frmRPSetup d;
    fill(d);
    d.show();
    d.optPaper[3]->click();
    d.List1->item(0)->setCheckState(Qt::Checked);
    int pages = -1;
    // The handler must be set before the click, because the click opens the preview modally. The
    // handler reads the page count and closes the preview, letting the click return.
    onModal<frmRPrev>([&](frmRPrev* w) {
        pages = w->Doc().PageCount();
        w->cmdClose->click();
    });
    d.cmdPrint->click();
    EXPECT_GE(pages, 1);
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    EXPECT_FALSE(d.isVisible());
}

TEST_F(RPSetup, RecipeEditorLinkOpensIt) {
    // FillWindowLinks sets up the recipeSheet link.
    basMain::FillWindowLinks();
    auto& l = WindowLinks::links();
    ASSERT_TRUE(l.recipeSheet);
    QStringList seen;
    onModal<frmRPSetup>([&](frmRPSetup* d) {
        for (int i = 0; i < d->List1->count(); ++i)
            seen << d->List1->item(i)->text() +
                        QString::number(d->List1->item(i)->data(Qt::UserRole).toInt());
        d->cmdCancel->click();
    });
    // The link opens the setup dialog for the given recipe and adds only the pairs passed, in
    // their order. Cancel then closes it.
    l.recipeSheet(nullptr, rid, {{QStringLiteral("煮物"), 1}, {QStringLiteral("汁"), 3}});
    EXPECT_EQ(seen, (QStringList{QStringLiteral("煮物1"), QStringLiteral("汁3")}));
}
