// The recipe editor window: the calendar's entry, load, register, delete,
// close prompts, kind changes, servings and the cost table.
#include "FrmMainWorld.h"
#include "app/FillLinks.h"
#include "calendar/CalLogic.h"
#include "calendar/frmMenu2W.h"
#include "calendar/frmToday.h"
#include "support/Typing.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/Registry.h"
#include "ui/common/Twips.h"
#include "ui/common/ctrlCalDate.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QSqlRecord>
#include <QTest>

namespace {

struct FrmMain : ::testing::Test, FrmMainWorld {};

int recipeOf(int kind, const QDate& d) {
    return Db::scalar(QStringLiteral("SELECT ID FROM RECIPE WHERE KIND = ? AND DATE = ? ORDER BY ID"),
                      {kind, d.toString(Qt::ISODate)})
        .toInt();
}

// Every row of the recipe tables, to see that a refused register wrote nothing.
QVector<QVariantList> allRows() {
    QVector<QVariantList> out;
    for (const char* t : {"RECIPE", "DISHORA", "ZAIRYOU"}) {
        QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QLatin1String(t)));
        while (q.next()) {
            QVariantList r{QLatin1String(t)};
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i);
            out << r;
        }
    }
    return out;
}

} // namespace

TEST_F(FrmMain, LayoutAtTheDesignMeasures) {
    frmMain w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("レシピ作成"));
    EXPECT_EQ(w.size(), QSize(1016, 713));
    EXPECT_EQ(w.comboRecipe->geometry(), QRect(8, 56, 217, 23));
    EXPECT_EQ(w.VSFlexGrid2->geometry(), QRect(388, 4, 341, 237));
    EXPECT_EQ(w.VSFlexGrid1->geometry(), QRect(16, 292, 985, 345));
    EXPECT_EQ(w.Frame1->geometry(), QRect(8, 648, 993, 57));
    EXPECT_TRUE(w.cmdMemo->isVisibleTo(&w)) << "the comment is offered";
    EXPECT_FALSE(w.optHyouji[1]->isVisibleTo(&w)) << "レシピ２ is not offered";
    EXPECT_FALSE(w.lblCal->isVisibleTo(&w));
    EXPECT_EQ(w.txtQT->text(), QStringLiteral("1"));
    EXPECT_TRUE(w.optQT[0]->isChecked());
    EXPECT_EQ(w.CurCode(), -1);
    // Links unset: their buttons stay disabled.
    for (QPushButton* b : {w.cmdAdd, w.cmdAddZ, w.cmdChgZ, w.cmdDishora, w.cmdSagyou, w.cmdPrint})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(headers(w.VSFGEiyou).first(), QStringLiteral("カロリー"));
    EXPECT_EQ(headers(w.VSFGEiyou).last(), QStringLiteral("食塩"));
}

TEST_F(FrmMain, NewRecipeTakesTheDefaultDishesAndClosesWithoutAsking) {
    auto w = newRecipe();
    const RecipeDoc& d = w->Doc();
    ASSERT_EQ(d.RcpLines.size(), 4u);
    EXPECT_EQ(d.RcpLines[0].KID, dishA); // KOTEI order
    EXPECT_EQ(d.RcpLines[3].KID, dishB);
    EXPECT_EQ(w->lblDate->text(), QStringLiteral("2026/03/05(木)"));
    EXPECT_EQ(w->comboRecipe->currentData().toInt(), kind);
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(w->VSFlexGrid1->Rows(), 5);
    EXPECT_EQ(w->VSFlexGrid1->TextMatrix(1, 0), QStringLiteral("生姜焼"));
    EXPECT_EQ(w->VSFlexGrid1->TextMatrix(4, 0), QStringLiteral("人参炒め "));
    // Targets from the kind.
    EXPECT_EQ(w->VSFlexGrid2->TextMatrix(0, 1), QStringLiteral("目標原価"));
    EXPECT_FALSE(w->VSFlexGrid2->TextMatrix(15, 1).isEmpty());
    // The cost figures stand right, their captions left.
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ(w->VSFlexGrid2->item(15, c)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter)) << c;
    EXPECT_EQ(w->VSFlexGrid2->item(15, 0)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    w->cmdClose->click();
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    EXPECT_EQ(w->CurCode(), -1);
}

