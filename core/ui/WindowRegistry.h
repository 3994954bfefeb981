#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Windows of the subsystems (records, messaging, information library, transfer, administration)
// register their form class name here; the main window and the other subsystems open them only through the registry, so no
// subsystem includes another's headers and a test can stand a stub in a window's place.
//
// A caller speaks to the window it opened through the small typed interfaces of
// WindowInterfaces.h (windowAs<IRecordWindow>(w)->LoadRecord(key), ...), never by a method or
// property name in a string.
class WindowRegistry {
public:
    enum class Kind {
        Child,   // an MDI child of the main window, one instance each
        Dialog,  // a modal dialog or a tool window the caller shows itself
    };
    using Factory = std::function<QWidget*(QWidget* parent)>;
    // Shows a child window inside the main window; set by the main window while it exists.
    using ChildHost = std::function<QWidget*(const QString& formClass)>;

    static void registerForm(const QString& formClass, Kind kind, Factory factory);
    static void unregisterForm(const QString& formClass);
    static bool isRegistered(const QString& formClass);
    static Kind kindOf(const QString& formClass);
    static QStringList registeredForms();

    // A new window of that class (nullptr when none is registered). The caller owns it.
    static QWidget* create(const QString& formClass, QWidget* parent = nullptr);

    // Opens a child window: the one already open is brought to the front, else a new one is made.
    // Inside the main window when it exists, else as a top-level window. nullptr when the form is
    // not registered. Inside the main window, the child that was in front is remembered as the
    // window's opener: when the window closes, its opener comes back to the front if still open.
    static QWidget* openChild(const QString& formClass);

    static void setChildHost(ChildHost host);

    // A command a subsystem carries out for the main window without a window of its own (backup,
    // restore, the upgrade of old data), registered by its name (CommandName::...) like a form.
    // It answers true when it ran to its end (what that means is the command's own).
    using Command = std::function<bool(QWidget* parent)>;
    static void registerCommand(const QString& name, Command command);
    static void unregisterCommand(const QString& name);
    static bool isCommandRegistered(const QString& name);
    static QStringList registeredCommands();
    // Runs the command; false when none is registered by that name.
    static bool runCommand(const QString& name, QWidget* parent);
    // The open window of that class, if any (searched among the host's children and the top-level
    // windows by object name or class name).
    static QWidget* findOpen(const QString& formClass);
};
