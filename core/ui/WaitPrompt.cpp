#include "WaitPrompt.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// How long ShowWhileBusy() waits for the window system at most; a window that is not exposed by
// then (a session without a screen) is painted once it is.
constexpr int ExposeWaitMs = 2000;

// What the box lets through while the task runs: the window system's events and the posted ones
// (paints, layouts), but neither the user's input, which waits for the task's end, nor sockets,
// which could start other work (a LAN peer, another program's output) in the task's middle. A
// request to end the program is seen by the task without its socket.
constexpr QEventLoop::ProcessEventsFlags WhileBusy = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers;

} // namespace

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

void TfrmPrompt::ShowWhileBusy()
{
    show();
    if (!windowHandle() || !windowHandle()->isExposed()) {
        QEventLoop waiting;
        QTimer::singleShot(ExposeWaitMs, &waiting, &QEventLoop::quit);
        m_waitingForPaint = &waiting;
        waiting.exec(WhileBusy);
        m_waitingForPaint = nullptr;
    }
    PaintNow();
}

void TfrmPrompt::PaintNow()
{
    if (m_subCaptionDue) {
        m_subCaptionDue = false;
        lblSubCaption->setText(m_subCaption);
    }
    m_sincePaint.start();
    // The labels' updates, and a resize their texts ask for, wait as posted events.
    QCoreApplication::processEvents(WhileBusy);
}

void TfrmPrompt::SetSubCaptionSoon(const QString& text)
{
    m_subCaption = text;
    m_subCaptionDue = true;
    if (!m_sincePaint.isValid() || m_sincePaint.elapsed() >= PaintIntervalMs)
        PaintNow();
}

void TfrmPrompt::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Staying on top is the window manager's to grant, and without one the box would be mapped
    // where its window was made, under every window made or raised since (a modal editor over
    // the box's place): never seen, and never exposed, so never painted. Raised before it is
    // mapped, it comes up above the program's windows.
    raise();
    QWidget* owner = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    QRect area;
    if (owner && owner != this)
        area = owner->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
}

void TfrmPrompt::hideEvent(QHideEvent* event)
{
    // A text meant for this task is not shown by the next one.
    m_subCaptionDue = false;
    QDialog::hideEvent(event);
}

void TfrmPrompt::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // Painted at last: the window system has exposed the box.
    if (m_waitingForPaint)
        m_waitingForPaint->quit();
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
