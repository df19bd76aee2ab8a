// The grid's merging, check boxes, edit protocol, mouse events, owner drawing,
// hidden columns and row selection, driven by real mouse and key events.
#include "support/Modal.h"
#include "ui/common/Grid.h"
#include "ui/common/MsgBox.h"

#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// A window with a grid of one header row and a plain box beside it, so that
// the focus has somewhere else to go.
struct GridWindow {
    QWidget win;
    Grid* g;
    QLineEdit* other;
    explicit GridWindow(int rows = 6, int cols = 4) {
        auto* lay = new QVBoxLayout(&win);
        g = new Grid(&win);
        other = new QLineEdit(&win);
        lay->addWidget(g);
        lay->addWidget(other);
        g->setCols(cols);
        g->setRows(rows);
        g->setFixedRows(1);
        for (int c = 0; c < cols; ++c)
            g->setColWidthTwips(c, 1500);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                g->setTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
        win.resize(600, 400);
        win.show();
        QApplication::setActiveWindow(&win);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&win));
        g->setFocus();
    }
    QPoint centre(int r, int c) const { return g->visualRect(g->model()->index(r, c)).center(); }
    void click(int r, int c, Qt::KeyboardModifiers m = {}) {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, m, centre(r, c));
    }
    void dblclick(int r, int c) {
        // As a real double-click arrives: press, release, double-click, release.
        const QPoint p = centre(r, c);
        QTest::mousePress(g->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, p);
    }
};

std::vector<std::pair<int, int>> spans(const Grid& g, int col) {
    std::vector<std::pair<int, int>> out; // (row, rows) of every shown cell
    for (int r = 0; r < g.Rows();) {
        const int n = g.rowSpan(r, col);
        out.emplace_back(r, n);
        r += std::max(1, n);
    }
    return out;
}

TEST(GridMerge, EqualNeighboursMergePerColumnBelowTheFixedRows) {
    Grid g;
    g.setCols(3);
    g.setRows(7);
    g.setFixedRows(1);
    const char* col0[] = {"献立名", "煮物", "煮物", "煮物 ", "", "", "煮物"};
    for (int r = 0; r < 7; ++r) {
        g.setTextMatrix(r, 0, QString::fromUtf8(col0[r]));
        g.setTextMatrix(r, 1, QStringLiteral("x"));
        g.setTextMatrix(r, 2, QStringLiteral("x"));
    }
    g.setTextMatrix(0, 1, QStringLiteral("x")); // equals the rows below: the fixed row stays apart
    g.setMergeCol(0, true);
    g.setMergeCol(1, true);
    EXPECT_TRUE(g.mergeCol(0));
    EXPECT_FALSE(g.mergeCol(2));
    EXPECT_EQ(g.rowSpan(1, 0), 1) << "nothing merges while the master switch is off";

    g.setMergeCells(true);
    using V = std::vector<std::pair<int, int>>;
    // A trailing blank keeps two dishes of one name apart; empty texts merge too.
    EXPECT_EQ(spans(g, 0), (V{{0, 1}, {1, 2}, {3, 1}, {4, 2}, {6, 1}}));
    EXPECT_EQ(spans(g, 1), (V{{0, 1}, {1, 6}}));
    EXPECT_EQ(spans(g, 2), (V{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}));

    // Texts changed: the merges follow at updateMerges.
    g.setTextMatrix(3, 1, QStringLiteral("y"));
    g.updateMerges();
    EXPECT_EQ(spans(g, 1), (V{{0, 1}, {1, 2}, {3, 1}, {4, 3}}));
    g.setMergeCol(1, false);
    EXPECT_EQ(g.rowSpan(1, 1), 1);

    // Fewer rows, then merges again: no stale span is left behind.
    g.setRows(3);
    g.updateMerges();
    EXPECT_EQ(spans(g, 0), (V{{0, 1}, {1, 2}}));
    g.setMergeCells(false);
    EXPECT_EQ(g.rowSpan(1, 0), 1);
}

TEST(GridMerge, ExplicitJoinsSurviveAutomaticMerging) {
    Grid g;
    g.setCols(3);
    g.setRows(4);
    g.setMerge(0, 1, 1, 2);
    g.setMergeCol(0, true);
    g.setMergeCells(true);
    g.setMergeCells(false);
    EXPECT_EQ(g.columnSpan(0, 1), 2);
}

TEST(GridMerge, MergedCellIsDrawnOnce) {
    GridWindow w(4, 2);
    w.g->setTextMatrix(1, 0, QString());
    w.g->setTextMatrix(2, 0, QString());
    w.g->setTextMatrix(3, 0, QString());
    w.g->setCellBackColor(1, 0, 0x0000FF); // red, through the merged block
    w.g->setMergeCol(0, true);
    w.g->setMergeCells(true);
    const QRect r = w.g->visualRect(w.g->model()->index(1, 0));
    EXPECT_GE(r.height(), w.g->rowHeight(1) * 3 - 1);
    const QImage img = w.g->viewport()->grab().toImage();
    // The grid line between rows 1 and 2 is gone inside the block.
    const QPoint between(r.center().x(), r.top() + w.g->rowHeight(1) - 1);
    EXPECT_EQ(QColor(img.pixel(between)), QColor(Qt::red));
}

