/*
 * Exercises frmZairyou, the ingredient editor, by filling its boxes, combos and nutrient grids as
 * a user would and checking the ZMASTER row it writes. A new window inserts with cmdAddNew; after
 * setCurCode loads a row, cmdRegist overwrites it while cmdAddNew still inserts another. CurCode
 * then gives the stored ID, or -1 when the window was closed without saving. makeCodes must run
 * before a window is built, since the combos read groups, classes and units then, and SelectLink
 * puts FakeSelect behind the supplier button for its own lifetime.
 */
#include "calc/Eiyou.h"
#include "data/CodeTables.h"
#include "data/Db.h"
#include "data/Schema.h"
#include "masters/frmZairyou.h"
#include "support/Modal.h"
#include "support/TestEnv.h"
#include "support/Typing.h"
#include "ui/common/Grid.h"
#include "ui/common/MsgBox.h"
#include "ui/common/VbColor.h"
#include "ui/common/WindowLinks.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A selection list that answers at once.
struct FakeSelect : WindowLinks::SelectWindow {
    // Static so a test can read what the window passed after the fake is gone; the -9 and -1 start
    // values show a call never came. exec counts in shown and always accepts, leaving SelID to
    // give the answer, where -1 means nothing chosen.
    static inline int answer = -1, mode = -9, mode2 = -9, preset = -1, shown = 0;
    void SetMode(int md, int md2) override {
        mode = md;
        mode2 = md2;
    }
    void SetBun(int) override {}
    void setSelID(int id) override { preset = id; }
    int exec() override {
        ++shown;
        return 1;
    }
    int SelID() const override { return answer; }
};

// Installs a factory building a FakeSelect per request and resets answer, preset and shown, but
// not mode and mode2. The destructor removes it, so windows built afterwards have no selection
// list and cmdSiire disabled.
struct SelectLink {
    explicit SelectLink(int answer) {
        FakeSelect::answer = answer;
        FakeSelect::preset = -1;
        FakeSelect::shown = 0;
        WindowLinks::links().select = [] { return std::make_unique<FakeSelect>(); };
    }
    ~SelectLink() { WindowLinks::links().select = nullptr; }
};

// IDs of the rows makeCodes inserts.
struct Codes {
    int veg = 0, meat = 0;            // food groups
    int leaf = 0, root = 0, beef = 0; // classes
    int gram = 0, piece = 0;          // units
    int grocer = 0;                   // supplier
};

// Two groups in ODR order, 野菜 with the classes 葉物 and 根菜 and 肉 with 牛, then two units and one
// supplier whose apostrophe storage and display must keep.
Codes makeCodes() {
    Codes c;
    c.veg = DbRow("ZKIND2").set("DTV", "野菜").set("ODR", 0).insert();
    c.meat = DbRow("ZKIND2").set("DTV", "肉").set("ODR", 1).insert();
    c.leaf = DbRow("ZKIND").set("DTV", "葉物").set("ODR", 0).set("BUN", c.veg).insert();
    c.root = DbRow("ZKIND").set("DTV", "根菜").set("ODR", 1).set("BUN", c.veg).insert();
    c.beef = DbRow("ZKIND").set("DTV", "牛").set("ODR", 2).set("BUN", c.meat).insert();
    c.gram = DbRow("TKIND").set("DTV", "g:kg").set("ODR", 0).insert();
    c.piece = DbRow("TKIND").set("DTV", "個").set("ODR", 1).insert();
    c.grocer = DbRow("SMASTER").set("NAME", "八百屋's").insert();
    return c;
}

// The column name is spliced into the SQL and the ID bound.
QVariant col(int id, const char* name) {
    return Db::scalar(QStringLiteral("SELECT %1 FROM ZMASTER WHERE ID = ?").arg(QLatin1String(name)), {id});
}

// Counts ZMASTER rows, to show a refusal wrote none.
int rows() {
    return Db::scalar("SELECT COUNT(*) FROM ZMASTER").toInt();
}

void answerColour(const QColor& c) {
    // Queued on a zero timer, it runs inside the colour dialog's own event loop once the click has
    // opened it; an invalid colour rejects. The ASSERT inside only leaves the lambda.
    QTimer::singleShot(0, [c] {
        auto* d = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        if (c.isValid()) {
            d->setCurrentColor(c);
            d->accept();
        } else {
            d->reject();
        }
    });
}

// Indexes 0 to 7 are columns of VSFlexGrid1, 8 and up columns of VSFlexGrid2 counted from 0: index
// 11 is VSFlexGrid2 column 3, index 16 its column 8. Row 0 holds captions, row 1 values.
Grid* nutrientCell(frmZairyou& w, int index, int* c) {
    *c = index < 8 ? index : index - 8;
    return index < 8 ? w.VSFlexGrid1 : w.VSFlexGrid2;
}

