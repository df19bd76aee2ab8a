/*
 * Tests for the settings window and the picture-recompression window, each driven as a user would
 * through its boxes and buttons. Every test starts in a fresh program directory, and most of them
 * first set the globals the settings window reads when it is built. Message boxes are scripted
 * with MsgBox::startScript, so a test can read what was shown and push answers. A modal editor
 * opened by a button is handled by an onModal callback registered before the click. Stored values
 * are checked in the globals, and again after Globals::resetSettings and basMain::ReadIni, which
 * shows they reached the settings file.
 */
#include "app/frmGzip.h"
#include "app/frmMent.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/IniFile.h"
#include "data/MemoTani.h"
#include "data/Schema.h"
#include "exchange/frmSetupNet.h"
#include "masters/frmKotei.h"
#include "masters/frmSyuBun.h"
#include "masters/frmTouroku.h"
#include "support/Modal.h"
#include "support/TestEnv.h"
#include "ui/common/Fonts.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The globals frmMent shows on construction. The font name is one no machine has, so the combo's
// fallback is taken. gKSelMode 3 matches no option button. Refusal tests compare gKijunWei and
// gZeiRate against these values to prove nothing was stored.
void setStartupSettings() {
    gFontName = QStringLiteral("どこにもないフォント");
    gZeiRate = 0.05;
    gKSelMode = 3;
    gKijunWei = 10000;
    gKijunNin = 200;
    gKamaSize = 200;
    gShijoCode = 12;
    gShikyouHost = QStringLiteral("ftp.market");
}

} // namespace

TEST(frmMent, ShowsTheSettingsAndStoresThemOnCloseIntoTheFile) {
    ProgDir p;
    setStartupSettings();
    basSub::SaveSetting("SYS", "SQLBKP", p.file("bk.mdb"));
    frmMent w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("各種設定"));
    EXPECT_EQ(w.txtZei->text(), QStringLiteral("5%"));
    EXPECT_EQ(w.txtHost->text(), QStringLiteral("ftp.market"));
    EXPECT_EQ(w.txtShijo->text(), QStringLiteral("12"));
    // The selection mode 3 has no option button, so the first one stays checked.
    EXPECT_TRUE(w.optKSel[0]->isChecked()) << "no option 3: 採用 stays";
    EXPECT_EQ(w.txtBackup->text(), p.file("bk.mdb"));
    EXPECT_EQ(w.txtPass->echoMode(), QLineEdit::Password);
    for (QPushButton* b : {w.cmdSiire, w.cmdOpt, w.Command1, w.cmdGzip})
        EXPECT_FALSE(b->isVisibleTo(&w)) << b->objectName().toStdString();
    EXPECT_TRUE(w.cmdKotei->isVisibleTo(&w)) << "固定品目 opens the fixed-dishes editor";
    EXPECT_EQ(w.cmdKotei->text(), QStringLiteral("固定品目"));
    w.show();
    ASSERT_GT(w.comboFont->count(), 0);
    const QStringList screen = Fonts::screenFamilies();
    // The combo lists every screen family except those whose name starts with "@".
    EXPECT_EQ(w.comboFont->count(), screen.size() - screen.filter(QRegularExpression("^@")).size());
    EXPECT_FALSE(w.lblFontLoading->isVisible());
    const QString chosen = w.comboFont->currentText();
    // An unknown screen font falls back to "ＭＳ Ｐゴシック", which is mapped to an IPA font here.
    if (screen.contains(QStringLiteral("ＭＳ Ｐゴシック")))
        EXPECT_EQ(chosen, QStringLiteral("ＭＳ Ｐゴシック"));
    else
        EXPECT_EQ(w.comboFont->currentIndex(), 0) << "neither the font nor the fallback exists here";

    w.txtZei->setText("8");
    // The two halves land on the even neighbour: "12.5" is stored as 12 and "13.5" as 14, as the
    // checks below expect.
    w.txtKW->setText("12.5");
    w.txtKN->setText("13.5");
    // The tax rate is typed as a percentage: "8" becomes 0.08.
    w.txtKama->setText(""); // an empty number is stored as 0
    w.optKSel[1]->setChecked(true);
    // Closing with the button is what stores the values. No message appears, since every box holds
    // a number in range.
    w.cmdClose->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_DOUBLE_EQ(gZeiRate, 0.08);
    EXPECT_EQ(gKijunWei, 12);
    EXPECT_EQ(gKijunNin, 14);
    EXPECT_EQ(gKamaSize, 0);
    EXPECT_EQ(gKSelMode, 1);
    EXPECT_EQ(gFontName, chosen);

    // The file holds what was stored.
    Globals::resetSettings();
    basMain::ReadIni();
    EXPECT_DOUBLE_EQ(gZeiRate, 0.08);
    EXPECT_EQ(gKijunWei, 12);
    EXPECT_EQ(gKSelMode, 1);
    EXPECT_EQ(gFontName, chosen);
}

