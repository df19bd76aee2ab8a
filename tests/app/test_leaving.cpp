// Leaving a window with a refused number still in one of its boxes (or an
// open cell): the buttons and keys that leave or cancel the window run no
// check of it, so the user sees one message at a time (the discard question
// where the window has one) and nothing of the refused text is kept. Where
// leaving keeps the window's values (the texts page's close box and Esc,
// the settings window), the box's refusal is that one message and the
// window stays.
#include "../calc/QtPrint.h"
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
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

enum class Win {
    Zairyou,
    Recipe,
    Dish,
    TextsPage,
    SetupNet,
    Genka,
    Settings,
    // A cell of the window's grid in place of the box.
    ZairyouCell,
    RecipeCell,
    GenkaCell
};
enum class Leave {
    Click,          // the leave button, pressed and released together
    PressRelease,   // the leave button pressed, the events run, then released
    Escape,         // Esc in the box
    CloseBox,       // the window's close box
    OtherThenEscape // a click into another box, and Esc before the events run
};
// The message boxes: scripted, or the real ones, answered as a user would.
enum class Boxes { Scripted, Real };

// A window under test: the box the refused text goes into (or the grid and
// column of the cell), the button that leaves, another box, and what the
// window keeps of its values.
struct Open {
    std::unique_ptr<QWidget> window;
    QLineEdit* box = nullptr;
    Grid* grid = nullptr;
    int col = 0;
    QPushButton* leave = nullptr;
    QWidget* other = nullptr;
    std::function<QString()> kept;
};

QString rowOf(const char* table, int id) {
    return storedRows(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(QLatin1String(table)), {id});
}

int firstId(const char* table) {
    return Db::scalar(QStringLiteral("SELECT MIN(ID) FROM %1").arg(QLatin1String(table))).toInt();
}

Open open(Win win) {
    Open o;
    switch (win) {
    case Win::ZairyouCell:
        o = open(Win::Zairyou);
        o.grid = static_cast<frmZairyou*>(o.window.get())->VSFlexGrid1; // the nutrients, カロリー
        o.col = 0;
        break;
    case Win::RecipeCell:
        o = open(Win::Recipe);
        o.grid = static_cast<frmMain*>(o.window.get())->VSFlexGrid1; // a line's quantity
        o.col = 3;
        break;
    case Win::GenkaCell:
        o = open(Win::Genka);
        o.grid = static_cast<frmGenka*>(o.window.get())->VSFlexGrid1; // the target prices
        o.col = 1;
        break;
    case Win::Zairyou: {
        const int id = firstId("ZMASTER");
        auto w = std::make_unique<frmZairyou>();
        w->setCurCode(id);
        o.box = w->txtKakaku;
        o.leave = w->cmdCancel;
        o.other = w->txtName;
        o.kept = [id] { return rowOf("ZMASTER", id); };
        o.window = std::move(w);
        break;
    }
    case Win::Recipe: {
        const int id = firstId("RECIPE");
        auto w = std::make_unique<frmMain>();
        w->setCurCode(id);
        o.box = w->txtQT;
        o.leave = w->cmdClose;
        o.other = w->txtName;
        o.kept = [id] { return rowOf("RECIPE", id); };
        o.window = std::move(w);
        break;
    }
    case Win::Dish: {
        const int id = firstId("KMASTER");
        auto w = std::make_unique<frmDishora>();
        w->setCurCode(id);
        w->SetMode(0, 0);
        o.box = w->txtQnin;
        o.leave = w->cmdClose;
        o.other = w->txtName;
        o.kept = [id] { return rowOf("KMASTER", id); };
        o.window = std::move(w);
        break;
    }
    case Win::TextsPage: {
        auto w = std::make_unique<frmDishoraSub>();
        w->setWpp(2);
        w->setNp(1);
        w->ClrModiFlag();
        frmDishoraSub* p = w.get();
        o.box = w->txtWpp;
        o.leave = w->cmdCancel;
        o.other = w->txtNp;
        // The amount the dish editor takes back.
        o.kept = [p] { return QString::number(p->Wpp()); };
        o.window = std::move(w);
        break;
    }
    case Win::SetupNet: {
        gMiseNo = 3;
        auto w = std::make_unique<frmSetupNet>();
        o.box = w->txtMiseNo;
        o.leave = w->CancelButton;
        o.other = w->txtHost;
        o.kept = [] { return QString::number(gMiseNo); };
        o.window = std::move(w);
        break;
    }
    case Win::Genka: {
        auto w = std::make_unique<frmGenka>();
        w->setKMFUE(Money::fromRaw(23000));
        w->setKMTAN(Money::fromInt(350));
        w->setKMWEI(Money::fromInt(200));
        frmGenka* g = w.get();
        o.box = w->txtGHTK;
        o.leave = w->cmdCancel;
        o.other = w->txtGHMO;
        o.kept = [g] {
            return g->Tag == QStringLiteral("1") ? g->KMTAN().toString() : QStringLiteral("nothing");
        };
        o.window = std::move(w);
        break;
    }
    case Win::Settings: {
        gKamaSize = 200;
        gKijunWei = 10000;
        gKijunNin = 200;
        auto w = std::make_unique<frmMent>();
        o.box = w->txtKama;
        o.leave = w->cmdClose;
        o.other = w->txtKW;
        o.kept = [] { return QString::number(gKamaSize); };
        o.window = std::move(w);
        break;
    }
    }
    return o;
}

