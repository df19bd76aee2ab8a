// Message boxes and file dialogs: the standard texts in Japanese, the default
// button, and the file dialog's test seam.
#include "support/Modal.h"
#include "ui/common/FileDialog.h"
#include "ui/common/MsgBox.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// In script mode MsgBox::show does not open a window; it records each box in shownBoxes, which the
// first half reads. The second half shows a real QMessageBox and handles it through onModal.
TEST(MsgBox, StandardButtonsSpeakJapanese) {
    MsgBox::startScript();
    MsgBox::show(QStringLiteral("保存しますか？"), QStringLiteral("確認"),
                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question, nullptr,
                 QMessageBox::Cancel);
    MsgBox::show(QStringLiteral("完了"));
    // The three-button box lists its texts in Yes, No, Cancel order, and a call with only a text
    // gets a single OK.
    ASSERT_EQ(MsgBox::shownBoxes().size(), 2);
    EXPECT_EQ(MsgBox::shownBoxes()[0].buttonTexts,
              (QStringList{QStringLiteral("はい"), QStringLiteral("いいえ"), QStringLiteral("キャンセル")}));
    EXPECT_EQ(MsgBox::shownBoxes()[1].buttonTexts, QStringList{QStringLiteral("OK")});
    // After stopScript the next show goes to a real dialog, so the onModal handler below gets a
    // box to act on.
    MsgBox::stopScript();

    // The real box: translated texts (with their access keys) and No as the default.
    QStringList texts;
    QString defaultText;
    // The handler is registered before show, since show blocks until the box closes. Clicking No
    // closes the box and becomes the returned answer.
    onModal<QMessageBox>([&](QMessageBox* b) {
        for (QAbstractButton* x : b->buttons())
            texts << x->text();
        // defaultButton can be null, hence the guard; an empty text then fails the check below.
        defaultText = b->defaultButton() ? b->defaultButton()->text() : QString();
        b->button(QMessageBox::No)->click();
    });
    const auto answer =
        MsgBox::show(QStringLiteral("続けますか？"), QString(), QMessageBox::Yes | QMessageBox::No,
                     QMessageBox::Question, nullptr, QMessageBox::No);
    EXPECT_EQ(answer, QMessageBox::No);
    // The real texts carry an access key in brackets, unlike the scripted ones, so each is looked
    // up with contains; the join puts every text in the failure message.
    EXPECT_TRUE(texts.contains(QStringLiteral("はい(&Y)"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("いいえ(&N)")));
    EXPECT_EQ(defaultText, QStringLiteral("いいえ(&N)"));
}

// A scripted show returns the default button it was given; with none given, as in the second call,
// it returns Yes.
TEST(MsgBox, AScriptedBoxTakesItsDefaultButton) {
    MsgBox::startScript();
    EXPECT_EQ(MsgBox::show("a", "t", QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, nullptr,
                           QMessageBox::No),
              QMessageBox::No);
    EXPECT_EQ(MsgBox::show("b", "t", QMessageBox::Yes | QMessageBox::No), QMessageBox::Yes);
    // The record keeps the default that was passed to show.
    EXPECT_EQ(MsgBox::shownBoxes()[0].defaultButton, QMessageBox::No);
    MsgBox::stopScript();
}

TEST(FileDialog, ScriptedAnswersAndTheRealDialog) {
    QTemporaryDir dir;
    const QString a = QDir(dir.path()).filePath("a.jpg");
    // An empty but real file, so the real dialog below is preset to a file that exists.
    QFile(a).open(QIODevice::WriteOnly);
    FileDialog::clearScript();
    // Answers queue in order: the first call gets a, the second gets the empty string, which
    // getOpenFileName returns as a cancel.
    FileDialog::setNextFileName(a);
    FileDialog::setNextFileName(QString()); // a cancel
    EXPECT_EQ(FileDialog::getOpenFileName(nullptr, QStringLiteral("選択"), dir.path()), a);
    EXPECT_EQ(FileDialog::getOpenFileName(nullptr, QStringLiteral("選択2"), a), QString());
    // asked records the title and preset of every scripted call, cancels included.
    ASSERT_EQ(FileDialog::asked().size(), 2);
    EXPECT_EQ(FileDialog::asked()[0].title, QStringLiteral("選択"));
    EXPECT_EQ(FileDialog::asked()[1].preset, a);
    // This leaves no queued answer, so the next call opens the real dialog.
    FileDialog::clearScript();

    // Without a scripted answer the dialog shows, in Japanese, at the preset file.
    QString cancelText;
    onModal<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("ロゴファイル選択"));
        EXPECT_EQ(d->selectedFiles().value(0), a);
        // Either lookup may fail and leave cancelText empty, which the startsWith check reports.
        if (auto* bb = d->findChild<QDialogButtonBox*>())
            if (QPushButton* c = bb->button(QDialogButtonBox::Cancel)) cancelText = c->text();
        // Accepting returns the preselected file a.
        static_cast<QDialog*>(d)->accept();
    });
    EXPECT_EQ(FileDialog::getOpenFileName(nullptr, QStringLiteral("ロゴファイル選択"), a), a);
    // startsWith allows an access key after the translated text.
    EXPECT_TRUE(cancelText.startsWith(QStringLiteral("キャンセル"))) << cancelText.toStdString();
    // Calls that reach the real dialog are not recorded in asked.
    EXPECT_TRUE(FileDialog::asked().isEmpty());
}

TEST(FileDialog, SaveDialogStartsAtThePresetAndAddsTheSuffix) {
    QTemporaryDir dir;
    FileDialog::clearScript();
    bool saving = false;
    onModal<QFileDialog>([&](QFileDialog* d) {
        saving = d->acceptMode() == QFileDialog::AcceptSave;
        // A folder given as preset opens the dialog in that folder.
        EXPECT_EQ(d->directory().absolutePath(), QDir(dir.path()).absolutePath());
        // A bare name with no suffix: getSaveFileName adds the suffix from its last argument,
        // giving 献立.pdf in the same folder.
        d->selectFile(QStringLiteral("献立"));
        static_cast<QDialog*>(d)->accept();
    });
    EXPECT_EQ(FileDialog::getSaveFileName(nullptr, QStringLiteral("PDFファイルに印刷"), dir.path(),
                                          QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf")),
              QDir(dir.path()).filePath(QStringLiteral("献立.pdf")));
    EXPECT_TRUE(saving);

    // A rejected save dialog gives an empty string; this call also leaves out the filter and
    // suffix.
    onModal<QFileDialog>([&](QFileDialog* d) { static_cast<QDialog*>(d)->reject(); });
    EXPECT_EQ(FileDialog::getSaveFileName(nullptr, QStringLiteral("PDFファイルに印刷"), dir.path()),
              QString());
}
