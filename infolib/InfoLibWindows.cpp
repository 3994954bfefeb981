#include "InfoLibWindows.h"

#include "Check.h"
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
    WindowRegistry::registerForm(QStringLiteral("TfrmCheck"), WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmCheck(parent); });
    WindowRegistry::registerForm(QStringLiteral("TfrmInfoWebURL"), WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoWebURL(parent); });
    WindowRegistry::registerForm(QStringLiteral("TfrmInfoPerson"), WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoPerson(parent); });
    WindowRegistry::registerForm(QStringLiteral("TfrmTestNoteBookPass"), WindowRegistry::Kind::Dialog,
                                 [](QWidget* parent) { return new TfrmTestNoteBookPass(parent); });
    WindowRegistry::registerForm(QStringLiteral("TfrmInfoCommonTools"), WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoCommonTools(parent); });
    WindowRegistry::registerForm(QStringLiteral("TfrmInfoPostalCode"), WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoPostalCode(parent); });
    WindowRegistry::registerForm(QStringLiteral("TfrmInfoFly"), WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoFly(parent); });
    WindowRegistry::registerForm(QStringLiteral("TfrmInfoRail"), WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoRail(parent); });
    WindowRegistry::registerForm(QStringLiteral("TfrmInfoRailProperty"), WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoRailProperty(parent); });
    WindowRegistry::registerForm(QStringLiteral("TfrmInfoMobile"), WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoMobile(parent); });
    WindowRegistry::registerForm(QStringLiteral("TfrmInfoBus"), WindowRegistry::Kind::Child,
                                 [](QWidget* parent) { return new TfrmInfoBus(parent); });
}
