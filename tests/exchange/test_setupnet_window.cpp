/*
 * Drives the network settings dialog through its widgets and checks what it writes to the shared
 * globals, the RNMCHG table and the settings files. Each test starts from a fresh ProgDir and sets
 * globals. It then builds a frmSetupNet, which loads those values into its boxes and grid. The
 * test edits widgets, presses OK or Cancel, and reads the results back: the globals directly, the
 * table through rnmchg(), and the files through LoadMiseNo or a WriteIni/ReadIni round trip.
 * MsgBox and FileDialog are scripted so the tests can count refusals and file dialogs. A refused
 * OK is expected to leave every global and the table as they were.
 */
#include "data/Db.h"
#include "data/Globals.h"
#include "data/IniFile.h"
#include "data/MiseNo.h"
#include "data/Schema.h"
#include "exchange/frmSetupNet.h"
#include "support/TestEnv.h"
#include "ui/common/FileDialog.h"
#include "ui/common/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Flattens every RNMCHG row, in ODR order, to "ODR|VV|NAME2|LOGO" so a whole table can be compared
// as one list. A NULL or empty column leaves an empty slot between the bars, as in "9|||".
QStringList rnmchg() {
    QStringList out;
    QSqlQuery q = Db::exec("SELECT ODR, VV, NAME2, LOGO FROM RNMCHG ORDER BY ODR");
    while (q.next())
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString());
    return out;
}
// A grid cell may have no item yet, so one is created before its text is set. The grid takes
// ownership of the new item.
void setCell(QTableWidget* g, int r, int c, const QString& t) {
    if (!g->item(r, c)) g->setItem(r, c, new QTableWidgetItem);
    g->item(r, c)->setText(t);
}
} // namespace

