#pragma once

class QPrinter;
class QWidget;

// Prints what a window shows, as one image on one page of the printer, scaled to the page with
// its proportions kept and set at the page's top left. Answers false when the printer could not
// start a page.
bool PrintWidgetImage(QWidget* widget, QPrinter* printer);