// Real message boxes, each answered (Yes, else OK) once it is the active
// modal window, in its own event loop; what they said, in the order they
// came up, and how many were up at once.
struct RealBoxes {
    QStringList shown;
    int most = 0;
    QTimer poll;
    RealBoxes() {
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!b || !b->isVisible()) return;
            int up = 0;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (qobject_cast<QMessageBox*>(t) && t->isVisible()) ++up;
            most = std::max(most, up);
            shown << b->windowTitle() + QStringLiteral(": ") + b->text();
            QAbstractButton* yes = b->button(QMessageBox::Yes);
            (yes ? yes : b->button(QMessageBox::Ok))->click();
        });
        poll.start();
    }
};

} // namespace

TEST(Leaving, ButtonsAndKeysThatLeaveRunNoCheckOfABox) {
    ProgDir p(ProgDir::Db::Fixture);
    QDir().mkpath(gRpicDir);
    WindowLinks::links() = {};
    basSub::SetScreenSizeForTest(QSize(1280, 1024));
    MsgBox::startScript();
    // A box is up until its user answers: the events run meanwhile, as in
    // its own event loop, and any box shown then is on top of it.
    int up = 0, most = 0;
    const auto scriptBoxes = [&] {
        MsgBox::startScript();
        MsgBox::setObserver([&](const MsgBox::Shown&) {
            most = std::max(most, ++up);
            QCoreApplication::processEvents();
            --up;
        });
    };
    scriptBoxes();

    const QString discard = QStringLiteral("破棄確認: データが変更されています。破棄しますか？");
    const QString noNumber = QStringLiteral("設定エラー: 数値を入力してください。");
    const QString wppNo = QStringLiteral("設定エラー: 分量(kg)には数値を入力してください。(0 ～ 99999)");
    const struct Case {
        const char* name;
        Win win;
        Leave how;
        QStringList shown;
        bool closed;
        Boxes boxes = Boxes::Scripted;
    } cases[] = {
        // 材料's 閉じる, Esc and close box ask before discarding, and only that.
        {"材料 単価, 閉じる", Win::Zairyou, Leave::Click, {discard}, true},
        {"材料 単価, 閉じる held", Win::Zairyou, Leave::PressRelease, {discard}, true},
        {"材料 単価, Esc", Win::Zairyou, Leave::Escape, {discard}, true},
        {"材料 単価, close box", Win::Zairyou, Leave::CloseBox, {discard}, true},
        // The check of the box left for 名前 falls due while the window asks.
        {"材料 単価, 名前 then Esc", Win::Zairyou, Leave::OtherThenEscape, {discard}, true},
        // The same with the real boxes: the question's own event loop runs
        // the check, which must see that a box is up.
        {"材料 単価, real boxes", Win::Zairyou, Leave::OtherThenEscape, {discard}, true, Boxes::Real},
        {"レシピ 食数, 閉じる", Win::Recipe, Leave::Click, {discard}, true},
        {"レシピ 食数, 閉じる held", Win::Recipe, Leave::PressRelease, {discard}, true},
        {"レシピ 食数, Esc", Win::Recipe, Leave::Escape, {discard}, true},
        {"レシピ 食数, close box", Win::Recipe, Leave::CloseBox, {discard}, true},
        {"献立 人数, 閉じる", Win::Dish, Leave::Click, {discard}, true},
        {"献立 人数, 閉じる held", Win::Dish, Leave::PressRelease, {discard}, true},
        // The texts page: 取消 takes nothing back; the close box (and Esc with
        // it) act as 決定, which refuses the amount and keeps the page.
        {"献立2 分量, 取消", Win::TextsPage, Leave::Click, {}, true},
        {"献立2 分量, 取消 held", Win::TextsPage, Leave::PressRelease, {}, true},
        {"献立2 分量, Esc", Win::TextsPage, Leave::Escape, {wppNo}, false},
        {"献立2 分量, close box", Win::TextsPage, Leave::CloseBox, {wppNo}, false},
        {"ネットワーク No., ｷｬﾝｾﾙ", Win::SetupNet, Leave::Click, {}, true},
        {"ネットワーク No., ｷｬﾝｾﾙ held", Win::SetupNet, Leave::PressRelease, {}, true},
        {"ネットワーク No., Esc", Win::SetupNet, Leave::Escape, {}, true},
        {"ネットワーク No., close box", Win::SetupNet, Leave::CloseBox, {}, true},
        // The check of the box left for アドレス falls due once the window is gone.
        {"ネットワーク No., アドレス then Esc", Win::SetupNet, Leave::OtherThenEscape, {}, true},
        {"参考原価 Kg単価, 取消", Win::Genka, Leave::Click, {}, true},
        {"参考原価 Kg単価, 取消 held", Win::Genka, Leave::PressRelease, {}, true},
        {"参考原価 Kg単価, Esc", Win::Genka, Leave::Escape, {}, true},
        {"参考原価 Kg単価, close box", Win::Genka, Leave::CloseBox, {}, true},
        // A cell left open: 閉じる and 取消 leave its edit unchecked, and
        // what is typed there is a change the window asks about.
        {"材料 カロリー, 閉じる", Win::ZairyouCell, Leave::Click, {discard}, true},
        {"材料 カロリー, 閉じる held", Win::ZairyouCell, Leave::PressRelease, {discard}, true},
        {"材料 カロリー, close box", Win::ZairyouCell, Leave::CloseBox, {discard}, true},
        {"レシピ 数量, 閉じる", Win::RecipeCell, Leave::Click, {discard}, true},
        {"レシピ 数量, 閉じる held", Win::RecipeCell, Leave::PressRelease, {discard}, true},
        {"参考原価 目標価格, 取消", Win::GenkaCell, Leave::Click, {}, true},
        {"参考原価 目標価格, 取消 held", Win::GenkaCell, Leave::PressRelease, {}, true},
        // The settings window stores on closing: the refusal, once.
        {"各種設定 釜, 閉じる", Win::Settings, Leave::Click, {noNumber}, false},
        {"各種設定 釜, 閉じる held", Win::Settings, Leave::PressRelease, {noNumber}, false},
        {"各種設定 釜, Esc", Win::Settings, Leave::Escape, {noNumber}, false},
        {"各種設定 釜, close box", Win::Settings, Leave::CloseBox, {noNumber}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open o = open(c.win);
        QWidget* w = o.window.get();
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        const QString before = o.kept();
        QLineEdit* box = o.box;
        if (o.grid) {
            int row = o.grid->FixedRows();
            while (row < o.grid->Rows() && !o.grid->cellEditable(row, o.col))
                ++row;
            o.grid->setFocus(Qt::MouseFocusReason);
            o.grid->editCell(row, o.col);
            box = o.grid->cellEditor();
            ASSERT_NE(box, nullptr);
        } else {
            box->setFocus(Qt::TabFocusReason);
        }
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("abc"));
        QCoreApplication::processEvents();
        MsgBox::clearShown();
        most = 0;
        std::unique_ptr<RealBoxes> real;
        if (c.boxes == Boxes::Real) {
            MsgBox::stopScript();
            real = std::make_unique<RealBoxes>();
        }
        switch (c.how) {
        case Leave::Click:
            QTest::mouseClick(o.leave, Qt::LeftButton);
            break;
        case Leave::PressRelease:
            QTest::mousePress(o.leave, Qt::LeftButton);
            QCoreApplication::processEvents();
            QTest::mouseRelease(o.leave, Qt::LeftButton);
            break;
        case Leave::Escape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case Leave::CloseBox:
            w->close();
            break;
        case Leave::OtherThenEscape:
            QTest::mouseClick(o.other, Qt::LeftButton);
            QTest::keyClick(o.other, Qt::Key_Escape);
            break;
        }
        QTest::qWait(20); // a check put off until the focus had moved
        QStringList shown;
        for (const auto& b : MsgBox::shownBoxes())
            shown << b.title + QStringLiteral(": ") + b.text;
        if (real) {
            shown = real->shown;
            most = real->most;
            real.reset();
            scriptBoxes();
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(most, 1) << "one message box at a time";
        EXPECT_EQ(!w->isVisible(), c.closed);
        if (!c.closed) {
            EXPECT_EQ(box->text(), QStringLiteral("abc")) << "kept for correction";
        }
        EXPECT_EQ(o.kept(), before) << "nothing of the refused text kept";
    }
    MsgBox::setObserver(nullptr);
    basSub::SetScreenSizeForTest(QSize());
}
