#include "Splash.h"

#include "PictureStrip.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TfrmSplash* frmSplash = nullptr;

TfrmSplash::TfrmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xBE, 0xE0, 0xE7)); // pale blue
    setPalette(pal);

    QFont productFont(QStringLiteral("KaiTi"));
    productFont.setFamilies({QStringLiteral("KaiTi"), QStringLiteral("KaiTi_GB2312"), QStringLiteral("AR PL UKai CN"),
                             QStringLiteral("WenQuanYi Micro Hei")});
    MakeProductLabels(this, &lblProduct, &lblVersion, productFont);

    pbrLoading = new QProgressBar(this);
    pbrLoading->setObjectName(QStringLiteral("pbrLoading"));
    pbrLoading->setTextVisible(false);
    pbrLoading->setVisible(false);

    auto* text = new QVBoxLayout;
    text->setContentsMargins(16, 24, 16, 16);
    text->addStretch(1);
    text->addWidget(lblProduct);
    text->addWidget(lblVersion);
    text->addStretch(1);
    text->addWidget(pbrLoading);

    LayOutBesidePictureStrip(this, text);
    resize(440, 220);
    // Centred on the desktop: a frameless window is placed by no window manager of its own.
    if (const QScreen* desktop = QGuiApplication::primaryScreen())
        move(desktop->availableGeometry().center() - rect().center());
}

TfrmSplash::~TfrmSplash()
{
    if (frmSplash == this)
        frmSplash = nullptr;
}

void TfrmSplash::Advance(int step)
{
    // A progress bar ignores a value beyond its range; the splash stops at the end instead.
    pbrLoading->setValue(qMin(pbrLoading->value() + step, pbrLoading->maximum()));
    // The start-up runs without the event loop: each figure is painted as it comes.
    pbrLoading->repaint();
}
