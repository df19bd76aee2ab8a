// 印刷 of the dish editor through fake card links: which card, what it is
// handed, what it finds in the database while open, and the editor afterwards.
#include "DishDocWorld.h"
#include "masters/frmDishora.h"
#include "ui/common/MsgBox.h"
#include "ui/common/WindowLinks.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

// Each test holds one of these: it empties the window links and starts a message-box script, and
// empties the links again on destruction, so a card link set by one test, or a lambda holding a
// finished test's locals by reference, never reaches the next.
struct Links {
    Links() {
        WindowLinks::links() = {};
        MsgBox::startScript();
    }
    ~Links() { WindowLinks::links() = {}; }
};

// One opening of a card, and the temporary dish as the card found it.
struct Card {
    // recipe is set only by the recipe card link; servings, pieces and count are filled only on
    // that path and stay at their defaults for a master card.
    bool recipe = false;
    int id = -1, nin = 0, nn = 0, servings = 0, pieces = 0;
    QString ppn, pstr, name;
    bool count = false;
    int lines = -1;
};

// Filled by the link lambdas in linkCards, which capture nothing and so can only reach a
// namespace-level list; linkCards and the tests clear it before each click they check.
QList<Card> cards;

// Runs inside the card callback, while the temporary dish exists, so the name and line count read
// here are what the card found in KMASTER and KZMASTER at that moment.
Card seen(int id, int nin, const QString& ppn, int nn, const QString& pstr) {
    Card c;
    c.id = id;
    c.nin = nin;
    c.ppn = ppn;
    c.nn = nn;
    c.pstr = pstr;
    c.name = Db::scalar("SELECT NAME FROM KMASTER WHERE ID = ?", {id}).toString();
    c.lines = Db::scalar("SELECT COUNT(*) FROM KZMASTER WHERE KID = ?", {id}).toInt();
    return c;
}

// Both links are nulled before either is set, so each case has exactly the links it asks for; an
// unset link is what turns the print button off in ButtonFollowsTheLinkOfTheMode.
void linkCards(bool master, bool recipe) {
    cards.clear();
    auto& l = WindowLinks::links();
    l.dishCard = nullptr;
    l.recipeDishCard = nullptr;
    if (master)
        l.dishCard = [](QWidget*, int id, int nin, const QString& ppn, int nn, const QString& pstr) {
            cards << seen(id, nin, ppn, nn, pstr);
        };
    if (recipe)
        l.recipeDishCard = [](QWidget*, int id, int nin, const QString& ppn, int nn, const QString& pstr,
                              int s, int p, bool count) {
            Card c = seen(id, nin, ppn, nn, pstr);
            c.recipe = true;
            c.servings = s;
            c.pieces = p;
            c.count = count;
            cards << c;
        };
}

// Adds the KMASTER rows and the KZMASTER lines still under the card's id once the card has
// returned: 0 means both the temporary header and its lines were removed.
int temporaryLeft(const Card& c) {
    return Db::scalar("SELECT COUNT(*) FROM KMASTER WHERE ID = ?", {c.id}).toInt() +
           Db::scalar("SELECT COUNT(*) FROM KZMASTER WHERE KID = ?", {c.id}).toInt();
}

} // namespace

// Modes 0 and 1 enable 印刷 only when the master card is linked, mode 2 only when the recipe card
// is; with both linked, mode 2 uses the recipe one.
TEST(frmDishoraPrint, ButtonFollowsTheLinkOfTheMode) {
    DishDocWorld W;
    Links links;
    struct Case {
        bool master, recipe;
        int mode;
        bool enabled;
    } cases[] = {
        {false, false, 0, false}, {true, false, 0, true}, {false, true, 0, false}, {true, false, 1, true},
        {true, false, 2, false},  {false, true, 2, true}, {true, true, 2, true},
    };
    for (const Case& c : cases) {
        linkCards(c.master, c.recipe);
        // A fresh editor each case, built after linkCards has set the links for that case.
        frmDishora w;
        w.SetMode(c.mode, 0);
        EXPECT_EQ(w.cmdPrint->isEnabled(), c.enabled) << c.master << c.recipe << c.mode;
    }
}

