/*
 * Paints the left-hand strip of the splash and the about box in code, and supplies the shared
 * product and version labels and the layout that puts text beside the strip.
 */
#include "PictureStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

PictureStrip::PictureStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("imgPicture"));
    // Fixed at the same 96 pixels that sizeHint reports, so only the height follows the window.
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

void MakeProductLabels(QWidget* parent, QLabel** product, QLabel** version, const std::optional<QFont>& productFont)
{
    auto* productLabel = new QLabel(parent);
    productLabel->setObjectName(QStringLiteral("lblProduct"));
    productLabel->setAlignment(Qt::AlignCenter);
    // The given font, or else the label's default, keeps its family, while its size and weight are
    // set here.
    QFont font = productFont.value_or(productLabel->font());
    font.setPixelSize(21);
    font.setBold(true);
    productLabel->setFont(font);
    *product = productLabel;

    auto* versionLabel = new QLabel(parent);
    versionLabel->setObjectName(QStringLiteral("lblVersion"));
    versionLabel->setAlignment(Qt::AlignCenter);
    *version = versionLabel;
}

void LayOutBesidePictureStrip(QWidget* window, QLayout* text)
{
    auto* layout = new QHBoxLayout(window);
    // With no margins the strip reaches the window's edges, and stretch 1 gives the text all the
    // spare width.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PictureStrip(window));
    layout->addLayout(text, 1);
}