// Types text into the value cell of nutrient index as the user does: F2 opens
// the editor, ASCII goes key by key, anything else comes as the input
// method's commit; then the end key.
void typeNutrient(frmZairyou& w, int index, const QString& text, Qt::Key end = Qt::Key_Return) {
    int c = 0;
    Grid* g = nutrientCell(w, index, &c);
    g->setFocus();
    g->setRowCol(1, c);
    QTest::keyClick(g, Qt::Key_F2);
    QLineEdit* ed = g->cellEditor();
    ASSERT_NE(ed, nullptr);
    // Ctrl+A selects what the editor holds so the typed text replaces it.
    QTest::keyClick(ed, Qt::Key_A, Qt::ControlModifier);
    // Typing nothing would leave the old text, so it is deleted.
    if (text.isEmpty()) QTest::keyClick(ed, Qt::Key_Delete);
    for (QChar ch : text) {
        if (ch.unicode() >= 0x20 && ch.unicode() < 0x7F) {
            QTest::keyClick(ed, ch.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(ch));
            QApplication::sendEvent(ed, &commit);
        }
    }
    // Every character must have arrived before the end key submits the cell.
    ASSERT_EQ(ed->text(), text);
    QTest::keyClick(ed, end);
}

QString nutrientText(frmZairyou& w, int index) {
    int c = 0;
    return nutrientCell(w, index, &c)->TextMatrix(1, c);
}

} // namespace