TEST(frmDishoraPrint, MasterCardOfTheValuesShownAndTheDiscardQuestion) {
    DishDocWorld W;
    Links links;
    linkCards(true, true);
    const int id = W.dish("焼魚", W.clsA1, 3, {{W.zMeat, 80, 1}, {W.zSalt, 1, 1}});
    frmDishora w;
    w.setCurCode(id);
    w.SetMode(1, 0);
    w.show();

    // Unchanged, batch view: N persons; 閉じる then asks nothing.
    w.cmdPrint->click();
    // One click opens exactly one card.
    ASSERT_EQ(cards.size(), 1);
    EXPECT_FALSE(cards[0].recipe);
    // The card is handed the temporary dish's id, not the stored dish's.
    EXPECT_NE(cards[0].id, id);
    EXPECT_EQ(cards[0].name, QStringLiteral("焼魚"));
    EXPECT_EQ(cards[0].lines, 2);
    EXPECT_EQ(cards[0].nin, 125);
    EXPECT_EQ(cards[0].ppn, QStringLiteral("80g"));
    EXPECT_EQ(cards[0].nn, 125);
    EXPECT_EQ(cards[0].pstr, QString());
    // After the card returns, the temporary dish is gone and the editor is still on the stored
    // dish, unmodified.
    EXPECT_EQ(temporaryLeft(cards[0]), 0);
    EXPECT_EQ(w.CurCode(), id);
    EXPECT_FALSE(w.Modified());

    // Per person: for one; a typed name is printed but not stored.
    w.chkEntry->click();
    w.txtName->setFocus();
    // The name opens at its start: the user goes to its end to add to it.
    QTest::keyClick(w.txtName, Qt::Key_End);
    QTest::keyClicks(w.txtName, "X");
    w.cmdPrint->click();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[1].nin, 1);
    EXPECT_EQ(cards[1].name, QStringLiteral("焼魚X"));
    EXPECT_EQ(temporaryLeft(cards[1]), 0);
    // Printing saves only the temporary copy: the stored name stays as loaded while the box keeps
    // the typed one.
    EXPECT_EQ(Db::scalar("SELECT NAME FROM KMASTER WHERE ID = ?", {id}).toString(), QStringLiteral("焼魚"));
    EXPECT_EQ(w.txtName->text(), QStringLiteral("焼魚X"));
    EXPECT_TRUE(w.Modified());
    // No to the discard question refuses the close, so the window stays shown.
    MsgBox::pushAnswer(QMessageBox::No);
    w.cmdClose->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("破棄確認"));
    EXPECT_TRUE(w.isVisible());
}

// In a recipe: the recipe's serving weight, servings, pieces and heading.
TEST(frmDishoraPrint, RecipeCardWithServingsAndPieces) {
    DishDocWorld W;
    Links links;
    linkCards(true, true);
    const int id = W.dish("煮物", W.clsA1, 3, {{W.zMeat, 10, 1}});
    frmDishora w;
    // The recipe editor's calling order.
    w.SetMode(2, 250);
    w.setPrnStr(QStringLiteral("10月1日 昼"));
    w.setCurCode(id);
    w.setAWmode(0);
    w.setShokuCnt(30);
    w.setKRV3(3);
    w.SetListData(W.zMeat, 80, 1, 0);
    w.UpdateListData();
    w.show();
    struct Case {
        bool kosu;
        const char* ppn;
    } cases[] = {{false, "250g"}, {true, "3ヶ"}};
    for (const Case& c : cases) {
        // Clicked only when the state differs, so each case reaches its state whatever the
        // previous case left.
        if (w.chkKosu->isChecked() != c.kosu) w.chkKosu->click();
        cards.clear();
        w.cmdPrint->click();
        ASSERT_EQ(cards.size(), 1);
        const Card& k = cards[0];
        EXPECT_TRUE(k.recipe);
        EXPECT_EQ(k.ppn, QString::fromUtf8(c.ppn));
        EXPECT_EQ(k.nn, 40);
        EXPECT_EQ(k.nin, 40);
        EXPECT_EQ(k.pstr, QStringLiteral("10月1日 昼"));
        EXPECT_EQ(k.servings, 30);
        EXPECT_EQ(k.pieces, 3);
        EXPECT_EQ(k.count, c.kosu);
        EXPECT_EQ(k.lines, 1) << "the recipe's line, not the master's";
        EXPECT_EQ(temporaryLeft(k), 0);
        EXPECT_EQ(w.CurCode(), id);
    }
}

