/*
 * Exercises frmTouroku, the one-column list editor for the kind tables, by clicking its buttons,
 * editing grid items and answering its dialogs, then reading the tables back through Db. SetMode
 * picks the table before anything else; the untouched-register test pairs modes 0 to 8 with ZKIND,
 * ZKIND2, KKIND, KKIND2, TKIND, RKIND, SKIND, S4KIND and CUKIND. Edits stay in the window until
 * cmdOk (登録) stores them together and hides it. Dialogs are answered by onModal callbacks
 * registered before the click that opens them, and MsgBox::startScript makes the message boxes
 * readable through shownBoxes.
 */
#include "data/Db.h"
#include "data/Fields.h"
#include "data/RecipeKinds.h"
#include "data/Schema.h"
#include "masters/frmTouroku.h"
#include "support/Modal.h"
#include "support/TestEnv.h"
#include "ui/common/FileDialog.h"
#include "ui/common/MsgBox.h"
#include "ui/common/frmGenka.h"
#include "ui/common/frmInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Reads column 0 of every grid row in display order; each row must hold an item there, as item()
// gives null for an empty cell.
QStringList gridTexts(const frmTouroku& w) {
    QStringList out;
    for (int r = 0; r < w.VSFlexGrid1->rowCount(); ++r)
        out << w.VSFlexGrid1->item(r, 0)->text();
    return out;
}

// Writes the item text that typing would leave, without opening an editor; the row must already
// have an item.
void setText(frmTouroku& w, int row, const QString& text) {
    w.VSFlexGrid1->item(row, 0)->setText(text);
}

// One stored row as rows() reads it; bun is 0 when the table is read without its BUN column.
struct Row {
    int id, odr, bun;
    QString dtv;
};
QList<Row> rows(const QString& table, bool withBun) {
    QList<Row> out;
    // With withBun false the literal 0 stands in for BUN, so a table lacking that column gives the
    // same four values. Rows come in ODR order, the order the grid shows. The table name is
    // spliced into the SQL, so only fixed names are passed.
    QSqlQuery q = Db::exec(QStringLiteral("SELECT ID, ODR, %1, DTV FROM %2 ORDER BY ODR")
                               .arg(withBun ? QStringLiteral("BUN") : QStringLiteral("0"), table));
    while (q.next())
        out << Row{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString()};
    return out;
}

} // namespace

// An empty TKIND list (mode 4): the buttons needing a current row do nothing, cmdAdd appends a
// placeholder row, and its edited text becomes the only stored row, numbered from ODR 0.
TEST(frmTouroku, EmptyTableAddsAndStoresANewRow) {
    ProgDir p;
    frmTouroku w;
    w.SetMode(4);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("単位種別"));
    EXPECT_EQ(w.VSFlexGrid1->horizontalHeaderItem(0)->text(), QStringLiteral("単位種別"));
    EXPECT_EQ(w.VSFlexGrid1->rowCount(), 0);
    // With no rows there is no current row; each click must neither fail nor add a row, which the
    // single-row check below confirms.
    for (QPushButton* b : {w.cmdDel, w.cmdUp, w.cmdDown})
        b->click(); // nothing to act on
    w.cmdAdd->click();
    EXPECT_EQ(gridTexts(w), QStringList{QStringLiteral("<新規>")});
    setText(w, 0, QStringLiteral("g:kg"));
    w.cmdOk->click();
    EXPECT_TRUE(w.isHidden());
    auto r = rows("TKIND", false);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].dtv, QStringLiteral("g:kg"));
    EXPECT_EQ(r[0].odr, 0);
}

