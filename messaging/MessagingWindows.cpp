#include "MessagingWindows.h"

#include "CommunicationTools.h"
#include "RasSendEmail.h"
#include "WindowRegistry.h"

void RegisterMessagingWindows()
{
    using K = WindowRegistry::Kind;
    WindowRegistry::registerForm(QStringLiteral("TfrmCommunicationTools"), K::Child,
                                 [](QWidget* p) { return new TfrmCommunicationTools(p); });
    // A sending window belongs to the application, not to the window that started it.
    WindowRegistry::registerForm(QStringLiteral("TfrmRasSendEmail"), K::Dialog,
                                 [](QWidget*) { return new TfrmRasSendEmail(nullptr); });
}
