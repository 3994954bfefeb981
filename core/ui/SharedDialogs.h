#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The dialogs that the program creates once at start-up and that every window then reuses. Each
// is created through the window registry by its form class name, so a dialog whose subsystem is
// not built in (or not registered) is simply absent.
namespace SharedDialogs {

// Every shared dialog, in the order the start-up creates them.
const QStringList& StartupOrder();

// Creates each registered dialog of StartupOrder() that does not exist yet, in order, and calls
// created(formClass) after each.
void CreateAll(const std::function<void(const QString&)>& created = {});

// The shared instance of a dialog, created when it is missing; nullptr when its form class is not
// registered.
QWidget* Get(const QString& formClass);
bool Exists(const QString& formClass);

// Frees every shared dialog (at the end of the program).
void FreeAll();

// The business data now come from another database (a switch of the data source). The dialogs
// hold what they read from the previous one (keyword lists filled when they were made, criteria
// and records of their last use), so every one that exists is made anew on the new data, in the
// start-up's order.
void DataSourceChanged();

} // namespace SharedDialogs
