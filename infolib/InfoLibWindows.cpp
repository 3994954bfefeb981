/*
 * Registers each window of the information library with the window registry under its form name.
 * Each is registered as a child window or as a dialog, with a lambda that builds it on the parent
 * it is given. No window is built here; a lambda runs only when the registry invokes it.
 */
#include "InfoLibWindows.h"

#include "Check.h"
#include "FormNames.h"
#include "InfoBus.h"
#include "InfoCommonTools.h"
#include "InfoFly.h"
#include "InfoMobile.h"
#include "InfoPerson.h"
#include "InfoWebURL.h"
#include "InfoPostalCode.h"
#include "InfoRail.h"
#include "InfoRailProperty.h"
#include "WindowRegistry.h"

void RegisterInfoLibWindows()
{
    // Each lambda returns a new form on the supplied parent, and under Qt's parent-child rule that
    // parent then owns it.
    WindowRegistry::registerForm(FormName::Check, WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmCheck(parent); });
    WindowRegistry::registerForm(FormName::InfoWebURL, WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoWebURL(parent); });
    WindowRegistry::registerForm(FormName::InfoPerson, WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoPerson(parent); });
    // This is the only form registered as a dialog; every other entry here is a child window.
    WindowRegistry::registerForm(FormName::TestNoteBookPass, WindowRegistry::Kind::Dialog,
                                 [](QWidget* parent) { return new TfrmTestNoteBookPass(parent); });
    WindowRegistry::registerForm(FormName::InfoCommonTools, WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoCommonTools(parent); });
    WindowRegistry::registerForm(FormName::InfoPostalCode, WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoPostalCode(parent); });
    WindowRegistry::registerForm(FormName::InfoFly, WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoFly(parent); });
    WindowRegistry::registerForm(FormName::InfoRail, WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoRail(parent); });
    WindowRegistry::registerForm(FormName::InfoRailProperty, WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoRailProperty(parent); });
    WindowRegistry::registerForm(FormName::InfoMobile, WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoMobile(parent); });
    WindowRegistry::registerForm(FormName::InfoBus, WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoBus(parent); });
}
