// The settings file is written in CP932: a character it cannot hold is not
// taken into the boxes of its texts as it is typed or committed, a message
// names the box, and what was typed around it reaches the file as typed.
#include "app/frmMent.h"
#include "app/frmSqlSvrSetup.h"
#include "data/Codec.h"
#include "data/Globals.h"
#include "data/IniFile.h"
#include "exchange/frmSetupNet.h"
#include "support/Files.h"
#include "support/Modal.h"
#include "support/TestEnv.h"
#include "support/Typing.h"
#include "ui/common/MsgBox.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Line n (0 = the notice) of the settings file.
QString iniLine(int n) {
    return Codec::fromCp932(readFile(basMain::IniPath()).split('\n').value(n)).chopped(1);
}

} // namespace

TEST(SettingsText, CharactersTheFileCannotHoldAreRefusedAsTheyAreTyped) {
    ProgDir p;
    basMain::ReadIni(); // no file: every default
    MsgBox::startScript();
    using Type = std::function<void(QLineEdit*)>;
    // Opens the window, hands the box over, and closes it the way that stores.
    using Edit = std::function<void(const char* box, const Type&)>;
    const Edit settings = [](const char* box, const Type& type) {
        frmMent w;
        w.show();
        type(w.findChild<QLineEdit*>(QLatin1String(box)));
        w.cmdClose->click();
    };
    // The network settings, opened from the settings window, which writes the file.
    const Edit network = [](const char* box, const Type& type) {
        frmMent w;
        w.show();
        onModal<frmSetupNet>([&](frmSetupNet* d) {
            type(d->findChild<QLineEdit*>(QLatin1String(box)));
            d->OKButton->click();
        });
        w.cmdNet->click();
        w.cmdClose->click();
    };
    const Edit server = [](const char* box, const Type& type) {
        frmSqlSvrSetup w;
        w.show();
        type(w.findChild<QLineEdit*>(QLatin1String(box)));
        w.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    };
    struct Case {
        const Edit& edit;
        const char* box;
        const char* caption;
        int line;
    } const cases[] = {
        {settings, "txtHost", "FTPホスト", 3},     {settings, "txtID", "アカウント", 4},
        {network, "txtHost", "アドレス", 10},      {network, "txtID", "アカウント", 11},
        {server, "txtSvrName", "サーバー名", 19},  {server, "txtUserName", "ユーザー名", 20},
        {server, "txtDBname", "データベース", 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        SCOPED_TRACE(c.caption);
        MsgBox::clearShown();
        QStringList refused;
        c.edit(c.box, [&](QLineEdit* box) {
            ASSERT_NE(box, nullptr);
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, "ftp.");
            keyText(box, QString::fromUtf8("𠮷"));
            imeCommit(box, QString::fromUtf8("野家"));
            imeCommit(box, QString::fromUtf8("🍙"));
            // One commit is one edit: nothing of it is taken.
            imeCommit(box, QString::fromUtf8("店한"));
            keyText(box, QString::fromUtf8("〜")); // CP932 holds it as ～
            QCoreApplication::processEvents(); // the messages follow the edits
            EXPECT_EQ(box->text(), QString::fromUtf8("ftp.野家〜"));
            for (const auto& s : MsgBox::shownBoxes()) {
                EXPECT_EQ(s.title, QStringLiteral("入力エラー"));
                refused << s.text;
            }
        });
        const QString tail = QStringLiteral("」は入力できません。\n設定ファイルに保存できない文字です。");
        const QString head = QString::fromUtf8(c.caption) + QStringLiteral("に「");
        EXPECT_EQ(refused,
                  (QStringList{head + QString::fromUtf8("𠮷") + tail, head + QString::fromUtf8("🍙") + tail,
                               head + QString::fromUtf8("한") + tail}));
        EXPECT_EQ(iniLine(c.line), QString::fromUtf8("ftp.野家～")) << "read back as typed";
        Globals::resetSettings();
        basMain::ReadIni();
    }
}
