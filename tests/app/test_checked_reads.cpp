// An action that reads a number box reads it through the box's check. With a
// refused number in the box, a click whose press and release arrive together
// runs before the check put off until the focus has left the box: the action
// itself then says why, once, and does nothing; nothing of the refused text
// is used or stored, not even after the user corrects the box and saves.
// A refused number that came into the box without typing (stored, and
// loaded with the dish or recipe) is refused the same way, with the focus
// elsewhere and no check put off, since the box was never left.
#include "app/frmMent.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "exchange/frmSetupNet.h"
#include "masters/frmDishora.h"
#include "masters/frmDishoraSub.h"
#include "masters/frmZairyou.h"
#include "recipe/frmMain.h"
#include "support/DbRows.h"
#include "support/TestEnv.h"
#include "ui/common/Grid.h"
#include "ui/common/MsgBox.h"
#include "ui/common/ScreenSize.h"
#include "ui/common/WindowLinks.h"
#include "ui/common/frmGenka.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

enum class Win { Dish, Recipe, Zairyou, Genka, TextsPage, Settings, SetupNet };

// A window under test: what its actions change in memory, what is stored,
// and, where the user goes on to save, the button and what it stores.
struct Open {
    std::unique_ptr<QWidget> window;
    std::function<QString()> state;
    std::function<QString()> stored;
    QPushButton* save = nullptr;
    std::function<QString()> saved;
};

int idOf(const char* sql) {
    return Db::scalar(QString::fromLatin1(sql)).toInt();
}

// What the fake openers were asked to do.
int cardsPrinted = 0, dishEditorOpened = 0;

// Values stored where the boxes load them from, each one their check
// refuses.
void dishWithoutPeople(int id) {
    // A dish stored without 人数 takes the settings' 基準人数, here 0.
    gKijunNin = 0;
    Db::exec(QStringLiteral("UPDATE KMASTER SET QNIN = 0 WHERE ID = ?"), {id});
}
void dishWeightBeyondRange(int id) {
    Db::exec(QStringLiteral("UPDATE KMASTER SET QWEI = 10000000 WHERE ID = ?"), {id});
}
void dishPriceBeyondRange(int id) {
    Db::exec(QStringLiteral("UPDATE KMASTER SET QKK = 10000000 WHERE ID = ?"), {id});
}
void servingsBeyondRange(int id) {
    Db::exec(QStringLiteral("UPDATE RECIPE SET QT = 100000 WHERE ID = ?"), {id});
}

