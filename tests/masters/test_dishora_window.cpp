/*
 * Drives the dish editor window through its buttons, grid and text boxes against a test database:
 * the buttons each mode allows, loading and saving a dish, new-dish numbering, quantity entry and
 * line commands, copy and paste, the texts page, and adoption of a dish's lines. Each test builds
 * a DishDocWorld and a Links guard, which empties the window links, scripts the message boxes and
 * silences and zeroes the beep. QueueSelect takes the place of the selection list by answering
 * from a static queue. Modal windows are driven by onModal handlers, which are set before the
 * click that opens them.
 */
#include "DishDocWorld.h"
#include "app/FillLinks.h"
#include "data/Fields.h"
#include "masters/frmDishora.h"
#include "masters/frmDishoraSub.h"
#include "masters/frmSelect.h"
#include "support/Modal.h"
#include "ui/common/Beep.h"
#include "ui/common/CodeCombos.h"
#include "ui/common/FileDialog.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/Grid.h"
#include "ui/common/MsgBox.h"
#include "ui/common/PictureHolder.h"
#include "ui/common/WindowLinks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>

namespace {

// A selection list that answers from a queue of IDs, then -1.
struct QueueSelect : WindowLinks::SelectWindow {
    // Static, so the captureless factory lambdas and the tests share it; consumed from the front,
    // and it outlives a test, so each test sets it before use.
    static inline QList<int> answers;
    // mode keeps the md of the last SetMode call and shown counts exec calls, both across every
    // instance.
    static inline int mode = -9, shown = 0;
    int sel = -1;
    void SetMode(int md, int) override { mode = md; }
    void SetBun(int) override {}
    void setSelID(int) override {}
    // Always accepts; an empty queue yields -1. With answers {zPiece, zSalt}, 材料追加 calls exec
    // three times: two lines are added and the third call's -1 ends the adding.
    int exec() override {
        ++shown;
        sel = answers.isEmpty() ? -1 : answers.takeFirst();
        return 1;
    }
    int SelID() const override { return sel; }
};

// The same guard as the print tests, plus a silenced beep whose count starts at 0 for each test.
struct Links {
    Links() {
        WindowLinks::links() = {};
        MsgBox::startScript();
        Beep::setSilent(true);
        Beep::resetCount();
    }
    ~Links() { WindowLinks::links() = {}; }
};

// Clicks the centre of the cell on the grid's viewport; a Ctrl modifier adds the cell to the
// selection.
void clickCell(Grid* g, int r, int c, Qt::KeyboardModifiers mod = {}) {
    const QRect rc = g->visualRect(g->model()->index(r, c));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, mod, rc.center());
}

// Types t into the open cell editor and presses Enter.
void enterCell(Grid* g, const QString& t) {
    // ASSERT_NE leaves only this helper when no editor is open.
    QLineEdit* ed = g->cellEditor();
    ASSERT_NE(ed, nullptr);
    ed->setText(t);
    QTest::keyClick(ed, Qt::Key_Return);
}

// The texts page that the openers show first, closed with 決定.
void passTextsPage() {
    // Only sets the handler: the click that opens the page must follow.
    onModal<frmDishoraSub>([](frmDishoraSub* p) { p->cmdClose->click(); });
}

// Empty when no box has been shown yet.
QString lastBox() {
    return MsgBox::shownBoxes().isEmpty() ? QString() : MsgBox::shownBoxes().last().text;
}

} // namespace