// Loads a full set of globals and one RNMCHG row, checks that the window shows them, then edits
// the host, the row 2 name and the store number before pressing OK.
TEST(frmSetupNet, ShowsTheSettingsAndOkStoresThemWithTenRenamingRows) {
    ProgDir p;
    gNetHost = "ftp.honbu";
    gNetID = "store3";
    gNetPass = "secret";
    gPassiveMode = 1;
    gPriceMpl = 1.5f;
    gTestHost = "test.host";
    gMiseNo = 3;
    DbRow("RNMCHG").set("ODR", 0).set("VV", "幕の内").set("NAME2", "幕").set("LOGO", "a.jpg").insert();

    frmSetupNet w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ネットワーク設定"));
    EXPECT_EQ(w.txtHost->text(), QStringLiteral("ftp.honbu"));
    EXPECT_EQ(w.txtPass->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(w.chkPassive->isChecked()) << "any value but 0 is on";
    // The multiplier box and the test-host frame start hidden, yet their values must still survive
    // OK, as checked below.
    EXPECT_FALSE(w.txtMpl->isVisibleTo(&w));
    EXPECT_FALSE(w.fraTest->isVisibleTo(&w));
    EXPECT_TRUE(w.fraRename->isVisibleTo(&w));
    // Label and box are read together, so the expected text is the label followed by the number 3.
    EXPECT_EQ(w.lblMiseNo->text() + w.txtMiseNo->text(), QStringLiteral("No.: 3"));
    // The grid offers ten rows headed 1 to 10 although only one row is stored.
    EXPECT_EQ(w.VSFlexGrid1->verticalHeaderItem(9)->text(), QStringLiteral("10"));
    EXPECT_EQ(w.VSFlexGrid1->item(0, frmSetupNet::ColName2)->text(), QStringLiteral("幕"));

    w.txtHost->setText(" ftp.new ");
    setCell(w.VSFlexGrid1, 2, frmSetupNet::ColName, QStringLiteral("のり'弁"));
    w.txtMiseNo->setText("12");
    w.OKButton->click();
    EXPECT_EQ(gNetHost, QStringLiteral(" ftp.new ")) << "as typed";
    // A checked passive box is stored as -1, not the 1 set above.
    EXPECT_EQ(gPassiveMode, -1);
    EXPECT_FLOAT_EQ(gPriceMpl, 1.5f);
    EXPECT_EQ(gTestHost, QStringLiteral("test.host"));
    EXPECT_EQ(gMiseNo, 12);
    // Clearing the global before LoadMiseNo shows that 12 came from the stored file, not from
    // memory.
    gMiseNo = 0;
    EXPECT_EQ(basMain::LoadMiseNo(), 12);
    // OK rewrites the table with all ten grid rows: row 0 as loaded, row 2 with its typed name and
    // the apostrophe intact, and untouched rows with empty columns.
    const QStringList r = rnmchg();
    ASSERT_EQ(r.size(), 10);
    EXPECT_EQ(r[0], QStringLiteral("0|幕の内|幕|a.jpg"));
    EXPECT_EQ(r[2], QStringLiteral("2|のり'弁||"));
    EXPECT_EQ(r[9], QStringLiteral("9|||"));
}

// Each of the six host, ID and password boxes, for the real and the test connection, must stop
// real typing at basMain::kIniTextMax characters.
TEST(frmSetupNet, TextSettingsStopAtTheLengthTheFileHolds) {
    ProgDir p;
    frmSetupNet w;
    // The window is shown so each box can take focus and receive the key clicks.
    w.show();
    for (const char* name : {"txtHost", "txtID", "txtPass", "txtTHost", "txtTID", "txtTPass"}) {
        // Boxes are looked up by object name, so renaming one of these widgets fails the ASSERT.
        auto* box = w.findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        box->clear();
        box->setFocus();
        QTest::keyClicks(box, QString(300, QLatin1Char('h')));
        EXPECT_EQ(box->text().size(), basMain::kIniTextMax) << name;
    }
}

// Cancel drops every edit. An OK refused by validation also leaves the globals and RNMCHG
// untouched.
TEST(frmSetupNet, CancelAndRefusedSavesChangeNothing) {
    ProgDir p;
    gNetHost = "keep";
    gPassiveMode = 0;
    {
        frmSetupNet w;
        w.txtHost->setText("lost");
        w.chkPassive->setChecked(true);
        setCell(w.VSFlexGrid1, 0, frmSetupNet::ColName, "lost");
        w.CancelButton->click();
    }
    EXPECT_EQ(gNetHost, QStringLiteral("keep"));
    EXPECT_EQ(gPassiveMode, 0);
    EXPECT_TRUE(rnmchg().isEmpty());
    {
        frmSetupNet w;
        w.txtHost->setText("lost");
        setCell(w.VSFlexGrid1, 0, frmSetupNet::ColName2, QString(17, 'x')); // short names hold 16
        // Scripted message boxes are recorded instead of waiting for a user.
        MsgBox::startScript();
        w.OKButton->click();
        // Exactly one refusal box is shown. The block's end then destroys the still-open window
        // without a second OK.
        EXPECT_EQ(MsgBox::shownBoxes().size(), 1);
    }
    EXPECT_EQ(gNetHost, QStringLiteral("keep"));
    EXPECT_TRUE(rnmchg().isEmpty());
}

// Pressing OK with nothing edited must give back every value exactly, for several multipliers that
// do not survive a short decimal text.
TEST(frmSetupNet, UntouchedOkKeepsEveryValueExactly) {
    ProgDir p;
    gNetHost = "ftp.honbu";
    gTestHost = "test.host";
    gTestID = "tid";
    // Ten rows, with a missing name in row 3 and logos only in odd rows, so empty columns must
    // come back through the grid unchanged.
    for (int i = 0; i < 10; ++i)
        DbRow("RNMCHG")
            .set("ODR", i)
            .set("VV", i == 3 ? QString() : QStringLiteral("種別%1").arg(i))
            .set("NAME2", QStringLiteral("略%1").arg(i))
            .set("LOGO", i % 2 ? QStringLiteral("logo/l%1.jpg").arg(i) : QString())
            .insert();
    const QStringList before = rnmchg();
    // Values a six-digit text would change (1.23457, 12345700).
    for (float mpl : {1.234567f, 12345678.0f, 0.1f, 1.0000001f}) {
        gPriceMpl = mpl;
        frmSetupNet w;
        w.OKButton->click();
        // The comparison is exact, not EXPECT_FLOAT_EQ: an untouched multiplier box must not round
        // the value through its text.
        EXPECT_EQ(gPriceMpl, mpl);
        EXPECT_EQ(rnmchg(), before);
        EXPECT_EQ(gTestHost, QStringLiteral("test.host"));
        EXPECT_EQ(gTestID, QStringLiteral("tid"));
        // And through the settings file.
        ASSERT_TRUE(basMain::WriteIni());
        // Zeroing the global first shows that ReadIni really restored the value.
        gPriceMpl = 0;
        basMain::ReadIni();
        EXPECT_EQ(gPriceMpl, mpl);
    }
    // An edited multiplier is taken.
    frmSetupNet w;
    // Setting the text counts as a change, so the box's value replaces the global on OK.
    w.txtMpl->setText(QStringLiteral("2.5"));
    w.OKButton->click();
    EXPECT_EQ(gPriceMpl, 2.5f);
}

// A logo choice needs a current row. A path inside the program folder is stored relative to it,
// any other path is stored absolute, and a path longer than LOGO's 64 characters is refused.
TEST(frmSetupNet, LogoIsChosenStoredRelativeInsideTheProgramFolderAndRefusedWhenTooLong) {
    ProgDir p;
    FileDialog::clearScript();
    MsgBox::startScript();
    frmSetupNet w;
    // With no current cell, the logo button returns before any dialog is opened.
    w.VSFlexGrid1->setCurrentCell(-1, -1);
    FileDialog::setNextFileName(p.file("never.jpg"));
    w.cmdLogo->click(); // no current row: no dialog
    EXPECT_TRUE(FileDialog::asked().isEmpty());
    FileDialog::clearScript();

    w.VSFlexGrid1->setCurrentCell(1, frmSetupNet::ColName);
    QDir(p.path()).mkpath("logo");
    // A file under the program folder's logo directory is expected back as "logo/a.jpg".
    FileDialog::setNextFileName(p.file("logo/a.jpg"));
    w.cmdLogo->click();
    ASSERT_EQ(FileDialog::asked().size(), 1);
    EXPECT_EQ(FileDialog::asked()[0].title, QStringLiteral("ロゴファイル選択"));
    EXPECT_EQ(w.VSFlexGrid1->item(1, frmSetupNet::ColLogo)->text(), QStringLiteral("logo/a.jpg"))
        << "inside the program folder: relative to it";

    // The dialog starts at the stored logo; a cancel keeps it.
    FileDialog::setNextFileName(QString());
    // An empty next name acts as a cancelled dialog. The preset checked below is the stored
    // relative logo turned back into a full path.
    w.cmdLogo->click();
    EXPECT_EQ(FileDialog::asked()[1].preset, p.file("logo/a.jpg"));
    EXPECT_EQ(w.VSFlexGrid1->item(1, frmSetupNet::ColLogo)->text(), QStringLiteral("logo/a.jpg"));

    // Outside the program folder: the absolute path, refused when it exceeds the 64 characters of LOGO.
    QTemporaryDir other;
    const QString shortOne = QDir(other.path()).filePath("b.jpg");
    // Guards against a temporary folder whose path alone would make this name too long to be
    // taken.
    ASSERT_LE(shortOne.size(), 64);
    FileDialog::setNextFileName(shortOne);
    w.cmdLogo->click();
    EXPECT_EQ(w.VSFlexGrid1->item(1, frmSetupNet::ColLogo)->text(), shortOne);
    // The folder path, a separator, 70 minus the folder's length in x's, and ".jpg" give 75
    // characters, over the 64 allowed.
    const QString longOne = QDir(other.path()).filePath(QString(70 - other.path().size(), 'x') + ".jpg");
    ASSERT_GT(longOne.size(), 64);
    FileDialog::setNextFileName(longOne);
    w.cmdLogo->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("入力エラー"));
    EXPECT_TRUE(MsgBox::shownBoxes()[0].text.contains(QStringLiteral("64")));
    EXPECT_EQ(w.VSFlexGrid1->item(1, frmSetupNet::ColLogo)->text(), shortOne) << "the previous logo stays";

    // OK writes the absolute path into LOGO of row 1, whose VV and NAME2 stay empty.
    w.OKButton->click();
    EXPECT_EQ(rnmchg()[1], QStringLiteral("1|||") + shortOne);
    FileDialog::clearScript();
}