TEST(frmMent, TextSettingsStopAtTheLengthTheFileHolds) {
    ProgDir p;
    setStartupSettings();
    frmMent w;
    w.show();
    for (QLineEdit* box : {w.txtHost, w.txtID, w.txtPass}) {
        box->clear();
        box->setFocus();
        // 300 characters are typed, and each box stops at the longest text the settings file
        // holds.
        QTest::keyClicks(box, QString(300, QLatin1Char('h')));
        EXPECT_EQ(box->text().size(), basMain::kIniTextMax) << box->objectName().toStdString();
    }
}

TEST(frmMent, NumbersOutOfRangeAreRefusedNotCut) {
    ProgDir p;
    setStartupSettings();
    frmMent w;
    w.show();
    const QString range = QStringLiteral("範囲を超えています。(");
    const QString noNumber = QStringLiteral("数値を入力してください。");
    struct Case {
        QLineEdit* box;
        const char* text;
        QString why; // how the message starts
    } refused[] = {
        {w.txtKW, "3000000000", range},   // stored as 2147483647 before
        {w.txtKN, "-3000000000", range},  //
        {w.txtShijo, "214748365", range}, // its tenths no longer fit 32 bits
        {w.txtZei, "-100", range},        // no price without tax
        {w.txtZei, "-150%", range},       //
        {w.txtKama, "abc", noNumber},     // stored as 0 before
        {w.txtZei, "8%x", noNumber},      // stored as 8% before
        {w.txtKW, "1 2", noNumber},       // two numbers
    };
    // A fresh script for each case means shownBoxes holds only this case's message.
    for (const Case& c : refused) {
        MsgBox::startScript();
        c.box->setText(QString::fromLatin1(c.text));
        w.cmdClose->click();
        const auto& boxes = MsgBox::shownBoxes();
        ASSERT_EQ(boxes.size(), 1) << c.text;
        EXPECT_TRUE(boxes[0].text.startsWith(c.why)) << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].title, QStringLiteral("設定エラー"));
        EXPECT_TRUE(w.isVisible()) << "the window stays open with the value";
        EXPECT_EQ(c.box->text(), QString::fromLatin1(c.text));
        // The startup values are still in place, so a refusal stores none of the other boxes
        // either.
        EXPECT_EQ(gKijunWei, 10000);
        EXPECT_DOUBLE_EQ(gZeiRate, 0.05);
        // The refused box is put back in range so the next click is refused only for the next
        // case's box.
        c.box->setText(QStringLiteral("1")); // in every range
    }
    // Enter in the box refuses the same way.
    MsgBox::startScript();
    w.txtKW->setText(QStringLiteral("99999999999"));
    QTest::keyClick(w.txtKW, Qt::Key_Return);
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(w.txtKW->text(), QStringLiteral("99999999999")) << "not rewritten as 0";

    // The edges are taken.
    MsgBox::startScript();
    // Each value here is the edge of its range and is accepted. "-99" is the lowest tax rate
    // taken, since "-100" was refused above, and it is stored as -0.99.
    w.txtKW->setText(QStringLiteral("10000"));
    w.txtKama->setText(QStringLiteral("9999"));
    w.txtZei->setText(QStringLiteral("-99"));
    w.cmdClose->click();
    EXPECT_TRUE(MsgBox::shownBoxes().isEmpty());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(gKamaSize, 9999);
    EXPECT_DOUBLE_EQ(gZeiRate, -0.99);
}

