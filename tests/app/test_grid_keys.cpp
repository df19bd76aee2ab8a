// The cell editors of every window that edits in a grid, driven by real key
// and input-method events: only the keys that leave a cell end the edit, and
// what was typed is stored on the line it was typed on.
#include "../masters/DishDocWorld.h"
#include "../print/SagyouWorld.h"
#include "../recipe/FrmMainWorld.h"
#include "data/Fields.h"
#include "masters/frmDishora.h"
#include "masters/frmZairyou.h"
#include "print/frmSagyou.h"
#include "ui/common/CostGrid.h"
#include "ui/common/frmGenka.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// One window with an open-able cell: the cell typed into, a cell whose value
// must not change, and what the window keeps for each.
struct Target {
    std::shared_ptr<void> keep; // the program folder and the window
    Grid* g = nullptr;
    int r = 0, c = 0;   // the edited cell
    int nr = 0, nc = 0; // its neighbour
    std::function<double()> stored;
    std::function<QString()> neighbour;
};

void showActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
}

Target recipeEditor() {
    struct Hold {
        FrmMainWorld world;
        std::unique_ptr<frmMain> w;
    };
    auto h = std::make_shared<Hold>();
    h->w = h->world.newRecipe(h->world.bareKind);
    EXPECT_TRUE(h->w->Doc().AddDish(h->world.dishA));
    h->w->Doc().DataModi = false;
    h->w->ShowList();
    showActive(h->w.get());
    frmMain* w = h->w.get();
    Target t;
    t.keep = h;
    t.g = w->VSFlexGrid1;
    t.r = 1, t.c = 3; // 1人当 of the first line (meat, grams)
    t.nr = 3, t.nc = 3;
    t.stored = [w] { return double(w->Doc().RcpLines[0].Zai.WEI); };
    t.neighbour = [w] { return QString::number(w->Doc().RcpLines[2].Zai.WEI); };
    return t;
}

// The recipe editor's cost table: the set price.
Target recipeCostTable() {
    Target t = recipeEditor();
    frmMain* w = static_cast<frmMain*>(t.g->window());
    t.g = w->VSFlexGrid2;
    t.r = 15, t.c = 2;
    t.nr = 16, t.nc = 2;
    t.stored = [w] { return w->Doc().ActualGenka.URI.toDouble(); };
    t.neighbour = [w] { return QString::number(w->Doc().ActualGenka.TEKAZU); };
    return t;
}

Target dishEditor() {
    struct Hold {
        DishDocWorld world;
        std::unique_ptr<frmDishora> w;
    };
    auto h = std::make_shared<Hold>();
    WindowLinks::links() = {};
    MsgBox::startScript();
    const int id =
        h->world.dish("煮物", h->world.clsA1, 1, {{h->world.zMeat, 60, 1}, {h->world.zSalt, 2, 1}});
    h->w = std::make_unique<frmDishora>();
    frmDishora* w = h->w.get();
    w->setCurCode(id);
    w->SetMode(0, 0);
    showActive(w);
    w->chkEntry->click(); // per person
    Target t;
    t.keep = h;
    t.g = w->VSFlexGrid1;
    t.r = 1, t.c = 1;
    t.nr = 2, t.nc = 1;
    t.stored = [w] { return double(w->doc().ZaiList[0].WEI); };
    t.neighbour = [w] { return QString::number(w->doc().ZaiList[1].WEI); };
    return t;
}

Target workInstructions() {
    struct Hold {
        SagyouWorld world;
        std::unique_ptr<frmSagyou> w;
    };
    auto h = std::make_shared<Hold>();
    MsgBox::startScript();
    h->w = std::make_unique<frmSagyou>();
    frmSagyou* w = h->w.get();
    w->SetID(h->world.rid);
    showActive(w);
    Target t;
    t.keep = h;
    t.g = w->VSFlexGrid1;
    t.r = 1, t.c = Sagyou::ColOrder;
    t.nr = 2, t.nc = Sagyou::ColOrder;
    t.stored = [w] { return basSub::Val(w->Data().Lines[0].TMQTS); };
    t.neighbour = [w] { return w->Data().Lines[1].TMQTS; };
    return t;
}

