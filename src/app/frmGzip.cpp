#include "app/frmGzip.h"

#include "app/Repair.h"
#include "data/Globals.h"
#include "ui/common/MsgBox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

namespace {
int px(int twips) {
    return (twips + 7) / 15;
}

QStringList jpegsIn(const QString& dir) {
    QStringList out;
    const QDir d(dir);
    for (const QString& n : d.entryList({QStringLiteral("*.jpg")}, QDir::Files | QDir::NoDotAndDotDot))
        out << d.filePath(n);
    return out;
}
} // namespace

frmGzip::frmGzip(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmGzip"));
    setWindowTitle(QStringLiteral("画像圧縮"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedSize(px(6000), px(4800));

    LEAD1 = new QLabel(this);
    LEAD1->setObjectName(QStringLiteral("LEAD1"));
    LEAD1->setGeometry(px(120), px(120), px(4200), px(4440));
    LEAD1->setAlignment(Qt::AlignCenter);
    LEAD1->setFrameShape(QFrame::Box);
    cmdStart = new QPushButton(QStringLiteral("開始"), this);
    cmdStart->setObjectName(QStringLiteral("cmdStart"));
    cmdStart->setGeometry(px(4560), px(120), px(1215), px(375));
    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(px(4560), px(600), px(1215), px(375));
    for (QPushButton* b : {cmdStart, cmdClose})
        b->setAutoDefault(false);
    connect(cmdStart, &QPushButton::clicked, this, &frmGzip::onStart);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

void frmGzip::closeEvent(QCloseEvent* e) {
    // A pass under way ends before its next picture.
    stop_ = stop_ || running_;
    QDialog::closeEvent(e);
}

void frmGzip::onStart() {
    if (running_) {
        stop_ = true;
        return;
    }
    QPointer<frmGzip> self(this);
    cmdStart->setText(QStringLiteral("中止"));
    running_ = true;
    const QStringList dishes = jpegsIn(gKpicDir);
    for (const QString& f : dishes) {
        if (stop_) break;
        process(f, 80);
        if (!self) return;
    }
    const QStringList recipes = jpegsIn(gRpicDir);
    for (const QString& f : recipes) {
        if (stop_) break;
        process(f, 50);
        if (!self) return;
    }
    MsgBox::show(stop_ ? QStringLiteral("変換を中断しました") : QStringLiteral("変換完了"), QString(),
                 QMessageBox::Ok, QMessageBox::NoIcon, this);
    running_ = false;
    stop_ = false;
    setWindowTitle(QStringLiteral("画像圧縮"));
    cmdStart->setText(QStringLiteral("開始"));
}

void frmGzip::process(const QString& path, int quality) {
    setWindowTitle(QStringLiteral("画像圧縮 : ") + path);
    QImageReader reader(path);
    const QImage img = reader.read();
    if (img.isNull()) {
        MsgBox::show(QStringLiteral("読み込みに失敗しました。"), QString(), QMessageBox::Ok,
                     QMessageBox::NoIcon, this);
        stop_ = true;
        return;
    }
    LEAD1->setPixmap(
        QPixmap::fromImage(img).scaled(LEAD1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QPointer<frmGzip> self(this);
    QCoreApplication::processEvents();
    if (!self) return;
    if (!basFile::SaveJpegOver(img, path, quality)) {
        MsgBox::show(QStringLiteral("保存に失敗しました。"), QString(), QMessageBox::Ok, QMessageBox::NoIcon,
                     this);
        stop_ = true;
    }
}