// Food classes (mode 0) are shown one parent at a time: cboBun lists the ZKIND2 parents and the
// grid holds only the ZKIND rows whose BUN is the chosen one. Edits made under one parent survive
// switching to another and are all stored on 登録.
TEST(frmTouroku, ParentClassesOrphansAndOrderAcrossClasses) {
    ProgDir p;
    const int x = DbRow("ZKIND2").set("DTV", "X").set("ODR", 0).insert();
    const int y = DbRow("ZKIND2").set("DTV", "Y").set("ODR", 1).insert();
    // Two children per parent, plus "lost" with BUN 999, which matches no ZKIND2 row.
    for (auto [dtv, bun] : {std::pair{"x1", x}, {"y1", y}, {"x2", x}, {"lost", 999}, {"y2", y}})
        DbRow("ZKIND").set("DTV", QString::fromLatin1(dtv)).set("BUN", bun).set("ODR", 0).insert();
    // ODR = ID makes insertion order the display order: x1, y1, x2, lost, y2.
    Db::exec("UPDATE ZKIND SET ODR = ID");

    frmTouroku w;
    w.SetMode(0);
    // The two parents plus a third entry gathering the rows whose parent is gone.
    ASSERT_EQ(w.cboBun->count(), 3);
    EXPECT_EQ(w.cboBun->itemText(2), QStringLiteral("削除された食品群"));
    EXPECT_EQ(gridTexts(w), (QStringList{"x1", "x2"}));
    // Under X: rename x1, append a row and name it; the new row is row 2, after x1 and x2.
    setText(w, 0, QStringLiteral("x1!"));
    w.cmdAdd->click();
    setText(w, 2, QStringLiteral("x3"));

    w.cboBun->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, so the test emits it as a user's pick would,
    // and the grid reloads with Y's rows.
    emit w.cboBun->activated(1);
    EXPECT_EQ(gridTexts(w), (QStringList{"y1", "y2"}));
    w.VSFlexGrid1->setCurrentCell(1, 0);
    // cmdUp swaps the current row with the one above: with row 1 (y2) current, y2 and y1 trade
    // places.
    w.cmdUp->click();
    EXPECT_EQ(gridTexts(w), (QStringList{"y2", "y1"}));
    EXPECT_EQ(w.VSFlexGrid1->currentRow(), 0) << "the moved row stays current";

    w.cboBun->setCurrentIndex(2);
    emit w.cboBun->activated(2);
    EXPECT_FALSE(w.cmdAdd->isEnabled());
    EXPECT_EQ(gridTexts(w), QStringList{"lost"});
    emit w.cboBun->activated(1); // back to Y: the orphan row is taken back with BUN 0
    w.cmdOk->click();

    // Six rows, the five inserted and x3. Stored order: X's rows in their grid order, then the
    // orphan, then Y, the class shown last, in its own order y2, y1. So r[2] is x3, r[3] the
    // orphan and r[5] y1.
    auto r = rows("ZKIND", true);
    ASSERT_EQ(r.size(), 6);
    QStringList order;
    for (const Row& row : r)
        order << row.dtv;
    EXPECT_EQ(order, (QStringList{"x1!", "x2", "x3", "lost", "y2", "y1"}));
    EXPECT_EQ(r[2].bun, x) << "a new row belongs to the class it was added in";
    EXPECT_EQ(r[3].bun, 0);
    EXPECT_EQ(r[5].bun, y);
}

// Mode 2 in a fresh program folder: cmdAdd raises one box asking for the parent class first and
// adds no row.
TEST(frmTouroku, AddingWithoutParentClassIsRefused) {
    ProgDir p;
    frmTouroku w;
    w.SetMode(2);
    MsgBox::startScript();
    w.cmdAdd->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("先に大分類を設定してください"));
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("設定エラー"));
    EXPECT_EQ(w.VSFlexGrid1->rowCount(), 0);
}