TEST_F(FrmMain, KindChangeOnAnUntouchedAndOnAModifiedRecipe) {
    auto w = newRecipe(bareKind);
    EXPECT_TRUE(w->Doc().RcpLines.empty());
    // Setting the kind in code ran no change handling.
    chooseKind(*w, kind);
    EXPECT_EQ(w->Doc().RcpLines.size(), 4u) << "untouched: the new kind's dishes";
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(w->VSFlexGrid1->Rows(), 5);

    // After a change the dishes stay; the targets follow the kind.
    w->txtName->clear();
    imeCommit(w->txtName, QStringLiteral("手入力"));
    EXPECT_TRUE(w->Modified());
    chooseKind(*w, bareKind);
    EXPECT_EQ(w->Doc().RcpLines.size(), 4u);
    EXPECT_EQ(w->Doc().Kind, bareKind);
    EXPECT_TRUE(w->Doc().TargetGenka.URI.isZero());
}

TEST_F(FrmMain, RegisterLoadAndDeleteWithTheirPrompts) {
    auto w = newRecipe();
    // Nothing to register.
    {
        frmMain empty;
        empty.setCurCode(-1);
        empty.cmdReg->click();
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("献立を追加してください。"));
        EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("エラー"));
        // 削除 of a recipe never saved asks nothing.
        empty.cmdDelAll->click();
        EXPECT_EQ(MsgBox::shownBoxes().size(), 1);
        MsgBox::clearShown();
    }
    w->txtName->clear();
    imeCommit(w->txtName, QStringLiteral("春の弁当"));
    w->txtQT2->clear();
    QTest::keyClicks(w->txtQT2, QStringLiteral("30"));
    w->cmdReg->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("登録しました。"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("レシピデータ"));
    const int id = w->CurCode();
    ASSERT_GT(id, 0);
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(Db::scalar(QStringLiteral("SELECT NAME FROM RECIPE WHERE ID = ?"), {id}).toString(),
              QStringLiteral("春の弁当"));
    EXPECT_EQ(Db::scalar(QStringLiteral("SELECT QT2 FROM RECIPE WHERE ID = ?"), {id}).toInt(), 30);
    EXPECT_EQ(lineCount(id), 4);

    // Loaded in a new window: the same recipe.
    frmMain v;
    v.setCurCode(id);
    EXPECT_EQ(v.CurCode(), id);
    EXPECT_EQ(v.txtName->text(), QStringLiteral("春の弁当"));
    EXPECT_EQ(v.txtQT2->text(), QStringLiteral("30"));
    EXPECT_EQ(v.VSFlexGrid1->Rows(), 5);
    EXPECT_FALSE(v.Modified());

    // A change: 閉じる asks; No keeps the window, Yes closes with -1.
    MsgBox::clearShown();
    v.txtName->clear();
    imeCommit(v.txtName, QStringLiteral("変更"));
    v.show();
    MsgBox::pushAnswer(QMessageBox::No);
    v.cmdClose->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("データが変更されています。破棄しますか？"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("破棄確認"));
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(v.CurCode(), id);
    // The close box runs the same handling and only hides.
    MsgBox::pushAnswer(QMessageBox::Yes);
    v.close();
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(v.CurCode(), -1);

    // 削除: Cancel keeps it; OK deletes and leaves the deleted id.
    MsgBox::clearShown();
    w->show();
    MsgBox::pushAnswer(QMessageBox::Cancel);
    w->cmdDelAll->click();
    EXPECT_EQ(MsgBox::shownBoxes().last().text, QStringLiteral("このレシピを削除します。"));
    EXPECT_EQ(MsgBox::shownBoxes().last().title, QStringLiteral("削除確認"));
    EXPECT_EQ(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE WHERE ID = ?"), {id}).toInt(), 1);
    MsgBox::pushAnswer(QMessageBox::Ok);
    w->cmdDelAll->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->CurCode(), id);
    EXPECT_EQ(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE WHERE ID = ?"), {id}).toInt(), 0);
    EXPECT_EQ(lineCount(id), 0);
}

