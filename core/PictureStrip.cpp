/*
 * Paints a fixed-width strip. On every paint a vertical gradient fills the whole widget, then one
 * large bold italic letter is drawn centred over it with a partly transparent pen.
 */
#include "PictureStrip.h"

#include <QLinearGradient>
#include <QPainter>

PictureStrip::PictureStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("imgPicture"));
    setFixedWidth(96);
}

void PictureStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    g.setColorAt(1, QColor(0x8f, 0xb8, 0xe6));
    p.fillRect(rect(), g);
    QFont f = font();
    f.setPixelSize(56);
    f.setBold(true);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 220));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("K"));
}