TEST(frmDishora, ModesButtonsAndLoad) {
    DishDocWorld W;
    Links links;
    const int id = W.dish("焼肉", W.clsA1, 4, {{W.zMeat, 60, 1}, {W.zSalt, 2, 1}}, 3);
    {
        frmDishora w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("献立"));
        EXPECT_FALSE(w.cmdReg->isEnabled());
        EXPECT_FALSE(w.cmdOk->isEnabled());
        EXPECT_FALSE(w.cmdAdd->isEnabled()) << "no selection list linked";
        EXPECT_TRUE(w.cmdOpt->isEnabled()) << "the texts page is its own";
        EXPECT_FALSE(w.cmdPrint->isEnabled());
        EXPECT_FALSE(w.cmdPaste->isEnabled()) << "empty copy buffer";
        EXPECT_FALSE(w.cmdImg->isHidden()) << "the illustration tool's way in";
        struct Row {
            int md;
            bool reg, ok, addNew;
        };
        // Modes 0 and 1 allow OK and 新規; 1, 2 and 7 allow 登録; 2 and 7 turn OK and 新規 off.
        for (const Row& r : {Row{0, false, true, true}, Row{1, true, true, true}, Row{2, true, false, false},
                             Row{7, true, false, false}}) {
            w.SetMode(r.md, 0);
            EXPECT_EQ(w.cmdReg->isEnabled(), r.reg) << r.md;
            EXPECT_EQ(w.cmdOk->isEnabled(), r.ok) << r.md;
            EXPECT_EQ(w.cmdAddNew->isEnabled(), r.addNew) << r.md;
        }
    }
    // The clipboard line and the select link are set before this window is built, so paste and
    // 材料追加 are enabled here, while the first window had both off.
    gZaiClip.push_back({W.zMeat, 1, 1});
    WindowLinks::links().select = [] { return std::make_unique<QueueSelect>(); };
    frmDishora w;
    EXPECT_TRUE(w.cmdPaste->isEnabled());
    EXPECT_TRUE(w.cmdAdd->isEnabled());
    w.setCurCode(id);
    w.SetMode(1, 0);
    EXPECT_EQ(w.txtName->text(), QStringLiteral("焼肉"));
    EXPECT_EQ(w.txtPname->text(), QStringLiteral("焼肉P"));
    EXPECT_EQ(w.txtNo->text(), QStringLiteral("4"));
    EXPECT_EQ(w.txtQnin->text(), QStringLiteral("200")) << "no QNIN: base people";
    EXPECT_EQ(w.txtMW->text(), QStringLiteral("150")) << "no QWEI: base weight";
    EXPECT_EQ(w.txtShikomi->toPlainText(), QStringLiteral("仕込"));
    EXPECT_TRUE(w.chkWcont->isChecked());
    EXPECT_TRUE(w.chkKosu->isChecked());
    EXPECT_EQ(basSub::GetComboData(w.combKind2), W.mainA);
    EXPECT_EQ(basSub::GetComboData(w.combKind), W.clsA1);
    // Batch view: N from 62 g a person.
    ASSERT_EQ(w.VSFlexGrid1->Rows(), 3);
    EXPECT_EQ(w.VSFlexGrid1->TextMatrix(0, 1), QStringLiteral("人数当分量"));
    EXPECT_EQ(w.VSFlexGrid1->TextMatrix(1, 0), QStringLiteral("豚肉P"));
    EXPECT_EQ(w.lblNbun->text(), QStringLiteral("161人分"));
    EXPECT_EQ(w.lblNtan->text(), QStringLiteral("1人分 62g"));
    EXPECT_EQ(w.txtSubW->text(), QStringLiteral("10kg"));
    EXPECT_TRUE(w.LEAD2->isVisibleTo(&w));
    EXPECT_FALSE(w.LEAD1->isVisibleTo(&w));
    // Column 2 has zero width in the batch view.
    EXPECT_EQ(w.VSFlexGrid1->colWidthTwips(2), 0);
    // The quantities stand right in the rows the load added, the names left.
    for (int c : {1, 3, 4})
        EXPECT_EQ(w.VSFlexGrid1->item(1, c)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter)) << c;
    EXPECT_EQ(w.VSFlexGrid1->shownAlignment(1, 0), Qt::AlignLeft | Qt::AlignVCenter);
    // Per person: the plating picture shows; the header has the full-width one.
    w.chkEntry->click();
    EXPECT_EQ(w.VSFlexGrid1->TextMatrix(0, 1), QStringLiteral("１人当分量"));
    EXPECT_EQ(w.VSFlexGrid1->TextMatrix(1, 1), QStringLiteral("60g"));
    EXPECT_EQ(w.txtSubW->text(), QStringLiteral("62g"));
    EXPECT_TRUE(w.LEAD1->isVisibleTo(&w));
    EXPECT_FALSE(w.Modified()) << "a view switch changes nothing";
    // 調味料を含む cleared: the salt leaves the weight, not the cost.
    const QString cost = w.txtSubK->text();
    w.chkWcont->click();
    EXPECT_EQ(w.txtSubW->text(), QStringLiteral("60g"));
    EXPECT_EQ(w.txtSubK->text(), cost);
    EXPECT_TRUE(w.Modified());

    // A deleted class leaves the combos as the window's load had them.
    Db::exec("DELETE FROM KKIND WHERE ID = ?", {W.clsA1});
    frmDishora d;
    d.setCurCode(id);
    EXPECT_EQ(basSub::GetComboData(d.combKind2), W.mainB);
    EXPECT_EQ(basSub::GetComboData(d.combKind), W.clsB1);
}

// Existing numbers: 5 and 9 under main class A, 2 under B. A new dish in A gets 9 + 1 = 10, one in
// an empty main class gets 1, and without a class set it gets 3.
TEST(frmDishora, NewDishNumberedPerMainClass) {
    DishDocWorld W;
    Links links;
    W.dish("a", W.clsA1, 5, {});
    W.dish("b", W.clsA2, 9, {});
    W.dish("c", W.clsB1, 2, {});
    struct Case {
        bool set;
        int main, cls;
        QString no;
    };
    for (const Case& c :
         {Case{true, W.mainA, W.clsA1, "10"}, Case{false, 0, 0, "3"}, Case{true, W.mainEmpty, 0, "1"}}) {
        frmDishora w;
        if (c.set) {
            w.setBunrui2(c.main);
            w.setBunrui(c.cls);
        }
        w.setCurCode(-1);
        w.SetMode(0, 0);
        EXPECT_EQ(w.txtNo->text(), c.no) << c.main;
        EXPECT_FALSE(w.Modified());
    }
    // Saved after a change of main class: numbered in the new one.
    QueueSelect::answers = {W.zMeat};
    WindowLinks::links().select = [] { return std::make_unique<QueueSelect>(); };
    frmDishora w;
    w.setCurCode(-1);
    w.SetMode(0, 0);
    w.cmdAdd->click();
    w.txtName->setText("新しい献立");
    w.txtPname->setText("新P");
    w.combKind2->setCurrentIndex(w.combKind2->findData(W.mainA));
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the handler
    // that refills the class combo.
    emit w.combKind2->activated(w.combKind2->currentIndex());
    EXPECT_EQ(basSub::GetComboData(w.combKind), W.clsA2) << "first class of the main class";
    // Saved with the main class as it is now: number 10 and class A2.
    w.cmdOk->click();
    EXPECT_EQ(w.CloseMode(), 2);
    QSqlQuery q = Db::exec("SELECT KNO, BUNRUI FROM KMASTER WHERE ID = ?", {w.CurCode()});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 10);
    EXPECT_EQ(q.value(1).toInt(), W.clsA2);
}

