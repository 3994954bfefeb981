/*
 * Builds the about box from the product labels, optional support lines and two buttons, laid out
 * beside a picture strip. The support telephone and mail come from settings, and a line whose
 * setting is empty is hidden. The mail link does not open by itself: its activation reaches
 * lblMailClick, which reads the address setting again to build the mailto address.
 */
#include "About.h"

#include "AppInfo.h"
#include "DesktopOpener.h"
#include "PictureStrip.h"
#include "ProcessStarter.h"
#include "SettingsStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// Cleared by the destructor when it points at the box being destroyed, so it does not keep naming
// a deleted box.
TfrmAbout* frmAbout = nullptr;

namespace {
// Settings an installation may change; the mail address uses a reserved domain until a real
// support address is configured.
QString supportMail()
{
    return SettingsStore::value(QStringLiteral("Support/Mail"), QStringLiteral("support@kelvray.example"));
}
QString supportTelephone()
{
    return SettingsStore::value(QStringLiteral("Support/Telephone"));
}
} // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    MakeProductLabels(this, &lblProduct, &lblVersion);

    const QString telephone = supportTelephone();
    lblTelephone = new QLabel(QStringLiteral("技术支持电话：") + telephone, this);
    lblTelephone->setObjectName(QStringLiteral("lblTelephone"));
    lblTelephone->setVisible(!telephone.isEmpty());

    const QString mail = supportMail();
    lblMail = new QLabel(this);
    lblMail->setObjectName(QStringLiteral("lblMail"));
    // The address is HTML-escaped because the label shows rich text. The href is only a marker,
    // since external links are turned off.
    lblMail->setText(QStringLiteral("技术支持邮件：<a href=\"mailto\" style=\"color:#0000ff;\">%1</a>").arg(mail.toHtmlEscaped()));
    lblMail->setTextFormat(Qt::RichText);
    lblMail->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    lblMail->setOpenExternalLinks(false);
    lblMail->setVisible(!mail.isEmpty());
    connect(lblMail, &QLabel::linkActivated, this, &TfrmAbout::lblMailClick);

    btnSysInfo = new QPushButton(QStringLiteral("系统信息(&I)"), this);
    btnSysInfo->setObjectName(QStringLiteral("btnSysInfo"));
    // Enter presses btnClose, not btnSysInfo.
    btnSysInfo->setAutoDefault(false);
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnSysInfo, &QPushButton::clicked, this, &TfrmAbout::btnSysInfoClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* text = new QVBoxLayout;
    text->setContentsMargins(16, 16, 16, 12);
    text->addWidget(lblProduct);
    text->addWidget(lblVersion);
    text->addSpacing(16);
    text->addWidget(lblTelephone);
    text->addWidget(lblMail);
    text->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSysInfo);
    buttons->addWidget(btnClose);
    text->addLayout(buttons);

    LayOutBesidePictureStrip(this, text);
    resize(460, 230);
}

TfrmAbout::~TfrmAbout()
{
    if (frmAbout == this)
        frmAbout = nullptr;
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    // Only a show the program asked for refreshes the title, so the title carries the application
    // title current at that moment. A show from the window system, such as restoring from
    // minimized, leaves the title as it was.
    if (!event->spontaneous())
        setWindowTitle(QStringLiteral("关于 ") + ApplicationTitle());
    QDialog::showEvent(event);
}

void TfrmAbout::btnSysInfoClick()
{
    // Failures of the outside program are not reported: the box stays as it was.
    ProcessStarter::startCommand(SettingsStore::value(QStringLiteral("Programs/SystemInfo"), QStringLiteral("hardinfo")));
}

void TfrmAbout::lblMailClick()
{
    // Uses the address setting as it reads at click time, not the text the label was built with.
    DesktopOpener::open(QStringLiteral("mailto:") + supportMail());
}
