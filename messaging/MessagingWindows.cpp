/*
 * Registers a factory for each messaging window with WindowRegistry, pairing a form name with a
 * kind (child or dialog) and a lambda that builds the window. The three sending windows and the
 * template manager and editor ignore the widget passed in and are made without a parent. The
 * communication tools, dial-up and template-open windows take the caller's widget as their parent.
 */
#include "MessagingWindows.h"

#include "ActionTemplateManager.h"
#include "ActionTemplateProperty.h"
#include "CommunicationTools.h"
#include "FormNames.h"
#include "RasCall.h"
#include "RasSendEmail.h"
#include "RasSendFax.h"
#include "RasSendShortMessage.h"
#include "TemplateOpen.h"
#include "WindowRegistry.h"

void RegisterMessagingWindows()
{
    using K = WindowRegistry::Kind;
    WindowRegistry::registerForm(FormName::CommunicationTools, K::Child,
                                 [](QWidget* p) { return new TfrmCommunicationTools(p); });
    // A sending window belongs to the application, not to the window that started it.
    WindowRegistry::registerForm(FormName::RasSendEmail, K::Dialog,
                                 [](QWidget*) { return new TfrmRasSendEmail(nullptr); });
    WindowRegistry::registerForm(FormName::RasSendShortMessage, K::Dialog,
                                 [](QWidget*) { return new TfrmRasSendShortMessage(nullptr); });
    WindowRegistry::registerForm(FormName::RasSendFax, K::Dialog,
                                 [](QWidget*) { return new TfrmRasSendFax(nullptr); });
    // The dial-up dialog has the caller as parent; its destructor ends only the process watching
    // the dial, not the connection it started.
    WindowRegistry::registerForm(FormName::RasCall, K::Dialog, [](QWidget* p) { return new TfrmRasCall(p); });
    WindowRegistry::registerForm(FormName::TemplateOpen, K::Dialog,
                                 [](QWidget* p) { return new TfrmTemplateOpen(p); });
    // The template manager and its editor belong to the application and are kept for later uses.
    WindowRegistry::registerForm(FormName::ActionTemplateManager, K::Dialog,
                                 [](QWidget*) { return new TfrmActionTemplateManager(nullptr); });
    WindowRegistry::registerForm(FormName::ActionTemplateProperty, K::Dialog,
                                 [](QWidget*) { return new TfrmActionTemplateProperty(nullptr); });
}