TEST(frmDishora, HeadOfficeQuestionAndDiscardPrompt) {
    DishDocWorld W;
    Links links;
    const int id = W.dish("油炒め", W.clsA1, 1, {{W.zMeat, 50, 1}, {W.zHonbu, 5, 1}, {W.zHonbu2, 5, 1}});
    {
        frmDishora w;
        w.setCurCode(id);
        w.SetMode(0, 0);
        w.show();
        // No saves nothing: the window stays and PIC is still null.
        MsgBox::pushAnswer(QMessageBox::No);
        w.cmdOk->click();
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("登録確認"));
        EXPECT_EQ(lastBox(),
                  QStringLiteral(
                      "材料 [本部の油] が本部のデータです。\r\n次回転送時に削除されますが、登録しますか？"));
        EXPECT_TRUE(w.isVisible()) << "No saves nothing and stays";
        EXPECT_TRUE(Db::scalar("SELECT PIC FROM KMASTER WHERE ID = ?", {id}).isNull());
        MsgBox::pushAnswer(QMessageBox::Yes);
        w.cmdOk->click();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.CloseMode(), 2);
        QSqlQuery q = Db::exec("SELECT HID, PIC2 FROM KMASTER WHERE ID = ?", {id});
        ASSERT_TRUE(q.next());
        // After Yes, HID is -1 and PIC2 is named after the dish id.
        EXPECT_EQ(q.value(0).toInt(), -1);
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("K%1b.jpg").arg(id));
    }
    // The discard question: nothing changed asks nothing.
    MsgBox::startScript();
    {
        frmDishora w;
        w.setCurCode(id);
        w.show();
        // Closing unchanged asks nothing and leaves the editor with no dish.
        w.cmdClose->click();
        EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.CurCode(), -1);
    }
    frmDishora w;
    w.setCurCode(id);
    w.SetMode(0, 0);
    w.show();
    w.txtName->setFocus();
    // The name opens at its start: the user goes to its end to add to it.
    QTest::keyClick(w.txtName, Qt::Key_End);
    // The double quote is refused with one beep; the X goes in.
    QTest::keyClicks(w.txtName, "X\"");
    EXPECT_EQ(w.txtName->text(), QStringLiteral("油炒めX")) << "the double quote is refused";
    EXPECT_EQ(Beep::count(), 1);
    MsgBox::pushAnswer(QMessageBox::No);
    // close() goes through the same discard question as 閉じる.
    w.close();
    EXPECT_EQ(MsgBox::shownBoxes().last().title, QStringLiteral("破棄確認"));
    EXPECT_EQ(lastBox(), QStringLiteral("データが変更されています。破棄しますか？"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.CurCode(), id);
    MsgBox::pushAnswer(QMessageBox::Yes);
    w.cmdClose->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.CurCode(), -1);
    // Discarded: CloseMode 0 and no current dish.
    EXPECT_EQ(w.CloseMode(), 0);
}