// The window of win on its dish or recipe; store, when given, changes the
// stored row before the window loads it.
Open open(Win win, void (*store)(int id) = nullptr) {
    Open o;
    switch (win) {
    case Win::Dish: {
        // A dish of several lines, so that any scaling shows.
        const int id =
            idOf("SELECT KID FROM KZMASTER GROUP BY KID HAVING COUNT(*) >= 3 ORDER BY KID LIMIT 1");
        // 10 people, and targets the lines can be scaled to.
        gKijunNin = 200;
        Db::exec(QStringLiteral("UPDATE KMASTER SET QNIN = 10, QWEI = 600, QKK = 800 WHERE ID = ?"), {id});
        if (store) store(id);
        auto w = std::make_unique<frmDishora>();
        w->setCurCode(id);
        w->SetMode(0, 0);
        frmDishora* d = w.get();
        o.state = [d] {
            QStringList s;
            for (int r = 1; r < d->VSFlexGrid1->Rows(); ++r)
                s << d->VSFlexGrid1->TextMatrix(r, 1);
            for (const ZaiInfo& z : d->doc().ZaiList)
                s << QStringLiteral("%1/%2").arg(z.WEI).arg(z.WEI2);
            s << (d->doc().DataModi ? QStringLiteral("modified") : QStringLiteral("unmodified"));
            s << QStringLiteral("cards %1").arg(cardsPrinted);
            return s.join(QLatin1Char('|'));
        };
        // The amounts are single precision: compared as such.
        const auto lines = [id] {
            QSqlQuery q = Db::exec(
                QStringLiteral("SELECT ZID, WEI, WEI2 FROM KZMASTER WHERE KID = ? ORDER BY ODR"), {id});
            QStringList out;
            while (q.next())
                out << QStringLiteral("%1:%2/%3")
                           .arg(q.value(0).toInt())
                           .arg(q.value(1).toFloat())
                           .arg(q.value(2).toInt());
            return out.join(QLatin1Char('|'));
        };
        o.stored = [id, lines] {
            return storedRows(QStringLiteral("SELECT * FROM KMASTER WHERE ID = ?"), {id}) + QLatin1Char('#') +
                   lines();
        };
        o.save = w->cmdOk;
        o.saved = lines;
        o.window = std::move(w);
        break;
    }
    case Win::Recipe: {
        const int id = idOf("SELECT ID FROM RECIPE WHERE SPNO IS NULL ORDER BY ID LIMIT 1 OFFSET 1");
        Db::exec(QStringLiteral("UPDATE RECIPE SET QT = 50 WHERE ID = ?"), {id});
        if (store) store(id);
        auto w = std::make_unique<frmMain>();
        w->setCurCode(id);
        w->VSFlexGrid1->setRowCol(1, 0);
        frmMain* m = w.get();
        o.state = [m] {
            return QStringLiteral("dish editor %1, servings %2, lines %3")
                .arg(dishEditorOpened)
                .arg(m->Doc().Qt)
                .arg(m->Doc().RcpLines.size());
        };
        o.stored = [id] {
            return storedRows(QStringLiteral("SELECT * FROM RECIPE WHERE ID = ?"), {id}) + QLatin1Char('#') +
                   storedRows(QStringLiteral("SELECT ZID, QT, QT2 FROM ZAIRYOU WHERE RID = ? ORDER BY ODR"),
                              {id});
        };
        o.window = std::move(w);
        break;
    }
    case Win::Zairyou: {
        const int id = idOf("SELECT MIN(ID) FROM ZMASTER");
        auto w = std::make_unique<frmZairyou>();
        w->setCurCode(id);
        frmZairyou* z = w.get();
        o.state = [z] { return QString::number(z->CurCode()); };
        o.stored = [id] {
            return storedRows(QStringLiteral("SELECT * FROM ZMASTER WHERE ID = ?"), {id}) + QLatin1Char('#') +
                   storedRows(QStringLiteral("SELECT COUNT(*) FROM ZMASTER"), {});
        };
        o.window = std::move(w);
        break;
    }
    case Win::Genka: {
        auto w = std::make_unique<frmGenka>();
        w->setKMFUE(Money::fromRaw(23000));
        w->setKMTAN(Money::fromInt(350));
        w->setKMWEI(Money::fromInt(200));
        frmGenka* g = w.get();
        // What the opener takes back: only after 登録.
        o.state = [g] {
            return g->Tag == QStringLiteral("1")
                       ? g->KMTAN().toString() + QLatin1Char('/') + g->KMWEI().toString()
                       : QStringLiteral("nothing handed back");
        };
        o.stored = [] { return QString(); };
        o.window = std::move(w);
        break;
    }
    case Win::TextsPage: {
        auto w = std::make_unique<frmDishoraSub>();
        w->setWpp(2);
        w->setNp(1);
        w->ClrModiFlag();
        frmDishoraSub* p = w.get();
        // The amounts the dish editor takes back once the page has gone.
        o.state = [p] {
            return p->isVisible() ? QStringLiteral("page open")
                                  : QStringLiteral("%1 kg, %2 trays").arg(p->Wpp()).arg(p->Np());
        };
        o.stored = [] { return QString(); };
        o.window = std::move(w);
        break;
    }
    case Win::Settings: {
        gKamaSize = 200;
        gKijunWei = 10000;
        gKijunNin = 200;
        auto w = std::make_unique<frmMent>();
        o.state = [] { return QStringLiteral("%1 g, %2 people").arg(gKijunWei).arg(gKijunNin); };
        o.stored = [] { return QString(); };
        o.window = std::move(w);
        break;
    }
    case Win::SetupNet: {
        gMiseNo = 3;
        auto w = std::make_unique<frmSetupNet>();
        o.state = [] { return QString::number(gMiseNo); };
        o.stored = [] { return QString(); };
        o.window = std::move(w);
        break;
    }
    }
    return o;
}

} // namespace