// A new window opens on the first group, class and unit with defaults and nothing to overwrite.
// setBunrui moves both combos without marking it modified, so cancelling asks nothing and leaves
// CurCode -1.
TEST(frmZairyou, NewIngredientFromAClassStartsUnchangedAndClosesWithoutAsking) {
    ProgDir p;
    const Codes c = makeCodes();
    frmZairyou w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("材料"));
    // The price kinds show their texts whole, "Kg/㍑あたり" with the top of its ㍑.
    for (QRadioButton* o : w.optKakaku) {
        EXPECT_GE(o->height(), o->fontMetrics().height()) << o->text().toStdString();
        EXPECT_GE(o->width(), o->sizeHint().width()) << o->text().toStdString();
    }
    // 0 while nothing has been stored or closed.
    EXPECT_EQ(w.CurCode(), 0);
    EXPECT_FALSE(w.cmdRegist->isEnabled());
    EXPECT_FALSE(w.cmdSiire->isEnabled()) << "no selection list linked";
    EXPECT_EQ(w.comboKind2->currentText(), QStringLiteral("野菜"));
    EXPECT_EQ(w.comboKind->currentText(), QStringLiteral("葉物"));
    EXPECT_EQ(w.comboTani->currentText(), QStringLiteral("g:kg"));
    EXPECT_EQ(w.txtHakiR->text(), QStringLiteral("0%"));
    EXPECT_EQ(w.txtBudom->text(), QStringLiteral("0"));
    EXPECT_EQ(w.txtTw->text(), QStringLiteral("1"));
    EXPECT_TRUE(w.optKakaku[0]->isChecked());
    EXPECT_FALSE(w.txtKakakuW->isEnabled());
    EXPECT_EQ(w.lblEiyouGuide->text(), QStringLiteral("(通常1を指定します)"));
    EXPECT_EQ(w.nameColor(), Schema::kColorWindow);
    EXPECT_TRUE(w.chkTrans->isVisibleTo(&w)) << "常時公開 is offered";
    // Input method: on for Japanese texts, off for numbers, not offered for prices and codes.
    EXPECT_FALSE(w.txtName->inputMethodHints() & Qt::ImhLatinOnly);
    EXPECT_TRUE(w.txtHakiR->inputMethodHints() & Qt::ImhLatinOnly);
    EXPECT_TRUE(w.txtHakiR->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_FALSE(w.txtKakaku->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(w.VSFlexGrid1->TextMatrix(0, 0), QStringLiteral("カロリー"));
    EXPECT_EQ(w.VSFlexGrid2->TextMatrix(0, 8), QStringLiteral("食塩"));

    // Selects 牛, and the group combo follows to 肉.
    w.setBunrui(c.beef);
    EXPECT_EQ(w.comboKind2->currentText(), QStringLiteral("肉"));
    EXPECT_EQ(w.comboKind->currentText(), QStringLiteral("牛"));
    EXPECT_FALSE(w.isModified());

    // The opener's protocol: exec, then CurCode.
    MsgBox::startScript();
    // Registered before exec, which runs the window modally until the callback clicks cancel.
    onModal<frmZairyou>([](frmZairyou* d) { d->cmdCancel->click(); });
    w.exec();
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    EXPECT_EQ(w.CurCode(), -1);
}

// A new row carries every control's value to its column; a second window with the same name is
// then refused.
TEST(frmZairyou, NewIngredientIsSavedWithNutrientsColourPriceKindAndSupplier) {
    ProgDir p;
    const Codes c = makeCodes();
    SelectLink link(c.grocer);
    MsgBox::startScript();
    frmZairyou w;
    w.show();
    ASSERT_TRUE(w.cmdSiire->isEnabled());
    w.txtName->setText(QStringLiteral("O'Brienの牛"));
    // No print name yet: one box, no row, window kept.
    w.cmdAddNew->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("印刷材料名を入力してください。"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("入力エラー"));
    EXPECT_TRUE(w.isVisible());

    w.txtPname->setText(QStringLiteral("牛"));
    w.comboKind2->setCurrentIndex(1); // 肉: the cascade picks 牛
    EXPECT_EQ(w.comboKind->currentText(), QStringLiteral("牛"));
    w.comboTani->setCurrentIndex(1);
    // Price kind 2 takes a weight, so its box is enabled.
    w.optKakaku[2]->setChecked(true);
    EXPECT_TRUE(w.txtKakakuW->isEnabled());
    w.txtKakaku->setText(QStringLiteral("８００")); // full-width, as the input method types it
    w.txtKakakuW->setText(QStringLiteral("250"));
    w.txtHakiR->setText(QStringLiteral("10"));
    w.txtKmaker->setText(QStringLiteral("牧場"));

    // Nutrient cells as the user types them.
    typeNutrient(w, 0, QStringLiteral("123.4"));
    typeNutrient(w, 1, QStringLiteral("12.345"));
    typeNutrient(w, 11, QStringLiteral("abc"));
    EXPECT_EQ(w.VSFlexGrid1->TextMatrix(1, 0), QStringLiteral("123kcal"));
    EXPECT_EQ(w.VSFlexGrid1->TextMatrix(1, 1), QStringLiteral("12.3g"));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 2) << "V.B1: not a number is refused";
    EXPECT_EQ(MsgBox::shownBoxes()[1].text, QStringLiteral("数値を入力してください。"));
    ASSERT_TRUE(w.VSFlexGrid2->isEditing());
    QTest::keyClick(w.VSFlexGrid2->cellEditor(), Qt::Key_Escape);
    EXPECT_EQ(w.VSFlexGrid2->TextMatrix(1, 3), QString());

    answerColour(QColor(10, 20, 30));
    w.cmdColor->click();
    // 10 | 20 << 8 | 30 << 16 = 1971210, also painted as the name box's background.
    EXPECT_EQ(w.nameColor(), 10 | 20 << 8 | 30 << 16);
    EXPECT_EQ(w.txtName->palette().color(QPalette::Base), QColor(10, 20, 30));

    // The list is opened in modes 2 and 0 without a preset, as there is no supplier yet; the
    // chosen supplier's name fills lblShiire.
    w.cmdSiire->click();
    EXPECT_EQ(FakeSelect::mode, 2);
    EXPECT_EQ(FakeSelect::mode2, 0);
    EXPECT_EQ(FakeSelect::preset, -1) << "no supplier yet to preselect";
    EXPECT_EQ(w.lblShiire->text(), QStringLiteral("八百屋's"));

    MsgBox::clearShown();
    w.cmdAddNew->click();
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    EXPECT_TRUE(w.isHidden());
    const int id = w.CurCode();
    ASSERT_GT(id, 0);
    EXPECT_EQ(col(id, "NAME").toString(), QStringLiteral("O'Brienの牛"));
    EXPECT_EQ(col(id, "BUNRUI").toInt(), c.beef);
    EXPECT_EQ(col(id, "TANI").toInt(), c.piece);
    // STANI holds g:kg though only TANI was chosen.
    EXPECT_EQ(col(id, "STANI").toInt(), c.gram);
    EXPECT_EQ(col(id, "KTYPE").toInt(), 2);
    EXPECT_EQ(col(id, "KAKAKU").toDouble(), 800);
    EXPECT_EQ(col(id, "KAKAKUW").toInt(), 250);
    EXPECT_EQ(col(id, "HAKI").toInt(), 10);
    EXPECT_EQ(col(id, "SHIIRE").toInt(), c.grocer);
    EXPECT_EQ(col(id, "CAL").toDouble(), 123.4) << "as typed, not as shown";
    EXPECT_EQ(col(id, "PROT").toDouble(), 12.345);
    EXPECT_TRUE(col(id, "OIL").isNull());
    EXPECT_TRUE(col(id, "VB1").isNull());
    EXPECT_EQ(col(id, "BCOLOR").toInt(), 10 | 20 << 8 | 30 << 16);
    // A new row stores HID null and HID2 and NETP 0.
    EXPECT_TRUE(col(id, "HID").isNull());
    EXPECT_EQ(col(id, "HID2").toInt(), 0);
    EXPECT_EQ(col(id, "NETP").toInt(), 0);

    // The same name again: refused as new with the existing row's class, taken as overwrite.
    frmZairyou again;
    again.show();
    // Differs only in the case of its first letter and still matches, so it is refused with the
    // existing row's group and class, and only one row exists.
    again.txtName->setText(QStringLiteral("o'brienの牛"));
    again.txtPname->setText(QStringLiteral("x"));
    MsgBox::clearShown();
    again.cmdAddNew->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text,
              QStringLiteral("同じ名前のデータがすでに登録されています。\r\n分類[肉 : 牛]"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::Information);
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(rows(), 1);
}