TEST(GridCheck, ClickOnTheBoxAndSpaceToggleCodeDoesNotSignal) {
    GridWindow w;
    Grid& g = *w.g;
    std::vector<std::tuple<int, int, int>> seen;
    QObject::connect(&g, &Grid::cellCheckChanged, [&](int r, int c, int s) { seen.emplace_back(r, c, s); });
    g.setCellChecked(2, 1, 2);
    g.setCellChecked(3, 1, 1);
    EXPECT_EQ(g.cellChecked(2, 1), 2);
    EXPECT_EQ(g.cellChecked(3, 1), 1);
    EXPECT_EQ(g.cellChecked(4, 1), 0);
    EXPECT_TRUE(seen.empty());

    // The indicator sits at the cell's left; a click on the text does not toggle.
    const QRect cellRect = g.visualRect(g.model()->index(2, 1));
    const QPoint onBox(cellRect.left() + 8, cellRect.center().y());
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, onBox);
    EXPECT_EQ(g.cellChecked(2, 1), 1);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, QPoint(cellRect.right() - 4, cellRect.center().y()));
    EXPECT_EQ(g.cellChecked(2, 1), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_tuple(2, 1, 1));

    // Space on the current cell.
    g.setRowCol(3, 1);
    QTest::keyClick(&g, Qt::Key_Space);
    EXPECT_EQ(g.cellChecked(3, 1), 2);
    QTest::keyClick(&g, Qt::Key_Space);
    EXPECT_EQ(g.cellChecked(3, 1), 1);
    // Space on a cell without a box toggles nothing.
    g.setRowCol(4, 1);
    QTest::keyClick(&g, Qt::Key_Space);
    EXPECT_EQ(g.cellChecked(4, 1), 0);
    EXPECT_EQ(seen.size(), 3u);

    // A double-click on the box toggles twice and opens nothing.
    int before = 0;
    QObject::connect(&g, &Grid::beforeEdit, [&](int, int, bool*) { ++before; });
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, onBox);
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, onBox);
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, onBox);
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, onBox);
    EXPECT_EQ(g.cellChecked(2, 1), 1);
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(before, 0);

    g.setCellChecked(2, 1, 0);
    EXPECT_EQ(g.cellChecked(2, 1), 0);
    EXPECT_FALSE(g.item(2, 1)->data(Qt::CheckStateRole).isValid());
}

TEST(GridCheck, BoxIsDrawn) {
    GridWindow w;
    const QImage plain = w.g->viewport()->grab().toImage();
    w.g->setCellChecked(2, 1, 2);
    const QImage boxed = w.g->viewport()->grab().toImage();
    const QRect r = w.g->visualRect(w.g->model()->index(2, 1));
    EXPECT_NE(plain.copy(r), boxed.copy(r));
}

// Records the edit protocol of a grid.
struct EditLog {
    std::vector<QString> events;
    bool cancelBefore = false;
    QString startText; // non-empty: replaces the start text
    std::function<bool(QString*)> validate = [](QString*) { return true; }; // false refuses
    explicit EditLog(Grid& g) {
        QObject::connect(&g, &Grid::beforeEdit, [this](int r, int c, bool* cancel) {
            events.push_back(QStringLiteral("before %1,%2").arg(r).arg(c));
            *cancel = cancelBefore;
        });
        QObject::connect(&g, &Grid::startEdit, [this](int r, int c, QString* t) {
            events.push_back(QStringLiteral("start %1,%2 %3").arg(r).arg(c).arg(*t));
            if (!startText.isEmpty()) *t = startText;
        });
        QObject::connect(&g, &Grid::validateEdit, [this](int r, int c, QString* t, bool* cancel) {
            events.push_back(QStringLiteral("validate %1,%2 %3").arg(r).arg(c).arg(*t));
            *cancel = !validate(t);
        });
        QObject::connect(&g, &Grid::afterEdit, [this](int r, int c) {
            events.push_back(QStringLiteral("after %1,%2").arg(r).arg(c));
        });
    }
    int count(const QString& prefix) const {
        return int(std::count_if(events.begin(), events.end(),
                                 [&](const QString& e) { return e.startsWith(prefix); }));
    }
};

TEST(GridEdit, MouseAndKeyRunTheWholeProtocol) {
    GridWindow w;
    Grid& g = *w.g;
    g.setCellEditable(2, 1, true);
    EditLog log(g);
    log.startText = QStringLiteral("12.5");
    log.validate = [](QString* t) {
        *t = *t + QStringLiteral("円"); // the owner rewrites the confirmed text
        return true;
    };

    w.dblclick(2, 1);
    ASSERT_TRUE(g.isEditing());
    EXPECT_EQ(g.cellEditor()->text(), "12.5");
    QTest::keyClicks(g.cellEditor(), "300");
    QTest::keyClick(g.cellEditor(), Qt::Key_Return);
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.TextMatrix(2, 1), "300円");
    EXPECT_EQ(log.events,
              (std::vector<QString>{"before 2,1", "start 2,1 r2c1", "validate 2,1 300", "after 2,1"}));

    // A typed key opens the editor on the current cell and is its first character.
    log.events.clear();
    log.startText.clear();
    g.setRowCol(2, 1);
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_4);
    ASSERT_TRUE(g.isEditing());
    QTest::keyClicks(g.cellEditor(), "5");
    EXPECT_EQ(g.cellEditor()->text(), "45");
    QTest::keyClick(g.cellEditor(), Qt::Key_Escape); // dropped: no validation, no after-edit
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.TextMatrix(2, 1), "300円");
    EXPECT_EQ(log.events, (std::vector<QString>{"before 2,1", "start 2,1 300円"}));

    // F2 opens it too.
    log.events.clear();
    QTest::keyClick(&g, Qt::Key_F2);
    EXPECT_TRUE(g.isEditing());
    EXPECT_EQ(log.count("before"), 1);
    QTest::keyClick(g.cellEditor(), Qt::Key_Escape);
}

TEST(GridEdit, BeforeEditCancelsByMouseAndKeyAndReachesReadOnlyCells) {
    GridWindow w;
    Grid& g = *w.g;
    g.setCellEditable(2, 1, true);
    EditLog log(g);
    log.cancelBefore = true;
    w.dblclick(2, 1);
    EXPECT_FALSE(g.isEditing());
    g.setRowCol(2, 1);
    QTest::keyClick(&g, Qt::Key_7);
    EXPECT_FALSE(g.isEditing());
    QTest::keyClick(&g, Qt::Key_F2);
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(log.count("before 2,1"), 3);
    EXPECT_EQ(log.count("start"), 0);

    // A read-only cell is asked about too (its owner may act on the gesture),
    // but never opens; a fixed cell is not asked.
    log.cancelBefore = false;
    log.events.clear();
    w.dblclick(3, 2);
    EXPECT_FALSE(g.isEditing());
    w.dblclick(0, 2);
    EXPECT_EQ(log.events, (std::vector<QString>{"before 3,2"}));
}