TEST(CheckedReads, AnActionNeverUsesANumberItsBoxRefuses) {
    ProgDir p(ProgDir::Db::Fixture);
    QDir().mkpath(gRpicDir);
    WindowLinks::links() = {};
    auto& l = WindowLinks::links();
    l.dishCard = [](QWidget*, int, int, const QString&, int, const QString&) { ++cardsPrinted; };
    l.dishEditor = [](QWidget*, const WindowLinks::Links::DishEditRequest&) {
        ++dishEditorOpened;
        return WindowLinks::Links::DishEditResult{};
    };
    basSub::SetScreenSizeForTest(QSize(1280, 1024));
    MsgBox::startScript();
    // A box is up until its user answers: the events run meanwhile, as in
    // its own event loop, and any box shown then is on top of it.
    int up = 0, most = 0;
    MsgBox::setObserver([&](const MsgBox::Shown&) {
        most = std::max(most, ++up);
        QCoreApplication::processEvents();
        --up;
    });

    const QString notNumber = QStringLiteral("数値を入力してください。");
    const auto range = [](const char* r) {
        return QStringLiteral("範囲を超えています。(%1)").arg(QString::fromUtf8(r));
    };
    // The button clicked, or the grid's 献立名 cell double-clicked.
    const char* const kDishName = "double click 献立名";
    const struct Case {
        const char* name;
        Win win;
        const char* box;
        const char* text;
        const char* action;
        QString refusal;
        // Stores the text instead of typing it: the box shows it as loaded,
        // never edited nor left.
        void (*store)(int id) = nullptr;
    } cases[] = {
        // 分量調整 reads 人数 and its target: one person would get the whole dish.
        {"献立 人数 abc, 実行 (重量)", Win::Dish, "txtQnin", "abc", "cmdAdjW", notNumber},
        {"献立 人数 0, 実行 (重量)", Win::Dish, "txtQnin", "0", "cmdAdjW", range("1 ～ 9999")},
        {"献立 人数 abc, 実行 (価格)", Win::Dish, "txtQnin", "abc", "cmdAdjK", notNumber},
        {"献立 人数 0, 実行 (価格)", Win::Dish, "txtQnin", "0", "cmdAdjK", range("1 ～ 9999")},
        {"献立 重量 abc, 実行 (重量)", Win::Dish, "txtMW", "abc", "cmdAdjW", notNumber},
        {"献立 価格 too big, 実行 (価格)", Win::Dish, "txtMM", "10000000", "cmdAdjK", range("0 ～ 9999999")},
        // The saves and the card check every box first.
        {"献立 人数 abc, 上書登録", Win::Dish, "txtQnin", "abc", "cmdOk", notNumber},
        {"献立 No. abc, 新規登録", Win::Dish, "txtNo", "abc", "cmdAddNew", notNumber},
        {"献立 人数 abc, 印刷", Win::Dish, "txtQnin", "abc", "cmdPrint", notNumber},
        // The dish master is opened for the recipe's servings.
        {"レシピ 食数 abc, 献立マスター", Win::Recipe, "txtQT", "abc", "cmdDishora", notNumber},
        {"レシピ 食数 too big, 献立マスター", Win::Recipe, "txtQT", "100000", "cmdDishora",
         range("0 ～ 99999")},
        {"レシピ 食数 abc, 献立名 double click", Win::Recipe, "txtQT", "abc", kDishName, notNumber},
        {"レシピ 食数 abc, 登録", Win::Recipe, "txtQT", "abc", "cmdReg", notNumber},
        {"レシピ 販売食数 -1, 登録", Win::Recipe, "txtQT2", "-1", "cmdReg", range("0 ～ 99999")},
        {"材料 単価 abc, 上書登録", Win::Zairyou, "txtKakaku", "abc", "cmdRegist", notNumber},
        {"材料 廃棄率 100, 新規登録", Win::Zairyou, "txtHakiR", "100", "cmdAddNew", range("0 ～ 99")},
        {"参考原価 Kg単価 abc, 登録", Win::Genka, "txtGHTK", "abc", "cmdOk", notNumber},
        {"参考原価 盛付量 abc, 登録", Win::Genka, "txtGHMO", "abc", "cmdOk", notNumber},
        {"献立2 分量 abc, 決定", Win::TextsPage, "txtWpp", "abc", "cmdClose",
         QStringLiteral("分量(kg)には数値を入力してください。(0 ～ 99999)")},
        {"各種設定 人数 0, 閉じる", Win::Settings, "txtKN", "0", "cmdClose", range("1 ～ 9999")},
        {"ネットワーク No. abc, OK", Win::SetupNet, "txtMiseNo", "abc", "OKButton", notNumber},
        // Stored, not typed.
        {"献立 人数 0 stored, 実行 (重量)", Win::Dish, "txtQnin", "0", "cmdAdjW", range("1 ～ 9999"),
         dishWithoutPeople},
        {"献立 人数 0 stored, 実行 (価格)", Win::Dish, "txtQnin", "0", "cmdAdjK", range("1 ～ 9999"),
         dishWithoutPeople},
        {"献立 重量 stored too big, 実行 (重量)", Win::Dish, "txtMW", "10000000", "cmdAdjW",
         range("0 ～ 9999999"), dishWeightBeyondRange},
        {"献立 価格 stored too big, 実行 (価格)", Win::Dish, "txtMM", "10000000", "cmdAdjK",
         range("0 ～ 9999999"), dishPriceBeyondRange},
        {"レシピ 食数 stored too big, 献立マスター", Win::Recipe, "txtQT", "100000", "cmdDishora",
         range("0 ～ 99999"), servingsBeyondRange},
        {"レシピ 食数 stored too big, 献立名 double click", Win::Recipe, "txtQT", "100000", kDishName,
         range("0 ～ 99999"), servingsBeyondRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cardsPrinted = dishEditorOpened = 0;
        Open o = open(c.win, c.store);
        QWidget* w = o.window.get();
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        auto* box = w->findChild<QLineEdit*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        const QString original = box->text();
        if (c.store) {
            // Untouched since the window opened, the focus where it put it.
            ASSERT_EQ(box->text(), QString::fromUtf8(c.text)) << "loaded as stored";
        } else {
            box->setFocus(Qt::TabFocusReason);
            box->selectAll();
            QTest::keyClicks(box, QString::fromUtf8(c.text));
        }
        QCoreApplication::processEvents();
        if (c.store) ASSERT_NE(QApplication::focusWidget(), box) << "the focus elsewhere";
        const QString state = o.state(), stored = o.stored();
        MsgBox::clearShown();
        most = 0;
        // Pressed and released together: nothing runs in between.
        if (c.action == kDishName) {
            auto* g = static_cast<frmMain*>(w)->VSFlexGrid1;
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {},
                               g->visualRect(g->model()->index(1, 0)).center());
        } else {
            auto* button = w->findChild<QPushButton*>(QString::fromLatin1(c.action));
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QTest::qWait(20); // the check put off until the focus had moved
        QStringList shown;
        for (const auto& b : MsgBox::shownBoxes())
            shown << b.title + QStringLiteral(": ") + b.text;
        EXPECT_EQ(shown, QStringList{QStringLiteral("設定エラー: ") + c.refusal}) << "the one refusal";
        EXPECT_LE(most, 1) << "one message box at a time";
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), box) << "the box keeps the focus for correction";
        EXPECT_EQ(box->text(), QString::fromUtf8(c.text)) << "kept for correction";
        EXPECT_EQ(o.state(), state) << "the action did nothing";
        EXPECT_EQ(o.stored(), stored) << "nothing stored";
        // A stored text has no typed original to put back.
        if (o.save && !c.store) {
            // Corrected and saved: what is stored is what was there.
            const QString before = o.saved();
            box->setText(original);
            MsgBox::clearShown();
            QTest::mouseClick(o.save, Qt::LeftButton);
            QTest::qWait(20);
            EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
            EXPECT_FALSE(w->isVisible()) << "saved";
            EXPECT_EQ(o.saved(), before) << "the amounts stored as they were";
        }
    }
    MsgBox::setObserver(nullptr);
    MsgBox::stopScript();
    WindowLinks::links() = {};
    basSub::SetScreenSizeForTest(QSize());
}