// The selection list in picking use opens the editor on its dish through the
// program's link; 採用 leaves the lines pending and hides the list.
TEST(frmDishora, AdoptThroughTheSelectionList) {
    DishDocWorld W;
    Links links;
    const int id = W.dish("焼肉", W.clsB1, 1, {{W.zMeat, 60, 1}, {W.zSalt, 1, 3}});
    basMain::FillWindowLinks();
    ASSERT_TRUE(WindowLinks::links().dishEditor);
    // Picking use for the list; set back to 0 after the click so it doesn't reach later tests.
    gKSelMode = 1;
    frmSelect s;
    s.SetMode(1, 0);
    s.setSelID(id);
    s.show();
    passTextsPage();
    onModal<frmDishora>([](frmDishora* d) {
        EXPECT_TRUE(d->cmdReg->isEnabled());
        d->cmdReg->click();
    });
    s.cmdEdit->click();
    gKSelMode = 0;
    EXPECT_TRUE(s.isHidden());
    // Two lines are left pending, with fields from the master: WEI2 3 comes from the salt line's
    // divisor.
    ASSERT_EQ(gAdoptLines.size(), 2u);
    EXPECT_EQ(gAdoptLines[0].ZID, W.zMeat);
    EXPECT_EQ(gAdoptLines[1].WEI2, 3);
    EXPECT_EQ(gAdoptLines[0].KIKAKU, QStringLiteral("豚肉規格"));

    // Closed with 閉じる: nothing pending for the list, which stays.
    gAdoptLines.clear();
    frmSelect s2;
    s2.SetMode(1, 0);
    s2.setSelID(id);
    s2.show();
    passTextsPage();
    onModal<frmDishora>([](frmDishora* d) { d->cmdClose->click(); });
    s2.cmdEdit->click();
    EXPECT_TRUE(s2.isVisible());

    // A recipe's dish (mode 2): the lines go back through the result only.
    WindowLinks::Links::DishEditRequest r;
    r.mode = 2;
    r.curCode = id;
    r.dish.PersonWei = 250;
    r.dish.AWmode = 2;
    r.dish.ShokuCnt = 100;
    r.dish.Lines = {{W.zMilk, 100, 1, 0}};
    r.dish.MakeText = "作り方";
    r.dish.Shikomi = "別の仕込";
    passTextsPage();
    onModal<frmDishora>([&](frmDishora* d) {
        EXPECT_FALSE(d->cmdOk->isEnabled());
        EXPECT_EQ(d->VSFlexGrid1->Rows(), 2) << "no line read from the master";
        EXPECT_EQ(d->lblNbun->text(), QStringLiteral("40人分"));
        EXPECT_TRUE(d->chkKosu->isChecked());
        EXPECT_FALSE(d->Modified());
        d->cmdReg->click();
    });
    const auto res = WindowLinks::links().dishEditor(nullptr, r);
    EXPECT_EQ(res.closeMode, 1);
    // A recipe dish returns its lines in res only, with no pending count or lines.
    EXPECT_EQ(res.adoptCnt, 0) << "a recipe dish leaves no pending count";
    EXPECT_TRUE(gAdoptLines.empty()) << "nothing pending after a recipe dish";
    ASSERT_EQ(res.dish.Lines.size(), 1u);
    EXPECT_EQ(res.dish.Lines[0].ZID, W.zMilk);
    EXPECT_EQ(res.dish.AWmode, 2);
    // Handed back empty because it equals the master's text, while Shikomi differs and comes back.
    EXPECT_EQ(res.dish.MakeText, QString()) << "equal to the master's";
    EXPECT_EQ(res.dish.Shikomi, QStringLiteral("別の仕込"));
    EXPECT_FLOAT_EQ(res.dish.Wpp, 25.f);
}

// The texts page's batch amount and trays are read whole: typed with real
// keys and ended with Return or Tab, taken back with 決定 and saved with
// 上書登録. A text the page refuses names the box and its range, keeps the
// focus and the page open, and the dish keeps its amount.
TEST(frmDishora, TextsPageAmountsAreReadWholeOrRefused) {
    DishDocWorld W;
    Links links;
    const int id = W.dish("煮物", W.clsA1, 1, {{W.zMeat, 60, 1}});
    const QString wppNo = QStringLiteral("分量(kg)には数値を入力してください。(0 ～ 99999)");
    const QString wppRange = QStringLiteral("分量(kg)の値が範囲を超えています。(0 ～ 99999)");
    const QString npNo = QStringLiteral("パットには数値を入力してください。(0 ～ 99999)");
    const QString npRange = QStringLiteral("パットの値が範囲を超えています。(0 ～ 99999)");
    const struct Case {
        bool trays; // パット rather than 分量
        const char* typed;
        Qt::Key key;
        QString why;
        double stored;
    } cases[] = {
        {false, "abc", Qt::Key_Return, wppNo, 2},     {false, "12abc", Qt::Key_Tab, wppNo, 2},
        {false, "1,5", Qt::Key_Return, wppNo, 2},     {false, "-1", Qt::Key_Tab, wppRange, 2},
        {false, "1e39", Qt::Key_Return, wppRange, 2}, {false, "１２．５", Qt::Key_Tab, "", 12.5},
        {false, "2.5kg", Qt::Key_Return, "", 2.5},    {false, "1,200", Qt::Key_Tab, "", 1200},
        {false, "", Qt::Key_Return, "", 0},           {true, "abc", Qt::Key_Tab, npNo, 1},
        {true, "-2", Qt::Key_Return, npRange, 1},     {true, "３", Qt::Key_Tab, "", 3},
        {true, "2.5", Qt::Key_Return, "", 2.5},
    };
    MsgBox::startScript();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.trays ? "パット " : "分量 ") + c.typed);
        // Reset each case, so the stored value shows whether the typed text was taken or the old 2
        // and 1 kept.
        Db::exec("UPDATE KMASTER SET WPP = 2, NPR = 1 WHERE ID = ?", {id});
        frmDishora w;
        w.setCurCode(id);
        w.SetMode(0, 0);
        w.show();
        const QString typed = QString::fromUtf8(c.typed);
        QStringList shown, onClose;
        bool focusKept = false, stayed = false;
        QString kept;
        onModal<frmDishoraSub>([&](frmDishoraSub* p) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(p));
            QLineEdit* box = c.trays ? p->txtNp : p->txtWpp;
            MsgBox::clearShown();
            box->setFocus(Qt::TabFocusReason);
            box->selectAll();
            if (typed.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Delete);
            } else if (typed.toLatin1() == typed.toUtf8()) {
                QTest::keyClicks(box, typed);
            } else {
                QInputMethodEvent ev;
                ev.setCommitString(typed);
                QCoreApplication::sendEvent(box, &ev);
            }
            QTest::keyClick(box, c.key);
            // Lets the check queued by the focus change run before reading the boxes.
            QCoreApplication::processEvents(); // the check of a box the focus left
            for (const auto& b : MsgBox::shownBoxes())
                shown << b.text;
            focusKept = box->hasFocus();
            kept = box->text();
            MsgBox::clearShown();
            // 決定 must refuse the same text again; a refused page stays open and is closed with 取消
            // so the handler and cmdOpt can return.
            p->cmdClose->click();
            for (const auto& b : MsgBox::shownBoxes())
                onClose << b.text;
            stayed = p->isVisible();
            if (stayed) p->cmdCancel->click();
        });
        w.cmdOpt->click();
        const QStringList refusal = c.why.isEmpty() ? QStringList() : QStringList{c.why};
        EXPECT_EQ(shown, refusal);
        EXPECT_EQ(onClose, refusal) << "決定 checks the amounts first";
        EXPECT_EQ(stayed, !c.why.isEmpty());
        if (!c.why.isEmpty()) {
            EXPECT_TRUE(focusKept) << "the box keeps the focus";
            EXPECT_EQ(kept, typed) << "kept for correction";
            // After a refusal the document keeps its old amount: 1 tray or 2 kg.
            EXPECT_FLOAT_EQ(c.trays ? w.doc().Np : w.doc().Wpp, c.trays ? 1.f : 2.f);
        }
        MsgBox::clearShown();
        // Saved with OK, then the stored column is read: "1,200" gives 1200, an empty box gives 0.
        w.cmdOk->click();
        EXPECT_EQ(w.CloseMode(), 2);
        EXPECT_DOUBLE_EQ(
            Db::scalar(QStringLiteral("SELECT %1 FROM KMASTER WHERE ID = ?").arg(c.trays ? "NPR" : "WPP"),
                       {id})
                .toDouble(),
            c.stored);
    }
}