// A row whose class, unit and supplier match no list entry loads, and on 上書登録 those codes are kept
// while some other fields are rewritten.
TEST(frmZairyou, StoredRowLoadsAndKeepsCodesTheListsNoLongerHold) {
    ProgDir p;
    const Codes c = makeCodes();
    const int id = DbRow("ZMASTER")
                       .set("NAME", "昔の材料")
                       .set("PNAME", "昔")
                       .set("BUNRUI", 999)
                       .set("TANI", 998)
                       .set("HAKI", 10)
                       .set("KAKAKU", 800)
                       .set("KTYPE", 1)
                       .set("SHIIRE", 4242)
                       .set("NETP", 5)
                       .set("HID", 7)
                       .set("HID2", 12)
                       .set("HKIKAKU", "本部")
                       .set("BCOLOR", 0)
                       .set("SKDATE", QDate(2026, 3, 4))
                       .set("ODR", 6)
                       .insert();
    SelectLink link(-1);
    MsgBox::startScript();
    frmZairyou w;
    w.setCurCode(id);
    EXPECT_TRUE(w.cmdRegist->isEnabled());
    EXPECT_EQ(w.CurCode(), id);
    // Loading formats HAKI 10 as "10%", KAKAKU as "800.00円" and SKDATE as yyyy/MM/dd, and KTYPE 1
    // checks the second price kind.
    EXPECT_EQ(w.txtHakiR->text(), QStringLiteral("10%"));
    EXPECT_EQ(w.txtKakaku->text(), QStringLiteral("800.00円"));
    EXPECT_TRUE(w.optKakaku[1]->isChecked());
    EXPECT_EQ(w.lblEiyouGuide->text(), QStringLiteral("(1ヶあたりの重量を入力します)"));
    EXPECT_EQ(w.lblShiire->text(), QString()) << "the supplier has no row";
    EXPECT_EQ(w.lblSdate->text(), QStringLiteral("2026/03/04"));
    // HID 7 shows as a checked chkTrans.
    EXPECT_TRUE(w.chkTrans->isChecked());
    EXPECT_EQ(w.nameColor(), basFile::RGB(255, 255, 255)) << "no colour shows white";
    EXPECT_EQ(w.VSFlexGrid1->TextMatrix(1, 0), QString());
    EXPECT_FALSE(w.isModified());

    // The list of suppliers answered nothing: no change.
    w.cmdSiire->click();
    EXPECT_EQ(FakeSelect::preset, 4242);
    EXPECT_FALSE(w.isModified());

    w.show();
    w.cmdRegist->click();
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(w.CurCode(), id);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(col(id, "BUNRUI").toInt(), 999) << "a class the list lacks is kept";
    EXPECT_EQ(col(id, "TANI").toInt(), 998) << "a unit the list lacks is kept";
    EXPECT_TRUE(col(id, "STANI").isNull());
    EXPECT_EQ(col(id, "SHIIRE").toInt(), 4242);
    // Stored back: NETP 5 becomes 1 and HID null, while HID2, HKIKAKU, ODR and SKDATE keep their
    // values; STANI was never set and stays null.
    EXPECT_EQ(col(id, "NETP").toInt(), 1);
    EXPECT_TRUE(col(id, "HID").isNull());
    EXPECT_EQ(col(id, "HID2").toInt(), 12);
    EXPECT_EQ(col(id, "HKIKAKU").toString(), QStringLiteral("本部"));
    EXPECT_EQ(col(id, "ODR").toInt(), 6);
    EXPECT_EQ(col(id, "SKDATE").toString(), QStringLiteral("2026-03-04"));

    // Choosing a class is taken; 新規登録 on a loaded row adds one without head-office values.
    frmZairyou w2;
    w2.setCurCode(id);
    w2.show();
    // Index 1 of the 野菜 classes is 根菜.
    w2.comboKind->setCurrentIndex(1);
    w2.txtName->setText(QStringLiteral("新しい材料"));
    // Inserts a second row: a new ID, HID2 0 and no HKIKAKU, while the loaded row keeps its name.
    w2.cmdAddNew->click();
    const int added = w2.CurCode();
    ASSERT_NE(added, id);
    EXPECT_EQ(col(added, "BUNRUI").toInt(), c.root);
    EXPECT_EQ(col(added, "HID2").toInt(), 0);
    EXPECT_EQ(col(added, "HKIKAKU").toString(), QString());
    EXPECT_EQ(col(id, "NAME").toString(), QStringLiteral("昔の材料"));
}

