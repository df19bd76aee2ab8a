/*
 * Draws the program's button pictures in code. icon paints one Pic kind onto a transparent
 * 40-pixel square, and captionPicture makes a caption strip with pink edges fading toward white.
 * FitFace attaches one FaceFit per button, marked by the "faceFit" property; it shrinks the icon
 * and then the font until the button's size hint fits its width, starting again from the sizes
 * recorded at attach time on each font change or resize.
 */
#include "ui/common/ButtonArt.h"

#include <QEvent>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPushButton>
#include <algorithm>

namespace ButtonArt {

namespace {
const QColor kInk(60, 40, 30);
const QColor kSealRed(200, 30, 40);
// Every shape below is placed in coordinates of this 40 by 40 square.
constexpr int kSize = 40;

// A calendar page: one day, or two weeks of days.
void calendarPage(QPainter& p, bool today) {
    // The page spans x 4 to 36 and y 5 to 36.
    const QRectF page(4, 5, kSize - 8, kSize - 9);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(page, 3, 3);
    p.setBrush(kSealRed);
    // An 8-pixel red band at the top; the "今" text starts below it through adjusted(0, 8).
    p.drawRect(QRectF(page.left(), page.top(), page.width(), 8));
    if (today) {
        QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
        f.setPixelSize(20);
        f.setBold(true);
        p.setFont(f);
        p.setPen(kInk);
        p.drawText(page.adjusted(0, 8, 0, 0), Qt::AlignCenter, QStringLiteral("今"));
    } else {
        p.setPen(Qt::NoPen);
        // Two rows of seven cells 4.2 apart; the last cell ends at 3 + 6 × 4.2 + 3 = 31.2, inside
        // the 32-wide page. Column 6 is drawn in red.
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 7; ++col) {
                p.setBrush(col == 6 ? QColor(220, 80, 80) : QColor(110, 130, 160));
                p.drawRect(QRectF(page.left() + 3 + col * 4.2, page.top() + 13 + row * 9, 3, 6));
            }
    }
}
} // namespace

QIcon icon(Pic kind) {
    const int s = kSize;
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case Pic::Settings: {
        // Moving the origin to the centre makes each rotate turn about the middle of the gear.
        p.translate(s / 2.0, s / 2.0);
        p.setPen(QPen(QColor(70, 80, 95), 1));
        p.setBrush(QColor(120, 135, 155));
        // Eight teeth at 45-degree steps; eight rotations make 360 degrees, leaving the painter
        // unrotated for the circles.
        for (int k = 0; k < 8; ++k) {
            p.drawRoundedRect(QRectF(-3.5, -17, 7, 9), 1.5, 1.5);
            p.rotate(45);
        }
        // The radius-12 body covers the inner ends of the teeth, which run from radius 8 to 17.
        p.drawEllipse(QPointF(0, 0), 12, 12);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(0, 0), 5, 5);
        break;
    }
    case Pic::Today:
    case Pic::Week:
        calendarPage(p, kind == Pic::Today);
        break;
    case Pic::End: {
        p.setPen(QPen(QColor(90, 60, 35), 1.2));
        p.setBrush(QColor(200, 160, 110));
        p.drawRect(QRectF(6, 5, 18, 30));
        p.setBrush(QColor(150, 105, 60));
        QPolygonF door;
        door << QPointF(6, 5) << QPointF(16, 9) << QPointF(16, 38) << QPointF(6, 35);
        p.drawPolygon(door);
        p.setPen(QPen(QColor(40, 110, 60), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The shaft and two strokes meet at (36, 20) to form an arrowhead.
        p.drawLine(QPointF(20, 20), QPointF(35, 20));
        p.drawLine(QPointF(30, 14), QPointF(36, 20));
        p.drawLine(QPointF(30, 26), QPointF(36, 20));
        break;
    }
    case Pic::Recipe: {
        // Two pages opening from a spine, lines of text on each.
        p.setPen(QPen(QColor(120, 40, 30), 1.2));
        p.setBrush(QColor(250, 246, 236));
        QPolygonF left, right;
        left << QPointF(20, 10) << QPointF(4, 6) << QPointF(4, 32) << QPointF(20, 36);
        right << QPointF(20, 10) << QPointF(36, 6) << QPointF(36, 32) << QPointF(20, 36);
        p.drawPolygon(left);
        p.drawPolygon(right);
        p.setPen(QPen(QColor(170, 150, 130), 1));
        // Four lines per page, from y 13 to 28, each slanting down toward the spine.
        for (int k = 0; k < 4; ++k) {
            const qreal y = 13 + k * 5;
            p.drawLine(QPointF(7, y - 2), QPointF(17, y + 0.5));
            p.drawLine(QPointF(23, y + 0.5), QPointF(33, y - 2));
        }
        p.setPen(QPen(kSealRed, 2.2, Qt::SolidLine, Qt::RoundCap));
        // The spine is drawn last so that it lies over the pages' inner edges.
        p.drawLine(QPointF(20, 10), QPointF(20, 36));
        break;
    }
    case Pic::Summary: {
        // A sheet with a table and a bar chart.
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 4, 30, 32));
        p.setBrush(QColor(30, 120, 70));
        p.drawRect(QRectF(5, 4, 30, 6));
        p.setPen(QPen(QColor(170, 170, 170), 0.8));
        for (int k = 1; k < 3; ++k)
            p.drawLine(QPointF(5, 10 + k * 5), QPointF(35, 10 + k * 5));
        p.setPen(Qt::NoPen);
        // Bar heights; each bar stands on y 34 and the last one is red.
        const qreal bars[] = {6, 10, 8, 13};
        for (int k = 0; k < 4; ++k) {
            p.setBrush(k == 3 ? kSealRed : QColor(90, 120, 170));
            p.drawRect(QRectF(9 + k * 6.5, 34 - bars[k], 4.5, bars[k]));
        }
        break;
    }
    case Pic::Home: {
        // A house: roof, walls, door.
        p.setPen(QPen(QColor(110, 40, 30), 1.2));
        p.setBrush(kSealRed);
        QPolygonF roof;
        // The walls, drawn after the roof from y 19, cover the roof's base line at y 20.
        roof << QPointF(3, 20) << QPointF(20, 5) << QPointF(37, 20);
        p.drawPolygon(roof);
        p.setPen(QPen(QColor(90, 60, 35), 1.2));
        p.setBrush(QColor(245, 230, 200));
        p.drawRect(QRectF(8, 19, 24, 17));
        p.setBrush(QColor(150, 105, 60));
        p.drawRect(QRectF(17, 25, 7, 11));
        break;
    }
    }
    return QIcon(pm);
}