// A day the database cannot hold is a failed register: said as such, with
// no "登録しました。" and no recipe stored without its day.
TEST_F(FrmMain, RegisterOnADayOutsideTheProgramsDaysFailsAndSaysSo) {
    const auto undated = [] {
        return Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE WHERE DATE IS NULL")).toInt();
    };
    const int before = Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE")).toInt();
    const int beforeUndated = undated();
    for (const QDate& day : {QDate(-4714, 11, 25), QDate(10000, 1, 1), QDate(9999, 1, 4)}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        MsgBox::clearShown();
        auto w = newRecipe(kind, day);
        w->show();
        QTest::mouseClick(w->cmdReg, Qt::LeftButton);
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        const auto& box = MsgBox::shownBoxes()[0];
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("レシピを登録できませんでした。")))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("日付ではありません"))) << box.text.toStdString();
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(w->CurCode(), -1);
        EXPECT_EQ(Db::scalar(QStringLiteral("SELECT COUNT(*) FROM RECIPE")).toInt(), before);
        EXPECT_EQ(undated(), beforeUndated);
    }
}

// A kind holds one recipe a day (one a special-order number): 登録 of a
// recipe whose kind has another one there is refused, naming the kind and
// the day or number, with nothing stored and the window as edited. On its
// own kind and day, or where its kind has none, it registers.
TEST_F(FrmMain, RegisterRefusesAKindThatHasAnotherRecipeOnTheDay) {
    const QVector<int> k = TestEnv::recipeKinds(); // 幕の内弁当, のり弁当, then the world's kinds
    const QDate tue(2026, 1, 6), wed(2026, 1, 7);  // every fixture kind has a recipe
    // A special order No.1 of のり弁当 beside the fixture's No.1 of 幕の内弁当.
    int numbered = 0;
    {
        gKndMode = 1;
        RecipeDoc d = docWith({dishA});
        d.Kind = k[1];
        d.SpNo = 1;
        ASSERT_TRUE(d.SaveRecipe().ok());
        numbered = d.CurCode;
        gKndMode = 0;
    }
    const QString takenDay = QStringLiteral("幕の内弁当の2026/01/06(火)にはすでにレシピがあります。\r\n"
                                            "同じ日に同じレシピ種別のレシピは登録できません。");
    const QString takenNo = QStringLiteral("幕の内弁当のNo.1にはすでにレシピがあります。\r\n"
                                           "同じ番号に同じレシピ種別のレシピは登録できません。");
    struct Case {
        const char* what;
        int mode;        // gKndMode
        int open;        // recipe to open; -1 for a new one
        int newKind;     // kind of the new recipe
        QDate newDay;    // its day
        int pick;        // kind chosen in the list; 0 keeps it
        QString refusal; // "" registers
    };
    const Case cases[] = {
        {"a stored recipe's kind changed onto a taken day", 0, recipeOf(k[1], tue), 0, {}, k[0], takenDay},
        {"a new recipe's kind changed onto a taken day", 0, -1, bareKind, tue, k[0], takenDay},
        {"a special order's kind changed onto a taken number", 1, numbered, 0, {}, k[0], takenNo},
        {"a stored recipe saved again on its own kind and day", 0, recipeOf(k[0], tue), 0, {}, 0, {}},
        {"a stored recipe's kind changed onto a kind free that day", 0, recipeOf(k[1], wed), 0, {}, kind, {}},
        {"a new recipe on a day its kind has none", 0, -1, kind, tue, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MsgBox::clearShown();
        gKndMode = c.mode;
        auto w = c.open == -1 ? newRecipe(c.newKind, c.newDay) : std::make_unique<frmMain>();
        if (c.open != -1) w->setCurCode(c.open);
        w->show();
        if (c.pick) pickKind(*w, c.pick);
        w->txtName->clear();
        imeCommit(w->txtName, QStringLiteral("変えた名前"));
        const int kindShown = basSub::GetComboData(w->comboRecipe);
        const size_t lines = w->Doc().RcpLines.size();
        const auto before = allRows();

        QTest::mouseClick(w->cmdReg, Qt::LeftButton);
        ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
        const auto& box = MsgBox::shownBoxes()[0];
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(box.text, QStringLiteral("登録しました。"));
            ASSERT_GT(w->CurCode(), 0);
            EXPECT_EQ(
                Db::scalar(QStringLiteral("SELECT KIND FROM RECIPE WHERE ID = ?"), {w->CurCode()}).toInt(),
                kindShown);
            EXPECT_FALSE(w->Modified());
        } else {
            EXPECT_EQ(box.text, c.refusal);
            EXPECT_EQ(box.title, QStringLiteral("エラー"));
            EXPECT_EQ(box.icon, QMessageBox::NoIcon);
            EXPECT_EQ(allRows(), before) << "nothing stored";
            // The window stays open with the recipe as edited.
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->CurCode(), c.open);
            EXPECT_TRUE(w->Modified());
            EXPECT_EQ(basSub::GetComboData(w->comboRecipe), c.pick);
            EXPECT_EQ(w->txtName->text(), QStringLiteral("変えた名前"));
            EXPECT_EQ(w->Doc().RcpLines.size(), lines);
        }
        w->hide();
    }
    gKndMode = 0;
}

