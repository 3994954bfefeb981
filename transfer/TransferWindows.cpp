#include "TransferWindows.h"

#include "Export.h"
#include "WindowRegistry.h"

void RegisterTransferWindows()
{
    WindowRegistry::registerForm(QStringLiteral("TfrmExport"), WindowRegistry::Kind::Dialog,
                                 [](QWidget* parent) { return new TfrmExport(parent); });
}
