#include "MessagingWindows.h"

#include "ActionTemplateManager.h"
#include "ActionTemplateProperty.h"
#include "CommunicationTools.h"
#include "RasCall.h"
#include "RasSendEmail.h"
#include "RasSendFax.h"
#include "RasSendShortMessage.h"
#include "TemplateOpen.h"
#include "WindowRegistry.h"

void RegisterMessagingWindows()
{
    using K = WindowRegistry::Kind;
    WindowRegistry::registerForm(QStringLiteral("TfrmCommunicationTools"), K::Child,
                                 [](QWidget* p) { return new TfrmCommunicationTools(p); });
    // A sending window belongs to the application, not to the window that started it.
    WindowRegistry::registerForm(QStringLiteral("TfrmRasSendEmail"), K::Dialog,
                                 [](QWidget*) { return new TfrmRasSendEmail(nullptr); });
    WindowRegistry::registerForm(QStringLiteral("TfrmRasSendShortMessage"), K::Dialog,
                                 [](QWidget*) { return new TfrmRasSendShortMessage(nullptr); });
    WindowRegistry::registerForm(QStringLiteral("TfrmRasSendFax"), K::Dialog,
                                 [](QWidget*) { return new TfrmRasSendFax(nullptr); });
    WindowRegistry::registerForm(QStringLiteral("TfrmRasCall"), K::Dialog, [](QWidget* p) { return new TfrmRasCall(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmTemplateOpen"), K::Dialog,
                                 [](QWidget* p) { return new TfrmTemplateOpen(p); });
    // The template manager and its editor belong to the application and are kept for later uses.
    WindowRegistry::registerForm(QStringLiteral("TfrmActionTemplateManager"), K::Dialog,
                                 [](QWidget*) { return new TfrmActionTemplateManager(nullptr); });
    WindowRegistry::registerForm(QStringLiteral("TfrmActionTemplateProperty"), K::Dialog,
                                 [](QWidget*) { return new TfrmActionTemplateProperty(nullptr); });
}