// Each of three edits marks a loaded window modified; cancel then asks whether to drop the change,
// No keeps the window, and close answered Yes drops it with CurCode -1.
TEST(frmZairyou, PriceKindSupplierAndColourChoicesAskBeforeTheyAreDropped) {
    ProgDir p;
    const Codes c = makeCodes();
    const int id = DbRow("ZMASTER").set("NAME", "a").set("PNAME", "a").set("BUNRUI", c.leaf).insert();
    MsgBox::startScript();
    struct Step {
        const char* what;
        std::function<void(frmZairyou&)> act;
    };
    const Step steps[] = {{"price kind", [](frmZairyou& w) { w.optKakaku[1]->setChecked(true); }},
                          {"supplier",
                           [&](frmZairyou& w) {
                               // The link lives only through this click, and the button is enabled
                               // by hand, as the window was built with no link.
                               SelectLink link(c.grocer);
                               w.cmdSiire->setEnabled(true);
                               w.cmdSiire->click();
                           }},
                          {"colour", [](frmZairyou& w) {
                               answerColour(QColor(0, 0, 0));
                               w.cmdColor->click();
                           }}};
    for (const Step& s : steps) {
        frmZairyou w;
        w.setCurCode(id);
        w.show();
        s.act(w);
        ASSERT_TRUE(w.isModified()) << s.what;
        MsgBox::clearShown();
        // Queued answers go to the next boxes in turn.
        MsgBox::pushAnswer(QMessageBox::No);
        w.cmdCancel->click();
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1) << s.what;
        EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("データが変更されています。破棄しますか？"));
        EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("破棄確認"));
        EXPECT_TRUE(w.isVisible()) << s.what;
        MsgBox::pushAnswer(QMessageBox::Yes);
        w.close(); // the close box acts as 閉じる
        EXPECT_TRUE(w.isHidden()) << s.what;
        EXPECT_EQ(w.CurCode(), -1) << s.what;
    }

    // A cancelled colour dialog changes nothing.
    frmZairyou w;
    w.setCurCode(id);
    answerColour(QColor());
    w.cmdColor->click();
    EXPECT_EQ(w.nameColor(), basFile::RGB(255, 255, 255));
    EXPECT_FALSE(w.isModified());
    // Black is stored as 0, which reads back as no colour.
    answerColour(QColor(0, 0, 0));
    w.cmdColor->click();
    w.show();
    w.cmdRegist->click();
    EXPECT_EQ(col(id, "BCOLOR").toInt(), 0);
}

// Each missing choice refuses cmdAddNew with one box and no row: first a group without classes,
// then no units. Boxes stop typing at their column widths, and 改訂 refuses a value beyond 16 bits.
TEST(frmZairyou, RefusesEmptyListsAndTooLongTextsWithoutWriting) {
    ProgDir p;
    // A food group without classes comes first, and there are no units.
    DbRow("ZKIND2").set("DTV", "空").set("ODR", 0).insert();
    MsgBox::startScript();
    frmZairyou w;
    w.show();
    EXPECT_EQ(w.comboKind->count(), 0);
    w.txtName->setText(QStringLiteral("名前"));
    w.txtPname->setText(QStringLiteral("名前"));
    w.cmdAddNew->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("分類を選択してください。"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("入力エラー"));
    EXPECT_TRUE(w.isVisible());

    // A second group at ODR 1 with one class; windows select it by index 1.
    const int g = DbRow("ZKIND2").set("DTV", "野菜").set("ODR", 1).insert();
    DbRow("ZKIND").set("DTV", "葉物").set("ODR", 0).set("BUN", g).insert();
    frmZairyou w2;
    w2.show();
    w2.comboKind2->setCurrentIndex(1);
    w2.txtName->setText(QStringLiteral("名前"));
    w2.txtPname->setText(QStringLiteral("名前"));
    MsgBox::clearShown();
    w2.cmdAddNew->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("単位を選択してください。"));

    DbRow("TKIND").set("DTV", "g").set("ODR", 0).insert();
    frmZairyou w3;
    w3.show();
    w3.comboKind2->setCurrentIndex(1);
    w3.txtName->setText(QStringLiteral("名前"));
    w3.txtPname->setText(QStringLiteral("名前"));
    // The boxes take no more characters than their columns hold: typing
    // stops at the width.
    const struct {
        QLineEdit* box;
        int width;
    } widths[] = {{w3.txtKmaker, 32}, {w3.txtKikaku, 50}, {w3.txtSZcode, 16}};
    for (const auto& c : widths) {
        c.box->clear();
        // Five more characters than fit are typed; only the width is kept.
        QTest::keyClicks(c.box, QString(c.width + 5, QChar('m')));
        EXPECT_EQ(c.box->text(), QString(c.width, QChar('m')));
    }
    // txtKmaker keeps its 32 characters, which fit its column.
    w3.txtKikaku->clear();
    w3.txtSZcode->clear();
    EXPECT_EQ(rows(), 0);
    // 40000 is beyond 32767, the largest signed 16-bit value; 5 is taken.
    w3.txtHan->setText(QStringLiteral("40000"));
    MsgBox::clearShown();
    w3.cmdAddNew->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("改訂の値が範囲を超えています。"))
        << "a 16-bit column";
    EXPECT_EQ(rows(), 0);
    w3.txtHan->setText(QStringLiteral("5"));
    w3.cmdAddNew->click();
    EXPECT_TRUE(w3.isHidden());
    EXPECT_EQ(rows(), 1);
}