TEST(frmDishora, QuantityEntryAndLineCommands) {
    DishDocWorld W;
    Links links;
    const int id = W.dish("煮物", W.clsA1, 1, {{W.zMeat, 60, 1}, {W.zSalt, 2, 1}, {W.zMilk, 50, 1}});
    frmDishora w;
    w.setCurCode(id);
    w.SetMode(0, 0);
    w.show();
    w.chkEntry->click(); // per person
    Grid* g = w.VSFlexGrid1;
    g->setRowCol(1, 0);
    // Column 0 doesn't open an editor; column 1 does.
    g->editCell(1, 0);
    EXPECT_FALSE(g->isEditing()) << "only the quantity column edits";
    g->editCell(1, 1);
    ASSERT_TRUE(g->isEditing());
    // The divisor in "5/40000" is refused: an error box is shown, the cell keeps editing and the
    // weight stays 60.
    enterCell(g, "5/40000");
    EXPECT_EQ(MsgBox::shownBoxes().last().title, QStringLiteral("エラー"));
    EXPECT_TRUE(g->isEditing()) << "a refused divisor keeps the cell editing";
    EXPECT_FLOAT_EQ(w.doc().ZaiList[0].WEI, 60.f);
    // "1/3" is stored as WEI 1 with WEI2 3, shown as "1/3g", and the next row becomes current.
    enterCell(g, "1/3");
    EXPECT_FALSE(g->isEditing());
    EXPECT_FLOAT_EQ(w.doc().ZaiList[0].WEI, 1.f);
    EXPECT_EQ(w.doc().ZaiList[0].WEI2, 3);
    EXPECT_EQ(g->TextMatrix(1, 1), QStringLiteral("1/3g"));
    EXPECT_EQ(g->Row(), 2) << "the next row becomes current";
    // The line's own larger unit: 1.5L is 1500 ml.
    g->editCell(3, 1);
    enterCell(g, "1.5L");
    EXPECT_FLOAT_EQ(w.doc().ZaiList[2].WEI, 1500.f);
    EXPECT_EQ(g->Row(), 3) << "the last row stays current";
    EXPECT_TRUE(w.Modified());

    // ↓ moves the current line and keeps it current; at the bottom nothing.
    g->setRowCol(1, 0);
    w.cmdDown->click();
    EXPECT_EQ(w.doc().ZaiList[1].ZID, W.zMeat);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(g->TextMatrix(2, 0), QStringLiteral("豚肉P"));
    g->setRowCol(3, 0);
    w.cmdDown->click();
    EXPECT_EQ(w.doc().ZaiList[2].ZID, W.zMilk);
    // ↑ from row 3 moves the milk to row 2, which 削除 then removes: 2 lines and 3 grid rows.
    w.cmdUp->click();
    EXPECT_EQ(w.doc().ZaiList[1].ZID, W.zMilk);
    EXPECT_EQ(g->Row(), 2);
    w.cmdDel->click();
    ASSERT_EQ(w.doc().GetListCount(), 2);
    EXPECT_EQ(g->Rows(), 3);

    // 材料追加: the list in ingredient mode, two choices in order.
    QueueSelect::answers = {W.zPiece, W.zSalt};
    QueueSelect::shown = 0;
    WindowLinks::links().select = [] { return std::make_unique<QueueSelect>(); };
    // The link was set after this window was built, so the commands are refreshed to enable 材料追加.
    w.updateCommands();
    w.cmdAdd->click();
    EXPECT_EQ(QueueSelect::mode, 0);
    EXPECT_EQ(QueueSelect::shown, 3);
    ASSERT_EQ(w.doc().GetListCount(), 4);
    EXPECT_EQ(w.doc().ZaiList[2].ZID, W.zPiece);
    // Added lines start at weight 0.
    EXPECT_FLOAT_EQ(w.doc().ZaiList[3].WEI, 0.f);
}

