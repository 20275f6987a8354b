/*
 * Draws the same picture at five sizes for one icon, each from the shapes themselves rather than
 * by scaling a bitmap.
 */
#include "ui/rkApplicationIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap starts with undefined contents, which would show around the rounded corners.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Coordinates below are on a 32 by 32 grid: at size 16 the factor is 0.5 and the 27-unit body
    // becomes 13.5 pixels wide.
    painter.scale(size / 32.0, size / 32.0);

    // The drive's body.
    painter.setPen(QPen(QColor(0x2b, 0x3a, 0x4a), 1.2));
    painter.setBrush(QColor(0x5b, 0x7c, 0x99));
    painter.drawRoundedRect(QRectF(2.5, 5.5, 27, 21), 3, 3);
    // The gauge: a half dial with a needle well into its upper range.
    painter.setBrush(QColor(0xf4, 0xf6, 0xf8));
    QPainterPath dial;
    dial.moveTo(6, 21);
    // The negative sweep runs clockwise from the left end (6, 21) over the top to (26, 21).
    dial.arcTo(QRectF(6, 9, 20, 24), 180, -180);
    dial.closeSubpath();
    painter.drawPath(dial);
    painter.setPen(QPen(QColor(0xd9, 0x3b, 0x2b), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(16, 21), QPointF(22.5, 13.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2b, 0x3a, 0x4a));
    painter.drawEllipse(QPointF(16, 21), 1.8, 1.8);
    return pixmap;
}

}  // namespace

QIcon rkApplicationIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(drawIcon(size));
    return icon;
}