// The cells show each nutrient rounded (V.D 0.3 as 0μg): a save that changes
// another field stores every nutrient as it was read, and the cell confirmed
// as shown keeps its value. Only a value typed anew is stored, as typed.
TEST(frmZairyou, SavedNutrientsAreTheStoredOnesNotTheirRoundedTexts) {
    ProgDir p;
    const Codes c = makeCodes();
    // In nutrient index order, so Fe is index 8, VA 9, VD 10 and NaCl 16; Ka has no value.
    const std::pair<const char*, QVariant> stored[] = {
        {"CAL", 156.7}, {"PROT", 12.25}, {"OIL", 10.34}, {"HC", 0.3},  {"Na", 140.4},  {"Ka", QVariant()},
        {"Ca", 51.5},   {"P", 180.6},    {"Fe", 0.02},   {"VA", 3.8},  {"VD", 0.3},    {"VB1", 0.061},
        {"VB2", 0.435}, {"VC", 0.5},     {"COL", 420.4}, {"Fb", 0.04}, {"NaCl", 0.35},
    };
    DbRow row("ZMASTER");
    row.set("NAME", "鶏卵").set("PNAME", "卵").set("BUNRUI", c.leaf).set("TANI", c.piece).set("MAKER", "A");
    for (const auto& [name, v] : stored)
        row.set(name, v);
    const int id = static_cast<int>(row.insert());
    // Nulls must stay null and every other nutrient keep its stored number.
    auto expectStored = [&](const char* when) {
        for (const auto& [name, v] : stored) {
            const QVariant now = col(id, name);
            EXPECT_EQ(now.isNull(), v.isNull()) << when << " " << name;
            if (!v.isNull()) {
                EXPECT_EQ(now.toDouble(), v.toDouble()) << when << " " << name;
            }
        }
    };
    MsgBox::startScript();
    {
        frmZairyou w;
        w.setCurCode(id);
        w.show();
        // VD 0.3 shows 0μg, Fe 0.02 0mg, VA 3.8 4μg, and Ka's null an empty cell.
        EXPECT_EQ(nutrientText(w, 10), QStringLiteral("0μg"));
        EXPECT_EQ(nutrientText(w, 8), QStringLiteral("0mg"));
        EXPECT_EQ(nutrientText(w, 9), QStringLiteral("4μg"));
        EXPECT_EQ(nutrientText(w, 5), QString());
        // Only the maker changes, typed so the window sees an edit.
        w.txtKmaker->setFocus();
        w.txtKmaker->selectAll();
        QTest::keyClicks(w.txtKmaker, "B");
        w.cmdRegist->click();
        EXPECT_TRUE(w.isHidden());
        EXPECT_EQ(col(id, "MAKER").toString(), QStringLiteral("B"));
        expectStored("maker changed");
    }
    {
        // Cells opened and confirmed as they show: no edit of their values.
        frmZairyou w;
        w.setCurCode(id);
        w.show();
        // Fe, VA, VD and NaCl, all shown rounded, are opened and confirmed unchanged; their stored
        // values must survive.
        for (int i : {8, 9, 10, 16}) {
            int cc = 0;
            Grid* g = nutrientCell(w, i, &cc);
            g->setFocus();
            g->setRowCol(1, cc);
            QTest::keyClick(g, Qt::Key_F2);
            ASSERT_TRUE(g->isEditing());
            QTest::keyClick(g->cellEditor(), Qt::Key_Return);
        }
        w.cmdRegist->click();
        EXPECT_TRUE(w.isHidden());
        expectStored("cells confirmed");
    }
    // A value typed anew is stored as typed, the others as they were.
    frmZairyou w;
    w.setCurCode(id);
    w.show();
    // 0.25 still shows 0μg yet is stored as typed.
    typeNutrient(w, 10, QStringLiteral("0.25"));
    EXPECT_EQ(nutrientText(w, 10), QStringLiteral("0μg"));
    typeNutrient(w, 5, QStringLiteral("200"));
    w.cmdRegist->click();
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    EXPECT_EQ(col(id, "VD").toDouble(), 0.25);
    EXPECT_EQ(col(id, "Ka").toDouble(), 200);
    EXPECT_EQ(col(id, "Fe").toDouble(), 0.02);
    EXPECT_EQ(col(id, "VA").toDouble(), 3.8);
}