Target ingredientNutrients() {
    struct Hold {
        ProgDir dir;
        std::unique_ptr<frmZairyou> w;
    };
    auto h = std::make_shared<Hold>();
    MsgBox::startScript();
    h->w = std::make_unique<frmZairyou>();
    frmZairyou* w = h->w.get();
    showActive(w);
    Target t;
    t.keep = h;
    t.g = w->VSFlexGrid1;
    t.r = 1, t.c = 0; // カロリー
    t.nr = 1, t.nc = 1;
    t.stored = [g = t.g] { return basSub::Val(g->TextMatrix(1, 0)); };
    t.neighbour = [g = t.g] { return g->TextMatrix(1, 1); };
    return t;
}

Target targetPrices() {
    struct Hold {
        ProgDir dir{ProgDir::Db::Empty};
        std::unique_ptr<frmGenka> w;
    };
    auto h = std::make_shared<Hold>();
    gZeiRate = 0.05;
    h->w = std::make_unique<frmGenka>();
    frmGenka* w = h->w.get();
    GenkaRec rec;
    rec.Shoku = 1;
    rec.FUKU = Money::fromInt(280);
    rec.URI = Money::fromInt(500);
    basFile::SetGenkaCol(*w->VSFlexGrid1, rec, 1, 1);
    showActive(w);
    Target t;
    t.keep = h;
    t.g = w->VSFlexGrid1;
    t.r = 3, t.c = 1;
    t.nr = 5, t.nc = 1;
    t.stored = [g = t.g] { return basSub::NumDbl(g->TextMatrix(3, 1)); };
    t.neighbour = [g = t.g] { return g->TextMatrix(5, 1); };
    return t;
}

struct Window {
    const char* name;
    Target (*open)();
} const kWindows[] = {
    {"recipe editor", recipeEditor},
    {"recipe cost table", recipeCostTable},
    {"dish editor", dishEditor},
    {"work-instruction editor", workInstructions},
    {"ingredient nutrients", ingredientNutrients},
    {"target prices", targetPrices},
};

// A key as the keyboard sends it, also the keys QTest has no text for (the
// input method's own keys): the modifiers are pressed first, as keys of their own.
void press(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = {}) {
    QString text;
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        text = QChar(char16_t((m & Qt::ShiftModifier ? 'A' : 'a') + (k - Qt::Key_A)));
    QTest::sendKeyEvent(QTest::Click, w, k, text, m);
}

// Opens the cell's editor and types "12" with the cursor left between the digits.
QLineEdit* startTyping(const Target& t) {
    t.g->setFocus();
    t.g->editCell(t.r, t.c);
    QLineEdit* ed = t.g->cellEditor();
    if (!ed) return nullptr;
    ed->selectAll();
    QTest::keyClicks(ed, "12");
    QTest::keyClick(ed, Qt::Key_Left);
    return ed;
}

} // namespace

// A key pressed in the middle of the entry, then "3" and Enter: what the
// window stores. Every one of these ended the edit before, so that the "3"
// went into the next row's cell.
TEST(GridKeysInWindows, KeysThatStayInTheCell) {
    const Qt::KeyboardModifiers none, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* label;
        double stored;
    } const cases[] = {
        {Qt::Key_Shift, none, "Shift", 132},
        {Qt::Key_Control, none, "Ctrl", 132},
        {Qt::Key_Alt, none, "Alt", 132},
        {Qt::Key_Meta, none, "Meta", 132},
        {Qt::Key_AltGr, none, "AltGr", 132},
        {Qt::Key_CapsLock, none, "Caps Lock", 132},
        {Qt::Key_Henkan, none, "変換", 132},
        {Qt::Key_Muhenkan, none, "無変換", 132},
        {Qt::Key_Hiragana_Katakana, none, "ひらがな/カタカナ", 132},
        {Qt::Key_Zenkaku_Hankaku, none, "半角/全角", 132},
        {Qt::Key_Kana_Lock, none, "Kana lock", 132},
        {Qt::Key_F2, none, "F2", 132},
        {Qt::Key_F12, none, "F12", 132},
        {Qt::Key_Left, none, "Left", 312},
        {Qt::Key_Right, none, "Right", 123},
        {Qt::Key_Home, none, "Home", 312},
        {Qt::Key_End, none, "End", 123},
        {Qt::Key_Left, shift, "Shift+Left", 32},
        {Qt::Key_End, shift, "Shift+End", 13},
        {Qt::Key_Left, ctrl, "Ctrl+Left", 312},
        {Qt::Key_Right, ctrl | shift, "Ctrl+Shift+Right", 13},
        {Qt::Key_A, ctrl, "Ctrl+A", 3},
    };
    for (const Window& win : kWindows) {
        SCOPED_TRACE(win.name);
        const Target t = win.open();
        const QString before = t.neighbour();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            QLineEdit* ed = startTyping(t);
            ASSERT_TRUE(ed);
            press(ed, c.key, c.mods);
            ASSERT_TRUE(t.g->isEditing());
            ASSERT_EQ(t.g->cellEditor(), ed);
            EXPECT_EQ(t.g->Row(), t.r);
            EXPECT_EQ(t.g->Col(), t.c);
            QTest::keyClicks(ed, "3");
            QTest::keyClick(ed, Qt::Key_Return);
            EXPECT_FALSE(t.g->isEditing());
            EXPECT_DOUBLE_EQ(t.stored(), c.stored);
            EXPECT_EQ(t.neighbour(), before) << "nothing reached another cell";
        }
    }
}

