/*
 * Draws a 2-pixel blue outline inset by one pixel; mouse events reach the widgets below it.
 */
#include "ui/common/ShapeBox.h"

#include <QPainter>

ShapeBox::ShapeBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(QColor(0, 0, 255), 2));
    p.drawRect(rect().adjusted(1, 1, -1, -1));
}
