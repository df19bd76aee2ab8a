// The start window and the splash, offscreen.
#include "app/frmMent.h"
#include "app/frmSplash.h"
#include "app/frmSqlSvrSetup.h"
#include "app/frmStart.h"
#include "data/Globals.h"
#include "data/IniFile.h"
#include "data/MiseNo.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Registry.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <QTest>
#include <gtest/gtest.h>

TEST(frmStart, LoadsWithItsButtonsAndTransferName) {
    ProgDir pd(ProgDir::Db::Empty);
    gMiseNo = 5;
    // Saved as 5, then zeroed, so the check on gMiseNo below proves the window reads the stored
    // number back rather than keeping the global; the transfer file name and path are then built
    // from that 5.
    ASSERT_TRUE(basMain::SaveMiseNo());
    gMiseNo = 0;
    // Cleared, so any placement read after closing was written by this run.
    basSub::DeleteSetting(QStringLiteral("WINPOS"), QStringLiteral("STARTP"));

    frmStart w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ルパノ亭献立システム"));
    EXPECT_EQ(w.size(), QSize(523, 392));
    EXPECT_EQ(gMiseNo, 5);
    EXPECT_EQ(gTransFile, QStringLiteral("SZDB5.MDB"));
    EXPECT_EQ(gTransPath, QDir(gSubDBDir).filePath(QStringLiteral("SZDB5.MDB")));
    EXPECT_FALSE(w.findChild<frmSplash*>()); // gone once the window has loaded

    struct B {
        const char* name;
        const char* text;
        bool enabled;
    } buttons[] = {{"cmdMent", "各種設定", true},
                   {"cmdToday", "今日の献立", true},
                   {"cmdWeek", "2週間分の献立", true},
                   {"cmdEnd", "閉じる", true}};
    // Starting at -1 lets the first button pass at any y; each later button must sit lower, so the
    // table lists the buttons top to bottom.
    int lastTop = -1;
    for (const B& b : buttons) {
        auto* p = w.findChild<QPushButton*>(QString::fromLatin1(b.name));
        ASSERT_TRUE(p) << b.name;
        EXPECT_EQ(p->text(), QString::fromUtf8(b.text));
        EXPECT_EQ(p->isEnabled(), b.enabled) << b.name;
        EXPECT_FALSE(p->icon().isNull());
        EXPECT_GT(p->x(), w.width() / 2); // stacked at the right
        EXPECT_GT(p->y(), lastTop);
        lastTop = p->y();
    }
    auto* art = w.findChild<QLabel*>(QStringLiteral("Image1"));
    ASSERT_TRUE(art);
    EXPECT_EQ(art->size(), QSize(338, 257));
    auto* seal = w.findChild<QLabel*>(QStringLiteral("ImageHanko"));
    ASSERT_TRUE(seal);
    // The seal's top-left corner falls inside the art's rectangle, so the seal is laid over the
    // picture.
    EXPECT_TRUE(art->geometry().contains(seal->geometry().topLeft()));

    w.show();
    w.move(40, 30);
    QCoreApplication::processEvents();
    // A zero-delay timer fires only once exec() has started its event loop, so the click on 閉じる
    // ends that loop and exec() returns.
    QTimer::singleShot(0, &w, [&] { w.findChild<QPushButton*>(QStringLiteral("cmdEnd"))->click(); });
    w.exec();
    EXPECT_FALSE(w.isVisible());
    // The closing window writes its placement as five comma-separated fields; only the count and
    // the first field, 0 here, are checked.
    const QStringList pos = basSub::GetSetting(QStringLiteral("WINPOS"), QStringLiteral("STARTP")).split(',');
    ASSERT_EQ(pos.size(), 5);
    EXPECT_EQ(pos[0], QStringLiteral("0"));
}

TEST(frmStart, SettingsButtonOpensTheSettingsWindowAndAppliesTheNewFont) {
    ProgDir pd(ProgDir::Db::Empty);
    // With no ini file, this loads the defaults, so the font change below starts from them.
    basMain::ReadIni(); // the settings the program starts with (no file: the defaults)
    MsgBox::startScript();
    frmStart w;
    bool opened = false;
    // The settings window lets the event loop run while it lists the fonts,
    // so wait until it is on screen before answering it.
    std::function<void()> answer = [&] {
        // Polls the top-level windows for a visible frmMent that is also the active modal widget;
        // until one is found, it tries again every 20 ms.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<frmMent*>(t);
                m && m->isVisible() && QApplication::activeModalWidget() == m) {
                opened = true;
                m->comboFont->setCurrentText(QStringLiteral("IPAGothic"));
                m->close();
                return;
            }
        // The lambda captures answer by reference, so it can schedule itself again.
        QTimer::singleShot(20, &w, answer);
    };
    QTimer::singleShot(0, &w, answer);
    // click() returns only after the settings window has closed, which is why opened can be
    // checked on the next line.
    w.findChild<QPushButton*>(QStringLiteral("cmdMent"))->click();
    EXPECT_TRUE(opened);
    // Only closing the window is needed here for the new font to reach the global and the start
    // window's buttons.
    EXPECT_EQ(gFontName, QStringLiteral("IPAGothic"));
    EXPECT_EQ(w.findChild<QPushButton*>(QStringLiteral("cmdEnd"))->font().family(),
              QStringLiteral("IPAGothic"));
}

