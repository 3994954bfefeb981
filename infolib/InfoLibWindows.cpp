#include "InfoLibWindows.h"

#include "Check.h"
#include "InfoCommonTools.h"
#include "InfoFly.h"
#include "InfoPerson.h"
#include "InfoWebURL.h"
#include "InfoPostalCode.h"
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
}
