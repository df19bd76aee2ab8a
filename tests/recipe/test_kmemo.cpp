// The recipe comment dialog: its layout, and what the opener reads back
// after 決定 and 取消.
#include "recipe/frmKMemo.h"
#include "support/Modal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Opens the dialog as the editor does and returns (Tag, VV) after it hides.
std::pair<QString, QString> runDialog(const QString& memo, std::function<void(frmKMemo*)> act) {
    // The memo is set before exec. onModal runs the actions once the dialog is modal, so exec does
    // not wait forever.
    frmKMemo dlg;
    dlg.setVV(memo);
    onModal<frmKMemo>(std::move(act));
    dlg.exec();
    EXPECT_FALSE(dlg.isVisible());
    // Tag reads "1" after 決定 and "0" after 取消. VV is read after the dialog has hidden.
    return {dlg.Tag, dlg.VV()};
}

TEST(KMemo, LayoutAndTexts) {
    frmKMemo d;
    EXPECT_EQ(d.objectName(), "frmKMemo");
    EXPECT_EQ(d.windowTitle(), QStringLiteral("献立コメント"));
    EXPECT_EQ(d.size(), QSize(470, 253));
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(d.Text1->geometry(), QRect(8, 8, 393, 241));
    EXPECT_EQ(d.Text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(d.cmdOk->text(), QStringLiteral("決定"));
    EXPECT_EQ(d.cmdOk->geometry(), QRect(408, 16, 57, 25));
    EXPECT_EQ(d.cmdCancel->text(), QStringLiteral("取消"));
    EXPECT_EQ(d.cmdCancel->geometry(), QRect(408, 52, 57, 25));
    EXPECT_EQ(d.Tag, "");
}

TEST(KMemo, OkHandsBackTheTextWithItsLineBreaks) {
    // The stored memo uses CRLF, while the editor shows LF. VV turns the lines back into CRLF,
    // including the line added here.
    const auto [tag, vv] = runDialog(QStringLiteral("だしは前日に\r\n塩分控えめ"), [](frmKMemo* d) {
        EXPECT_EQ(d->Text1->toPlainText(), QStringLiteral("だしは前日に\n塩分控えめ"));
        d->Text1->moveCursor(QTextCursor::End);
        QTest::keyClick(d->Text1, Qt::Key_Return);
        d->Text1->insertPlainText(QStringLiteral("盛付は小鉢"));
        d->cmdOk->click();
    });
    EXPECT_EQ(tag, "1");
    EXPECT_EQ(vv, QStringLiteral("だしは前日に\r\n塩分控えめ\r\n盛付は小鉢"));
}

TEST(KMemo, OkWithTheTextUnchangedStillAccepts) {
    // 決定 accepts even when nothing was edited, so the opener still gets Tag "1".
    const auto [tag, vv] = runDialog(QStringLiteral("a\r\nb"), [](frmKMemo* d) { d->cmdOk->click(); });
    EXPECT_EQ(tag, "1");
    EXPECT_EQ(vv, QStringLiteral("a\r\nb"));
}

TEST(KMemo, OnlyTheButtonsEndItCancelReportsZero) {
    const auto [tag, vv] = runDialog(QStringLiteral("old"), [](frmKMemo* d) {
        QTest::keyClicks(d->Text1, "new");
        // Escape and the window's close request do not end it.
        QTest::keyClick(d, Qt::Key_Escape);
        // A close request sent straight to the dialog is ignored rather than accepted, so the
        // dialog stays visible.
        QCloseEvent ce;
        QApplication::sendEvent(d, &ce);
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(ce.isAccepted());
        d->cmdCancel->click();
    });
    EXPECT_EQ(tag, "0");
    // VV still holds the typed text after 取消, so the opener must go by Tag "0" to keep the old
    // memo.
    EXPECT_NE(vv, QStringLiteral("old")) << "the opener keeps its own text on 0";
}

} // namespace