TEST_F(FrmMain, ServingsAndTheCostTable) {
    auto w = newRecipe();
    Grid* g = w->VSFlexGrid1;
    const QString one = g->TextMatrix(1, 3);
    EXPECT_EQ(g->TextMatrix(0, 3), QStringLiteral("1人当"));
    // Typing a count selects 食数 and marks the recipe.
    w->txtQT->clear();
    QTest::keyClicks(w->txtQT, QStringLiteral("200"));
    QTest::keyClick(w->txtQT, Qt::Key_Return);
    EXPECT_TRUE(w->optQT[1]->isChecked());
    EXPECT_TRUE(w->Doc().DataModi);
    EXPECT_EQ(g->TextMatrix(0, 3), QStringLiteral("人数当"));
    EXPECT_NE(g->TextMatrix(1, 3), one);
    EXPECT_TRUE(w->VSFlexGrid2->TextMatrix(1, 2).startsWith(QStringLiteral("200")));
    // Leaving the box writes the whole number; an empty text becomes 0 (counted as 1).
    for (const auto& [typed, shown] : {std::pair{"12.7", "12"}, std::pair{"", "0"}}) {
        w->txtQT->setText(QString::fromUtf8(typed));
        emit w->txtQT->editingFinished();
        EXPECT_EQ(w->txtQT->text(), QString::fromUtf8(shown)) << typed;
    }
    EXPECT_EQ(w->Doc().GetQT(), 1);
    w->optQT[0]->click();
    EXPECT_EQ(g->TextMatrix(0, 3), QStringLiteral("1人当"));
    EXPECT_EQ(g->TextMatrix(1, 3), one);

    // Only the set price and man-hours of the recipe's own columns open.
    Grid* c = w->VSFlexGrid2;
    for (int r = 1; r < c->Rows(); ++r)
        for (int k = 1; k < 4; ++k)
            EXPECT_EQ(c->cellEditable(r, k), k >= 2 && r >= 14 && r <= 16) << r << "," << k;
    w->Doc().DataModi = false;
    w->show();
    auto type = [&](int r, int k, const QString& text) {
        c->setFocus();
        c->editCell(r, k);
        ASSERT_TRUE(c->cellEditor());
        c->cellEditor()->selectAll();
        QTest::keyClicks(c->cellEditor(), text);
        QTest::keyClick(c->cellEditor(), Qt::Key_Return);
    };
    type(15, 2, QStringLiteral("980"));
    EXPECT_EQ(w->Doc().ActualGenka.URI, Money::fromInt(980));
    EXPECT_TRUE(w->Doc().DataModi) << "the set price counts as a change";
    EXPECT_EQ(c->Row(), 16);
    // A typed ratio is replaced by the worked-out one.
    const QString ratio = c->TextMatrix(14, 2);
    type(14, 2, QStringLiteral("99%"));
    EXPECT_EQ(c->TextMatrix(14, 2), ratio);
    type(16, 3, QStringLiteral("7"));
    EXPECT_EQ(w->Doc().ActualGenka.TEKAZU, 7);
    // A set price that is not a number: the information box, the cell goes
    // on editing with the typed text, nothing stored.
    MsgBox::clearShown();
    type(15, 2, QStringLiteral("1O0"));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].icon, QMessageBox::Information);
    ASSERT_TRUE(c->isEditing());
    EXPECT_EQ(c->cellEditor()->text(), QStringLiteral("1O0"));
    QTest::keyClick(c->cellEditor(), Qt::Key_Escape);
    EXPECT_EQ(w->Doc().ActualGenka.URI, Money::fromInt(980));
}

