/*
 * Builds the reminder window. It is a fixed-size, always-on-top, pale yellow window with red text,
 * with a toolbar whose only button closes it and a read-only text area below. The window deletes
 * itself on close, and every one is placed at the same point near the lower right of the primary
 * screen.
 */
#include "Reminding.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int WindowWidth = 444;
constexpr int WindowHeight = 236;
const QColor PaleYellow(0xFF, 0xFF, 0x80);
} // namespace

// Qt::Window makes it a top-level window despite having an owner, so it can be shown while the
// owner stays hidden.
TfrmReminding::TfrmReminding(QWidget* owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmReminding"));
    // The window frees itself when closed, so the owner can create one per reminder without
    // keeping it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("提醒！"));
    setFixedSize(WindowWidth, WindowHeight);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, PaleYellow);
    pal.setColor(QPalette::Base, PaleYellow);
    pal.setColor(QPalette::Text, Qt::red);
    setPalette(pal);
    setAutoFillBackground(true);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolButton1 = new QToolButton(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setText(QStringLiteral("  关闭  "));
    ToolButton1->setAutoRaise(true);
    ToolBar1->addWidget(ToolButton1);
    connect(ToolButton1, &QToolButton::clicked, this, &QWidget::close);

    mmoReminding = new QPlainTextEdit(this);
    mmoReminding->setObjectName(QStringLiteral("mmoReminding"));
    mmoReminding->setReadOnly(true);
    mmoReminding->setFrameShape(QFrame::NoFrame);
    // The text area takes the same palette, so its background is yellow and its text red too.
    mmoReminding->setPalette(pal);
    QFont font;
    // The first installed family in the list is used, so Chinese text still shows on systems
    // without SimSun.
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(12);
    mmoReminding->setFont(font);

    auto* memoRow = new QHBoxLayout;
    memoRow->setContentsMargins(0, 0, 0, 0);
    memoRow->setSpacing(0);
    // The layout leaves 3 pixels left of the text and 13 pixels between the toolbar and the text.
    memoRow->addSpacing(3);
    memoRow->addWidget(mmoReminding);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addSpacing(13);
    layout->addLayout(memoRow);

    move(screenPosition());
}

void TfrmReminding::setReminderText(const QString& text)
{
    mmoReminding->setPlainText(text);
}

QString TfrmReminding::reminderText() const
{
    return mmoReminding->toPlainText();
}

QPoint TfrmReminding::screenPosition()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the window goes to the top left corner.
    if (!screen)
        return {0, 0};
    const QRect area = screen->availableGeometry();
    // availableGeometry leaves out panels, and right() and bottom() are the last pixels inside it.
    // For a 1920×1080 area at the origin, this gives a top-left corner of (1919−444−16,
    // 1079−236−40) = (1459, 803).
    return {area.right() - WindowWidth - 16, area.bottom() - WindowHeight - 40};
}