TEST(GridEdit, RefusedValidationKeepsTheEditorAndAsksOnceOnly) {
    MsgBox::startScript();
    GridWindow w;
    Grid& g = *w.g;
    g.setCellEditable(2, 1, true);
    g.setCellEditable(3, 1, true);
    EditLog log(g);
    log.validate = [&](QString* t) {
        if (t->toInt() > 100) return true;
        // The owner's message box takes the focus while it shows.
        w.other->setFocus();
        MsgBox::error(QStringLiteral("101g 以上にしてください"));
        g.cellEditor()->setFocus();
        return false;
    };
    w.dblclick(2, 1);
    ASSERT_TRUE(g.isEditing());
    g.cellEditor()->selectAll();
    QTest::keyClicks(g.cellEditor(), "50");
    QTest::keyClick(g.cellEditor(), Qt::Key_Return);
    ASSERT_TRUE(g.isEditing());
    EXPECT_EQ(g.cellEditor()->text(), "50");
    EXPECT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(log.count("validate"), 1);

    // Focus lost with the refused text: no second validation or message.
    w.other->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(g.isEditing());
    EXPECT_EQ(g.cellEditor()->text(), "50");
    // A click on another cell neither moves nor validates again.
    w.click(3, 1);
    QApplication::processEvents();
    EXPECT_TRUE(g.isEditing());
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(log.count("validate"), 1);
    EXPECT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(g.TextMatrix(2, 1), "r2c1");
    EXPECT_EQ(log.count("after"), 0);

    // Enter asks again on purpose; a corrected text goes through.
    g.cellEditor()->setFocus();
    QTest::keyClick(g.cellEditor(), Qt::Key_Return);
    EXPECT_EQ(log.count("validate"), 2);
    EXPECT_EQ(MsgBox::shownBoxes().size(), 2);
    g.cellEditor()->selectAll();
    QTest::keyClicks(g.cellEditor(), "150");
    QTest::keyClick(g.cellEditor(), Qt::Key_Return);
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.TextMatrix(2, 1), "150");
    EXPECT_EQ(log.count("after 2,1"), 1);
    MsgBox::stopScript();
}

TEST(GridEdit, RealModalBoxDuringValidationAsksOnce) {
    GridWindow w;
    Grid& g = *w.g;
    g.setCellEditable(2, 1, true);
    EditLog log(g);
    log.validate = [&](QString*) {
        // A real modal box takes the focus and activation while it shows.
        QDialog box(&w.win);
        onModal<QDialog>([](QDialog* d) { d->reject(); });
        box.exec();
        return false;
    };
    w.dblclick(2, 1);
    ASSERT_TRUE(g.isEditing());
    QTest::keyClicks(g.cellEditor(), "5");
    QTest::keyClick(g.cellEditor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(g.isEditing());
    EXPECT_EQ(g.cellEditor()->text(), "5");
    EXPECT_EQ(log.count("validate"), 1);
}

TEST(GridEdit, LeavingTheEditorConfirmsOnce) {
    GridWindow w;
    Grid& g = *w.g;
    g.setCellEditable(2, 1, true);
    EditLog log(g);
    // Focus to another widget.
    w.dblclick(2, 1);
    QTest::keyClicks(g.cellEditor(), "7");
    w.other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.TextMatrix(2, 1), "7");
    // A click on another cell confirms, then moves there.
    g.setFocus();
    w.dblclick(2, 1);
    QTest::keyClicks(g.cellEditor(), "8");
    w.click(4, 2);
    QApplication::processEvents();
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.TextMatrix(2, 1), "8");
    EXPECT_EQ(g.Row(), 4);
    // An arrow key confirms and moves.
    w.dblclick(2, 1);
    QTest::keyClicks(g.cellEditor(), "9");
    QTest::keyClick(g.cellEditor(), Qt::Key_Down);
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.TextMatrix(2, 1), "9");
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(log.count("validate"), 3);
    EXPECT_EQ(log.count("after"), 3);
}