// The keys meant to leave a cell: the entry is stored (Escape drops it) and
// the editor is gone.
TEST(GridKeysInWindows, KeysThatLeaveTheCell) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* label;
        bool stored;
    } const cases[] = {
        {Qt::Key_Return, {}, "Return", true}, {Qt::Key_Enter, Qt::KeypadModifier, "Enter", true},
        {Qt::Key_Tab, {}, "Tab", true},       {Qt::Key_Escape, {}, "Escape", false},
        {Qt::Key_Up, {}, "Up", true},         {Qt::Key_Down, {}, "Down", true},
    };
    for (const Window& win : kWindows) {
        SCOPED_TRACE(win.name);
        const Target t = win.open();
        double n = 40;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            const double was = t.stored();
            n += 1;
            t.g->setFocus();
            t.g->editCell(t.r, t.c);
            QLineEdit* ed = t.g->cellEditor();
            ASSERT_TRUE(ed);
            ed->selectAll();
            QTest::keyClicks(ed, QByteArray::number(n).constData());
            press(ed, c.key, c.mods);
            EXPECT_NE(t.g->cellEditor(), ed) << "the edit ended";
            EXPECT_DOUBLE_EQ(t.stored(), c.stored ? n : was);
            // Tab may open the next cell's editor.
            if (t.g->isEditing()) QTest::keyClick(t.g->cellEditor(), Qt::Key_Escape);
        }
    }
}

