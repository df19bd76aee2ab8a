/*
 * Saves the JPEG files of gKpicDir (quality 80) and gRpicDir (quality 50) again, in place and one
 * at a time, showing each one in the label while it works. onStart lists both folders and asks
 * once for confirmation, then calls process for each file; process reads the file, shows it,
 * yields to the event loop and writes it back. The running_ and stop_ flags are shared by onStart,
 * process, closeEvent and a second click on the start button. Each of these can set stop_, and the
 * loops check it before every next file.
 */
#include "app/frmGzip.h"

#include "app/Repair.h"
#include "data/Globals.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

namespace {
// Returns the full paths of the *.jpg files directly inside dir, without going into subfolders; a
// missing or empty folder gives an empty list.
QStringList jpegsIn(const QString& dir) {
    QStringList out;
    const QDir d(dir);
    for (const QString& n : d.entryList({QStringLiteral("*.jpg")}, QDir::Files | QDir::NoDotAndDotDot))
        out << d.filePath(n);
    return out;
}
} // namespace

frmGzip::frmGzip(QWidget* parent) : QDialog(parent) {
    using basSub::PxRect;
    setObjectName(QStringLiteral("frmGzip"));
    setWindowTitle(QStringLiteral("画像圧縮"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    basSub::SetWhiteBack(this);
    setFixedSize(basSub::Px(6000), basSub::Px(4800));

    LEAD1 = basSub::NewCtl<QLabel>(this, "LEAD1", PxRect(120, 120, 4200, 4440));
    LEAD1->setAlignment(Qt::AlignCenter);
    LEAD1->setFrameShape(QFrame::Box);
    cmdStart = basSub::NewButton(this, "cmdStart", QStringLiteral("開始"), PxRect(4560, 120, 1215, 375));
    cmdClose = basSub::NewButton(this, "cmdClose", QStringLiteral("閉じる"), PxRect(4560, 600, 1215, 375));
    connect(cmdStart, &QPushButton::clicked, this, &frmGzip::onStart);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

// stop_ is set only when a pass is running, so closing an idle window leaves the flag as it was.
void frmGzip::closeEvent(QCloseEvent* e) {
    // A pass under way ends before its next picture.
    stop_ = stop_ || running_;
    QDialog::closeEvent(e);
}

void frmGzip::onStart() {
    // A second click can only arrive through processEvents inside process, while the loop below is
    // still on the stack; it asks that loop to stop.
    if (running_) {
        stop_ = true;
        return;
    }
    const QStringList dishes = jpegsIn(gKpicDir);
    const QStringList recipes = jpegsIn(gRpicDir);
    // Every picture is saved again lossily and cannot be brought back.
    const qsizetype count = dishes.size() + recipes.size();
    if (MsgBox::show(
            QStringLiteral("%1 枚の画像（献立画像 %2 枚、レシピ画像 %3 枚）を圧縮して保存し直します。\n"
                           "元の画像には戻せません。よろしいですか？")
                .arg(count)
                .arg(dishes.size())
                .arg(recipes.size()),
            QStringLiteral("画像圧縮"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, this,
            QMessageBox::No) != QMessageBox::Yes)
        return;
    // processEvents inside process can destroy this dialog. After that no member may be touched,
    // so each loop returns at once without resetting the flags or showing the final message.
    QPointer<frmGzip> self(this);
    cmdStart->setText(QStringLiteral("中止"));
    running_ = true;
    for (const QString& f : dishes) {
        if (stop_) break;
        process(f, 80);
        if (!self) return;
    }
    for (const QString& f : recipes) {
        if (stop_) break;
        process(f, 50);
        if (!self) return;
    }
    // stop_ is true here if the user stopped or closed the window, or if a read or save failed.
    MsgBox::show(stop_ ? QStringLiteral("変換を中断しました") : QStringLiteral("変換完了"), QString(),
                 QMessageBox::Ok, QMessageBox::NoIcon, this);
    // Both flags are reset so that the next click starts a new pass.
    running_ = false;
    stop_ = false;
    setWindowTitle(QStringLiteral("画像圧縮"));
    cmdStart->setText(QStringLiteral("開始"));
}

void frmGzip::process(const QString& path, int quality) {
    setWindowTitle(QStringLiteral("画像圧縮 : ") + path);
    QImageReader reader(path);
    const QImage img = reader.read();
    // An unreadable file is left as it is, and stop_ ends the pass before the next file.
    if (img.isNull()) {
        MsgBox::show(QStringLiteral("読み込みに失敗しました。"), QString(), QMessageBox::Ok,
                     QMessageBox::NoIcon, this);
        stop_ = true;
        return;
    }
    // The preview keeps the aspect ratio. For example, a 1600×1200 picture in a label 400 wide and
    // 420 high is shown at 400×300.
    LEAD1->setPixmap(
        QPixmap::fromImage(img).scaled(LEAD1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QPointer<frmGzip> self(this);
    // Paints the preview and lets clicks and a close reach the dialog, which may also destroy it;
    // hence the check that follows.
    QCoreApplication::processEvents();
    if (!self) return;
    // The decoded image, not the original bytes, is written over the file at the given quality.
    if (!basFile::SaveJpegOver(img, path, quality)) {
        MsgBox::show(QStringLiteral("保存に失敗しました。"), QString(), QMessageBox::Ok, QMessageBox::NoIcon,
                     this);
        stop_ = true;
    }
}
