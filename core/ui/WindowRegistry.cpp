#include "WindowRegistry.h"
#include "WindowInterfaces.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace {
struct Entry {
    WindowRegistry::Kind kind;
    WindowRegistry::Factory factory;
};
QHash<QString, Entry>& entries()
{
    static QHash<QString, Entry> e;
    return e;
}
QHash<QString, WindowRegistry::Command>& commands()
{
    static QHash<QString, WindowRegistry::Command> c;
    return c;
}
WindowRegistry::ChildHost& host()
{
    static WindowRegistry::ChildHost h;
    return h;
}

bool isOfForm(const QWidget* w, const QString& formClass)
{
    return QString::fromLatin1(w->metaObject()->className()) == formClass;
}

// The child window in front of a work area (the main window's), if any.
QWidget* childInFront()
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        if (!top->isVisible())
            continue;
        for (QMdiArea* area : top->findChildren<QMdiArea*>())
            if (QMdiSubWindow* sub = area->currentSubWindow(); sub && sub->isVisible() && sub->widget())
                return sub->widget();
    }
    return nullptr;
}

// Brings the window that opened a child back to the front when the child closes, while it is
// still open: left alone, the work area would pick the next window in the order they were made
// (the calendar, made at start-up). The child's Close event only asks; its Hide before the close
// has been handled means it really goes, and comes before the work area makes its own choice.
class OpenerReturn : public QObject {
public:
    // The one of the child, made on its first opening.
    static OpenerReturn* of(QWidget* child)
    {
        OpenerReturn*& known = all()[child];
        if (!known)
            known = new OpenerReturn(child);
        return known;
    }
    ~OpenerReturn() override { all().remove(m_child); }
    void setOpener(QWidget* opener) { m_opener = opener; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_child)
            return false;
        if (event->type() == QEvent::Close) {
            m_closing = true;
            // A refused close is followed by no Hide: the close is forgotten once it has been
            // handled. A timer would not wait for that: the child may first ask whether to save,
            // and the question's own turn of the events would run the timer and forget the close
            // before the answer lets the child go. A deferred deletion waits for the event loop
            // that delivered the close, whatever loops a question runs in between.
            auto* handled = new QObject(this);
            connect(handled, &QObject::destroyed, this, [this] { m_closing = false; });
            handled->deleteLater();
        } else if (event->type() == QEvent::Hide && m_closing) {
            m_closing = false;
            returnToOpener();
        }
        return false;
    }

private:
    explicit OpenerReturn(QWidget* child) : QObject(child), m_child(child) { child->installEventFilter(this); }
    static QHash<const QWidget*, OpenerReturn*>& all()
    {
        static QHash<const QWidget*, OpenerReturn*> h;
        return h;
    }

    void returnToOpener()
    {
        auto* own = qobject_cast<QMdiSubWindow*>(m_child->parentWidget());
        auto* opener = m_opener ? qobject_cast<QMdiSubWindow*>(m_opener->parentWidget()) : nullptr;
        QMdiArea* area = own ? own->mdiArea() : nullptr;
        // Only the child in front hands the front on; the opener must still be shown in that area.
        if (!area || !opener || area->currentSubWindow() != own || opener->mdiArea() != area || !opener->isVisible()
            || !m_opener->isVisible())
            return;
        area->setActiveSubWindow(opener);
    }

    QWidget* m_child;
    QPointer<QWidget> m_opener;
    bool m_closing = false;
};

void rememberOpener(QWidget* child, QWidget* opener)
{
    if (child && opener && opener != child)
        OpenerReturn::of(child)->setOpener(opener);
}
} // namespace

void WindowRegistry::registerForm(const QString& formClass, Kind kind, Factory factory)
{
    entries().insert(formClass, Entry{kind, std::move(factory)});
}

void WindowRegistry::unregisterForm(const QString& formClass)
{
    entries().remove(formClass);
}

bool WindowRegistry::isRegistered(const QString& formClass)
{
    return entries().contains(formClass);
}

WindowRegistry::Kind WindowRegistry::kindOf(const QString& formClass)
{
    return entries().value(formClass, Entry{Kind::Dialog, {}}).kind;
}

QStringList WindowRegistry::registeredForms()
{
    return entries().keys();
}

QWidget* WindowRegistry::create(const QString& formClass, QWidget* parent)
{
    const auto it = entries().constFind(formClass);
    if (it == entries().constEnd() || !it->factory)
        return nullptr;
    return it->factory(parent);
}

void WindowRegistry::setChildHost(ChildHost h)
{
    host() = std::move(h);
}

QWidget* WindowRegistry::findOpen(const QString& formClass)
{
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget* w : all)
        if (isOfForm(w, formClass))
            return w;
    return nullptr;
}

QWidget* WindowRegistry::openChild(const QString& formClass)
{
    if (!isRegistered(formClass))
        return nullptr;
    if (host()) {
        QWidget* opener = childInFront();
        QWidget* w = host()(formClass);
        rememberOpener(w, opener);
        return w;
    }
    QWidget* w = findOpen(formClass);
    if (!w) {
        w = create(formClass, nullptr);
        if (!w)
            return nullptr;
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

std::function<void()> refreshOf(QObject* w)
{
    if (!windowAs<IChildCommands>(w))
        return {};
    return [target = QPointer<QObject>(w)] {
        if (auto* commands = windowAs<IChildCommands>(target.data()))
            commands->RefreshData();
    };
}

void WindowRegistry::registerCommand(const QString& name, Command command)
{
    commands().insert(name, std::move(command));
}

void WindowRegistry::unregisterCommand(const QString& name)
{
    commands().remove(name);
}

bool WindowRegistry::isCommandRegistered(const QString& name)
{
    return commands().contains(name);
}

QStringList WindowRegistry::registeredCommands()
{
    return commands().keys();
}

bool WindowRegistry::runCommand(const QString& name, QWidget* parent)
{
    // A copy: the command may replace its own registration while it runs.
    const Command command = commands().value(name);
    return command && command(parent);
}
