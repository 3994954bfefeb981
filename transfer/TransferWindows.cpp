/*
 * Registers the import, existing-object import, address-book and export windows with the window
 * registry, each under its form name as a dialog whose factory builds the window with the parent
 * it is given.
 */
#include "TransferWindows.h"

#include "Export.h"
#include "FormNames.h"
#include "WindowRegistry.h"
#include "ImportData.h"
#include "ImportExistingObject.h"
#include "LoadDataFromOutLook.h"

void RegisterTransferWindows()
{
    WindowRegistry::registerForm(FormName::Import, WindowRegistry::Kind::Dialog, [](QWidget* p) { return new TfrmImport(p); });
    WindowRegistry::registerForm(FormName::ImportExistingObject, WindowRegistry::Kind::Dialog,
                                 [](QWidget* p) { return new TfrmImportExistingObject(p); });
    // The address-book dialog asks for its file itself when it is shown, so its factory needs
    // nothing but the parent.
    WindowRegistry::registerForm(FormName::LoadDataFromOutLook, WindowRegistry::Kind::Dialog,
                                 [](QWidget* p) { return new TfrmLoadDataFromOutLook(p); });
    WindowRegistry::registerForm(FormName::Export, WindowRegistry::Kind::Dialog,
                                 [](QWidget* parent) { return new TfrmExport(parent); });
}