// Typed nutrients are read whole: grouping commas and full-width forms are
// taken, anything else is refused with the cell left in editing, and an
// emptied cell stores no value.
TEST(frmZairyou, NutrientCellsReadWholeOrRefused) {
    ProgDir p;
    const Codes c = makeCodes();
    const int id = DbRow("ZMASTER")
                       .set("NAME", "醤油")
                       .set("PNAME", "醤油")
                       .set("BUNRUI", c.leaf)
                       .set("CAL", 71)
                       .set("HC", 7.9)
                       .insert();
    const QString notNumber = QStringLiteral("数値を入力してください。");
    auto range = [](const char* top) { return QStringLiteral("範囲を超えています。(0 ～ %1)").arg(top); };
    struct Case {
        int index;
        const char* typed;
        const char* column;
        QVariant stored; // Null: no value (none stored when refused)
        const char* shown;
        QString refusal;
    } const cases[] = {
        {4, "5,700", "Na", 5700.0, "5700mg", {}},          // was 5
        {5, "1,234.5", "Ka", 1234.5, "1235mg", {}},        // was 1
        {6, "１，０００．５", "Ca", 1000.5, "1001mg", {}}, // was 1
        {0, "654.3", "CAL", 654.3, "654kcal", {}},         //
        {8, "12.3mg", "Fe", 12.3, "12.3mg", {}},           // its own unit
        {16, "14.5", "NaCl", 14.5, "14.5g", {}},           //
        {3, "", "HC", QVariant(), "", {}},                 // emptied: no value
        {1, "abc", "PROT", {}, "", notNumber},             // was 0
        {2, "12x", "OIL", {}, "", notNumber},              // was 12
        {7, "-3", "P", {}, "", range("99999")},            // was kept
        {9, "1e15", "VA", {}, "", range("99999")},         // overflowed the totals
        {15, "150", "Fb", {}, "", range("100")},           // more than the 100 g
    };
    MsgBox::startScript();
    frmZairyou w;
    w.setCurCode(id);
    w.show();
    // An accepted case closes the editor and shows the rounded text, 1234.5 as 1235mg, with
    // grouping commas and full-width forms read like plain digits. A refused one keeps the editor
    // open with the text, refuses cmdRegist with the same box, and Escape abandons it before the
    // next case.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        MsgBox::clearShown();
        typeNutrient(w, k.index, QString::fromUtf8(k.typed));
        int cc = 0;
        Grid* g = nutrientCell(w, k.index, &cc);
        if (k.refusal.isEmpty()) {
            EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
            EXPECT_FALSE(g->isEditing());
            EXPECT_EQ(nutrientText(w, k.index), QString::fromUtf8(k.shown));
            continue;
        }
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        EXPECT_EQ(MsgBox::shownBoxes()[0].text, k.refusal);
        EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("入力エラー"));
        ASSERT_TRUE(g->isEditing()) << "the cell stays in editing";
        EXPECT_EQ(g->cellEditor()->text(), QString::fromUtf8(k.typed));
        // Saving with the refused text still open stores nothing.
        MsgBox::clearShown();
        w.cmdRegist->click();
        EXPECT_TRUE(w.isVisible());
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        EXPECT_EQ(MsgBox::shownBoxes()[0].text, k.refusal);
        // Na was typed as 5700 in the first case but not yet saved, so 0, its null read as a
        // number, shows the refused save wrote nothing.
        EXPECT_EQ(col(id, "Na").toDouble(), 0) << "nothing written yet";
        QTest::keyClick(g->cellEditor(), Qt::Key_Escape);
        EXPECT_FALSE(g->isEditing());
    }
    // Every refused entry was abandoned, so this save passes.
    MsgBox::clearShown();
    w.cmdRegist->click();
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    EXPECT_TRUE(w.isHidden());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        const QVariant now = col(id, k.column);
        if (!k.refusal.isEmpty()) {
            // The refused columns had no value on the row, and none was written.
            EXPECT_TRUE(now.isNull()) << "a refused entry stores nothing";
        } else if (k.stored.isNull()) {
            // HC held 7.9; emptying its cell stores null.
            EXPECT_TRUE(now.isNull());
        } else {
            EXPECT_EQ(now.toDouble(), k.stored.toDouble());
        }
    }
}
// The largest values the nutrient cells take show whole, with every caption,
// in the strips' own width (the values at the top and just below it, whose
// decimals make the longest texts).
TEST(frmZairyou, LargestNutrientValuesShowWhole) {
    ProgDir p;
    const Codes c = makeCodes();
    // Each nutrient set to its largest value from EiyouMax, then 0.06 below for a longer decimal
    // text; after fitColumns every column must be at least as wide as its text and all must fit
    // the viewport.
    for (double below : {0.0, 0.06}) {
        SCOPED_TRACE(below);
        DbRow row("ZMASTER");
        row.set("NAME", "x").set("PNAME", "x").set("BUNRUI", c.leaf);
        for (int i = 0; i < kEiyouCount; ++i)
            row.set(kEiyouColumns[static_cast<size_t>(i)], basSub::EiyouMax(i) - below);
        const int id = static_cast<int>(row.insert());
        frmZairyou w;
        w.setCurCode(id);
        w.show();
        for (Grid* g : {w.VSFlexGrid1, w.VSFlexGrid2}) {
            g->fitColumns();
            int sum = 0;
            for (int k = 0; k < g->Cols(); ++k) {
                EXPECT_GE(g->columnWidth(k), g->textWidthNeeded(k)) << g->TextMatrix(1, k).toStdString();
                sum += g->columnWidth(k);
            }
            EXPECT_LE(sum, g->viewport()->width()) << g->objectName().toStdString();
        }
    }
}

