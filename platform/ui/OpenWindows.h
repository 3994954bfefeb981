#pragma once

class QWidget;

// Closes every top-level window on screen but `except`, or hides one that will not close: a
// message or a dialog waiting in its own loop returns either way. How a program that is told to
// end leaves whatever the user had open.
void CloseOpenWindows(QWidget* except = nullptr);
