/*
 * Grabs a widget's current look and paints it on one printer page, with the page size given in the
 * widget's logical units.
 */
#include "FormPrinter.h"

#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

bool PrintWidgetImage(QWidget* widget, QPrinter* printer)
{
    if (!widget || !printer)
        return false;
    const QPixmap image = widget->grab();
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    const QRect page = painter.viewport();
    // A grab at device pixel ratio 2 measuring 1600 x 1200 counts as 800 x 600 logical before
    // being fitted to the page.
    const QSize logical = image.deviceIndependentSize().toSize();
    QSize target = logical.scaled(page.size(), Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(page.topLeft(), target), image);
    return painter.end();
}

QString PrinterCannotStartText()
{
    return QStringLiteral("打印机不能开始打印，请检查打印机的设置后重试......");
}
