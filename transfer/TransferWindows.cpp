#include "TransferWindows.h"

#include "WindowRegistry.h"

void RegisterTransferWindows()
{
}