// The counts take effect on the Return key itself, not only when the focus
// leaves the box (the box's wrapper takes Enter).
TEST_F(FrmMain, ServingCountsTakeEffectOnReturn) {
    auto w = newRecipe();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    Grid* g = w->VSFlexGrid1;
    Grid* c = w->VSFlexGrid2;
    const QString one = g->TextMatrix(1, 3);
    auto typeIn = [](QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        imeCommit(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    };
    typeIn(w->txtQT, QStringLiteral("200"));
    EXPECT_TRUE(w->txtQT->hasFocus());
    EXPECT_EQ(g->TextMatrix(0, 3), QStringLiteral("人数当"));
    EXPECT_NE(g->TextMatrix(1, 3), one) << "the grid is for 200 servings";
    EXPECT_TRUE(c->TextMatrix(1, 2).startsWith(QStringLiteral("200"))) << c->TextMatrix(1, 2).toStdString();
    // Full-width digits, as the Japanese input method types them.
    typeIn(w->txtQT, QStringLiteral("３０"));
    EXPECT_EQ(w->txtQT->text(), QStringLiteral("30"));
    EXPECT_TRUE(c->TextMatrix(1, 2).startsWith(QStringLiteral("30"))) << c->TextMatrix(1, 2).toStdString();

    EXPECT_EQ(c->TextMatrix(1, 3), QString());
    typeIn(w->txtQT2, QStringLiteral("150"));
    EXPECT_TRUE(c->TextMatrix(1, 3).startsWith(QStringLiteral("150"))) << c->TextMatrix(1, 3).toStdString();
    EXPECT_EQ(w->Doc().Qt2, 150);

    // A sales count beyond the range is refused, not stored as 0.
    MsgBox::clearShown();
    typeIn(w->txtQT2, QStringLiteral("99999999999"));
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("範囲を超えています。(0 ～ 99999)"));
    EXPECT_EQ(w->txtQT2->text(), QStringLiteral("99999999999"));
    MsgBox::clearShown();
    w->cmdReg->click();
    EXPECT_EQ(MsgBox::shownBoxes().size(), 1) << "registering checks the boxes first";
    EXPECT_EQ(w->Doc().CurCode, -1) << "nothing stored";
    typeIn(w->txtQT2, QStringLiteral("120"));
    w->cmdReg->click();
    ASSERT_NE(w->Doc().CurCode, -1);
    EXPECT_EQ(Db::scalar(QStringLiteral("SELECT QT2 FROM RECIPE WHERE ID = ?"), {w->Doc().CurCode}).toInt(), 120);
}

