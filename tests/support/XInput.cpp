#include "XInput.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>

namespace XInput {

namespace {

// Runs xdotool to its end; its events are in the X server when it returns (each command waits for
// the server's answer), and the application reads them from there on its event loop. The event
// loop turns meanwhile but for user input, which stays queued until xdotool has ended, as a whole
// (a key that closes a window still has its release read by that window): the application's
// timers and its own work go on, so the time xdotool takes to start and to end, long on a loaded
// machine, is never a pause of the application's that a test could count against it.
bool xdotool(const QStringList& arguments, QString* error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(30000);
    p.start(QStringLiteral("xdotool"), arguments);
    if (p.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (p.error() == QProcess::FailedToStart) {
        *error = QStringLiteral("xdotool cannot be started (package xdotool): ") + p.errorString();
        return false;
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        *error = QStringLiteral("xdotool %1 did not end").arg(arguments.join(QLatin1Char(' ')));
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("xdotool %1 failed: %2")
                     .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()).trimmed());
        return false;
    }
    return true;
}

// Counts the events of one kind the application takes from the X server while it lives.
class EventCounter : public QObject {
public:
    explicit EventCounter(std::function<bool(QObject* watched, QEvent* event)> counts) : m_counts(std::move(counts))
    {
        qApp->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->spontaneous() && m_counts(watched, event))
            ++count;
        return false;
    }

private:
    std::function<bool(QObject*, QEvent*)> m_counts;
};

// The releases of a mouse button the application hands to its widgets.
bool isRelease(QObject* watched, QEvent* event, Qt::MouseButton button)
{
    return event->type() == QEvent::MouseButtonRelease && watched->isWidgetType()
           && static_cast<QMouseEvent*>(event)->button() == button;
}
bool isLeftRelease(QObject* watched, QEvent* event)
{
    return isRelease(watched, event, Qt::LeftButton);
}

// The keys the application has read: their releases, each handed to its window once, the
// modifiers pressed for a character left out.
bool isKeyRelease(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyRelease || !watched->isWindowType())
        return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return false;
    default:
        return true;
    }
}

// Runs xdotool with keys for the application, and waits until it has read as many as expected.
bool sendKeys(const QStringList& arguments, int expected, QString* error)
{
    const EventCounter released(isKeyRelease);
    if (!xdotool(arguments, error))
        return false;
    if (!QTest::qWaitFor([&released, expected] { return released.count >= expected; })) {
        *error = QStringLiteral("the application did not get the keys of xdotool %1").arg(arguments.join(QLatin1Char(' ')));
        return false;
    }
    return true;
}

} // namespace

bool available(QString* error)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        *error = QStringLiteral("the test needs an X server (QT_QPA_PLATFORM=xcb under xvfb-run), not the platform ")
                 + QGuiApplication::platformName();
        return false;
    }
    return xdotool({QStringLiteral("getmouselocation")}, error);
}

bool makeActive(QWidget* window, QString* error)
{
    window->show();
    window->raise();
    if (!QTest::qWaitForWindowExposed(window)) {
        *error = QStringLiteral("the window was not shown on the X server");
        return false;
    }
    // Without a window manager nobody hands out the input focus: the window takes it itself.
    if (!xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId())}, error))
        return false;
    if (!QTest::qWaitFor([window] { return window->isActiveWindow(); })) {
        *error = QStringLiteral("the window has the X input focus but did not become active");
        return false;
    }
    return true;
}

// Arguments that move the pointer to the point of the widget (none when it is there already).
static QStringList moveThere(QWidget* widget, QPoint at)
{
    const QPoint global = widget->mapToGlobal(at == QPoint(-1, -1) ? widget->rect().center() : at);
    // A synchronous move waits for the pointer to move: one that is there already would wait for
    // xdotool's own time-out.
    if (QCursor::pos() == global)
        return {};
    return {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()), QString::number(global.y())};
}

// Moves the pointer to the point of the widget and clicks there (button 1 left, 3 right); returns
// once the X server has the click.
static bool clickThere(QWidget* widget, QString* error, QPoint at, int button = 1)
{
    return xdotool(moveThere(widget, at) << QStringLiteral("click") << QString::number(button), error);
}

bool moveTo(QWidget* widget, QString* error, QPoint at)
{
    const QStringList arguments = moveThere(widget, at);
    return arguments.isEmpty() || xdotool(arguments, error);
}

bool click(QWidget* widget, QString* error, QPoint at)
{
    const EventCounter releases(isLeftRelease);
    if (!clickThere(widget, error, at))
        return false;
    // What the press did (a popup opened) is settled only once the release has been handled too.
    if (!QTest::qWaitFor([&releases] { return releases.count > 0; })) {
        *error = QStringLiteral("the application did not get the mouse button's release");
        return false;
    }
    return true;
}

bool rightClick(QWidget* widget, QString* error, QPoint at)
{
    const EventCounter releases([](QObject* watched, QEvent* event) { return isRelease(watched, event, Qt::RightButton); });
    if (!clickThere(widget, error, at, 3))
        return false;
    if (!QTest::qWaitFor([&releases] { return releases.count > 0; })) {
        *error = QStringLiteral("the application did not get the right mouse button's release");
        return false;
    }
    return true;
}

bool clickBlocked(QWidget* widget, QString* error, QPoint at)
{
    return clickThere(widget, error, at);
}

bool wheel(QWidget* widget, int steps, QString* error, QPoint at)
{
    // Each notch reaches the application as one wheel event of the window under the pointer.
    const EventCounter notches([](QObject* watched, QEvent* event) { return event->type() == QEvent::Wheel && watched->isWindowType(); });
    // The X server's buttons 4 and 5 are the wheel's notches away from the user and towards them.
    if (!xdotool(moveThere(widget, at) << QStringLiteral("click") << QStringLiteral("--repeat") << QString::number(std::abs(steps))
                                       << QStringLiteral("--delay") << QStringLiteral("15") << QString::number(steps > 0 ? 4 : 5),
                 error))
        return false;
    if (!QTest::qWaitFor([&notches, steps] { return notches.count >= std::abs(steps); })) {
        *error = QStringLiteral("the application did not get the mouse wheel's notches");
        return false;
    }
    return true;
}

bool type(const QString& text, QString* error)
{
    return sendKeys({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text}, int(text.size()), error);
}

void commit(const QString& text)
{
    QInputMethodEvent input;
    input.setCommitString(text);
    if (QObject* target = QGuiApplication::focusObject())
        QCoreApplication::sendEvent(target, &input);
}

bool keys(const QStringList& combinations, QString* error)
{
    return sendKeys(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("15")} + combinations,
                    int(combinations.size()), error);
}

} // namespace XInput
