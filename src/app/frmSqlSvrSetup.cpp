/*
 * Dialog for editing the four database-server values kept in gSqlServer, gSqlDBName, gSqlUser and
 * gSqlPass. The constructor builds one labelled line edit per value from a table, fills them from
 * the globals and wires OK and Cancel. onOk copies the boxes into the globals and saves with
 * basSub::WriteIni; when the save fails it puts the old values back and leaves the dialog open.
 * Cancel rejects without touching the globals.
 */
#include "app/frmSqlSvrSetup.h"

#include "data/Globals.h"
#include "data/IniFile.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/IniSave.h"
#include "ui/common/WindowSetup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmSqlSvrSetup::frmSqlSvrSetup(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSqlSvrSetup"));
    setWindowTitle(QStringLiteral("データベースサーバーの設定"));
    // Fixed, no control box; a dialog window has no task-bar entry of its own.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(360, 196);

    // Each row carries the address of its member pointer, so one loop can create every edit and
    // store it into the right field.
    struct Row {
        const char* label;
        const char* name;
        QLineEdit** box;
    } rows[] = {{"サーバー名", "txtSvrName", &txtSvrName},
                {"データベース", "txtDBname", &txtDBname},
                {"ユーザー名", "txtUserName", &txtUserName},
                {"パスワード", "txtPassWord", &txtPassWord}};
    int y = 16;
    for (const Row& r : rows) {
        auto* l = new QLabel(QString::fromUtf8(r.label), this);
        l->setGeometry(16, y, 96, 24);
        *r.box = basSub::NewCtl<QLineEdit>(this, r.name, QRect(116, y, 228, 24));
        // The password goes to the user's secret store, which holds any
        // character; the others to the settings file.
        if (r.box == &txtPassWord)
            basSub::SetMaxLen(*r.box, basMain::kIniTextMax);
        else
            basSub::SetIniBox(*r.box, QString::fromUtf8(r.label));
        // Rows sit at y = 16, 48, 80 and 112; the last ends at 136, above the buttons at 152.
        y += 32;
    }
    // Set after the loop because txtPassWord is only assigned inside it.
    txtPassWord->setEchoMode(QLineEdit::Password);

    cmdOK = basSub::NewCtl<QPushButton>(this, "cmdOK", QRect(164, 152, 84, 28), QStringLiteral("OK"));
    // As the default button, OK is the one pressed by Enter in any box.
    cmdOK->setDefault(true);
    cmdCancel =
        basSub::NewCtl<QPushButton>(this, "cmdCancel", QRect(260, 152, 84, 28), QStringLiteral("ｷｬﾝｾﾙ"));
    connect(cmdOK, &QPushButton::clicked, this, &frmSqlSvrSetup::onOk);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    txtSvrName->setText(gSqlServer);
    txtDBname->setText(gSqlDBName);
    txtUserName->setText(gSqlUser);
    txtPassWord->setText(gSqlPass);
}

void frmSqlSvrSetup::onOk() {
    // The values before editing, kept so a failed save can restore them.
    const QString old[4] = {gSqlServer, gSqlDBName, gSqlUser, gSqlPass};
    gSqlServer = txtSvrName->text();
    gSqlDBName = txtDBname->text();
    gSqlUser = txtUserName->text();
    gSqlPass = txtPassWord->text();
    if (!basSub::WriteIni()) {
        // The file was not written (the message said so): keep what the file holds.
        gSqlServer = old[0];
        gSqlDBName = old[1];
        gSqlUser = old[2];
        gSqlPass = old[3];
        return;
    }
    // Reached only after a successful write.
    accept();
}
