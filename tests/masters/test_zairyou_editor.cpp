#include "data/CodeTables.h"
#include "data/Db.h"
#include "data/Schema.h"
#include "masters/frmZairyou.h"
#include "support/Modal.h"
#include "support/TestEnv.h"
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

struct SelectLink {
    explicit SelectLink(int answer) {
        FakeSelect::answer = answer;
        FakeSelect::preset = -1;
        FakeSelect::shown = 0;
        WindowLinks::links().select = [] { return std::make_unique<FakeSelect>(); };
    }
    ~SelectLink() { WindowLinks::links().select = nullptr; }
};

struct Codes {
    int veg = 0, meat = 0;            // food groups
    int leaf = 0, root = 0, beef = 0; // classes
    int gram = 0, piece = 0;          // units
    int grocer = 0;                   // supplier
};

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

// Text as the input method commits it (full-width forms; QTest types only
// ASCII keys).
void imeCommit(QWidget* box, const QString& text) {
    QInputMethodEvent ev;
    ev.setCommitString(text);
    QCoreApplication::sendEvent(box, &ev);
}

QVariant col(int id, const char* name) {
    return Db::scalar(QStringLiteral("SELECT %1 FROM ZMASTER WHERE ID = ?").arg(QLatin1String(name)), {id});
}

int rows() {
    return Db::scalar("SELECT COUNT(*) FROM ZMASTER").toInt();
}

void answerColour(const QColor& c) {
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

} // namespace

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

    w.setBunrui(c.beef);
    EXPECT_EQ(w.comboKind2->currentText(), QStringLiteral("肉"));
    EXPECT_EQ(w.comboKind->currentText(), QStringLiteral("牛"));
    EXPECT_FALSE(w.isModified());

    // The opener's protocol: exec, then CurCode.
    MsgBox::startScript();
    onModal<frmZairyou>([](frmZairyou* d) { d->cmdCancel->click(); });
    w.exec();
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    EXPECT_EQ(w.CurCode(), -1);
}

TEST(frmZairyou, NewIngredientIsSavedWithNutrientsColourPriceKindAndSupplier) {
    ProgDir p;
    const Codes c = makeCodes();
    SelectLink link(c.grocer);
    MsgBox::startScript();
    frmZairyou w;
    w.show();
    ASSERT_TRUE(w.cmdSiire->isEnabled());
    w.txtName->setText(QStringLiteral("O'Brienの牛"));
    w.cmdAddNew->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("印刷材料名を入力してください。"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("入力エラー"));
    EXPECT_TRUE(w.isVisible());

    w.txtPname->setText(QStringLiteral("牛"));
    w.comboKind2->setCurrentIndex(1); // 肉: the cascade picks 牛
    EXPECT_EQ(w.comboKind->currentText(), QStringLiteral("牛"));
    w.comboTani->setCurrentIndex(1);
    w.optKakaku[2]->setChecked(true);
    EXPECT_TRUE(w.txtKakakuW->isEnabled());
    w.txtKakaku->setText(QStringLiteral("８００")); // full-width, as the input method types it
    w.txtKakakuW->setText(QStringLiteral("250"));
    w.txtHakiR->setText(QStringLiteral("10"));
    w.txtKmaker->setText(QStringLiteral("牧場"));

    // Nutrient cells as the user types them.
    w.VSFlexGrid1->item(1, 0)->setText(QStringLiteral("123.4"));
    w.VSFlexGrid1->item(1, 1)->setText(QStringLiteral("12.345"));
    w.VSFlexGrid2->item(1, 3)->setText(QStringLiteral("abc"));
    EXPECT_EQ(w.VSFlexGrid1->TextMatrix(1, 0), QStringLiteral("123kcal"));
    EXPECT_EQ(w.VSFlexGrid1->TextMatrix(1, 1), QStringLiteral("12.3g"));
    EXPECT_EQ(w.VSFlexGrid2->TextMatrix(1, 3), QStringLiteral("0mg")) << "V.B1: not a number gives 0";

    answerColour(QColor(10, 20, 30));
    w.cmdColor->click();
    EXPECT_EQ(w.nameColor(), 10 | 20 << 8 | 30 << 16);
    EXPECT_EQ(w.txtName->palette().color(QPalette::Base), QColor(10, 20, 30));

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
    EXPECT_EQ(col(id, "STANI").toInt(), c.gram);
    EXPECT_EQ(col(id, "KTYPE").toInt(), 2);
    EXPECT_EQ(col(id, "KAKAKU").toDouble(), 800);
    EXPECT_EQ(col(id, "KAKAKUW").toInt(), 250);
    EXPECT_EQ(col(id, "HAKI").toInt(), 10);
    EXPECT_EQ(col(id, "SHIIRE").toInt(), c.grocer);
    EXPECT_EQ(col(id, "CAL").toDouble(), 123);
    EXPECT_DOUBLE_EQ(col(id, "PROT").toDouble(), 12.3);
    EXPECT_TRUE(col(id, "OIL").isNull());
    EXPECT_EQ(col(id, "VB1").toDouble(), 0);
    EXPECT_EQ(col(id, "BCOLOR").toInt(), 10 | 20 << 8 | 30 << 16);
    EXPECT_TRUE(col(id, "HID").isNull());
    EXPECT_EQ(col(id, "HID2").toInt(), 0);
    EXPECT_EQ(col(id, "NETP").toInt(), 0);

    // The same name again: refused as new with the existing row's class, taken as overwrite.
    frmZairyou again;
    again.show();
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
    EXPECT_EQ(w.txtHakiR->text(), QStringLiteral("10%"));
    EXPECT_EQ(w.txtKakaku->text(), QStringLiteral("800.00円"));
    EXPECT_TRUE(w.optKakaku[1]->isChecked());
    EXPECT_EQ(w.lblEiyouGuide->text(), QStringLiteral("(1ヶあたりの重量を入力します)"));
    EXPECT_EQ(w.lblShiire->text(), QString()) << "the supplier has no row";
    EXPECT_EQ(w.lblSdate->text(), QStringLiteral("2026/03/04"));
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
    w2.comboKind->setCurrentIndex(1);
    w2.txtName->setText(QStringLiteral("新しい材料"));
    w2.cmdAddNew->click();
    const int added = w2.CurCode();
    ASSERT_NE(added, id);
    EXPECT_EQ(col(added, "BUNRUI").toInt(), c.root);
    EXPECT_EQ(col(added, "HID2").toInt(), 0);
    EXPECT_EQ(col(added, "HKIKAKU").toString(), QString());
    EXPECT_EQ(col(id, "NAME").toString(), QStringLiteral("昔の材料"));
}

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
        QTest::keyClicks(c.box, QString(c.width + 5, QChar('m')));
        EXPECT_EQ(c.box->text(), QString(c.width, QChar('m')));
    }
    w3.txtKikaku->clear();
    w3.txtSZcode->clear();
    EXPECT_EQ(rows(), 0);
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
        EXPECT_EQ(w.isVisible(), !k.why.isEmpty()) << "refused: nothing saved, the window stays";
        EXPECT_EQ(MsgBox::shownBoxes().size(), k.why.isEmpty() ? 0 : 1);
        EXPECT_DOUBLE_EQ(col(id, k.column).toDouble(), k.stored);
    }
}