TEST(frmMent, TheDefaultScreenFontIsListedAndSelected) {
    ProgDir p;
    setStartupSettings();
    gFontName = QStringLiteral("FG丸ｺﾞｼｯｸ体Ca-M");
    if (!Fonts::screenFamilies().contains(gFontName)) GTEST_SKIP() << "IPA fonts are not installed";
    frmMent w;
    w.show();
    EXPECT_EQ(w.comboFont->currentText(), gFontName);
    w.cmdClose->click();
    EXPECT_EQ(gFontName, QStringLiteral("FG丸ｺﾞｼｯｸ体Ca-M"));
}

// gZeiRate 0.055 is shown rounded as "6%", yet closing without touching anything leaves it at
// 0.055. The file is removed first, so its existence afterwards shows that closing wrote it.
TEST(frmMent, ClosingUntouchedRewritesTheFileAndLabelsForgetTheWorkSheetPlace) {
    ProgDir p;
    setStartupSettings();
    gZeiRate = 0.055; // shown as 6%, kept as it was
    QFile::remove(basMain::IniPath());
    basSub::SaveSetting("WINPOS", "SAGYOU", "0,1,2,3,4");
    frmMent w;
    w.show();
    // A double-click on this label clears the saved work-sheet window place.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(w.Label1[1], &dbl);
    EXPECT_TRUE(basSub::GetSetting("WINPOS", "SAGYOU").isEmpty());
    EXPECT_EQ(w.txtZei->text(), QStringLiteral("6%"));
    w.close();
    EXPECT_TRUE(QFile::exists(basMain::IniPath()));
    EXPECT_DOUBLE_EQ(gZeiRate, 0.055);
    EXPECT_EQ(gKijunWei, 10000);
    EXPECT_EQ(gShijoCode, 12);
}