QPixmap captionPicture(const QString& text, QSize size, qreal pointSize) {
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    // Pink at both ends, lightening to white towards the middle.
    const int w = size.width();
    // Column k and its mirror w-1-k get the same colour, rising by 1 per step and capped at 255:
    // red caps at k = 14, green at 67 and blue at 66, so from 67 columns in from each edge it is
    // white.
    for (int k = 0; k <= w / 2; ++k) {
        p.setPen(QColor(std::min(241 + k, 255), std::min(188 + k, 255), std::min(189 + k, 255)));
        p.drawLine(k, 0, k, size.height());
        p.drawLine(w - 1 - k, 0, w - 1 - k, size.height());
    }
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPointSizeF(pointSize);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(213, 49, 69));
    // The text is centred on the whole picture over the gradient.
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
    return pm;
}

namespace {

// Fits the button's face again on every change of its font or size.
class FaceFit : public QObject {
  public:
    // icon_ and pt_ record the design sizes at attach time; each fit starts again from them.
    explicit FaceFit(QPushButton* b) : QObject(b), b_(b), icon_(b->iconSize()), pt_(b->font().pointSizeF()) {
        b->installEventFilter(this);
        fit();
    }

    void fit() {
        // setFont and setIconSize below raise events that would call fit again; busy_ stops that
        // re-entry.
        if (busy_) return;
        busy_ = true;
        // From the design sizes each time, so that a wider face gets them back.
        QFont f = b_->font();
        // pointSizeF is -1 for a pixel-sized font, so such a font keeps its size here.
        if (pt_ > 0) f.setPointSizeF(pt_);
        b_->setFont(f);
        b_->setIconSize(icon_);
        // The icon shrinks first, one pixel at a time in both directions, down to two thirds of
        // its design width: a width of 40 stops at 26.
        const int minIcon = icon_.width() * 2 / 3;
        while (b_->sizeHint().width() > b_->width() && b_->iconSize().width() > minIcon)
            b_->setIconSize(b_->iconSize() - QSize(1, 1));
        // The font then shrinks in 0.25-point steps down to 6 points; if the button still does not
        // fit, the loop stops there.
        while (b_->sizeHint().width() > b_->width() && f.pointSizeF() > 6) {
            f.setPointSizeF(f.pointSizeF() - 0.25);
            b_->setFont(f);
        }
        busy_ = false;
    }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == b_ && !busy_) {
            // A new family from the screen font, or a new size: fit again
            // from the design sizes.
            if (e->type() == QEvent::FontChange || e->type() == QEvent::Resize) fit();
        }
        return false;
    }

  private:
    QPushButton* b_;
    QSize icon_;
    qreal pt_;
    bool busy_ = false;
};

} // namespace

void FitFace(QPushButton* b) {
    // The property keeps a button from getting a second FaceFit.
    if (!b || b->property("faceFit").toBool()) return;
    b->setProperty("faceFit", true);
    // The filter is parented to the button and is deleted with it.
    new FaceFit(b);
}

} // namespace ButtonArt
