#include "RecordsWindows.h"

#include "WindowRegistry.h"

void RegisterRecordsWindows()
{
}