// A button that leaves the window (it asks for no check) takes the focus
// without ending the edit; the edit ends once the focus reaches a control
// that asks, and goes on when it comes back to its editor.
TEST(GridEdit, AButtonThatLeavesTakesTheFocusWithoutEndingTheEdit) {
    GridWindow w;
    Grid& g = *w.g;
    auto* leave = new QPushButton(QStringLiteral("閉じる"), &w.win);
    leave->setProperty("CausesValidation", false);
    w.win.layout()->addWidget(leave);
    QApplication::processEvents();
    g.setCellEditable(2, 1, true);
    EditLog log(g);
    w.dblclick(2, 1);
    EXPECT_FALSE(g.editChanged());
    QTest::keyClicks(g.cellEditor(), "7");
    EXPECT_TRUE(g.editChanged());
    QTest::mouseClick(leave, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(leave->hasFocus());
    ASSERT_TRUE(g.isEditing());
    EXPECT_TRUE(g.editChanged()) << "what is typed stays a change";
    EXPECT_EQ(log.count("validate"), 0);
    EXPECT_EQ(g.TextMatrix(2, 1), "r2c1");
    QTest::mouseClick(w.other, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(log.count("validate"), 1);
    EXPECT_EQ(g.TextMatrix(2, 1), "7");
    EXPECT_EQ(log.count("after 2,1"), 1);

    // Back in the editor, the edit goes on and ends as ever.
    g.setFocus();
    w.dblclick(2, 1);
    QTest::keyClicks(g.cellEditor(), "8");
    QTest::mouseClick(leave, Qt::LeftButton);
    QTest::mouseClick(g.cellEditor(), Qt::LeftButton);
    QTest::mouseClick(leave, Qt::LeftButton);
    EXPECT_EQ(log.count("validate"), 1);
    g.cellEditor()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(g.cellEditor(), Qt::Key_Return);
    EXPECT_EQ(log.count("validate"), 2);
    EXPECT_EQ(g.TextMatrix(2, 1), "8");
}

TEST(GridEdit, EditCellFromCodeSkipsTheGuard) {
    GridWindow w;
    Grid& g = *w.g;
    EditLog log(g);
    g.editCell(2, 1); // read-only: nothing opens
    EXPECT_FALSE(g.isEditing());
    g.setCellEditable(2, 1, true);
    g.editCell(2, 1);
    ASSERT_TRUE(g.isEditing());
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(log.events, (std::vector<QString>{"start 2,1 r2c1"}));
    QTest::keyClick(g.cellEditor(), Qt::Key_Return);
    EXPECT_EQ(log.count("after 2,1"), 1);

    // The rows go while the editor is open: the edit ends without a word.
    g.editCell(2, 1);
    ASSERT_TRUE(g.isEditing());
    g.setRows(2);
    EXPECT_FALSE(g.isEditing());
    w.other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(log.count("validate"), 1);
}

TEST(GridEdit, CommitFromCodeValidatesLikeEnter) {
    GridWindow w;
    Grid& g = *w.g;
    g.setCellEditable(2, 1, true);
    EditLog log(g);
    EXPECT_TRUE(g.commitEdit()) << "nothing open";
    EXPECT_TRUE(log.events.empty());
    bool refuse = true;
    log.validate = [&](QString*) { return !refuse; };
    g.editCell(2, 1);
    g.cellEditor()->selectAll();
    QTest::keyClicks(g.cellEditor(), "12");
    // Refused: the editor stays open with the typed text.
    EXPECT_FALSE(g.commitEdit());
    ASSERT_TRUE(g.isEditing());
    EXPECT_EQ(g.cellEditor()->text(), "12");
    EXPECT_EQ(g.TextMatrix(2, 1), "r2c1");
    refuse = false;
    EXPECT_TRUE(g.commitEdit());
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.TextMatrix(2, 1), "12");
    EXPECT_EQ(log.count("validate"), 2);
    EXPECT_EQ(log.count("after 2,1"), 1);
}

// A key as the keyboard sends it, also the keys QTest has no text for (the
// input method's own keys): the modifiers are pressed first, as keys of their own.
void press(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = {}) {
    QString text;
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        text = QChar(char16_t((m & Qt::ShiftModifier ? 'A' : 'a') + (k - Qt::Key_A)));
    QTest::sendKeyEvent(QTest::Click, w, k, text, m);
}

// A key pressed in an open editor: (key, modifiers) as the keyboard sends it
// (QTest presses the modifiers first, as bare keys of their own).
struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* label;
};

// The editor holds "12" with the cursor between the digits; a key is pressed,
// then "3" typed. Keys that do not leave the cell must keep the edit open on
// its cell (they ended it before: the "3" went into the next row).
TEST(GridEdit, KeysThatDoNotLeaveTheCellStayWithTheEditor) {
    GridWindow w;
    Grid& g = *w.g;
    g.setCellEditable(2, 1, true);
    g.setCellEditable(3, 1, true);
    g.setTextMatrix(2, 1, QStringLiteral("12"));
    EditLog log(g);
    const Qt::KeyboardModifiers none, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    struct Case {
        KeyCase k;
        const char* text; // the editor's text after the key and "3"
    } cases[] = {
        // Modifiers pressed alone, and the input method's own keys.
        {{Qt::Key_Shift, none, "Shift"}, "132"},
        {{Qt::Key_Control, none, "Ctrl"}, "132"},
        {{Qt::Key_Alt, none, "Alt"}, "132"},
        {{Qt::Key_Meta, none, "Meta"}, "132"},
        {{Qt::Key_AltGr, none, "AltGr"}, "132"},
        {{Qt::Key_CapsLock, none, "Caps Lock"}, "132"},
        {{Qt::Key_Henkan, none, "変換"}, "132"},
        {{Qt::Key_Muhenkan, none, "無変換"}, "132"},
        {{Qt::Key_Hiragana_Katakana, none, "ひらがな/カタカナ"}, "132"},
        {{Qt::Key_Hiragana_Katakana, shift, "Shift+ひらがな/カタカナ"}, "132"},
        {{Qt::Key_Zenkaku_Hankaku, none, "半角/全角"}, "132"},
        {{Qt::Key_Kana_Lock, none, "Kana lock"}, "132"},
        {{Qt::Key_Eisu_toggle, none, "英数"}, "132"},
        {{Qt::Key_Muhenkan, Qt::AltModifier, "Alt+無変換"}, "132"},
        // Function keys mean nothing in the cell.
        {{Qt::Key_F1, none, "F1"}, "132"},
        {{Qt::Key_F2, none, "F2"}, "132"},
        {{Qt::Key_F5, none, "F5"}, "132"},
        {{Qt::Key_F12, shift, "Shift+F12"}, "132"},
        // Moves and selections within the text.
        {{Qt::Key_Left, none, "Left"}, "312"},
        {{Qt::Key_Right, none, "Right"}, "123"},
        {{Qt::Key_Home, none, "Home"}, "312"},
        {{Qt::Key_End, none, "End"}, "123"},
        {{Qt::Key_Left, shift, "Shift+Left"}, "32"},
        {{Qt::Key_Right, shift, "Shift+Right"}, "13"},
        {{Qt::Key_Home, shift, "Shift+Home"}, "32"},
        {{Qt::Key_End, shift, "Shift+End"}, "13"},
        {{Qt::Key_Left, ctrl, "Ctrl+Left"}, "312"},
        {{Qt::Key_Right, ctrl, "Ctrl+Right"}, "123"},
        {{Qt::Key_Left, ctrl | shift, "Ctrl+Shift+Left"}, "32"},
        {{Qt::Key_Right, ctrl | shift, "Ctrl+Shift+Right"}, "13"},
        {{Qt::Key_A, ctrl, "Ctrl+A"}, "3"},
        {{Qt::Key_K, shift, "Shift+K"}, "1K32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k.label);
        log.events.clear();
        g.setTextMatrix(3, 1, QStringLiteral("r3c1"));
        g.editCell(2, 1);
        QLineEdit* ed = g.cellEditor();
        ASSERT_TRUE(ed);
        ed->setCursorPosition(1);
        press(ed, c.k.key, c.k.mods);
        ASSERT_TRUE(g.isEditing());
        ASSERT_EQ(g.cellEditor(), ed);
        QTest::keyClicks(ed, "3");
        EXPECT_EQ(g.Row(), 2);
        EXPECT_EQ(g.Col(), 1);
        EXPECT_EQ(ed->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(log.count("validate"), 0);
        QTest::keyClick(ed, Qt::Key_Return);
        EXPECT_FALSE(g.isEditing());
        EXPECT_EQ(g.TextMatrix(2, 1), QString::fromUtf8(c.text));
        EXPECT_EQ(g.TextMatrix(3, 1), "r3c1") << "nothing reached the next row";
        EXPECT_EQ(log.count("after"), 1);
        g.setTextMatrix(2, 1, QStringLiteral("12"));
    }

    // An input-method composition in the middle of the text: the preedit,
    // the input method's keys and the commit all stay in the cell.
    g.editCell(2, 1);
    QLineEdit* ed = g.cellEditor();
    ASSERT_TRUE(ed);
    ed->setCursorPosition(1);
    QInputMethodEvent pre(QStringLiteral("さん"), {});
    QApplication::sendEvent(ed, &pre);
    press(ed, Qt::Key_Henkan);
    press(ed, Qt::Key_Shift);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("３"));
    QApplication::sendEvent(ed, &commit);
    ASSERT_TRUE(g.isEditing());
    EXPECT_EQ(ed->text(), QStringLiteral("1３2"));
    QTest::keyClick(ed, Qt::Key_Return);
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("1３2"));
}

