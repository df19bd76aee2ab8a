/*
 * Draws one day cell: a stretched picture over a back colour, a bold title fitted to its width, a
 * message line and a two-pixel frame. value_ picks the picture's back colour, and selected_
 * switches the cell's own back to the marked colour, so a marked cell shows that colour around the
 * picture rather than behind it. A left-button release inside the cell emits Mark, a double-click
 * emits SelDate, and the day number is kept in a hidden label. Resizing keeps the design margins
 * and moves both labels under the picture.
 */
#include "ui/common/ctrlCalDate.h"

#include "ui/common/FormHelpers.h"
#include "ui/common/VbColor.h"
#include "ui/common/WindowSetup.h"

#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Design measures in pixels.
constexpr QSize kDesign(200, 170);
constexpr QRect kPic(6, 3, 187, 121);
constexpr QRect kName(8, 124, 185, 22);
constexpr QRect kCal(8, 144, 185, 17);

const QColor kGrey(0xE0, 0xE0, 0xE0);
const QColor kMarked(0xC0, 0xC0, 0xFF); // &HFFC0C0
const QColor kFrame(0xF1, 0xBC, 0xBD);  // &HBDBCF1

// A day's picture is a photograph of a few megapixels; anything that would
// need more memory than this is refused rather than decoded.
constexpr int kPictureLimitMb = 128;

// The picture area: drawn by its cell on every paint, from the held picture.
class PicArea : public QWidget {
  public:
    PicArea(QWidget* parent, std::function<void(QPainter&)> paint)
        : QWidget(parent), paint_(std::move(paint)) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paint_(p);
    }

  private:
    std::function<void(QPainter&)> paint_;
};

QLabel* newLabel(QWidget* parent, const char* name, QRect geo, qreal pt, bool bold) {
    auto* l = basSub::NewCtl<QLabel>(parent, name, geo);
    QFont f = basSub::DesignFont(pt);
    f.setBold(bold);
    l->setFont(f);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A translucent background lets the cell's back colour show through the label.
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}
} // namespace

ctrlCalDate::ctrlCalDate(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ctrlCalDate"));
    resize(kDesign);
    picRecipe = new PicArea(this, [this](QPainter& p) {
        p.fillRect(picRecipe->rect(), picBack_);
        DrawImg(p);
    });
    picRecipe->setObjectName(QStringLiteral("picRecipe"));
    picRecipe->setGeometry(kPic);
    lblName = newLabel(this, "lblName", kName, 14.25, true);
    lblName->installEventFilter(this);
    lblCal = newLabel(this, "lblCal", kCal, 11.25, true);
    lblDay = newLabel(this, "lblDay", QRect(0, 0, 25, 25), 14.25, false);
    lblDay->setText(QStringLiteral("1"));
    lblDay->hide();
    // At design size these margins are 13 and 49 pixels, and resizeEvent keeps them.
    marginW_ = kDesign.width() - kPic.width();
    marginH_ = kDesign.height() - kPic.height();
    SetBackColor();
}

int ctrlCalDate::dt() const {
    // A label text that is no number gives 0.
    return lblDay->text().toInt();
}

void ctrlCalDate::setDt(int n) {
    lblDay->setText(QString::number(n));
}

void ctrlCalDate::setValue(bool v) {
    value_ = v;
    SetBackColor();
    update();
}

void ctrlCalDate::setSelected(bool md) {
    selected_ = md;
    SetBackColor();
    update();
    picRecipe->update();
}

void ctrlCalDate::setImg(const QString& fname) {
    QImage img;
    if (!fname.isEmpty()) img = ReadPicture(fname);
    picLoaded_ = !img.isNull();
    picLoad_ = img;
    picRecipe->update();
}

QString ctrlCalDate::TitleName() const {
    return lblName->text();
}

void ctrlCalDate::setTitleName(const QString& s) {
    lblName->setText(s);
    QFont f = lblName->font();
    // The font restarts at 14 points every time, so FitLabelFont works from the same size whatever
    // the previous title was.
    f.setPointSizeF(14);
    lblName->setFont(f);
    basSub::FitLabelFont(lblName);
}

QString ctrlCalDate::MsgCal() const {
    return lblCal->text();
}

void ctrlCalDate::setMsgCal(const QString& s) {
    lblCal->setText(s);
}

QImage ctrlCalDate::ReadPicture(const QString& path) {
    // The limit is static in QImageReader, so it applies to every reader in the process, not just
    // this one.
    QImageReader::setAllocationLimit(kPictureLimitMb);
    QImageReader r(path);
    // With auto-transform off, the picture is drawn as stored, without any rotation from its
    // metadata.
    r.setAutoTransform(false);
    QImage img;
    // An unreadable file, or one over the limit, gives a null image, which setImg records as no
    // picture.
    if (!r.read(&img)) return QImage();
    return img;
}

void ctrlCalDate::Stretch(QPainter& p, const QRect& target, const QImage& img) {
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Source mode writes the picture's pixels, alpha included, instead of blending them with the
    // back colour; with smoothing off, scaling takes the nearest pixels.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(target, img, img.rect());
    p.restore();
}

void ctrlCalDate::SetBackColor() {
    const QColor c = value_ ? basSub::ToQColor(static_cast<int>(0x80000005u), palette()) : kGrey;
    picBack_ = c;
    back_ = selected_ ? kMarked : c;
}

void ctrlCalDate::DrawImg(QPainter& p) {
    if (!picLoaded_) return;
    Stretch(p, picRecipe->rect(), picLoad_);
}

void ctrlCalDate::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), back_);
    QPen pen(kFrame);
    pen.setWidth(2);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    // A 2-pixel pen is centred on its line, so a rectangle from (1,1) to (width−2, height−2) keeps
    // the whole frame inside the widget.
    p.drawRect(QRect(QPoint(1, 1), QPoint(width() - 2, height() - 2)));
}

void ctrlCalDate::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A cell smaller than its margins keeps an empty picture area.
    const int pw = std::max(0, width() - marginW_), ph = std::max(0, height() - marginH_);
    picRecipe->setGeometry(kPic.left(), kPic.top(), pw, ph);
    lblName->setGeometry(lblName->x(), picRecipe->y() + ph + 4, pw, lblName->height());
    lblCal->setGeometry(lblCal->x(), lblName->y() + lblName->height(), pw, lblCal->height());
    update();
}

void ctrlCalDate::mousePressEvent(QMouseEvent* e) {
    e->accept();
    // Each press clears the flag, so only the release right after a double-click is skipped.
    afterDouble_ = false;
}

void ctrlCalDate::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    // The release that ends a double-click is no second click.
    if (afterDouble_) {
        afterDouble_ = false;
        return;
    }
    // A release after dragging outside the cell emits nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit Mark();
}

void ctrlCalDate::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() != Qt::LeftButton) return;
    afterDouble_ = true;
    emit SelDate();
}

bool ctrlCalDate::eventFilter(QObject* o, QEvent* e) {
    // The title answers no clicks, and they go no further.
    if (o == lblName && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease ||
                         e->type() == QEvent::MouseButtonDblClick))
        return true;
    return QWidget::eventFilter(o, e);
}