// Main classes (mode 3): "A:B" is split on 登録 into PRFX "A" and DTV "B", cmdAlias becomes the
// kettle button, and chkBT toggles one bit of FLG.
TEST(frmTouroku, MainClassPrefixKettleShareAndBtFlag) {
    ProgDir p;
    const int id = DbRow("KKIND2")
                       .set("DTV", "A:B")
                       .set("PRFX", "")
                       .set("ODR", 0)
                       .set("KAMA", 30)
                       .set("FLG", 6)
                       .insert();
    frmTouroku w;
    w.SetMode(3);
    EXPECT_EQ(w.cmdAlias->text(), QStringLiteral("釜設定"));
    EXPECT_TRUE(w.chkBT->isVisibleTo(&w));
    EXPECT_EQ(gridTexts(w), QStringList{"A:B"});
    w.VSFlexGrid1->setCurrentCell(0, 0);
    // Clicking chkBT on row 0 turns FLG 6 into 7, that is 6 | 1, with the other bits kept.
    w.chkBT->click();

    // Typed as a user types: a share beyond 0 to 100 or no number is refused
    // in the dialog, which stays open with the text selected; full-width
    // "６０％" is 60.
    QStringList refusals;
    bool stayed = false;
    // Runs once cmdAlias has opened the frmInput dialog, whose box shows KAMA 30 as "30%".
    onModal<frmInput>([&](frmInput* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("釜設定"));
        EXPECT_EQ(d->Text1->text(), QStringLiteral("30%"));
        EXPECT_TRUE(d->Label1->text().startsWith(QStringLiteral("[A:B]\n1釜で作れる量")));
        (void)QTest::qWaitForWindowActive(d); // keys go to the box either way
        // Each text replaces the selection and Return submits it; both are refused with one box
        // each while the dialog stays up.
        for (const char* typed : {"150", "abc"}) {
            d->Text1->selectAll();
            QTest::keyClicks(d->Text1, QString::fromLatin1(typed));
            QTest::keyClick(d->Text1, Qt::Key_Return);
        }
        for (const auto& b : MsgBox::shownBoxes())
            refusals << b.title + ": " + b.text;
        stayed = d->isVisible() && d->Text1->hasFocus() && d->Text1->selectedText() == QStringLiteral("abc");
        d->Text1->selectAll();
        // The input method's commit replaces the selected text with full-width "６０％", which reads
        // as 60 and closes the dialog.
        QInputMethodEvent ev;
        ev.setCommitString(QStringLiteral("６０％"));
        QCoreApplication::sendEvent(d->Text1, &ev);
        QTest::keyClick(d->Text1, Qt::Key_Return);
    });
    // Started and cleared before the click, so refusals holds only the two boxes the dialog
    // raised.
    MsgBox::startScript();
    MsgBox::clearShown();
    w.cmdAlias->click();
    EXPECT_EQ(refusals, QStringList({QStringLiteral("設定エラー: 範囲を超えています。(0 ～ 100)"),
                                     QStringLiteral("設定エラー: 数値を入力してください。")}));
    EXPECT_TRUE(stayed) << "the dialog stays open with the text selected";
    w.cmdOk->click();
    QSqlQuery q = Db::exec("SELECT PRFX, DTV, KAMA, FLG FROM KKIND2 WHERE ID = ?", {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("A"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("B"));
    EXPECT_EQ(q.value(2).toInt(), 60);
    EXPECT_EQ(q.value(3).toInt(), 7) << "only bit 1 changes";

    // The reader behind the dialog.
    const QString range = QStringLiteral("範囲を超えています。(0 ～ 100)");
    const QString noNumber = QStringLiteral("数値を入力してください。");
    struct {
        const char* text;
        std::optional<int> kama;
        QString why;
    } cases[] = {
        {"0", 0, ""},           {"100%", 100, ""},     {"５０％", 50, ""},    {"37.5", 38, ""},
        {"36.5 %", 36, ""},     {"150", {}, range},    {"100.5", {}, range},  {"-20", {}, range},
        {"9e99", {}, range},    {"abc", {}, noNumber}, {"6O%", {}, noNumber}, {"%", {}, noNumber},
        {"50%%", {}, noNumber}, {"5 0", {}, noNumber},
    };
    // KamaEntry returns the share, or no value with the refusal text in why, which stays empty on
    // success. Halves round to even: 37.5 gives 38, 36.5 gives 36. The range is checked before
    // rounding, so 100.5 is refused though it would round to 100. A space may stand before "%" but
    // not between digits, and 9e99 reads as a number, then fails the range.
    for (const auto& c : cases) {
        QString why;
        EXPECT_EQ(frmTouroku::KamaEntry(QString::fromUtf8(c.text), &why), c.kama) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
    }
}

// Colour kinds (mode 7): each row's colour is its item background, which moves and goes with its
// row and is stored on 登録.
TEST(frmTouroku, ColoursMoveWithTheirRowsAndAreStored) {
    ProgDir p;
    // Starts the table empty so only the three rows below exist.
    Db::exec("DELETE FROM S4KIND");
    // Colours are held as R | G << 8 | B << 16, so 255 is red and 65280 green.
    for (auto [dtv, color] : {std::pair{"a", 255}, {"b", 65280}, {"c", Schema::kColorWindow}})
        DbRow("S4KIND")
            .set("DTV", QString::fromLatin1(dtv))
            .set("COLOR", color)
            .set("ODR", dtv[0] - 'a')
            .insert();
    frmTouroku w;
    w.SetMode(7);
    EXPECT_TRUE(w.cmdColor->isVisibleTo(&w));
    w.VSFlexGrid1->setCurrentCell(0, 0);
    // With a current, cmdDown gives b, a, c, and a's red moves to row 1.
    w.cmdDown->click(); // b, a, c
    EXPECT_EQ(w.VSFlexGrid1->item(1, 0)->background().color(), QColor(255, 0, 0));
    w.VSFlexGrid1->setCurrentCell(0, 0);
    // Deletes b: a is row 0 again with its red, and b is gone from the table after 登録.
    w.cmdDel->click(); // a, c
    EXPECT_EQ(w.VSFlexGrid1->item(0, 0)->background().color(), QColor(255, 0, 0));

    w.VSFlexGrid1->setCurrentCell(1, 0);
    // The accepted colour goes to c (row 1), stored as 1 | 2 << 8 | 3 << 16 = 197121.
    onModal<QColorDialog>([](QColorDialog* d) {
        d->setCurrentColor(QColor(1, 2, 3));
        d->accept();
    });
    w.cmdColor->click();
    onModal<QColorDialog>([](QColorDialog* d) { d->reject(); });
    w.cmdColor->click(); // cancelled: unchanged
    w.cmdOk->click();
    QSqlQuery q = Db::exec("SELECT DTV, COLOR FROM S4KIND ORDER BY ODR");
    QStringList got;
    while (q.next())
        got << q.value(0).toString() + "=" + q.value(1).toString();
    EXPECT_EQ(got, (QStringList{"a=255", QStringLiteral("c=%1").arg(1 | 2 << 8 | 3 << 16)}));
}

// Recipe kinds (mode 5) allow no add or delete; the short name, logo and targets are edited
// through their buttons and reach RKIND only on 登録. SetCostEditor swaps the target dialog for a
// function whose true return counts as accepted, so URI 550 is stored.
TEST(frmTouroku, RecipeKindsShortNameLogoAndTargetsStoreOnlyWithRegister) {
    ProgDir p(ProgDir::Db::Fixture);
    frmTouroku::SetCostEditor([](QWidget*, GenkaRec& rec) {
        rec.URI = Money::fromInt(550);
        return true;
    });
    const int id = Db::scalar("SELECT ID FROM RKIND ORDER BY ODR LIMIT 1").toInt();
    QTemporaryDir dir;
    const QString logo = dir.filePath("logo.jpg");
    // Creates the logo file empty, so the picked path names an existing file.
    QFile(logo).open(QIODevice::WriteOnly);

    // The same three edits for both windows: short name through frmInput, logo through the
    // scripted file dialog, targets through the cost editor.
    auto edit = [&](frmTouroku& w) {
        w.VSFlexGrid1->setCurrentCell(0, 0);
        onModal<frmInput>([](frmInput* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("略称入力"));
            d->Text1->setText(QStringLiteral("幕"));
            d->OKButton->click();
        });
        w.cmdAlias->click();
        FileDialog::setNextFileName(logo);
        w.cmdLogo->click();
        EXPECT_EQ(FileDialog::asked().last().title, QStringLiteral("ロゴファイル選択"));
        w.cmdRef->click();
    };
    {
        frmTouroku w;
        w.SetMode(5);
        EXPECT_FALSE(w.cmdAdd->isVisibleTo(&w));
        EXPECT_FALSE(w.cmdDel->isVisibleTo(&w));
        EXPECT_EQ(w.cmdRef->text(), QStringLiteral("目標価格"));
        edit(w);
        w.cmdCancel->click();
    }
    EXPECT_NE(Db::scalar("SELECT NAME2 FROM RKIND WHERE ID = ?", {id}).toString(), QStringLiteral("幕"));
    {
        frmTouroku w;
        w.SetMode(5);
        edit(w);
        w.cmdOk->click();
    }
    QSqlQuery q = Db::exec("SELECT NAME2, PIC, URI FROM RKIND WHERE ID = ?", {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("幕"));
    EXPECT_EQ(q.value(1).toString(), logo);
    EXPECT_EQ(q.value(2).toDouble(), 550.0);
    // Cleared so later tests get the real frmGenka.
    frmTouroku::SetCostEditor({});
}

// With no cost editor set, cmdRef opens frmGenka; a cancelled one changes nothing, an accepted one
// hands back its KMTAN, stored only on 登録.
TEST(frmTouroku, TargetsComeBackFromTheReferenceCostDialog) {
    ProgDir p(ProgDir::Db::Fixture);
    frmTouroku::SetCostEditor({});
    const int id = Db::scalar("SELECT ID FROM RKIND ORDER BY ODR LIMIT 1").toInt();
    const QVariant before = Db::scalar("SELECT KMTAN FROM RKIND WHERE ID = ?", {id});
    frmTouroku w;
    w.SetMode(5);
    w.VSFlexGrid1->setCurrentCell(0, 0);
    onModal<frmGenka>([](frmGenka* d) { d->cmdCancel->click(); });
    w.cmdRef->click();
    onModal<frmGenka>([](frmGenka* d) {
        // Raw units are ten-thousandths of a yen: 4205000 / 10000 = 420.5.
        d->setKMTAN(Money::fromRaw(4205000)); // 420.5 yen a kilogram
        d->cmdOk->click();
    });
    w.cmdRef->click();
    EXPECT_EQ(Db::scalar("SELECT KMTAN FROM RKIND WHERE ID = ?", {id}), before)
        << "nothing stored before 登録";
    w.cmdOk->click();
    EXPECT_EQ(readMoney(Db::scalar("SELECT KMTAN FROM RKIND WHERE ID = ?", {id})), Money::fromRaw(4205000));
}

// One overlong text refuses the whole 登録 with one box: neither row is stored, not even the valid
// 春春, and the grid keeps both edits.
TEST(frmTouroku, ATextTooLongStoresNothing) {
    ProgDir p;
    Db::exec("DELETE FROM S4KIND");
    DbRow("S4KIND").set("DTV", "春").set("ODR", 0).insert();
    DbRow("S4KIND").set("DTV", "夏").set("ODR", 1).insert();
    frmTouroku w;
    w.SetMode(7);
    setText(w, 0, QStringLiteral("春春"));
    setText(w, 1, QString(17, QChar(u'夏'))); // 16 characters at most
    MsgBox::startScript();
    w.cmdOk->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    auto r = rows("S4KIND", false);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].dtv, QStringLiteral("春")) << "the first row was not stored either";
    EXPECT_EQ(r[1].dtv, QStringLiteral("夏"));
    EXPECT_EQ(gridTexts(w), (QStringList{QStringLiteral("春春"), QString(17, QChar(u'夏'))})) << "edits kept";
}

