#include "CoreWindows.h"

#include "InfoTypeProperty.h"
#include "SystemOption.h"
#include "WindowRegistry.h"

void RegisterCoreWindows()
{
    WindowRegistry::registerForm(QStringLiteral("TfrmSystemOption"), WindowRegistry::Kind::Dialog,
                                 [](QWidget* parent) { return new TfrmSystemOption(parent); });
    WindowRegistry::registerForm(QStringLiteral("TfrmInfoTypeProperty"), WindowRegistry::Kind::Dialog,
                                 [](QWidget* parent) { return new TfrmInfoTypeProperty(parent); });
}