namespace {
// Types into a box with real keys, one key per character (a full-width one
// as the keyboard layer sends it), over what the box held.
void typeOver(QLineEdit* box, const QString& text) {
    // Focus, select-all and Delete clear the box through the keyboard, so the box sees the change
    // as typing.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    // Key_unknown carrying the character as text delivers any character, including full-width ones
    // that have no Qt key code.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}
} // namespace

// The store number is read whole when the box is left (Return, Tab) and on
// OK: full-width digits and grouping commas are taken ("1,234" was stored as
// 0), anything else is refused with the reason or the range while the window
// stays open, the focus in the box and store.ini as it was.
TEST(frmSetupNet, StoreNumberIsReadWholeOrRefused) {
    ProgDir p;
    const QString range = QStringLiteral("範囲を超えています。(0 ～ 99999)");
    const QString notNumber = QStringLiteral("数値を入力してください。");
    // How typing ends: Return or Tab leaves the box and runs its check, while Ok goes straight to
    // the OK button.
    enum class End { Return, Tab, Ok };
    struct {
        const char* typed;
        End end;
        const QString& refusal; // empty: taken
        const char* shown;      // the box after Return or Tab
        int stored;             // the store number after OK
    } cases[] = {
        {"12", End::Ok, QString(), "12", 12},
        {"1,234", End::Ok, QString(), "1234", 1234},
        {"１２", End::Return, QString(), "12", 12},
        {"１，２３４", End::Tab, QString(), "1234", 1234},
        {"12.5", End::Tab, QString(), "12", 12},
        {"99999", End::Return, QString(), "99999", 99999},
        {"", End::Ok, QString(), "", 0}, // an empty box gives 0, as it did
        {"12a", End::Ok, notNumber, "12a", 3},
        {"1 2", End::Return, notNumber, "1 2", 3},
        {"1,2", End::Tab, notNumber, "1,2", 3},
        {"100000", End::Return, range, "100000", 3},
        {"-1", End::Ok, range, "-1", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from store number 3 saved to store.ini and an empty RNMCHG, so a
        // refused case must end with 3 in both places.
        gMiseNo = 3;
        ASSERT_TRUE(basMain::SaveMiseNo());
        Db::exec("DELETE FROM RNMCHG");
        MsgBox::startScript();
        frmSetupNet w;
        w.show();
        // The window is made active so that Tab moves the focus and the focus check after a
        // refusal is meaningful.
        QApplication::setActiveWindow(&w);
        typeOver(w.txtMiseNo, QString::fromUtf8(c.typed));
        if (c.end == End::Return) {
            QTest::keyClick(w.txtMiseNo, Qt::Key_Return);
        } else if (c.end == End::Tab) {
            QTest::keyClick(w.txtMiseNo, Qt::Key_Tab);
            QCoreApplication::processEvents(); // the check runs once the focus has moved
        }
        // After Return or Tab the box shows the number as read, e.g. "１，２３４" becomes "1234" and
        // "12.5" becomes "12". A refused text stays as typed, with one box shown.
        if (c.end != End::Ok) {
            EXPECT_EQ(w.txtMiseNo->text(), QString::fromUtf8(c.shown));
            EXPECT_EQ(MsgBox::shownBoxes().size(), c.refusal.isEmpty() ? 0 : 1);
            MsgBox::clearShown();
        }
        // OK reads the box again. A taken text accepts the dialog; a refused one shows one box
        // with the settings-error title and puts the focus back in the box.
        QTest::mouseClick(w.OKButton, Qt::LeftButton);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
            EXPECT_EQ(w.result(), QDialog::Accepted);
        } else {
            ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
            EXPECT_EQ(MsgBox::shownBoxes()[0].text, c.refusal);
            EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("設定エラー"));
            EXPECT_TRUE(w.isVisible()) << "the window stays open";
            EXPECT_EQ(QApplication::focusWidget(), w.txtMiseNo);
            EXPECT_EQ(w.txtMiseNo->text(), QString::fromUtf8(c.typed)) << "kept for correction";
            EXPECT_TRUE(rnmchg().isEmpty()) << "nothing stored";
        }
        EXPECT_EQ(gMiseNo, c.stored);
        // The global is set to -1 so that LoadMiseNo must read the file.
        gMiseNo = -1;
        EXPECT_EQ(basMain::LoadMiseNo(), c.stored) << "store.ini";
        MsgBox::stopScript();
    }

