/*
 * Paints two pixmaps with QPainter: a start picture of a meal on a lacquer tray, and a square seal
 * of four characters. Most coordinates are fractions of the requested width and height, so the
 * scene scales with the size, while pen widths, corner radii and some insets stay fixed in pixels.
 * The helpers steam and bowl draw into the caller's painter and leave its pen and brush changed,
 * so every drawing step sets its own pen and brush first. Painting order decides what covers what:
 * tray, bowls, plate and fish, pickles, chopsticks, then steam on top.
 */
#include "app/StartArt.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace StartArt {

namespace {
// kInk is used only for the fish's eye, and kSealRed for the seal's border and characters.
const QColor kInk(60, 40, 30);
const QColor kSealRed(200, 30, 40);

// Draws three wisps, 12 px apart and centred on x, rising from top + h up to top.
void steam(QPainter& p, qreal x, qreal top, qreal h) {
    QPen pen(QColor(190, 175, 165), 2.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (int k = -1; k <= 1; ++k) {
        QPainterPath s;
        const qreal cx = x + k * 12;
        s.moveTo(cx, top + h);
        // Control points at two thirds and one third of the height, offset by -7 and +7, make one
        // S-curve that ends straight above its start.
        s.cubicTo(cx - 7, top + h * 0.66, cx + 7, top + h * 0.33, cx, top);
        p.drawPath(s);
    }
}

// A bowl seen slightly from above: rim ellipse, body, and what it holds.
void bowl(QPainter& p, QRectF rim, const QColor& body, const QColor& inside, bool rice) {
    // The depth follows the rim's width, not its height; the body is a closed curve below the line
    // joining the rim's left and right midpoints.
    const qreal depth = rim.width() * 0.42;
    QPainterPath b;
    b.moveTo(rim.left(), rim.center().y());
    b.cubicTo(rim.left(), rim.center().y() + depth, rim.right(), rim.center().y() + depth, rim.right(),
              rim.center().y());
    b.closeSubpath();
    // The gradient runs from the rim's top-left to its right edge, depth below the bottom, lighter
    // at the top-left and darker at the far end.
    QLinearGradient g(rim.topLeft(), QPointF(rim.right(), rim.bottom() + depth));
    g.setColorAt(0, body.lighter(125));
    g.setColorAt(1, body.darker(130));
    p.setPen(QPen(body.darker(160), 1.2));
    p.setBrush(g);
    p.drawPath(b);
    // foot
    const qreal fw = rim.width() * 0.36;
    // The foot still uses the body gradient: centred, 0.36 of the rim width wide, starting 0.72 of
    // the depth below the rim centre and 0.16 of the depth tall.
    p.drawRoundedRect(QRectF(rim.center().x() - fw / 2, rim.center().y() + depth * 0.72, fw, depth * 0.16), 3,
                      3);
    p.setBrush(inside);
    p.setPen(QPen(body.darker(160), 1.2));
    // The rim ellipse is drawn after the body and the foot so it covers the body's upper edge.
    p.drawEllipse(rim);
    if (rice) {
        // The mound rises 0.9 of the rim height above the rim's top and is inset 4 px at each
        // side; its light centre sits above the rim.
        QRadialGradient r(rim.center() - QPointF(0, rim.height() * 0.6), rim.width() * 0.6);
        r.setColorAt(0, Qt::white);
        r.setColorAt(1, QColor(235, 232, 222));
        p.setBrush(r);
        p.setPen(QPen(QColor(210, 205, 195), 1));
        QPainterPath m;
        m.moveTo(rim.left() + 4, rim.center().y());
        m.cubicTo(rim.left() + 10, rim.top() - rim.height() * 0.9, rim.right() - 10,
                  rim.top() - rim.height() * 0.9, rim.right() - 4, rim.center().y());
        m.closeSubpath();
        p.drawPath(m);
    }
}
} // namespace

QPixmap artwork(QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();

    // Warm paper with a thin double rule.
    QLinearGradient bg(0, 0, 0, h);
    bg.setColorAt(0, QColor(255, 250, 240));
    bg.setColorAt(1, QColor(248, 236, 218));
    p.fillRect(QRectF(0, 0, w, h), bg);
    p.setPen(QPen(QColor(170, 120, 90), 2));
    p.setBrush(Qt::NoBrush);
    // Two frames, inset 3 and 8 px, with pens of 2 and 0.8.
    p.drawRect(QRectF(3, 3, w - 6, h - 6));
    p.setPen(QPen(QColor(170, 120, 90), 0.8));
    p.drawRect(QRectF(8, 8, w - 16, h - 16));

    // A low sun behind the table.
    QRadialGradient sun(QPointF(w * 0.78, h * 0.26), h * 0.22);
    sun.setColorAt(0, QColor(250, 200, 160));
    sun.setColorAt(1, QColor(250, 200, 160, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(w * 0.78, h * 0.26), h * 0.22, h * 0.22);

    // Lacquer tray.
    const QRectF tray(w * 0.08, h * 0.50, w * 0.84, h * 0.40);
    QLinearGradient tg(tray.topLeft(), tray.bottomLeft());
    tg.setColorAt(0, QColor(160, 40, 35));
    tg.setColorAt(1, QColor(95, 20, 18));
    p.setBrush(tg);
    p.setPen(QPen(QColor(70, 15, 12), 1.5));
    p.drawRoundedRect(tray, 14, 14);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(205, 120, 90), 1));
    p.drawRoundedRect(tray.adjusted(6, 6, -6, -6), 10, 10);