TEST(frmMent, EachEditorOpensFromItsButtonAndSaves) {
    ProgDir p(ProgDir::Db::Fixture);
    setStartupSettings();
    basFile::LoadTani();
    frmMent w;
    w.show();

    // Units: edited and the cache reloaded at once.
    onModal<frmTouroku>([](frmTouroku* t) {
        EXPECT_EQ(t->windowTitle(), QStringLiteral("単位種別"));
        t->cmdAdd->click();
        // cmdAdd appends a row, and the new last row is named 箱. After OK, both the TKIND table
        // and the unit cache gTaniTbl hold it.
        const int last = t->VSFlexGrid1->rowCount() - 1;
        t->VSFlexGrid1->item(last, 0)->setText(QStringLiteral("箱"));
        t->cmdOk->click();
    });
    w.cmdTani->click();
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM TKIND WHERE DTV = ?", {QStringLiteral("箱")}).toInt(), 1);
    ASSERT_FALSE(gTaniTbl.isEmpty());
    EXPECT_EQ(gTaniTbl.last().NAME, QStringLiteral("箱"));

    const std::pair<QPushButton*, QString> tables[] = {
        {w.cmdRecipeBun, "レシピ種別"}, {w.cmdDisBun2, "献立大分類"}, {w.cmdDisBun, "献立種別"},
        {w.cmdZaiBun2, "材料大分類"},   {w.cmdZaiBun, "材料種別"},    {w.cmdSeasn, "季節区分"},
        {w.cmdCuisine, "料理区分"}};
    // Each button opens the same editor with its own caption; cancelling leaves the tables as they
    // were.
    for (auto [b, caption] : tables) {
        onModal<frmTouroku>([caption = caption](frmTouroku* t) {
            EXPECT_EQ(t->windowTitle(), caption);
            t->cmdCancel->click();
        });
        b->click();
    }

    // A summary group.
    const int group = Db::scalar("SELECT ID FROM ZKIND2 ORDER BY ODR LIMIT 1").toInt();
    Db::exec("DELETE FROM SYUMISO");
    onModal<frmSyuBun>([](frmSyuBun* s) {
        EXPECT_EQ(s->windowTitle(), QStringLiteral("味噌汁/割り箸とする大分類設定"));
        s->listSrc->item(0)->setSelected(true);
        s->cmdDown->click();
        s->cmdOk->click();
    });
    w.cmdMiso->click();
    EXPECT_EQ(Db::scalar("SELECT DTV FROM SYUMISO").toInt(), group);

    // Fixed dishes: the editor of the first recipe kind, modal over this window.
    onModal<frmKotei>([&w](frmKotei* k) {
        EXPECT_EQ(k->windowTitle(), QStringLiteral("固定品目設定"));
        EXPECT_EQ(k->parentWidget(), &w);
        k->cmdCancel->click();
    });
    w.cmdKotei->click();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Network settings: in memory, then in the file when the window closes.
    onModal<frmSetupNet>([](frmSetupNet* n) {
        n->txtHost->setText(QStringLiteral("ftp.honbu"));
        n->chkPassive->setChecked(true);
        n->OKButton->click();
    });
    w.cmdNet->click();
    EXPECT_EQ(Db::scalar("SELECT COUNT(*) FROM RNMCHG").toInt(), 10);

    // Backup of the database to the path in the box.
    w.txtBackup->setText(p.file("copy.mdb"));
    MsgBox::startScript();
    w.cmdBackup->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("バックアップ完了"));
    EXPECT_TRUE(QFile::exists(p.file("copy.mdb")));

    w.close();
    Globals::resetSettings();
    basMain::ReadIni();
    EXPECT_EQ(gNetHost, QStringLiteral("ftp.honbu"));
    EXPECT_NE(gPassiveMode, 0);
}

// cmdGzip is hidden, but a programmatic click still runs the repair, and it reports completion in
// a single message box.
TEST(frmMent, HiddenPictureRepairReportsCompletion) {
    ProgDir p;
    frmMent w;
    MsgBox::startScript();
    w.cmdGzip->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].text, QStringLiteral("修正を完了しました。"));
    EXPECT_FALSE(w.Label2->isVisible());
}

