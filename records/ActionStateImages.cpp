/*
 * Draws the action state marks once into a static list and returns it by value. Index 0 gets an
 * invalid colour, so its pixmap stays transparent at the same size.
 */
#include "ActionStateImages.h"

#include <QPainter>
#include <QPixmap>

namespace {
QIcon mark(const QColor& colour)
{
    QPixmap pm(5, 16);
    pm.fill(Qt::transparent);
    if (colour.isValid()) {
        QPainter p(&pm);
        // The outline is one shade darker than the fill.
        p.setPen(colour.darker(140));
        p.setBrush(colour);
        p.drawRect(1, 1, 2, 2);  // the dot
        p.drawRect(1, 5, 2, 9);  // the stem
    }
    return QIcon(pm);
}
} // namespace

QList<QIcon> ActionStateImages()
{
    static const QList<QIcon> images{mark(QColor()), mark(QColor(0xe0, 0x20, 0x20)), mark(QColor(0xf0, 0xc0, 0x00)),
                                     mark(QColor(0x20, 0x50, 0xe0))};
    return images;
}