namespace {
// Every column of every row, keyed by ID; for the two child tables the
// display order is taken within the parent class (the class shown last
// moves behind the others on 登録, keeping its own order).
QStringList snapshot(const QString& table) {
    QMap<int, QString> out;
    // Ties on ODR fall to ID, so ranks within a class are stable.
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM %1 ORDER BY ODR, ID").arg(table));
    // Counts rows seen per BUN, so a child row's ODR becomes its position within its class,
    // whatever numbers 登録 gave it.
    QMap<QString, int> rankInClass;
    while (q.next()) {
        const QSqlRecord r = q.record();
        QStringList vals;
        for (int c = 0; c < r.count(); ++c) {
            QString v = r.isNull(c) ? QStringLiteral("<null>") : r.value(c).toString();
            if (r.fieldName(c) == QLatin1String("ODR") && r.indexOf("BUN") >= 0)
                v = QString::number(rankInClass[r.value("BUN").toString()]++);
            vals << r.fieldName(c) + '=' + v;
        }
        // Keyed by ID, and QMap::values() returns in key order, so the list follows ID, not ODR.
        out.insert(r.value("ID").toInt(), vals.join(' '));
    }
    return out.values();
}

void expectSame(const QStringList& after, const QStringList& before) {
    // Sizes first, so the loop never indexes past either list.
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].toStdString(), before[i].toStdString());
}
} // namespace

