/*
 * A frame that paints its held image scaled into the contents area, with its proportions kept and
 * centred. It emits clicked on a left release inside the frame and doubleClicked on a left
 * double-click. It also loads a picture chosen in the file dialog, remembering that file's folder
 * for the next choice.
 */
#include "ui/common/PictureHolder.h"

#include "ui/common/FileDialog.h"
#include "ui/common/MsgBox.h"
#include "ui/common/PictureFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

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
    // Example: a 400×300 picture in a 200×200 area scales to 200×150; the top offset is
    // (200−150)/2 = 25, the left offset 0.
    s.scale(area.size(), Qt::KeepAspectRatio);
    // A collapsed contents area gives an empty size, and nothing is drawn.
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
    // A press dragged off the frame and released outside it is no click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
    QFrame::mouseReleaseEvent(e);
}

void PictureHolder::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) emit doubleClicked();
    QFrame::mouseDoubleClickEvent(e);
}

QImage PictureHolder::readPicture(const QString& path) {
    return PictureFile::Read(path);
}

PictureHolder::Import PictureHolder::importPicture(QWidget* dialogParent, const QString& title) {
    const QString path = FileDialog::getOpenFileName(dialogParent ? dialogParent : window(), title, lastDir_,
                                                     FileDialog::pictureFilter());
    if (path.isEmpty()) return Import::Cancelled;
    // The folder is remembered even when the file then fails to decode.
    lastDir_ = QFileInfo(path).absolutePath();
    const QImage img = readPicture(path);
    if (img.isNull()) {
        // The warning goes over the same parent as the dialog, and the held picture is left
        // untouched.
        MsgBox::show(QStringLiteral("写真を読み込めませんでした。\n%1").arg(QDir::toNativeSeparators(path)),
                     title, QMessageBox::Ok, QMessageBox::Warning,
                     dialogParent ? dialogParent : window());
        return Import::Failed;
    }
    setImage(img);
    return Import::Loaded;
}
