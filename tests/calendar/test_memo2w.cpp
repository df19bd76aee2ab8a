// The calendar message editor, alone and from the settings window.
#include "app/frmMent.h"
#include "calendar/frmMemo2W.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/MemoTani.h"
#include "data/Schema.h"
#include "support/Modal.h"
#include "support/TestEnv.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Registry.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Reads the message straight from row 1 of SYSMEMO, so a test can check what was written apart
// from the gMsgMemo global.
QVariant storedMemo() {
    return Db::scalar(QStringLiteral("SELECT MSGMEMO FROM SYSMEMO WHERE ID = 1"));
}

// Opens the editor modally and lets f act on it.
void runEditor(const std::function<void(frmMemo2W&)>& f) {
    frmMemo2W w;
    // The zero-delay timer only fires once exec() has started its loop, so f acts on the editor
    // while it is open modally; f must close it by a button or close(), or exec() never returns.
    QTimer::singleShot(0, &w, [&] { f(w); });
    w.exec();
}

} // namespace

TEST(frmMemo2W, StoresTheTextWithCrLfBetweenLines) {
    ProgDir pd(ProgDir::Db::Fixture);
    // Removing the saved position first lets the check after OK show that the editor stores one
    // when it closes.
    basSub::DeleteSetting(QStringLiteral("WINPOS"), QStringLiteral("MEMO2W"));
    gMsgMemo = QStringLiteral("カロリーは\r\nご飯を除きます");
    runEditor([](frmMemo2W& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("半月画面のメッセージ"));
        EXPECT_EQ(w.size(), QSize(502, 179));
        // The stored CR LF shows as a plain newline in the box; on OK each newline goes back to CR
        // LF, as want expects.
        EXPECT_EQ(w.txtMemo->toPlainText(), QStringLiteral("カロリーは\nご飯を除きます"));
        EXPECT_EQ(w.cmdOk->text(), QStringLiteral("設定"));
        EXPECT_EQ(w.cmdCancel->text(), QStringLiteral("取消"));
        w.txtMemo->setPlainText(QStringLiteral("一行目\n二行目\n三行目"));
        w.cmdOk->click();
    });
    const QString want = QStringLiteral("一行目\r\n二行目\r\n三行目");
    EXPECT_EQ(gMsgMemo, want);
    EXPECT_EQ(readText(storedMemo()), want);
    EXPECT_FALSE(basSub::GetSetting(QStringLiteral("WINPOS"), QStringLiteral("MEMO2W")).isEmpty());
    // Clearing the global and reloading shows the text came back from the database, not from
    // memory.
    gMsgMemo.clear();
    basFile::LoadMemo();
    EXPECT_EQ(gMsgMemo, want);
}

TEST(frmMemo2W, CancelAndTheCloseBoxChangeNothing) {
    ProgDir pd(ProgDir::Db::Fixture);
    basFile::LoadMemo();
    const QString old = gMsgMemo;
    const QVariant oldStored = storedMemo();
    // Both ways out without OK: the Cancel button and the window's close box.
    const std::function<void(frmMemo2W&)> leaves[] = {[](frmMemo2W& w) { w.cmdCancel->click(); },
                                                      [](frmMemo2W& w) { w.close(); }};
    for (const auto& leave : leaves) {
        runEditor([&](frmMemo2W& w) {
            w.txtMemo->setPlainText(QStringLiteral("書きかけ"));
            leave(w);
        });
        EXPECT_EQ(gMsgMemo, old);
        EXPECT_EQ(storedMemo(), oldStored);
    }
    // The next opening shows the old text.
    runEditor([&](frmMemo2W& w) {
        // The old text is shown with each CR LF as a plain newline.
        EXPECT_EQ(w.txtMemo->toPlainText(), old.split(QStringLiteral("\r\n")).join('\n'));
        w.cmdCancel->click();
    });
}

TEST(frmMemo2W, AnEmptyMessageIsStoredAndReadBackEmpty) {
    ProgDir pd(ProgDir::Db::Fixture);
    basFile::LoadMemo();
    // The fixture's message must not be empty, or an empty result here would prove nothing.
    ASSERT_FALSE(gMsgMemo.isEmpty());
    runEditor([](frmMemo2W& w) {
        w.txtMemo->clear();
        w.cmdOk->click();
    });
    EXPECT_TRUE(readText(storedMemo()).isEmpty());
    basFile::LoadMemo();
    EXPECT_TRUE(gMsgMemo.isEmpty()) << "not the default text";
}

TEST(frmMemo2W, AFailedStoreSaysSoAndKeepsTheTextAndTheOldMessage) {
    ProgDir pd(ProgDir::Db::Fixture);
    MsgBox::startScript();
    basFile::LoadMemo();
    const QString old = gMsgMemo;
    // Triggers abort both UPDATE and INSERT on SYSMEMO, so the store fails whichever statement it
    // uses.
    for (const char* when : {"UPDATE", "INSERT"})
        Db::exec(QStringLiteral("CREATE TRIGGER fail_memo_%1 BEFORE %1 ON SYSMEMO BEGIN SELECT RAISE(ABORT, "
                                "'disk full'); END")
                     .arg(QLatin1String(when)));
    runEditor([](frmMemo2W& w) {
        w.txtMemo->setPlainText(QStringLiteral("新しい"));
        w.cmdOk->click();
        // After the failed store the editor stays open with the typed text, so the user can try
        // again or cancel.
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.txtMemo->toPlainText(), QStringLiteral("新しい"));
        w.cmdCancel->click();
    });
    ASSERT_EQ(MsgBox::shownBoxes().size(), 1);
    EXPECT_TRUE(
        MsgBox::shownBoxes()[0].text.startsWith(QStringLiteral("メッセージを保存できませんでした。")));
    // The global keeps the old message; the failed store does not change it.
    EXPECT_EQ(gMsgMemo, old);
}

TEST(frmMemo2W, OpensFromTheSettingsWindow) {
    ProgDir pd(ProgDir::Db::Fixture);
    gFontName = QStringLiteral("IPAGothic");
    basFile::LoadMemo();
    frmMent m;
    ASSERT_TRUE(m.cmdMemo2W->isVisibleTo(&m));
    EXPECT_TRUE(m.cmdMemo2W->isEnabled());
    EXPECT_EQ(m.cmdMemo2W->text(), QStringLiteral("半月画面のメッセージ"));
    // Inside the window, clear of every other visible button.
    EXPECT_TRUE(m.rect().contains(m.cmdMemo2W->geometry()));
    // Only visible buttons placed directly on the settings window are compared, since a button
    // inside a frame has its geometry in that frame's coordinates.
    for (QPushButton* b : m.findChildren<QPushButton*>()) {
        if (b == m.cmdMemo2W || !b->isVisibleTo(&m) || b->parentWidget() != &m) continue;
        EXPECT_FALSE(b->geometry().intersects(m.cmdMemo2W->geometry())) << b->objectName().toStdString();
    }

    bool owned = false;
    // Set up before the click, so it acts on the editor that the click opens; owned records
    // whether that editor is a child of the settings window.
    onModal<frmMemo2W>([&](frmMemo2W* w) {
        owned = w->parentWidget() == &m;
        w->txtMemo->setPlainText(QStringLiteral("設定画面から"));
        w->cmdOk->click();
    });
    m.cmdMemo2W->click();
    EXPECT_TRUE(owned);
    EXPECT_EQ(gMsgMemo, QStringLiteral("設定画面から"));
    EXPECT_EQ(readText(storedMemo()), QStringLiteral("設定画面から"));
    m.close();
}
