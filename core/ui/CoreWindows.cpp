#include "CoreWindows.h"

#include "FormNames.h"
#include "InfoTypeProperty.h"
#include "RegisterInServer.h"
#include "RegisteredClientList.h"
#include "SystemOption.h"
#include "WindowRegistry.h"

void RegisterCoreWindows()
{
    WindowRegistry::registerForm(FormName::SystemOption, WindowRegistry::Kind::Dialog,
                                 [](QWidget* parent) { return new TfrmSystemOption(parent); });
    WindowRegistry::registerForm(FormName::InfoTypeProperty, WindowRegistry::Kind::Dialog,
                                 [](QWidget* parent) { return new TfrmInfoTypeProperty(parent); });
    WindowRegistry::registerForm(FormName::RegisterInServer, WindowRegistry::Kind::Dialog,
                                 [](QWidget* parent) { return new TfrmRegisterInServer(parent); });
    WindowRegistry::registerForm(FormName::RegisteredClientList, WindowRegistry::Kind::Dialog,
                                 [](QWidget* parent) { return new TfrmRegisteredClientList(parent); });
}
