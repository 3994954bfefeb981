#include "WindowRegistry.h"
#include "WindowInterfaces.h"

#include <QApplication>
#include <QHash>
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
WindowRegistry::ChildHost& host()
{
    static WindowRegistry::ChildHost h;
    return h;
}

bool isOfForm(const QWidget* w, const QString& formClass)
{
    return QString::fromLatin1(w->metaObject()->className()) == formClass;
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
    if (host())
        return host()(formClass);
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