// A weight typed on a line counted in 本 is refused naming the unit, the cell
// left editing; a count is taken, and the gram line reads kilograms as ever.
TEST(frmDishora, WeightsRefusedOnALineCountedInPieces) {
    DishDocWorld W;
    Links links;
    // A 本 unit is inserted and the units are reloaded, so the new ingredient can be counted in it.
    DishDocWorld::ins(DbRow("TKIND").set("DTV", "本").set("ODR", 3));
    basFile::LoadTani();
    const int nasu =
        W.zai("なす", W.cls, 1, Db::scalar("SELECT ID FROM TKIND WHERE DTV = '本'").toInt(), 44, 120);
    const int id = W.dish("焼きなす", W.clsA1, 1, {{nasu, 2, 1}, {W.zMeat, 50, 1}});
    frmDishora w;
    w.setCurCode(id);
    w.SetMode(0, 0);
    w.show();
    w.chkEntry->click(); // per person
    Grid* g = w.VSFlexGrid1;
    const QString hon =
        QStringLiteral("この材料の単位は「本」です。g や kg を付けずに「本」の数で入力してください。");
    struct Case {
        int row;
        QString typed; // ASCII keys; else the input method's commit
        QString refusal;
        float wei;
        const char* shown;
    } const cases[] = {
        {1, QStringLiteral("2kg"), hon, 2, "2本"},       {1, QStringLiteral("120g"), hon, 2, "2本"},
        {1, QStringLiteral("2Kg"), hon, 2, "2本"},       {1, QStringLiteral("２ｋｇ"), hon, 2, "2本"},
        {1, QStringLiteral("2㎏"), hon, 2, "2本"},       {1, QStringLiteral("3"), {}, 3, "3本"},
        {2, QStringLiteral("1.5kg"), {}, 1500, "1.5kg"}, // grams as ever
        // A unit or a divisor alone is no amount (stored as 0 before).
        {1, QStringLiteral("本"), basSub::kNotNumberMsg, 3, "3本"},
        {1, QStringLiteral("/3"), basSub::kNotNumberMsg, 3, "3本"},
        {2, QStringLiteral("kg"), basSub::kNotNumberMsg, 1500, "1.5kg"},
        {2, QStringLiteral("ｋｇ"), basSub::kNotNumberMsg, 1500, "1.5kg"},
        {2, QStringLiteral("/3g"), basSub::kNotNumberMsg, 1500, "1.5kg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        MsgBox::clearShown();
        g->setFocus();
        g->editCell(c.row, 1);
        QLineEdit* ed = g->cellEditor();
        ASSERT_NE(ed, nullptr);
        ed->selectAll();
        // Characters below 0x7F are typed as keys; any other text is committed through an input
        // method event.
        if (std::all_of(c.typed.begin(), c.typed.end(), [](QChar ch) { return ch.unicode() < 0x7F; })) {
            QTest::keyClicks(ed, c.typed);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(c.typed);
            QApplication::sendEvent(ed, &commit);
        }
        QTest::keyClick(ed, Qt::Key_Return);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
            EXPECT_FALSE(g->isEditing());
        } else {
            ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
            EXPECT_EQ(MsgBox::shownBoxes()[0].text, c.refusal);
            EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("エラー"));
            ASSERT_TRUE(g->isEditing()) << "the cell goes on editing";
            EXPECT_EQ(g->cellEditor()->text(), c.typed);
            // Escape ends the refused edit, leaving the earlier amount and text.
            QTest::keyClick(g->cellEditor(), Qt::Key_Escape);
        }
        // Row 1 keeps 2 through the refusals and becomes 3 only when "3" is taken; row 2 stays at
        // 1500.
        EXPECT_FLOAT_EQ(w.doc().ZaiList[c.row - 1].WEI, c.wei);
        EXPECT_EQ(g->TextMatrix(c.row, 1), QString::fromUtf8(c.shown));
    }
}

