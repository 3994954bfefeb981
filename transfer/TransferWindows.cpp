#include "TransferWindows.h"

#include "Export.h"
#include "WindowRegistry.h"
#include "ImportData.h"
#include "ImportExistingObject.h"
#include "LoadDataFromOutLook.h"

void RegisterTransferWindows()
{
    WindowRegistry::registerForm(QStringLiteral("TfrmImport"), WindowRegistry::Kind::Dialog, [](QWidget* p) { return new TfrmImport(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmImportExistingObject"), WindowRegistry::Kind::Dialog,
                                 [](QWidget* p) { return new TfrmImportExistingObject(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmLoadDataFromOutLook"), WindowRegistry::Kind::Dialog,
                                 [](QWidget* p) { return new TfrmLoadDataFromOutLook(p); });
    WindowRegistry::registerForm(QStringLiteral("TfrmExport"), WindowRegistry::Kind::Dialog,
                                 [](QWidget* parent) { return new TfrmExport(parent); });
}