// The keys meant to leave a cell end the edit: confirmed (Escape drops it),
// then the grid moves as the key says.
TEST(GridEdit, KeysThatLeaveTheCellEndTheEdit) {
    GridWindow w;
    Grid& g = *w.g;
    for (int r = 1; r < g.Rows(); ++r)
        for (int c = 0; c < g.Cols(); ++c)
            g.setCellEditable(r, c, true);
    EditLog log(g);
    struct Case {
        KeyCase k;
        bool kept;      // the typed text is in the cell
        int row, col;   // the current cell afterwards; -1: not checked
    } cases[] = {
        {{Qt::Key_Return, {}, "Return"}, true, 3, 1},
        {{Qt::Key_Enter, Qt::KeypadModifier, "Enter"}, true, 3, 1},
        {{Qt::Key_Tab, {}, "Tab"}, true, 3, 2},
        {{Qt::Key_Backtab, Qt::ShiftModifier, "Backtab"}, true, 3, 0},
        {{Qt::Key_Escape, {}, "Escape"}, false, 3, 1},
        {{Qt::Key_Up, {}, "Up"}, true, 2, 1},
        {{Qt::Key_Down, {}, "Down"}, true, 4, 1},
        {{Qt::Key_PageUp, {}, "Page Up"}, true, -1, -1},
        {{Qt::Key_PageDown, {}, "Page Down"}, true, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k.label);
        log.events.clear();
        g.setTextMatrix(3, 1, QStringLiteral("12"));
        g.setFocus();
        g.editCell(3, 1);
        QLineEdit* ed = g.cellEditor();
        ASSERT_TRUE(ed);
        QTest::keyClicks(ed, "45");
        press(ed, c.k.key, c.k.mods);
        EXPECT_EQ(g.TextMatrix(3, 1), c.kept ? "45" : "12");
        EXPECT_EQ(log.count("validate 3,1"), c.kept ? 1 : 0);
        EXPECT_EQ(log.count("after 3,1"), c.kept ? 1 : 0);
        if (c.row >= 0) {
            EXPECT_EQ(g.Row(), c.row);
            EXPECT_EQ(g.Col(), c.col);
        } else {
            EXPECT_NE(g.Row(), 3);
        }
        // Tab and Backtab open the editor of the cell they reach.
        if (g.isEditing()) QTest::keyClick(g.cellEditor(), Qt::Key_Escape);
    }
}

// Tab goes on only after the owner has taken the edit: an owner that moves
// the cursor itself keeps it there (no editor opened on the way, so none is
// confirmed by that move with a text nobody typed), and where the owner has
// switched tab navigation off, Tab leaves the grid.
TEST(GridEdit, TabGoesOnAfterTheOwnerTookTheEdit) {
    GridWindow w;
    Grid& g = *w.g;
    for (int r = 1; r < g.Rows(); ++r)
        for (int c = 0; c < g.Cols(); ++c)
            g.setCellEditable(r, c, true);
    EditLog log(g);
    bool moveDown = true;
    QObject::connect(&g, &Grid::afterEdit, [&](int r, int c) {
        if (moveDown) g.setRowCol(r + 1, c);
    });
    g.editCell(2, 1);
    QTest::keyClicks(g.cellEditor(), "5");
    press(g.cellEditor(), Qt::Key_Tab);
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(log.events, (std::vector<QString>{"start 2,1 r2c1", "validate 2,1 5", "after 2,1"}));
    EXPECT_EQ(g.TextMatrix(2, 2), "r2c2");

    moveDown = false;
    g.setFocus();
    g.setTabKeyNavigation(false);
    g.editCell(2, 3);
    QTest::keyClicks(g.cellEditor(), "6");
    press(g.cellEditor(), Qt::Key_Tab);
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.TextMatrix(2, 3), "6");
    EXPECT_EQ(QApplication::focusWidget(), w.other);
}