// An entry in the batch view that changes the head count N redraws every
// row for the new N; a cell confirmed as shown then keeps its amount.
TEST(frmDishora, BatchViewFollowsTheHeadCount) {
    DishDocWorld W;
    Links links;
    const int id = W.dish("煮物", W.clsA1, 1, {{W.zMeat, 40, 1}, {W.zMilk, 60, 1}, {W.zPiece, 1, 1}});
    frmDishora w;
    w.setCurCode(id);
    w.SetMode(0, 0);
    w.show();
    // A new editor starts in the batch view.
    ASSERT_TRUE(w.chkEntry->isChecked());
    Grid* g = w.VSFlexGrid1;
    const int n0 = w.doc().EntryQT;
    g->editCell(1, 1);
    // A batch amount of 80 times N means 80 g a person of meat against 40 g, so the same batch
    // serves a different N.
    enterCell(g, QString::number(80 * n0)); // meat doubled: the batch gets smaller
    const int n1 = w.doc().EntryQT;
    ASSERT_NE(n1, n0);
    EXPECT_EQ(w.lblNbun->text(), QString::number(n1) + QStringLiteral("人分"));
    // Every row is redrawn from the document's texts for the new N.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g->TextMatrix(i + 1, 1), w.doc().RowTexts(i, n1).cells[1]) << "row " << i + 1;
    const float milk = w.doc().ZaiList[1].WEI;
    g->editCell(2, 1);
    // Return without an edit keeps the amount: the shown text is not read back as a new value.
    QTest::keyClick(g->cellEditor(), Qt::Key_Return);
    EXPECT_FLOAT_EQ(w.doc().ZaiList[1].WEI, milk) << "confirmed unchanged";
    EXPECT_FALSE(g->isEditing());
    // Refusals keep the cell editing with the typed text, the amount as it was.
    for (const char* typed : {"abc", "1O0", "12x", "-5", "1e12"}) {
        MsgBox::clearShown();
        g->editCell(2, 1);
        enterCell(g, QString::fromLatin1(typed));
        ASSERT_TRUE(g->isEditing()) << typed;
        EXPECT_EQ(g->cellEditor()->text(), QString::fromLatin1(typed));
        EXPECT_EQ(MsgBox::shownBoxes().size(), 1) << typed;
        QTest::keyClick(g->cellEditor(), Qt::Key_Escape);
        EXPECT_FLOAT_EQ(w.doc().ZaiList[1].WEI, milk) << typed;
    }
}

TEST(frmDishora, NamesStopAtTheirColumnWidthWhileTyping) {
    DishDocWorld W;
    Links links;
    frmDishora w;
    w.SetMode(0, 0);
    w.show();
    for (QLineEdit* box : {w.txtName, w.txtPname}) {
        // Typing 70 characters leaves 50 in each name box.
        QTest::keyClicks(box, QString(70, QChar('n')));
        EXPECT_EQ(box->text(), QString(50, QChar('n')));
    }
}

TEST(frmDishora, CopyAndPasteBetweenTwoEditors) {
    DishDocWorld W;
    Links links;
    const int a = W.dish("A", W.clsA1, 1, {{W.zMeat, 60, 1}, {W.zSalt, 2, 1}, {W.zMilk, 1, 4}});
    const int b = W.dish("B", W.clsA1, 2, {{W.zPiece, 1, 1}});
    frmDishora wa;
    wa.setCurCode(a);
    wa.show();
    // Copy with no selection beeps and copies nothing.
    wa.cmdCopy->click();
    EXPECT_EQ(Beep::count(), 1) << "nothing selected";
    Grid* g = wa.VSFlexGrid1;
    // Row 3 is clicked, then row 1 with Ctrl; paste stays off until 複写.
    clickCell(g, 3, 0);
    clickCell(g, 1, 3, Qt::ControlModifier);
    EXPECT_FALSE(wa.cmdPaste->isEnabled());
    wa.cmdCopy->click();
    EXPECT_TRUE(wa.cmdPaste->isEnabled());
    EXPECT_FALSE(wa.Modified());
    wa.hide();

    frmDishora wb;
    wb.setCurCode(b);
    EXPECT_TRUE(wb.cmdPaste->isEnabled());
    // Pasted after B's line in row order, meat before milk, whatever the order of clicking; WEI2
    // is kept and TEKAZU is 0.
    wb.cmdPaste->click();
    ASSERT_EQ(wb.doc().GetListCount(), 3);
    EXPECT_EQ(wb.doc().ZaiList[1].ZID, W.zMeat);
    EXPECT_EQ(wb.doc().ZaiList[2].ZID, W.zMilk);
    EXPECT_EQ(wb.doc().ZaiList[2].WEI2, 4);
    EXPECT_EQ(wb.doc().ZaiList[2].TEKAZU, 0);
    EXPECT_EQ(wb.VSFlexGrid1->Rows(), 4);
    EXPECT_TRUE(wb.Modified());
}