TEST(frmGzip, RecompressesDishAndRecipePicturesAndStopsOnRequest) {
    ProgDir p(ProgDir::Db::None);
    QDir().mkpath(gKpicDir);
    QDir().mkpath(gRpicDir);
    // Three dish pictures and one recipe picture, all saved at quality 100, so that recompressing
    // them changes their bytes.
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::red);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(img.save(QDir(gKpicDir).filePath(QStringLiteral("K%1b.jpg").arg(i)), "jpg", 100));
    ASSERT_TRUE(img.save(QDir(gRpicDir).filePath("R1.jpg"), "jpg", 100));
    const auto stamp = [](const QString& f) { return QFileInfo(f).lastModified(); };
    const QString recipe = QDir(gRpicDir).filePath("R1.jpg");

    auto bytesOf = [](const QString& dir) {
        QMap<QString, QByteArray> out;
        for (const QString& n : QDir(dir).entryList(QDir::Files)) {
            QFile f(QDir(dir).filePath(n));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            out.insert(n, f.readAll());
        }
        return out;
    };

    frmGzip w;
    w.show();
    // The pass is asked for first, with the number of pictures it rewrites;
    // the default answer is No, and No changes no file.
    const auto kpicBefore = bytesOf(gKpicDir), rpicBefore = bytesOf(gRpicDir);
    // The first click only asks. Its default answer is No, and with No no file changes and the
    // button still reads 開始.
    MsgBox::startScript();
    w.cmdStart->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    const MsgBox::Shown ask = MsgBox::shownBoxes()[0];
    EXPECT_TRUE(ask.text.startsWith(
        QStringLiteral("4 枚の画像（献立画像 3 枚、レシピ画像 1 枚）を圧縮して保存し直します。")))
        << ask.text.toStdString();
    EXPECT_EQ(ask.title, QStringLiteral("画像圧縮"));
    EXPECT_EQ(ask.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(ask.defaultButton, QMessageBox::No);
    EXPECT_EQ(ask.buttonTexts, (QStringList{QStringLiteral("はい"), QStringLiteral("いいえ")}));
    EXPECT_EQ(bytesOf(gKpicDir), kpicBefore);
    EXPECT_EQ(bytesOf(gRpicDir), rpicBefore);
    EXPECT_EQ(w.cmdStart->text(), QStringLiteral("開始"));

    MsgBox::startScript();
    MsgBox::pushAnswer(QMessageBox::Yes);
    // A stop request during the first picture ends the pass before the recipe pictures.
    QTimer::singleShot(0, [&] { w.cmdStart->click(); });
    const QDateTime before = stamp(recipe);
    w.cmdStart->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
    EXPECT_EQ(MsgBox::shownBoxes()[1].text, QStringLiteral("変換を中断しました"));
    EXPECT_EQ(stamp(recipe), before);
    EXPECT_EQ(w.cmdStart->text(), QStringLiteral("開始"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("画像圧縮"));

    MsgBox::startScript();
    MsgBox::pushAnswer(QMessageBox::Yes);
    // A full pass rewrites the recipe picture, which is still a JPEG.
    w.cmdStart->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
    EXPECT_EQ(MsgBox::shownBoxes()[1].text, QStringLiteral("変換完了"));
    EXPECT_NE(bytesOf(gRpicDir), rpicBefore) << "saved again at quality 50";
    QImageReader r(recipe);
    EXPECT_EQ(r.format(), "jpeg");

    // A picture that cannot be read ends the pass and stays as it was.
    QFile bad(QDir(gKpicDir).filePath("K9b.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("broken");
    bad.close();
    MsgBox::startScript();
    MsgBox::pushAnswer(QMessageBox::Yes);
    w.cmdStart->click();
    QStringList texts;
    for (const auto& s : MsgBox::shownBoxes())
        texts << s.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("読み込みに失敗しました。")));
    EXPECT_EQ(texts.last(), QStringLiteral("変換を中断しました"));
}

TEST(frmMent, OffersTheDatabaseServerDialogAndThePictureRecompression) {
    ProgDir p;
    setStartupSettings();
    MsgBox::startScript();
    frmMent w;
    w.show();
    ASSERT_TRUE(w.cmdSqlSvr->isVisible());
    // The server dialog is found by its object name. The host typed there is written to the
    // settings file at once, which is read back while the settings window is still open.
    onModal<QDialog>([](QDialog* d) {
        ASSERT_EQ(d->objectName(), QStringLiteral("frmSqlSvrSetup"));
        d->findChild<QLineEdit*>(QStringLiteral("txtSvrName"))->setText(QStringLiteral("dbhost"));
        d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    w.cmdSqlSvr->click();
    EXPECT_EQ(gSqlServer, QStringLiteral("dbhost"));
    Globals::resetSettings();
    basMain::ReadIni();
    EXPECT_EQ(gSqlServer, QStringLiteral("dbhost")) << "written to the settings file at once";

    QString title;
    // The recompression window opens modal from this button and is closed through its own close
    // button.
    onModal<QDialog>([&](QDialog* d) {
        title = d->windowTitle();
        d->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    });
    w.cmdGzipWin->click();
    EXPECT_EQ(title, QStringLiteral("画像圧縮"));
}