// The window's close box is used instead of 閉じる, and it must still write the placement.
TEST(frmStart, CloseBoxAlsoSavesThePlacement) {
    ProgDir pd(ProgDir::Db::Empty);
    basSub::DeleteSetting(QStringLiteral("WINPOS"), QStringLiteral("STARTP"));
    frmStart w;
    QTimer::singleShot(0, &w, [&] { w.close(); });
    w.exec();
    EXPECT_FALSE(basSub::GetSetting(QStringLiteral("WINPOS"), QStringLiteral("STARTP")).isEmpty());
}

TEST(frmSplash, ShowsTheVersionAndTheNotice) {
    frmSplash s;
    EXPECT_EQ(s.size(), QSize(492, 375));
    EXPECT_TRUE(s.windowTitle().isEmpty());
    auto* v = s.findChild<QLabel*>(QStringLiteral("lblVersion"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->text(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ 2.1.18"));
    bool notice = false;
    // Every label is scanned because the notice is found by its text, not its object name.
    for (auto* l : s.findChildren<QLabel*>())
        notice |= l->text() == QStringLiteral("起動中です。お待ちください。");
    EXPECT_TRUE(notice);
}

TEST(frmSqlSvrSetup, BoxesStopAtTheLengthTheFileHolds) {
    ProgDir pd(ProgDir::Db::None);
    frmSqlSvrSetup d;
    d.show();
    for (const char* name : {"txtSvrName", "txtDBname", "txtUserName", "txtPassWord"}) {
        auto* box = d.findChild<QLineEdit*>(QString::fromLatin1(name));
        box->clear();
        box->setFocus();
        // keyClicks types one character at a time, so the box's own limit stops it. The test
        // expects exactly kIniTextMax, so that limit is no more than 300.
        QTest::keyClicks(box, QString(300, QLatin1Char('s')));
        EXPECT_EQ(box->text().size(), basMain::kIniTextMax) << name;
    }
}

TEST(frmSqlSvrSetup, OkStoresAndWritesCancelChangesNothing) {
    ProgDir pd(ProgDir::Db::None);
    gFontName = QStringLiteral("FG丸ｺﾞｼｯｸ体Ca-M");
    gZeiRate = 0.05;
    // With no ini file, the server setting starts empty; the two globals set above stay untouched
    // by the dialog.
    basMain::ReadIni();
    {
        frmSqlSvrSetup d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("データベースサーバーの設定"));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("txtDBname"))->text(), QStringLiteral("VEXODB"));
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("txtPassWord"))->echoMode(), QLineEdit::Password);
        d.findChild<QLineEdit*>(QStringLiteral("txtSvrName"))->setText(QStringLiteral("SVR"));
        QTimer::singleShot(0, &d, [&] { d.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); });
        d.exec();
        EXPECT_TRUE(gSqlServer.isEmpty());
        // Cancel leaves both the global and the file system untouched.
        EXPECT_FALSE(QFileInfo::exists(basMain::IniPath()));
    }
    frmSqlSvrSetup d;
    d.findChild<QLineEdit*>(QStringLiteral("txtSvrName"))->setText(QStringLiteral("SVR"));
    d.findChild<QLineEdit*>(QStringLiteral("txtUserName"))->setText(QStringLiteral("sa"));
    d.findChild<QLineEdit*>(QStringLiteral("txtPassWord"))->setText(QStringLiteral("secret"));
    QTimer::singleShot(0, &d, [&] { d.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click(); });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_EQ(gSqlServer, QStringLiteral("SVR"));
    EXPECT_EQ(gSqlPass, QStringLiteral("secret"));
    EXPECT_TRUE(QFileInfo::exists(basMain::IniPath()));
    // Cleared before reading again, so the value checked next can only come from the file that OK
    // wrote.
    gSqlServer.clear();
    basMain::ReadIni();
    EXPECT_EQ(gSqlServer, QStringLiteral("SVR"));
    EXPECT_EQ(gSqlUser, QStringLiteral("sa"));
    EXPECT_EQ(gSqlPass, QStringLiteral("secret"));
}
