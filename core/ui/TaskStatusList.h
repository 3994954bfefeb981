#pragma once

class QPushButton;
class QWidget;
class TListView;

// The task list of the progress windows (sending mail, printing envelopes): one row a task with
// its state and result, folded away and back by a "<&<" / ">&>" button.
TListView* CreateTaskStatusList(QWidget* parent);
// Folds the list away (the window 146 high, the button ">&>") or back (342 high, "<&<").
void ToggleTaskStatusList(QWidget* window, QPushButton* toggle, TListView* list);

constexpr int TaskStatusUnfoldedHeight = 342;
