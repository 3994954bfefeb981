#pragma once

#include <QString>

class QPrinter;
class QWidget;

// Prints what a window shows, as one image on one page of the printer, scaled to the page with
// its proportions kept and set at the page's top left. Answers false when the printer could not
// start a page.
bool PrintWidgetImage(QWidget* widget, QPrinter* printer);

// What the user is told when the printer cannot start a page (no usable printer, a file that
// cannot be written).
QString PrinterCannotStartText();