// Quantities written in kilograms the way the cards print them ("Kg"), typed
// with Shift held for the capital, or committed by the input method in
// full-width forms in the middle of its own keys: never stored as grams.
TEST(GridKeysInWindows, KilogramsTypedAnyWayInTheQuantityCells) {
    for (const Window& win : {kWindows[0], kWindows[2]}) {
        SCOPED_TRACE(win.name);
        const Target t = win.open();
        const QString before = t.neighbour();
        MsgBox::clearShown();
        auto open = [&] {
            EXPECT_FALSE(t.g->isEditing()) << "the entry before was taken";
            t.g->setFocus();
            t.g->editCell(t.r, t.c);
            QLineEdit* ed = t.g->cellEditor();
            if (ed) ed->selectAll();
            return ed;
        };
        // "4.1Kg": Shift pressed for the K.
        QLineEdit* ed = open();
        ASSERT_TRUE(ed);
        QTest::keyClicks(ed, "4.1");
        QTest::keyClick(ed, 'K', Qt::ShiftModifier);
        QTest::keyClick(ed, 'g');
        ASSERT_EQ(t.g->cellEditor(), ed);
        EXPECT_EQ(ed->text(), QStringLiteral("4.1Kg"));
        QTest::keyClick(ed, Qt::Key_Return);
        EXPECT_FLOAT_EQ(float(t.stored()), 4100.f);
        // "KG" with Shift held over both letters.
        ed = open();
        ASSERT_TRUE(ed);
        QTest::keyClicks(ed, "1.44");
        QTest::keyClicks(ed, "KG", Qt::ShiftModifier);
        QTest::keyClick(ed, Qt::Key_Return);
        EXPECT_FLOAT_EQ(float(t.stored()), 1440.f);
        // Ctrl+A in the open editor, then a new amount: on this line.
        ed = open();
        ASSERT_TRUE(ed);
        QTest::keyClick(ed, Qt::Key_End);
        QTest::keyClick(ed, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ed, "120");
        QTest::keyClick(ed, Qt::Key_Return);
        EXPECT_FLOAT_EQ(float(t.stored()), 120.f);
        // The input method: a composition, its conversion keys and then the
        // commit of "４．１ｋｇ" between typed digits' neighbours.
        ed = open();
        ASSERT_TRUE(ed);
        press(ed, Qt::Key_Zenkaku_Hankaku);
        QInputMethodEvent pre(QStringLiteral("４．１ｋｇ"), {});
        QApplication::sendEvent(ed, &pre);
        press(ed, Qt::Key_Henkan);
        press(ed, Qt::Key_Shift);
        press(ed, Qt::Key_Muhenkan);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("４．１ｋｇ"));
        QApplication::sendEvent(ed, &commit);
        ASSERT_EQ(t.g->cellEditor(), ed);
        EXPECT_EQ(ed->text(), QStringLiteral("４．１ｋｇ"));
        QTest::keyClick(ed, Qt::Key_Return);
        EXPECT_FLOAT_EQ(float(t.stored()), 4100.f);
        // A commit in the middle of what is there: "1" + "．５ｋ" + "g".
        ed = open();
        ASSERT_TRUE(ed);
        QTest::keyClicks(ed, "1g");
        QTest::keyClick(ed, Qt::Key_Left);
        QInputMethodEvent mid;
        mid.setCommitString(QStringLiteral("．５Ｋ"));
        QApplication::sendEvent(ed, &mid);
        EXPECT_EQ(ed->text(), QStringLiteral("1．５Ｋg"));
        QTest::keyClick(ed, Qt::Key_Return);
        EXPECT_FLOAT_EQ(float(t.stored()), 1500.f);
        EXPECT_FALSE(t.g->isEditing());
        EXPECT_TRUE(MsgBox::shownBoxes().isEmpty()) << "no entry was refused";
        EXPECT_EQ(t.neighbour(), before);
    }
}

// The nutrient cells: Tab walks on from the cell edited (the focus coming
// back from the editor does not send the grid to its first cell), and from
// the last cell of a grid it leaves the grid for the next control, which
// starts at its first cell.
TEST(GridKeysInWindows, TabWalksTheNutrientCells) {
    const Target t = ingredientNutrients();
    frmZairyou* w = static_cast<frmZairyou*>(t.g->window());
    Grid* g1 = w->VSFlexGrid1;
    Grid* g2 = w->VSFlexGrid2;
    const int last = g1->Cols() - 1;
    struct Case {
        int col;
        bool backtab;
        int row, next; // the current cell after the key, editing
    } const cases[] = {{0, false, 1, 1}, {2, false, 1, 3}, {3, true, 1, 2}, {last - 1, false, 1, last}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        g1->setFocus();
        g1->editCell(1, c.col);
        QLineEdit* ed = g1->cellEditor();
        ASSERT_TRUE(ed);
        ed->selectAll();
        QTest::keyClicks(ed, "5");
        press(ed, c.backtab ? Qt::Key_Backtab : Qt::Key_Tab, c.backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(g1->TextMatrix(1, c.col).left(1), QStringLiteral("5"));
        ASSERT_TRUE(g1->isEditing());
        EXPECT_EQ(g1->Row(), c.row);
        EXPECT_EQ(g1->Col(), c.next);
        QTest::keyClick(g1->cellEditor(), Qt::Key_Escape);
    }
    g1->setFocus();
    g1->editCell(1, last);
    QLineEdit* ed = g1->cellEditor();
    ASSERT_TRUE(ed);
    ed->selectAll();
    QTest::keyClicks(ed, "7");
    press(ed, Qt::Key_Tab);
    EXPECT_FALSE(g1->isEditing());
    EXPECT_EQ(g1->TextMatrix(1, last).left(1), QStringLiteral("7"));
    EXPECT_EQ(QApplication::focusWidget(), g2);
    EXPECT_EQ(g2->Row(), 1);
    EXPECT_EQ(g2->Col(), 0);
}