// Numbers typed into the boxes are read whole, whatever the mode: typed with
// real keys and ended with Return or Tab, then saved with 上書登録. A text the
// box refuses says why, keeps the focus and stores nothing; an accepted one is
// stored as it reads.
TEST(frmZairyou, TypedNumbersAreReadWholeOrRefused) {
    ProgDir p;
    const Codes c = makeCodes();
    const int id = DbRow("ZMASTER")
                       .set("NAME", "豚肉")
                       .set("PNAME", "豚")
                       .set("BUNRUI", c.leaf)
                       .set("TANI", c.gram)
                       .set("STANI", c.gram)
                       .insert();
    // The stored values every case starts from.
    auto reset = [id] {
        // Each case saves, so the row is set back before the next.
        Db::exec("UPDATE ZMASTER SET KAKAKU = 600, HAKI = 10, TW = 1, IRI = 12, FUE = 1 WHERE ID = ?", {id});
    };
    const QString noNumber = QStringLiteral("数値を入力してください。");
    const struct Case {
        const char* box; // and its mode
        const char* column;
        const char* typed;
        Qt::Key key;
        QString why; // the refusal, empty when taken
        double stored;
    } cases[] = {
        // 単価 (mode 13, 0 to 100000): "円" and a leading yen sign, as the box writes them.
        {"txtKakaku", "KAKAKU", "abc", Qt::Key_Return, noNumber, 600},
        {"txtKakaku", "KAKAKU", "12abc", Qt::Key_Tab, noNumber, 600},
        {"txtKakaku", "KAKAKU", "1.2.3", Qt::Key_Return, noNumber, 600},
        {"txtKakaku", "KAKAKU", "-", Qt::Key_Tab, noNumber, 600},
        {"txtKakaku", "KAKAKU", "12 34", Qt::Key_Return, noNumber, 600},
        {"txtKakaku", "KAKAKU", "100000.01", Qt::Key_Tab, "範囲を超えています。(0 ～ 100000)", 600},
        {"txtKakaku", "KAKAKU", "1,200", Qt::Key_Return, "", 1200},
        {"txtKakaku", "KAKAKU", "１，２００", Qt::Key_Tab, "", 1200},
        {"txtKakaku", "KAKAKU", "\\1200", Qt::Key_Return, "", 1200},
        {"txtKakaku", "KAKAKU", "1200円", Qt::Key_Tab, "", 1200},
        {"txtKakaku", "KAKAKU", "￥980", Qt::Key_Return, "", 980},
        {"txtKakaku", "KAKAKU", "", Qt::Key_Tab, "", 0}, // empty, as ever
        // 廃棄率 (mode 12, 0 to 99).
        {"txtHakiR", "HAKI", "６０％", Qt::Key_Return, "", 60},
        {"txtHakiR", "HAKI", "5%", Qt::Key_Tab, "", 5},
        {"txtHakiR", "HAKI", "5%%", Qt::Key_Return, noNumber, 10},
        {"txtHakiR", "HAKI", "100", Qt::Key_Tab, "範囲を超えています。(0 ～ 99)", 10},
        // 重量 (mode 2, 0 to 99999).
        {"txtTw", "TW", "1,200", Qt::Key_Tab, "", 1200},
        {"txtTw", "TW", "1,2", Qt::Key_Return, noNumber, 1},
        // 入数 (mode 2 without a range of its own).
        {"txtIri", "IRI", "２４", Qt::Key_Tab, "", 24},
        {"txtIri", "IRI", "24x", Qt::Key_Return, noNumber, 12},
        {"txtIri", "IRI", "99999999999", Qt::Key_Tab, "範囲を超えています。(-214748364 ～ 214748364)", 12},
        // 歩留 factor (mode 3 without a range of its own).
        {"txtFue", "FUE", "１．５", Qt::Key_Return, "", 1.5},
        {"txtFue", "FUE", "1.5.0", Qt::Key_Tab, noNumber, 1},
    };
    MsgBox::startScript();
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.box) + " " + k.typed);
        reset();
        frmZairyou w;
        w.setCurCode(id);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // Found by object name, the name in the case table.
        auto* box = w.findChild<QLineEdit*>(QString::fromLatin1(k.box));
        ASSERT_NE(box, nullptr);
        const QString typed = QString::fromUtf8(k.typed);
        MsgBox::clearShown();
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else if (typed.toLatin1() == typed.toUtf8())
            QTest::keyClicks(box, typed);
        else
            imeCommit(box, typed);
        QTest::keyClick(box, k.key);
        // After Tab the box checks itself as the focus leaves; processing events lets that run
        // before the boxes are read.
        QCoreApplication::processEvents(); // the check of a box the focus left
        QStringList shown;
        for (const auto& b : MsgBox::shownBoxes()) {
            EXPECT_EQ(b.title, QStringLiteral("設定エラー"));
            shown << b.text;
        }
        EXPECT_EQ(shown, k.why.isEmpty() ? QStringList() : QStringList{k.why});
        if (!k.why.isEmpty()) {
            EXPECT_TRUE(box->hasFocus()) << "the box keeps the focus";
            EXPECT_EQ(box->selectedText(), box->text());
            EXPECT_EQ(box->text(), typed) << "kept for correction";
        }
        MsgBox::clearShown();
        w.cmdRegist->click();
        // A refused text refuses 上書登録 too, with a second box and the window kept, and the column
        // keeps its reset value. An accepted one is stored and the window hides: "1,200" reads as
        // 1200 in txtTw while "1,2" is refused, "100000.01" is just over KAKAKU's 100000, and an
        // empty price stores 0.
        EXPECT_EQ(w.isVisible(), !k.why.isEmpty()) << "refused: nothing saved, the window stays";
        EXPECT_EQ(MsgBox::shownBoxes().size(), k.why.isEmpty() ? 0 : 1);
        EXPECT_DOUBLE_EQ(col(id, k.column).toDouble(), k.stored);
    }
}
