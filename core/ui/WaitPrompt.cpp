#include "WaitPrompt.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

TfrmPrompt::TfrmPrompt(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmPrompt"));
    setWindowTitle(QStringLiteral("请稍后....."));
    setModal(false);
    lblCaption = new QLabel(QStringLiteral("正在加载请求数据，请稍后  ......"), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setAlignment(Qt::AlignCenter);
    lblSubCaption = new QLabel(this);
    lblSubCaption->setObjectName(QStringLiteral("lblSubCaption"));
    lblSubCaption->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addWidget(lblCaption);
    layout->addWidget(lblSubCaption);
    setMinimumWidth(320);
}

void TfrmPrompt::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QWidget* owner = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    QRect area;
    if (owner && owner != this)
        area = owner->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
}

TfrmPrompt* frmPrompt()
{
    static QPointer<TfrmPrompt> box;
    if (!box) {
        box = new TfrmPrompt;
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, box, &QObject::deleteLater);
    }
    return box;
}
