#include "CoreWindows.h"

#include "InfoTypeProperty.h"
#include "RegisterInServer.h"
#include "RegisteredClientList.h"
#include "SystemOption.h"
#include "WindowRegistry.h"

void RegisterCoreWindows()
{
    WindowRegistry::registerForm(QStringLiteral("TfrmSystemOption"), WindowRegistry::Kind::Dialog,
                                 [](QWidget* parent) { return new TfrmSystemOption(parent); });
    WindowRegistry::registerForm(QStringLiteral("TfrmInfoTypeProperty"), WindowRegistry::Kind::Dialog,
                                 [](QWidget* parent) { return new TfrmInfoTypeProperty(parent); });
    WindowRegistry::registerForm(QStringLiteral("TfrmRegisterInServer"), WindowRegistry::Kind::Dialog,
                                 [](QWidget* parent) { return new TfrmRegisterInServer(parent); });
    WindowRegistry::registerForm(QStringLiteral("TfrmRegisteredClientList"), WindowRegistry::Kind::Dialog,
                                 [](QWidget* parent) { return new TfrmRegisteredClientList(parent); });
}