// A preview that fails reports it and leaves no temporary dish.
TEST(frmDishoraPrint, FailingCardIsReported) {
    DishDocWorld W;
    Links links;
    int tempId = -1;
    // The link keeps the temporary id and then throws; the editor must catch the DbError, show its
    // text under エラー and still remove the temporary dish.
    WindowLinks::links().dishCard = [&](QWidget*, int id, int, const QString&, int, const QString&) {
        tempId = id;
        throw DbError("no such table: KPRINT");
    };
    frmDishora w;
    // An unsaved dish (-1): the card works from a dish that is not yet in the database.
    w.setCurCode(-1);
    w.SetMode(0, 0);
    w.show();
    const int dishes = Db::scalar("SELECT COUNT(*) FROM KMASTER").toInt();
    w.cmdPrint->click();
    ASSERT_NE(tempId, -1);
    // The dish count is back to its value before the click: the temporary dish is removed even
    // after a failure.
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM KMASTER").toInt(), dishes);
    EXPECT_EQ(w.CurCode(), -1);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("エラー"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("no such table: KPRINT"));
    EXPECT_TRUE(w.isVisible());
}

// The card's temporary dish is saved from the number boxes: a text a box
// refuses stops the printing with the reason (it was saved by its leading
// digits: "12x" people as 12), the focus back in the box; full-width digits
// and grouping commas are taken.
TEST(frmDishoraPrint, NumberBoxesAreCheckedBeforeTheCard) {
    DishDocWorld W;
    Links links;
    struct Saved {
        int kno = -1, qnin = -1;
        QString qwei, qkk;
    };
    QList<Saved> saved;
    // The link reads back how the number boxes were saved into the temporary dish's KNO, QNIN,
    // QWEI and QKK columns.
    WindowLinks::links().dishCard = [&](QWidget*, int id, int, const QString&, int, const QString&) {
        QSqlQuery q = Db::exec("SELECT KNO, QNIN, QWEI, QKK FROM KMASTER WHERE ID = ?", {id});
        // ASSERT_TRUE leaves only this lambda, so a missing row leaves saved empty and fails the
        // size check below.
        ASSERT_TRUE(q.next());
        saved << Saved{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString()};
    };
    const int id = W.dish("焼魚", W.clsA1, 3, {{W.zMeat, 80, 1}});
    const QString notNumber = QStringLiteral("数値を入力してください。");
    struct {
        const char* box;
        const char* typed;
        QString refusal; // empty: printed
        const char* column;
        const char* stored;
    } cases[] = {
        {"txtQnin", "12x", notNumber, "", ""},
        {"txtQnin", "0", QStringLiteral("範囲を超えています。(1 ～ 9999)"), "", ""},
        {"txtNo", "7 8", notNumber, "", ""},
        {"txtMW", "1,2", notNumber, "", ""},
        {"txtMM", "500円", notNumber, "", ""},
        {"txtQnin", "１，２００", QString(), "QNIN", "1200"},
        {"txtNo", "１２", QString(), "KNO", "12"},
        {"txtMW", "2,500", QString(), "QWEI", "2500"},
        {"txtMM", "800", QString(), "QKK", "800"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        saved.clear();
        MsgBox::clearShown();
        frmDishora w;
        w.setCurCode(id);
        w.SetMode(1, 0);
        w.show();
        QApplication::setActiveWindow(&w);
        auto* box = w.findChild<QLineEdit*>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->selectAll();
        // Delete clears the selected text, so the characters that follow replace the loaded value.
        QTest::keyClick(box, Qt::Key_Delete);
        // Each character goes as a key event carrying that text, so full-width digits and commas
        // reach the box one by one, as typed ones would.
        for (const QChar ch : QString::fromUtf8(c.typed))
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        const int dishes = Db::scalar("SELECT COUNT(*) FROM KMASTER").toInt();
        // A real mouse click, unlike click(), moves the focus off the box and so sets off its
        // check.
        QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
        QCoreApplication::processEvents(); // the check of the box the focus left
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(saved.isEmpty()) << "no card";
            ASSERT_GE(MsgBox::shownBoxes().size(), 1);
            EXPECT_EQ(MsgBox::shownBoxes()[0].text, c.refusal);
            // A refused box gets the focus back and keeps the text as typed.
            EXPECT_EQ(QApplication::focusWidget(), box);
            EXPECT_EQ(box->text(), QString::fromUtf8(c.typed));
        } else {
            EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
            ASSERT_EQ(saved.size(), 1);
            const Saved& s = saved[0];
            const QString col = QString::fromLatin1(c.column);
            // Picks the column the case names, e.g. "１，２００" in txtQnin is read back from QNIN as
            // 1200.
            const QString got = col == "QNIN"   ? QString::number(s.qnin)
                                : col == "KNO"  ? QString::number(s.kno)
                                : col == "QWEI" ? s.qwei
                                                : s.qkk;
            EXPECT_EQ(got, QString::fromUtf8(c.stored));
        }
        // With or without a refusal, no temporary dish is left behind.
        EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM KMASTER").toInt(), dishes) << "no temporary dish left";
    }
}