// Each of the nine modes, opened and closed with 登録 and no edit, must leave every column of its
// table as it was, nulls and decimals included.
TEST(frmTouroku, UntouchedRegisterStoresExactlyWhatWasThere) {
    ProgDir p(ProgDir::Db::Fixture);
    // Values a narrow or rounded copy would change.
    Db::exec("UPDATE KKIND2 SET FLG = 257 WHERE ID = (SELECT MIN(ID) FROM KKIND2)");
    Db::exec(
        "UPDATE RKIND SET KMFUE = 2.25, KMWEI = 199.5, KMTAN = 350.125, FUKU = 280.2525, TGENKA = 0.6734, "
        "NAME2 = '幕', PIC = 'logo/a.jpg' WHERE ID = (SELECT MIN(ID) FROM RKIND)");
    const char* tables[] = {"ZKIND", "ZKIND2", "KKIND",  "KKIND2", "TKIND",
                            "RKIND", "SKIND",  "S4KIND", "CUKIND"};
    // SetMode(kind) edits tables[kind].
    for (int kind = 0; kind < 9; ++kind) {
        const QStringList before = snapshot(tables[kind]);
        ASSERT_FALSE(before.isEmpty()) << tables[kind];
        {
            frmTouroku w;
            w.SetMode(kind);
            w.cmdOk->click();
            ASSERT_TRUE(w.isHidden()) << kind;
        }
        expectSame(snapshot(tables[kind]), before);
    }
}

