/*
 * Registers the category editor as a dialog under its form name, built with the given parent.
 */
#include "CoreWindows.h"

#include "FormNames.h"
#include "InfoTypeProperty.h"
#include "WindowRegistry.h"

void RegisterCoreWindows()
{
    WindowRegistry::registerForm(FormName::InfoTypeProperty, WindowRegistry::Kind::Dialog,
                                 [](QWidget* parent) { return new TfrmInfoTypeProperty(parent); });
}