// Without an open editor the keys move the grid's current cell as before.
TEST(GridEdit, NavigationWithoutAnEditor) {
    GridWindow w;
    Grid& g = *w.g;
    g.setCellEditable(3, 1, true);
    EditLog log(g);
    struct Case {
        KeyCase k;
        int row, col;
    } cases[] = {
        {{Qt::Key_Up, {}, "Up"}, 2, 1},          {{Qt::Key_Down, {}, "Down"}, 4, 1},
        {{Qt::Key_Left, {}, "Left"}, 3, 0},      {{Qt::Key_Right, {}, "Right"}, 3, 2},
        {{Qt::Key_Home, {}, "Home"}, 3, 0},      {{Qt::Key_End, {}, "End"}, 3, 3},
        {{Qt::Key_Tab, {}, "Tab"}, 3, 2},        {{Qt::Key_Shift, {}, "Shift"}, 3, 1},
        {{Qt::Key_Control, {}, "Ctrl"}, 3, 1},   {{Qt::Key_Henkan, {}, "変換"}, 3, 1},
        {{Qt::Key_Return, {}, "Return"}, 3, 1},  {{Qt::Key_Escape, {}, "Escape"}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k.label);
        g.setRowCol(3, 1);
        g.setFocus();
        press(&g, c.k.key, c.k.mods);
        EXPECT_FALSE(g.isEditing());
        EXPECT_EQ(g.Row(), c.row);
        EXPECT_EQ(g.Col(), c.col);
    }
    EXPECT_TRUE(log.events.empty());
}

TEST(GridEvents, DoubleClickCurrentCellMouseMoveAndTooltip) {
    GridWindow w;
    Grid& g = *w.g;
    std::vector<std::pair<int, int>> dbl, moved, current;
    QObject::connect(&g, &Grid::dblClick, [&](int r, int c) { dbl.emplace_back(r, c); });
    QObject::connect(&g, &Grid::mouseMoveCell, [&](int r, int c) { moved.emplace_back(r, c); });
    QObject::connect(&g, &Grid::rowColChange, [&](int r, int c) { current.emplace_back(r, c); });
    w.dblclick(3, 2);
    ASSERT_EQ(dbl.size(), 1u);
    EXPECT_EQ(dbl[0], std::make_pair(3, 2));
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(current.back(), std::make_pair(3, 2));
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(current.back(), std::make_pair(4, 2));
    g.setRowCol(1, 0); // code changes report too
    EXPECT_EQ(current.back(), std::make_pair(1, 0));
    const size_t n = current.size();
    g.setRowCol(1, 0);
    EXPECT_EQ(current.size(), n);

    moved.clear();
    QTest::mouseMove(g.viewport(), w.centre(2, 1));
    QTest::mouseMove(g.viewport(), w.centre(2, 1) + QPoint(2, 0)); // same cell: once
    QTest::mouseMove(g.viewport(), w.centre(4, 3));
    EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{2, 1}, {4, 3}}));

    // The grid's tooltip text, unless the cell has its own.
    g.setToolTipText(QStringLiteral("本部単価: ¥12.00"));
    EXPECT_EQ(g.toolTipText(), QStringLiteral("本部単価: ¥12.00"));
    auto tipAt = [&](int r, int c) {
        const QPoint p = w.centre(r, c);
        QHelpEvent he(QEvent::ToolTip, p, g.viewport()->mapToGlobal(p));
        QApplication::sendEvent(g.viewport(), &he);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(2, 1), QStringLiteral("本部単価: ¥12.00"));
    g.setCellToolTip(3, 1, QStringLiteral("作り方あり"));
    EXPECT_EQ(tipAt(3, 1), QStringLiteral("作り方あり"));
    QToolTip::hideText();
}

TEST(GridDraw, OwnerDrawnCellFontsAndSuspendedDrawing) {
    GridWindow w;
    Grid& g = *w.g;
    g.setCellOwnerDraw(2, 3, [](QPainter* p, const QRect& r) {
        p->fillRect(QRect(r.left() + 1, r.top() + 1, 6, r.height() - 2), Qt::blue);
    });
    const QRect r = g.visualRect(g.model()->index(2, 3));
    QImage img = g.viewport()->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(r.left() + 3, r.center().y())), QColor(Qt::blue));
    // No text under the drawing: the rest of the cell is plain background.
    const QImage rest = img.copy(r.adjusted(8, 1, -1, -1));
    bool plain = true;
    for (int y = 0; y < rest.height(); ++y)
        for (int x = 0; x < rest.width(); ++x)
            plain = plain && rest.pixel(x, y) == rest.pixel(0, 0);
    EXPECT_TRUE(plain);
    g.setCellOwnerDraw(2, 3, nullptr);
    img = g.viewport()->grab().toImage();
    EXPECT_NE(QColor(img.pixel(r.left() + 3, r.center().y())), QColor(Qt::blue));

    EXPECT_EQ(g.cellFont(2, 2), g.font());
    QFont f = g.font();
    f.setPointSize(8);
    g.setCellFont(0, 2, f);
    EXPECT_EQ(g.cellFont(0, 2).pointSize(), 8);
    EXPECT_EQ(g.cellFont(9, 9), g.font()); // outside: the grid's

    g.setRedraw(false);
    EXPECT_FALSE(g.viewport()->updatesEnabled());
    g.setRedraw(true);
    EXPECT_TRUE(g.viewport()->updatesEnabled());
}