// Accepting frmGenka untouched must hand back the stored targets unchanged, so 登録 rewrites the
// same decimals.
TEST(frmTouroku, UntouchedReferenceCostDialogHandsBackTheStoredTargets) {
    ProgDir p(ProgDir::Db::Fixture);
    frmTouroku::SetCostEditor({});
    Db::exec("UPDATE RKIND SET KMFUE = 2.25, KMWEI = 199.5, KMTAN = 350.125, FUKU = 280.2525 "
             "WHERE ID = (SELECT MIN(ID) FROM RKIND)");
    const QStringList before = snapshot("RKIND");
    frmTouroku w;
    w.SetMode(5);
    w.VSFlexGrid1->setCurrentCell(0, 0);
    onModal<frmGenka>([](frmGenka* d) { d->cmdOk->click(); });
    w.cmdRef->click();
    w.cmdOk->click();
    expectSame(snapshot("RKIND"), before);
}

TEST(frmTouroku, LogoPathsAreCheckedWhenPickedAndKeptRelativeToTheProgramFolder) {
    ProgDir p(ProgDir::Db::Fixture);
    FileDialog::clearScript();
    MsgBox::startScript();
    const int id = Db::scalar("SELECT ID FROM RKIND ORDER BY ODR LIMIT 1").toInt();
    frmTouroku w;
    w.SetMode(5);
    w.VSFlexGrid1->setCurrentCell(0, 0);
    QDir(p.path()).mkpath("logo");
    FileDialog::setNextFileName(p.file("logo/rk.jpg"));
    w.cmdLogo->click();
    // Too long for the 50 characters of RKIND.PIC: refused at once, the previous logo stays.
    QTemporaryDir other;
    // The file name is 64 minus the folder's length long, so with the separator the path is 65
    // characters whatever the folder, over the 50, and it lies outside the program folder.
    const QString longOne = QDir(other.path()).filePath(QString(60 - other.path().size(), 'x') + ".jpg");
    FileDialog::setNextFileName(longOne);
    w.cmdLogo->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("入力エラー"));
    EXPECT_TRUE(MsgBox::shownBoxes()[0].text.contains(QStringLiteral("50")));
    // The dialog starts at the stored logo, found in the program folder.
    FileDialog::setNextFileName(QString());
    w.cmdLogo->click();
    EXPECT_EQ(FileDialog::asked().last().preset, p.file("logo/rk.jpg"));
    w.cmdOk->click();
    EXPECT_TRUE(MsgBox::shownBoxes().size() == 1) << "登録 stores without a message";
    EXPECT_EQ(Db::scalar("SELECT PIC FROM RKIND WHERE ID = ?", {id}).toString(),
              QStringLiteral("logo/rk.jpg"));
    // Lists of the kinds give the file's path.
    QVector<QString> names, pics;
    QVector<int> ids;
    // Readers get the stored relative path joined to the program folder.
    basFile::GetRKindPicList(names, ids, pics);
    EXPECT_EQ(pics[0], p.file("logo/rk.jpg"));
    FileDialog::clearScript();
}

// A too-long PIC on another, untouched row refuses 登録, and the rename made in the same window is
// not stored either.
TEST(frmTouroku, ARecipeKindRenamedIsNotStoredWhenItsLogoIsRefused) {
    ProgDir p(ProgDir::Db::Fixture);
    const int id = Db::scalar("SELECT ID FROM RKIND ORDER BY ODR LIMIT 1").toInt();
    const int second = Db::scalar("SELECT ID FROM RKIND ORDER BY ODR LIMIT 1 OFFSET 1").toInt();
    const QString name = Db::scalar("SELECT DTV FROM RKIND WHERE ID = ?", {id}).toString();
    // A logo path longer than its column, written by another program.
    Db::exec("UPDATE RKIND SET PIC = ? WHERE ID = ?", {QString(60, 'p'), second});
    frmTouroku w;
    w.SetMode(5);
    setText(w, 0, QStringLiteral("改名"));
    MsgBox::startScript();
    w.cmdOk->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("入力エラー"));
    EXPECT_EQ(Db::scalar("SELECT DTV FROM RKIND WHERE ID = ?", {id}).toString(), name)
        << "the rename is rolled back with the refused logo";
}
