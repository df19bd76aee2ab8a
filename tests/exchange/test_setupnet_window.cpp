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
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {
QStringList rnmchg() {
    QStringList out;
    QSqlQuery q = Db::exec("SELECT ODR, VV, NAME2, LOGO FROM RNMCHG ORDER BY ODR");
    while (q.next())
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString());
    return out;
}
void setCell(QTableWidget* g, int r, int c, const QString& t) {
    if (!g->item(r, c)) g->setItem(r, c, new QTableWidgetItem);
    g->item(r, c)->setText(t);
}
} // namespace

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
    EXPECT_FALSE(w.txtMpl->isVisibleTo(&w));
    EXPECT_FALSE(w.fraTest->isVisibleTo(&w));
    EXPECT_TRUE(w.fraRename->isVisibleTo(&w));
    EXPECT_EQ(w.lblMiseNo->text() + w.txtMiseNo->text(), QStringLiteral("No.: 3"));
    EXPECT_EQ(w.VSFlexGrid1->verticalHeaderItem(9)->text(), QStringLiteral("10"));
    EXPECT_EQ(w.VSFlexGrid1->item(0, frmSetupNet::ColName2)->text(), QStringLiteral("幕"));

    w.txtHost->setText(" ftp.new ");
    setCell(w.VSFlexGrid1, 2, frmSetupNet::ColName, QStringLiteral("のり'弁"));
    w.txtMiseNo->setText("12");
    w.OKButton->click();
    EXPECT_EQ(gNetHost, QStringLiteral(" ftp.new ")) << "as typed";
    EXPECT_EQ(gPassiveMode, -1);
    EXPECT_FLOAT_EQ(gPriceMpl, 1.5f);
    EXPECT_EQ(gTestHost, QStringLiteral("test.host"));
    EXPECT_EQ(gMiseNo, 12);
    gMiseNo = 0;
    EXPECT_EQ(basMain::LoadMiseNo(), 12);
    const QStringList r = rnmchg();
    ASSERT_EQ(r.size(), 10);
    EXPECT_EQ(r[0], QStringLiteral("0|幕の内|幕|a.jpg"));
    EXPECT_EQ(r[2], QStringLiteral("2|のり'弁||"));
    EXPECT_EQ(r[9], QStringLiteral("9|||"));
}

TEST(frmSetupNet, TextSettingsStopAtTheLengthTheFileHolds) {
    ProgDir p;
    frmSetupNet w;
    w.show();
    for (const char* name : {"txtHost", "txtID", "txtPass", "txtTHost", "txtTID", "txtTPass"}) {
        auto* box = w.findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        box->clear();
        box->setFocus();
        QTest::keyClicks(box, QString(300, QLatin1Char('h')));
        EXPECT_EQ(box->text().size(), basMain::kIniTextMax) << name;
    }
}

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
        MsgBox::startScript();
        w.OKButton->click();
        EXPECT_EQ(MsgBox::shownBoxes().size(), 1);
    }
    EXPECT_EQ(gNetHost, QStringLiteral("keep"));
    EXPECT_TRUE(rnmchg().isEmpty());
}

TEST(frmSetupNet, UntouchedOkKeepsEveryValueExactly) {
    ProgDir p;
    gNetHost = "ftp.honbu";
    gTestHost = "test.host";
    gTestID = "tid";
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
        EXPECT_EQ(gPriceMpl, mpl);
        EXPECT_EQ(rnmchg(), before);
        EXPECT_EQ(gTestHost, QStringLiteral("test.host"));
        EXPECT_EQ(gTestID, QStringLiteral("tid"));
        // And through the settings file.
        ASSERT_TRUE(basMain::WriteIni());
        gPriceMpl = 0;
        basMain::ReadIni();
        EXPECT_EQ(gPriceMpl, mpl);
    }
    // An edited multiplier is taken.
    frmSetupNet w;
    w.txtMpl->setText(QStringLiteral("2.5"));
    w.OKButton->click();
    EXPECT_EQ(gPriceMpl, 2.5f);
}

TEST(frmSetupNet, LogoIsChosenStoredRelativeInsideTheProgramFolderAndRefusedWhenTooLong) {
    ProgDir p;
    FileDialog::clearScript();
    MsgBox::startScript();
    frmSetupNet w;
    w.VSFlexGrid1->setCurrentCell(-1, -1);
    FileDialog::setNextFileName(p.file("never.jpg"));
    w.cmdLogo->click(); // no current row: no dialog
    EXPECT_TRUE(FileDialog::asked().isEmpty());
    FileDialog::clearScript();

    w.VSFlexGrid1->setCurrentCell(1, frmSetupNet::ColName);
    QDir(p.path()).mkpath("logo");
    FileDialog::setNextFileName(p.file("logo/a.jpg"));
    w.cmdLogo->click();
    ASSERT_EQ(FileDialog::asked().size(), 1);
    EXPECT_EQ(FileDialog::asked()[0].title, QStringLiteral("ロゴファイル選択"));
    EXPECT_EQ(w.VSFlexGrid1->item(1, frmSetupNet::ColLogo)->text(), QStringLiteral("logo/a.jpg"))
        << "inside the program folder: relative to it";

    // The dialog starts at the stored logo; a cancel keeps it.
    FileDialog::setNextFileName(QString());
    w.cmdLogo->click();
    EXPECT_EQ(FileDialog::asked()[1].preset, p.file("logo/a.jpg"));
    EXPECT_EQ(w.VSFlexGrid1->item(1, frmSetupNet::ColLogo)->text(), QStringLiteral("logo/a.jpg"));

    // Outside the program folder: the absolute path, refused when it exceeds the 64 characters of LOGO.
    QTemporaryDir other;
    const QString shortOne = QDir(other.path()).filePath("b.jpg");
    ASSERT_LE(shortOne.size(), 64);
    FileDialog::setNextFileName(shortOne);
    w.cmdLogo->click();
    EXPECT_EQ(w.VSFlexGrid1->item(1, frmSetupNet::ColLogo)->text(), shortOne);
    const QString longOne = QDir(other.path()).filePath(QString(70 - other.path().size(), 'x') + ".jpg");
    ASSERT_GT(longOne.size(), 64);
    FileDialog::setNextFileName(longOne);
    w.cmdLogo->click();
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_EQ(MsgBox::shownBoxes()[0].title, QStringLiteral("入力エラー"));
    EXPECT_TRUE(MsgBox::shownBoxes()[0].text.contains(QStringLiteral("64")));
    EXPECT_EQ(w.VSFlexGrid1->item(1, frmSetupNet::ColLogo)->text(), shortOne) << "the previous logo stays";

    w.OKButton->click();
    EXPECT_EQ(rnmchg()[1], QStringLiteral("1|||") + shortOne);
    FileDialog::clearScript();
}