TEST(GridColumns, ZeroWidthHidesButKeepsTheCells) {
    GridWindow w;
    Grid& g = *w.g;
    g.setColWidthTwips(2, 0);
    EXPECT_TRUE(g.isColumnHidden(2));
    EXPECT_EQ(g.colWidthTwips(2), 0);
    g.setTextMatrix(3, 2, QStringLiteral("10%"));
    EXPECT_EQ(g.TextMatrix(3, 2), "10%");
    // The cursor passes over it.
    g.setRowCol(3, 1);
    QTest::keyClick(&g, Qt::Key_Right);
    EXPECT_EQ(g.Col(), 3);
    g.setColWidthTwips(2, 600);
    EXPECT_FALSE(g.isColumnHidden(2));
    EXPECT_EQ(g.colWidthTwips(2), 600);
}

TEST(GridSelection, SeveralWholeRowsInOrder) {
    GridWindow w;
    Grid& g = *w.g;
    g.setRowSelection(true);
    w.click(4, 1);
    w.click(2, 3, Qt::ControlModifier);
    EXPECT_EQ(g.selectedRowsInOrder(), (QList<int>{2, 4}));
    w.click(5, 0, Qt::ShiftModifier);
    EXPECT_EQ(g.selectedRowsInOrder(), (QList<int>{2, 3, 4, 5}));
    g.setRowSelection(false);
    w.click(3, 1);
    EXPECT_EQ(g.selectedRowsInOrder(), (QList<int>{3}));
}


// --- Frozen fixed rows and columns, whole texts, column alignment ----------

// A grid of many rows and wide columns in a small window: one fixed row, one
// fixed column.
struct ScrollWindow {
    QWidget win;
    Grid* g;
    ScrollWindow() {
        g = new Grid(&win);
        g->setGeometry(0, 0, 300, 160);
        g->setCols(8);
        g->setRows(40);
        g->setFixedRows(1);
        g->setFixedCols(1);
        for (int c = 0; c < 8; ++c) {
            g->setColWidthTwips(c, 1200);
            g->setTextMatrix(0, c, QStringLiteral("見出%1").arg(c));
        }
        for (int r = 1; r < 40; ++r) {
            g->setTextMatrix(r, 0, QStringLiteral("行%1").arg(r));
            for (int c = 1; c < 8; ++c)
                g->setTextMatrix(r, c, QStringLiteral("%1-%2").arg(r).arg(c));
        }
        win.resize(320, 180);
        win.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&win));
        QApplication::processEvents();
    }
    QImage shot() const { return g->grab().toImage(); }
};

void wheel(QWidget* w, int dy, Qt::KeyboardModifiers m = {}) {
    const QPointF at(w->width() / 2, w->height() / 2);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, m, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

TEST(GridFrozen, FixedRowAndColumnStayWhileTheCellsScroll) {
    ScrollWindow w;
    Grid& g = *w.g;
    const int rowH = g.rowHeight(0), colW = g.columnWidth(0);
    const QPoint vp = g.viewport()->geometry().topLeft();
    g.setRowCol(2, 2); // the current cell's frame away from the captions
    const QImage before = w.shot();
    const QRect corner(vp, QSize(colW, rowH));
    const QRect topRow(vp, QSize(g.viewport()->width(), rowH));
    const QRect leftCol(vp, QSize(colW, g.viewport()->height()));

    // A real wheel turn down: the cells move, the caption row does not.
    wheel(g.viewport(), -360);
    ASSERT_GT(g.verticalScrollBar()->value(), 0);
    QImage after = w.shot();
    EXPECT_EQ(after.copy(topRow), before.copy(topRow));
    EXPECT_NE(after.copy(leftCol), before.copy(leftCol)); // the row captions follow the rows
    // The user's mouse finds the caption where it shows.
    int moved = -2;
    QObject::connect(&g, &Grid::mouseMoveCell, &g, [&](int r, int) { moved = r; });
    QTest::mouseMove(g.viewport(), QPoint(colW + 5, rowH / 2));
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(g.indexAt(QPoint(colW + 5, rowH / 2)).row(), 0);
    const int firstShown = g.rowAt(rowH + 2);
    EXPECT_EQ(g.indexAt(QPoint(colW + 5, rowH + 2)).row(), firstShown);

    // A click on the horizontal scroll bar's page area: the cells move
    // sideways, the row captions and the corner stay.
    QScrollBar* hs = g.horizontalScrollBar();
    ASSERT_TRUE(hs->isVisible());
    QTest::mouseClick(hs, Qt::LeftButton, {}, QPoint(hs->width() - 30, hs->height() / 2));
    ASSERT_GT(hs->value(), 0);
    const QImage sideways = w.shot();
    EXPECT_EQ(sideways.copy(leftCol), after.copy(leftCol));
    EXPECT_EQ(sideways.copy(corner), before.copy(corner));
    EXPECT_NE(sideways.copy(topRow), after.copy(topRow)); // the captions follow the columns
    EXPECT_EQ(g.indexAt(QPoint(5, rowH + 2)).column(), 0);

    // Keys that move the cursor up into a row under the captions scroll it out.
    g.setFocus();
    g.setRowCol(firstShown, 3);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&g, Qt::Key_Up);
    EXPECT_EQ(g.Row(), firstShown - 3);
    EXPECT_GE(g.visualRect(g.model()->index(g.Row(), 3)).top(), rowH);
    QTest::keyClick(&g, Qt::Key_Left);
    QTest::keyClick(&g, Qt::Key_Left);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_GE(g.visualRect(g.model()->index(g.Row(), 1)).left(), colW);
}

TEST(GridFrozen, CaptionsFollowLaterColumnWidthsMergesAndFonts) {
    ScrollWindow w;
    Grid& g = *w.g;
    g.setMerge(0, 2, 1, 2);
    g.setTextMatrix(0, 2, QStringLiteral("二列にまたがる見出し"));
    g.setColWidthTwips(1, 2000);
    wheel(g.viewport(), -240);
    ASSERT_GT(g.verticalScrollBar()->value(), 0);
    // What shows at the top is the caption row as laid out now, scrolled or not.
    const QImage scrolled = w.shot();
    g.verticalScrollBar()->setValue(0);
    const QImage top = w.shot();
    const QRect topRow(g.viewport()->geometry().topLeft(), QSize(g.viewport()->width(), g.rowHeight(0)));
    EXPECT_EQ(scrolled.copy(topRow), top.copy(topRow));
}