    // Rice bowl, miso soup, grilled fish on a plate, pickles.
    bowl(p, QRectF(w * 0.14, h * 0.50, w * 0.24, h * 0.10), QColor(235, 235, 240), QColor(250, 250, 248),
         true);
    bowl(p, QRectF(w * 0.40, h * 0.53, w * 0.23, h * 0.095), QColor(140, 35, 30), QColor(170, 115, 60),
         false);
    // The two green shapes lie inside the soup bowl's rim, drawn after the bowl.
    p.setBrush(QColor(95, 140, 70));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(w * 0.47, h * 0.565, w * 0.04, h * 0.02));
    p.drawEllipse(QRectF(w * 0.53, h * 0.57, w * 0.03, h * 0.018));

    const QRectF plate(w * 0.62, h * 0.62, w * 0.28, h * 0.18);
    p.setBrush(QColor(225, 235, 240));
    p.setPen(QPen(QColor(120, 150, 170), 1.2));
    p.drawEllipse(plate);
    p.setPen(QPen(QColor(120, 150, 170), 0.8));
    p.setBrush(Qt::NoBrush);
    // The plate's inner ring is inset 8 px horizontally and 5 px vertically.
    p.drawEllipse(plate.adjusted(8, 5, -8, -5));
    QPainterPath fish;
    const QPointF c = plate.center();
    // The upper curve runs from the head 0.10w left of centre to 0.07w right, the tail goes out to
    // 0.11w and back, and the lower curve closes the outline.
    fish.moveTo(c.x() - w * 0.10, c.y());
    fish.cubicTo(c.x() - w * 0.05, c.y() - h * 0.055, c.x() + w * 0.05, c.y() - h * 0.05, c.x() + w * 0.07,
                 c.y());
    fish.lineTo(c.x() + w * 0.11, c.y() - h * 0.035);
    fish.lineTo(c.x() + w * 0.11, c.y() + h * 0.035);
    fish.lineTo(c.x() + w * 0.07, c.y());
    fish.cubicTo(c.x() + w * 0.05, c.y() + h * 0.05, c.x() - w * 0.05, c.y() + h * 0.055, c.x() - w * 0.10,
                 c.y());
    QLinearGradient fg(c.x(), c.y() - h * 0.05, c.x(), c.y() + h * 0.05);
    fg.setColorAt(0, QColor(140, 100, 60));
    fg.setColorAt(1, QColor(215, 190, 150));
    p.setBrush(fg);
    p.setPen(QPen(QColor(90, 60, 35), 1));
    p.drawPath(fish);
    p.setBrush(kInk);
    // The eye's radius is a fixed 1.8 px, not scaled.
    p.drawEllipse(QPointF(c.x() - w * 0.075, c.y() - h * 0.008), 1.8, 1.8);
    p.setPen(QPen(QColor(80, 50, 30), 1.4));
    // Three slanted grill marks, 0.03w apart, each leaning left toward its bottom end.
    for (int k = 0; k < 3; ++k)
        p.drawLine(QPointF(c.x() - w * 0.03 + k * w * 0.03, c.y() - h * 0.025),
                   QPointF(c.x() - w * 0.04 + k * w * 0.03, c.y() + h * 0.02));

    p.setPen(QPen(QColor(70, 15, 12), 1));
    p.setBrush(QColor(235, 200, 60));
    p.drawRoundedRect(QRectF(w * 0.22, h * 0.74, w * 0.13, h * 0.08), 5, 5);

    // Chopsticks on their rest.
    p.setPen(QPen(QColor(120, 80, 40), 3.2, Qt::SolidLine, Qt::RoundCap));
    // The rest is drawn after the sticks, covering them between 0.61w and 0.65w.
    p.drawLine(QPointF(w * 0.40, h * 0.84), QPointF(w * 0.66, h * 0.835));
    p.drawLine(QPointF(w * 0.40, h * 0.862), QPointF(w * 0.66, h * 0.86));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 225, 215));
    p.drawRoundedRect(QRectF(w * 0.61, h * 0.835, w * 0.04, h * 0.035), 3, 3);

    // Steam comes last so it lies over everything: x 0.26w is the rice bowl's centre (0.14 + 0.24
    // / 2), 0.515w the soup bowl's (0.40 + 0.23 / 2).
    steam(p, w * 0.26, h * 0.22, h * 0.2);
    steam(p, w * 0.515, h * 0.28, h * 0.18);
    return pm;
}

QPixmap hanko(QSize size) {
    QPixmap pm(size);
    // Transparent outside the rounded square, so only the seal shows.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(2, 2, size.width() - 4, size.height() - 4);
    // A 2 px margin on each side; the pen is width / 16 but never below 2, so 64 px gives 4 and 24
    // px gives 2.
    p.setPen(QPen(kSealRed, std::max(2.0, size.width() / 16.0)));
    // A white fill with alpha 170 lets what lies below show faintly through.
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawRoundedRect(r, r.width() * 0.12, r.width() * 0.12);
    // Four characters read top to bottom, right column first.
    QFont f(QStringLiteral("ＭＳ 明朝"));
    // The pixel size is 0.36 of the inner height: a 64 px seal has a 60 px inner height and 21 px
    // characters.
    f.setPixelSize(static_cast<int>(r.height() * 0.36));
    f.setBold(true);
    p.setFont(f);
    p.setPen(kSealRed);
    const QString chars = QStringLiteral("ルパノ亭");
    const qreal cw = r.width() / 2, ch = r.height() / 2;
    // Character i of the string goes into cells[i]: right column top and bottom, then left column
    // top and bottom.
    const QRectF cells[4] = {{r.left() + cw, r.top(), cw, ch},
                             {r.left() + cw, r.top() + ch, cw, ch},
                             {r.left(), r.top(), cw, ch},
                             {r.left(), r.top() + ch, cw, ch}};
    for (int i = 0; i < 4; ++i)
        p.drawText(cells[i], Qt::AlignCenter, chars.mid(i, 1));
    return pm;
}

} // namespace StartArt