    // A number beyond the box's range, set in store.ini, stays on OK.
    gMiseNo = 123456;
    MsgBox::startScript();
    frmSetupNet w;
    w.show();
    // OK accepts without a refusal although 123456 is above the box's 99999.
    QTest::mouseClick(w.OKButton, Qt::LeftButton);
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(gMiseNo, 123456);
    MsgBox::stopScript();
}

// The price multiplier (its box is hidden) is read whole once its text was
// changed, within 0 to 100 times; a refused text keeps the window open and
// the settings as they were ("2x" was taken as 2).
TEST(frmSetupNet, TypedMultiplierIsReadWholeOrRefused) {
    ProgDir p;
    const QString range = QStringLiteral("範囲を超えています。(0 ～ 100)");
    const QString notNumber = QStringLiteral("数値を入力してください。");
    struct {
        const char* typed;
        const QString& refusal; // empty: taken
        float stored;           // the multiplier in the settings file after OK
    } cases[] = {
        {"1.1", QString(), 1.1f}, {"１．２５", QString(), 1.25f}, {"100", QString(), 100.0f},
        {"0", QString(), 0.0f},   {"", QString(), 0.0f}, // an empty box gives 0, as it did
        {"2x", notNumber, 1.5f},  {"1.5倍", notNumber, 1.5f},     {"1 5", notNumber, 1.5f},
        {"100.5", range, 1.5f},   {"-0.5", range, 1.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case stores multiplier 1.5 and host "keep" first, so a refused case must leave both
        // in memory and in the file.
        gPriceMpl = 1.5f;
        gNetHost = "keep";
        ASSERT_TRUE(basMain::WriteIni());
        MsgBox::startScript();
        frmSetupNet w;
        w.show();
        // The host is changed too, so a refused multiplier is seen to block every setting, not
        // just its own.
        w.txtHost->setText("new");
        // The hidden box still receives key events, and typing marks it changed.
        typeOver(w.txtMpl, QString::fromUtf8(c.typed));
        QTest::mouseClick(w.OKButton, Qt::LeftButton);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
            EXPECT_EQ(w.result(), QDialog::Accepted);
            EXPECT_EQ(gNetHost, QStringLiteral("new"));
        } else {
            ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
            EXPECT_EQ(MsgBox::shownBoxes()[0].text, c.refusal);
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(gNetHost, QStringLiteral("keep")) << "nothing taken";
        }
        // A write and read of the file shows the multiplier that persists: the typed value, or 1.5
        // after a refusal.
        ASSERT_TRUE(basMain::WriteIni());
        gPriceMpl = -1;
        basMain::ReadIni();
        EXPECT_EQ(gPriceMpl, c.stored);
        MsgBox::stopScript();
    }
}