// Dark pixels of an image: the ink of its text.
int ink(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qGray(img.pixel(x, y)) < 128;
    return n;
}

TEST(GridColumns, ColumnsWidenToTheirWidestTextAndBackToTheDesign) {
    GridWindow w;
    Grid& g = *w.g;
    g.setColWidthTwips(1, 600); // 40 px
    g.setColWidthTwips(2, 600);
    const QString figure = QStringLiteral("1,234,567.89");
    const QString name = QStringLiteral("北海道産じゃがいも男爵Ｌサイズ皮むき済み冷凍品業務用一キロ");
    g.setTextMatrix(2, 1, figure);
    g.setTextMatrix(0, 2, name); // in the fixed row too
    g.viewport()->grab(); // the columns fit before they are drawn
    for (auto [r, c, text] : {std::tuple{2, 1, figure}, std::tuple{0, 2, name}}) {
        // The cell as shown carries as much ink as the whole text drawn alone.
        const QRect cell = g.visualRect(g.model()->index(r, c));
        const QImage shown = g.viewport()->grab().toImage().copy(cell);
        QImage alone(shown.size(), QImage::Format_RGB32);
        alone.fill(Qt::white);
        {
            QPainter p(&alone);
            p.setFont(g.font());
            p.setPen(Qt::black);
            p.drawText(QRect(QPoint(), cell.size()).adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        EXPECT_NEAR(ink(shown), ink(alone), ink(alone) / 10) << text.toStdString();
        EXPECT_GE(g.columnWidth(c), QFontMetrics(g.font()).horizontalAdvance(text) + 6);
    }
    // Shorter texts give the width back once the changes are done; the
    // design width stays the least.
    g.setTextMatrix(2, 1, QStringLiteral("5"));
    g.setRows(2);
    QApplication::processEvents();
    EXPECT_EQ(g.colWidthTwips(1), 600);
    EXPECT_GT(g.colWidthTwips(2), 600); // the caption is still there
    // A text across merged columns widens neither.
    g.setRows(4);
    g.setMerge(3, 1, 1, 3);
    g.setTextMatrix(3, 1, name);
    QApplication::processEvents();
    EXPECT_EQ(g.colWidthTwips(1), 600);
    // A later grid font measures anew.
    const int before = g.columnWidth(2);
    QFont big = g.font();
    big.setPointSize(big.pointSize() + 4);
    g.setFont(big);
    g.fitColumns();
    EXPECT_GT(g.columnWidth(2), before);
}

TEST(GridColumns, AStripKeepsToItsWidthWhileItsTextsFit) {
    QWidget win;
    Grid* g = new Grid(&win);
    g->setGeometry(0, 0, 302, 60);
    g->setCols(4);
    g->setRows(2);
    g->setFixedRows(1);
    g->setKeepWidth(true);
    for (int c = 0; c < 4; ++c)
        g->setColWidthTwips(c, 1125); // 75 px each: the whole width
    g->setTextMatrix(0, 2, QStringLiteral("コレステロール"));
    g->setTextMatrix(1, 2, QStringLiteral("1234mg"));
    win.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    g->fitColumns();
    int sum = 0;
    for (int c = 0; c < 4; ++c)
        sum += g->columnWidth(c);
    EXPECT_LE(sum, g->viewport()->width());
    EXPECT_GE(g->columnWidth(2), g->textWidthNeeded(2));
    EXPECT_FALSE(g->horizontalScrollBar()->isVisible());
}

TEST(GridColumns, ColumnAlignmentReachesRowsAddedLater) {
    GridWindow w(2, 3);
    Grid& g = *w.g;
    g.setColAlignment(1, Qt::AlignRight | Qt::AlignVCenter, 1);
    g.setRows(6);
    g.setTextMatrix(5, 1, QStringLiteral("12.5"));
    g.setTextMatrix(4, 2, QStringLiteral("x"));
    EXPECT_EQ(g.item(5, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(g.item(4, 2)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(g.item(0, 1)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter)); // above fromRow
    // Drawn at the right edge of the cell.
    const QRect cell = g.visualRect(g.model()->index(5, 1));
    const QImage img = g.viewport()->grab().toImage().copy(cell);
    EXPECT_EQ(ink(img.copy(0, 0, img.width() / 2, img.height())), 0);
    EXPECT_GT(ink(img.copy(img.width() / 2, 0, img.width() / 2, img.height())), 0);
}

TEST(GridDraw, OwnerDrawGetsTheWholeCellWithItsGridLine) {
    GridWindow w;
    Grid& g = *w.g;
    g.setRowHeightTwips(2, 300); // 20 px
    QRect got;
    g.setCellOwnerDraw(2, 1, [&](QPainter* p, const QRect& r) {
        got = r;
        p->fillRect(QRect(r.left() + 1, r.top() + 1, 15, 18), Qt::red);
    });
    const QImage img = g.viewport()->grab().toImage();
    EXPECT_EQ(got.size(), QSize(g.columnWidth(1), g.rowHeight(2)));
    EXPECT_EQ(got.topLeft(), QPoint(g.columnViewportPosition(1), g.rowViewportPosition(2)));
    // The whole 15 x 18 mark shows, its last row and column too.
    for (QPoint p : {QPoint(1, 1), QPoint(15, 18), QPoint(1, 18), QPoint(15, 1)})
        EXPECT_EQ(QColor(img.pixel(got.topLeft() + p)), QColor(Qt::red)) << p.x() << "," << p.y();
}

} // namespace
