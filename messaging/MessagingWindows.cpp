#include "MessagingWindows.h"

#include "WindowRegistry.h"

void RegisterMessagingWindows()
{
}