// The servings counts are read whole: typed with real keys and ended with
// Return or Tab, then registered. A text the box refuses says why, keeps the
// focus and leaves the recipe's count as it was; an accepted one is stored.
TEST_F(FrmMain, ServingCountsAreReadWholeOrRefused) {
    const QString noNumber = QStringLiteral("数値を入力してください。");
    const struct Case {
        bool sales; // 販売食数 rather than 食数
        const char* typed;
        Qt::Key key;
        QString why;
        int stored;
    } cases[] = {
        {false, "abc", Qt::Key_Tab, noNumber, 40},
        {false, "12abc", Qt::Key_Return, noNumber, 40},
        {false, "1.2.3", Qt::Key_Tab, noNumber, 40},
        {false, "+", Qt::Key_Return, noNumber, 40},
        {false, "1 2", Qt::Key_Tab, noNumber, 40},
        {false, "100000", Qt::Key_Return, "範囲を超えています。(0 ～ 99999)", 40},
        {false, "1,200", Qt::Key_Return, "", 1200},
        {false, "１，２００", Qt::Key_Tab, "", 1200},
        {false, "", Qt::Key_Tab, "", 1}, // shown as 0, counted as 1, as ever
        {true, "abc", Qt::Key_Return, noNumber, 40},
        {true, "30x", Qt::Key_Tab, noNumber, 40},
        {true, "-", Qt::Key_Return, noNumber, 40},
        {true, "1,200", Qt::Key_Tab, "", 1200},
        {true, "３０", Qt::Key_Return, "", 30},
        {true, "", Qt::Key_Return, "", 0},
    };
    auto typeIn = [](QLineEdit* box, const QString& text, Qt::Key key) {
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(box, text);
        else
            imeCommit(box, text);
        QTest::keyClick(box, key);
        QCoreApplication::processEvents(); // the check of a box the focus left
    };
    // Each case registers a new recipe of the kind: each on a day of its own.
    QDate day(2026, 3, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sales ? "販売食数 " : "食数 ") + c.typed);
        day = day.addDays(1);
        auto w = newRecipe(kind, day);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QLineEdit* box = c.sales ? w->txtQT2 : w->txtQT;
        auto count = [&] { return c.sales ? w->Doc().Qt2 : w->Doc().Qt; };
        typeIn(box, QStringLiteral("40"), Qt::Key_Return);
        ASSERT_EQ(count(), 40);
        MsgBox::clearShown();
        const QString typed = QString::fromUtf8(c.typed);
        typeIn(box, typed, c.key);
        QStringList shown;
        for (const auto& b : MsgBox::shownBoxes()) {
            EXPECT_EQ(b.title, QStringLiteral("設定エラー"));
            shown << b.text;
        }
        EXPECT_EQ(shown, c.why.isEmpty() ? QStringList() : QStringList{c.why});
        if (!c.why.isEmpty()) {
            EXPECT_TRUE(box->hasFocus()) << "the box keeps the focus";
            EXPECT_EQ(box->text(), typed) << "kept for correction";
            EXPECT_EQ(count(), 40) << "the recipe keeps its count";
        }
        MsgBox::clearShown();
        w->cmdReg->click();
        const int id = w->Doc().CurCode;
        if (!c.why.isEmpty()) {
            EXPECT_EQ(id, -1) << "nothing registered";
            ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
            EXPECT_EQ(MsgBox::shownBoxes()[0].text, c.why);
            continue;
        }
        ASSERT_NE(id, -1);
        EXPECT_EQ(
            Db::scalar(QStringLiteral("SELECT %1 FROM RECIPE WHERE ID = ?").arg(c.sales ? "QT2" : "QT"), {id})
                .toInt(),
            c.stored);
    }
}

TEST_F(FrmMain, NameStopsAtItsColumnWidthWhileTyping) {
    auto w = newRecipe();
    w->show();
    w->txtName->setFocus();
    QTest::keyClicks(w->txtName, QString(70, QChar('a')));
    EXPECT_EQ(w->txtName->text(), QString(64, QChar('a'))) << "RECIPE.NAME holds 64";
}

TEST_F(FrmMain, OpenedFromTheCalendarOnAnEmptyDay) {
    // The app's own link, on a day without a recipe of the calendar's first kind.
    basMain::FillWindowLinks();
    Globals::setToday(QDate(2026, 1, 20));
    const int k0 = Db::scalar(QStringLiteral("SELECT ID FROM RKIND ORDER BY ODR")).toInt();
    const QDate jan20(2026, 1, 20);
    Db::exec(QStringLiteral("DELETE FROM RECIPE WHERE KIND = ? AND DATE = ?"),
             {k0, jan20.toString(Qt::ISODate)});
    DbRow("KOTEI").set("RTYPE", k0).set("KID", dishA).set("ODR", 0).insert();
    frmMenu2W cal;
    ASSERT_FALSE(cal.ctrlCalDate1[3]->Value());
    bool sawDishes = false;
    onModal<frmMain>([&](frmMain* e) {
        const auto& l = e->Doc().RcpLines;
        sawDishes = e->Doc().RcpDate == jan20 && e->CurCode() == -1 &&
                    std::any_of(l.begin(), l.end(), [&](const RecipeLine& x) { return x.KID == dishA; });
        e->txtName->setText(QStringLiteral("登録した献立"));
        e->cmdReg->click();
        e->cmdClose->click();
    });
    emit cal.ctrlCalDate1[3]->Mark();
    emit cal.ctrlCalDate1[3]->SelDate();
    EXPECT_TRUE(sawDishes);
    const int id = recipeOf(k0, jan20);
    ASSERT_GT(id, 0);
    EXPECT_EQ(cal.ctrlCalDate1[3]->TitleName(), QStringLiteral("登録した献立"));
    EXPECT_EQ(cal.ctrlCalDate1[3]->MsgCal(), CalLogic::CalText(id));
    EXPECT_TRUE(cal.ctrlCalDate1[3]->MsgCal().contains(QStringLiteral("Kcal")));
    Globals::setToday(QDate());
}

