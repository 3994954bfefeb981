#include "InfoLibWindows.h"

#include "WindowRegistry.h"

void RegisterInfoLibWindows()
{
}
