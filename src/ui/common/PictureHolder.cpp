#include "ui/common/PictureHolder.h"

#include "ui/common/FileDialog.h"
#include "ui/common/MsgBox.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Megabytes a decoded picture may take; a hostile or broken file's header
// cannot make the reader allocate more.
constexpr int kDecodeLimitMb = 256;
} // namespace

PictureHolder::PictureHolder(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setAutoFillBackground(true);
}

void PictureHolder::setImage(const QImage& img) {
    image_ = img;
    update();
}

void PictureHolder::clear() {
    setImage(QImage());
}

QRect PictureHolder::pictureRect() const {
    if (image_.isNull()) return QRect();
    const QRect area = contentsRect();
    QSize s = image_.size();
    s.scale(area.size(), Qt::KeepAspectRatio);
    if (s.isEmpty()) return QRect();
    return QRect(area.left() + (area.width() - s.width()) / 2, area.top() + (area.height() - s.height()) / 2,
                 s.width(), s.height());
}

void PictureHolder::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    const QRect r = pictureRect();
    if (r.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(r, image_);
}

void PictureHolder::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
    QFrame::mouseReleaseEvent(e);
}

void PictureHolder::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) emit doubleClicked();
    QFrame::mouseDoubleClickEvent(e);
}

QImage PictureHolder::readPicture(const QString& path) {
    const int before = QImageReader::allocationLimit();
    if (before <= 0 || before > kDecodeLimitMb) QImageReader::setAllocationLimit(kDecodeLimitMb);
    QImageReader r(path);
    QImage img;
    const bool ok = r.read(&img);
    if (before <= 0 || before > kDecodeLimitMb) QImageReader::setAllocationLimit(before);
    return ok ? img : QImage();
}

PictureHolder::Import PictureHolder::importPicture(QWidget* dialogParent, const QString& title) {
    const QString path = FileDialog::getOpenFileName(dialogParent ? dialogParent : window(), title, lastDir_,
                                                     FileDialog::pictureFilter());
    if (path.isEmpty()) return Import::Cancelled;
    lastDir_ = QFileInfo(path).absolutePath();
    const QImage img = readPicture(path);
    if (img.isNull()) {
        MsgBox::show(QStringLiteral("写真を読み込めませんでした。\n%1").arg(QDir::toNativeSeparators(path)),
                     title, QMessageBox::Ok, QMessageBox::Warning,
                     dialogParent ? dialogParent : window());
        return Import::Failed;
    }
    setImage(img);
    return Import::Loaded;
}
