#include "InfoLibWindows.h"

#include "InfoFly.h"
#include "InfoPostalCode.h"
#include "WindowRegistry.h"

void RegisterInfoLibWindows()
{
    WindowRegistry::registerForm(QStringLiteral("TfrmInfoPostalCode"), WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoPostalCode(parent); });
    WindowRegistry::registerForm(QStringLiteral("TfrmInfoFly"), WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoFly(parent); });
}