TEST_F(FrmMain, OpenedFromTodaysView) {
    basMain::FillWindowLinks();
    const QDate day(2026, 1, 19);
    frmToday t;
    t.SetDate(day);
    const int shown = t.PanelRecipe(0);
    ASSERT_GT(shown, 0);
    int seen = 0;
    onModal<frmMain>([&](frmMain* e) {
        seen = e->CurCode();
        e->cmdClose->click();
    });
    t.cmdOk[0]->click();
    EXPECT_EQ(seen, shown);
}

TEST_F(FrmMain, ResizeMaximiseAndPlacement) {
    basSub::DelWinPos(QStringLiteral("MAIN"));
    {
        frmMain w;
        w.show();
        const int gridH = w.VSFlexGrid1->height(), frameY = w.Frame1->y(), width = w.width();
        // Taller or lower: the grid takes the change, the buttons stay at the bottom.
        w.resize(width, w.height() + 60);
        EXPECT_EQ(w.VSFlexGrid1->height(), gridH + 60);
        EXPECT_EQ(w.Frame1->y(), frameY + 60);
        // Never lower than 1000 twips of grid.
        w.resize(width, 100);
        EXPECT_EQ(w.VSFlexGrid1->height(), basSub::Px(1000));
        // The width comes back unless maximised.
        w.resize(width + 80, w.height());
        QTRY_COMPARE(w.width(), width);
        // Closing keeps the placement under MAIN.
        w.cmdClose->click();
        EXPECT_FALSE(basSub::GetSetting(QStringLiteral("WINPOS"), QStringLiteral("MAIN")).isEmpty());
    }
    // A screen of exactly 1024 x 768: maximised at 0, 0.
    basSub::SetScreenSizeForTest(QSize(1024, 768));
    frmMain w;
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
}

TEST_F(FrmMain, PictureZoomAndMarketPriceThroughTheirLinks) {
    QString title;
    bool hadPicture = true;
    WindowLinks::links().picZoom = [&](QWidget*, const QImage& img, const QString& t) {
        title = t;
        hadPicture = !img.isNull();
    };
    QVector<int> asked;
    WindowLinks::links().marketPrice = [&](QWidget*, int zid, const QString&) { asked << zid; };
    auto w = newRecipe();
    // Also without a picture.
    QTest::mouseDClick(w->LEAD1, Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("レシピイメージ"));
    EXPECT_FALSE(hadPicture);
    // 市況 of an ingredient without a market price opens nothing; with one it does.
    w->optHyouji[2]->click();
    w->show();
    // A real double-click on the cell, scrolled into view first.
    auto dblClickCell = [&](int row, int col) {
        Grid* g = w->VSFlexGrid1;
        const QModelIndex ix = g->model()->index(row, col);
        g->scrollTo(ix);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(ix).center());
    };
    dblClickCell(1, 11);
    EXPECT_TRUE(asked.isEmpty());
    w->Doc().RcpLines[0].Zai.TGSKYU = Money::fromDouble(12.5);
    w->ShowList();
    EXPECT_EQ(w->VSFlexGrid1->TextMatrix(1, 11), QStringLiteral("12/kg"));
    dblClickCell(1, 11);
    EXPECT_EQ(asked, QVector<int>{zMeat});
}
