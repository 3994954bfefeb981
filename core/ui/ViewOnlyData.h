#pragma once

#include <initializer_list>

class QWidget;

// Business data that may only be viewed: a LAN client's, which the data module opens read-only
// (TdmeDatabase::IsViewOnly). It is one state: every window and command that writes asks it and is
// disabled before anything is typed, copied or reported as saved.
//
// A window that would change the data asks Active() where it enables its commands (a list's
// "新建", "删除") and shows a form with ShowOnly() after each load. Windows made while the data are
// viewed are made anew after a switch (the main window closes its children, the shared dialogs
// are made again), so nothing here is undone.
namespace ViewOnlyData {

// True while the business data in use may only be viewed.
bool Active();

// While the data may only be viewed, shows a form that edits them as one that shows them only:
// line edits, memos and spin boxes read-only (their texts can still be selected and scrolled),
// combos and buttons disabled, lists and grids without editing or ticking. The controls named, and
// what they hold, stay as they are (a Cancel button, the page tabs). Does nothing otherwise.
void ShowOnly(QWidget* form, std::initializer_list<QWidget*> stillUsable);

} // namespace ViewOnlyData
