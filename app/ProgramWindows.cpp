/*
 * Calls each subsystem's window registration in turn, core first and transfer last, so start-up
 * registers everything through one call.
 */
#include "ProgramWindows.h"

#include "AdminWindows.h"
#include "CoreWindows.h"
#include "InfoLibWindows.h"
#include "MessagingWindows.h"
#include "RecordsWindows.h"
#include "TransferWindows.h"

void RegisterProgramWindows()
{
    RegisterCoreWindows();
    RegisterAdminWindows();
    RegisterRecordsWindows();
    RegisterMessagingWindows();
    RegisterInfoLibWindows();
    RegisterTransferWindows();
}