TEST(frmDishora, SaveReadBackAndScale) {
    DishDocWorld W;
    Links links;
    const int id = W.dish("煮物", W.clsA1, 3, {{W.zMeat, 60, 1}, {W.zSalt, 40, 1}});
    frmDishora w;
    w.setCurCode(id);
    w.SetMode(0, 0);
    w.show();
    // 分量調整 to 150 g for one person.
    w.txtQnin->setText("1");
    w.txtMW->setText("150");
    w.chkWcont->click();
    w.cmdAdjW->click();
    EXPECT_FLOAT_EQ(w.doc().ZaiList[0].WEI, 90.f);
    EXPECT_FLOAT_EQ(w.doc().ZaiList[1].WEI, 60.f);
    // 0 is refused with its message, and the weights stay as scaled.
    w.txtMW->setText("0");
    w.cmdAdjW->click();
    EXPECT_EQ(lastBox(), QStringLiteral("1g 以上にしてください"));
    EXPECT_FLOAT_EQ(w.doc().ZaiList[0].WEI, 90.f);

    w.txtName->setText("煮物's");
    w.txtShikomi->setPlainText("前日に下茹で");
    w.xDrop1->setListIndex(0);
    // setListIndex doesn't emit activated, so the season handler is run by emitting it.
    emit w.xDrop1->activated(0);
    QImage img(8, 6, QImage::Format_RGB888);
    img.fill(Qt::red);
    FileDialog::clearScript();
    const QString file = W.p.file("pic.png");
    ASSERT_TRUE(img.save(file));
    // The scripted dialog returns the saved png, which the editor stores as an 8×6 jpg named
    // L<id>b.jpg under gKpicDir.
    FileDialog::setNextFileName(file);
    w.cmdPic->click();
    EXPECT_FALSE(w.LEAD1->image().isNull()) << "every holder shows the one picture";
    w.cmdOk->click();
    EXPECT_EQ(w.CloseMode(), 2);
    EXPECT_FALSE(w.isVisible());

    QSqlQuery q = Db::exec("SELECT NAME, SHIKOMI, SEASON, QNIN, QWEI, WAGIF, HID, PIC2, KNO FROM KMASTER "
                           "WHERE ID = ?",
                           {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("煮物's"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("前日に下茹で"));
    EXPECT_EQ(q.value(2).toInt(), W.season);
    // QNIN 1 and WAGIF 1 are stored, HID stays null, and KNO keeps 3.
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_EQ(q.value(5).toInt(), 1);
    EXPECT_TRUE(q.value(6).isNull());
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("L%1b.jpg").arg(id));
    EXPECT_EQ(q.value(8).toInt(), 3) << "an existing dish keeps its number";
    q.finish();
    QSqlQuery z = Db::exec("SELECT ZID, WEI, ODR FROM KZMASTER WHERE KID = ? ORDER BY ODR", {id});
    QList<QPair<int, double>> lines;
    while (z.next())
        lines.push_back({z.value(0).toInt(), z.value(1).toDouble()});
    // The lines are saved with the scaled weights, in ODR order.
    EXPECT_EQ(lines, (QList<QPair<int, double>>{{W.zMeat, 90}, {W.zSalt, 60}}));
    const QImage back(QDir(gKpicDir).filePath(QStringLiteral("L%1b.jpg").arg(id)));
    EXPECT_EQ(back.size(), QSize(8, 6));

    // Loaded again: the picture, the season and the new name.
    frmDishora again;
    again.setCurCode(id);
    EXPECT_EQ(again.txtName->text(), QStringLiteral("煮物's"));
    EXPECT_EQ(again.xDrop1->ItemData(again.xDrop1->ListIndex()), W.season);
    EXPECT_FALSE(again.LEAD2->image().isNull());
}

TEST(frmDishora, TextsPage) {
    DishDocWorld W;
    Links links;
    const int id = W.dish("煮物", W.clsA1, 1, {{W.zMeat, 60, 1}});
    frmDishora w;
    w.setCurCode(id);
    w.SetMode(0, 0);
    w.show();
    ASSERT_TRUE(w.cmdOpt->isEnabled());
    // 決定 without a change: nothing taken back.
    onModal<frmDishoraSub>([](frmDishoraSub* p) {
        EXPECT_EQ(p->windowTitle(), QStringLiteral("献立2"));
        EXPECT_EQ(p->Make(), QStringLiteral("作り方"));
        // The label shows its text one character a line.
        EXPECT_EQ(p->txtLabel[0]->text(), QStringLiteral("作\nり\n方\n"));
        EXPECT_FALSE(p->ModiFlag());
        p->cmdClose->click();
    });
    w.cmdOpt->click();
    EXPECT_FALSE(w.Modified());
    // 画像取込 asks under its own title; a cancel changes nothing.
    onModal<frmDishoraSub>([](frmDishoraSub* p) {
        FileDialog::clearScript();
        // An empty file name acts as a cancel.
        FileDialog::setNextFileName(QString());
        p->cmdPic->click();
        ASSERT_FALSE(FileDialog::asked().isEmpty());
        EXPECT_EQ(FileDialog::asked().last().title, QStringLiteral("画像読み込み"));
        p->cmdCancel->click();
    });
    w.cmdOpt->click();
    // 取消 after edits: nothing taken back either.
    onModal<frmDishoraSub>([](frmDishoraSub* p) {
        p->setMake("別");
        p->cmdPicDel->click();
        p->cmdCancel->click();
    });
    w.cmdOpt->click();
    EXPECT_FALSE(w.Modified());
    EXPECT_EQ(w.doc().MakeText, QStringLiteral("作り方"));
    // Edited and confirmed: texts, batch amount and picture come back.
    onModal<frmDishoraSub>([](frmDishoraSub* p) {
        p->txtMake->setPlainText("焼く");
        p->txtWpp->setText("2.5kg");
        // An empty trays box is taken as 0.
        p->txtNp->setText("");
        p->cmdClose->click();
    });
    w.cmdOpt->click();
    EXPECT_TRUE(w.Modified());
    EXPECT_EQ(w.doc().MakeText, QStringLiteral("焼く"));
    EXPECT_FLOAT_EQ(w.doc().Wpp, 2.5f);
    EXPECT_FLOAT_EQ(w.doc().Np, 0.f);
}
