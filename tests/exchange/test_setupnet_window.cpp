#include "data/MiseNo.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Schema.h"
#include "exchange/frmSetupNet.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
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

TEST(frmSetupNet, LogoChoiceAndCancel) {
    ProgDir p;
    frmSetupNet w;
    w.VSFlexGrid1->setCurrentCell(-1, -1);
    w.cmdLogo->click(); // no current row: nothing
    w.VSFlexGrid1->setCurrentCell(1, frmSetupNet::ColName);
    const QString logo = p.file("logo.jpg");
    QFile(logo).open(QIODevice::WriteOnly);
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("ロゴファイル選択"));
        d->selectFile(logo);
        static_cast<QDialog*>(d)->accept();
    });
    w.cmdLogo->click();
    EXPECT_EQ(w.VSFlexGrid1->item(1, frmSetupNet::ColLogo)->text(), logo);
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    w.cmdLogo->click();
    EXPECT_EQ(w.VSFlexGrid1->item(1, frmSetupNet::ColLogo)->text(), logo);
}
