/*
 * Fills the window registry with the administration's three dialogs and three commands and
 * installs the maker for the main window's data-source switch. Each dialog is keyed by form name
 * and each command by command name. Each is stored as a lambda that takes the parent widget, and
 * commands report success as a bool.
 */
#include "AdminWindows.h"

#include "BackupRestore.h"
#include "DataSourceSwitch.h"
#include "FormNames.h"
#include "RegisterInServer.h"
#include "RegisteredClientList.h"
#include "SystemOption.h"
#include "UpgradeOldData.h"
#include "WindowRegistry.h"

void RegisterAdminWindows()
{
    WindowRegistry::registerForm(FormName::SystemOption, WindowRegistry::Kind::Dialog,
                                 [](QWidget* parent) { return new TfrmSystemOption(parent); });
    WindowRegistry::registerForm(FormName::RegisterInServer, WindowRegistry::Kind::Dialog,
                                 [](QWidget* parent) { return new TfrmRegisterInServer(parent); });
    WindowRegistry::registerForm(FormName::RegisteredClientList, WindowRegistry::Kind::Dialog,
                                 [](QWidget* parent) { return new TfrmRegisteredClientList(parent); });

    // Backup reports nothing to its caller, so this command answers true whether the user
    // cancelled or the copy failed.
    WindowRegistry::registerCommand(CommandName::BackupData, [](QWidget* parent) {
        BackupDataClick(parent);
        return true;
    });
    // Restore's result passes straight through: it is true only once the data were restored.
    WindowRegistry::registerCommand(CommandName::RestoreData, [](QWidget* parent) { return RestoreDataClick(parent); });
    WindowRegistry::registerCommand(CommandName::UpgradeOldData,
                                    [](QWidget* parent) { return UpgradeOldVersionData(parent); });

    // Each call of the maker builds a new switch for the given main window, owned by the returned
    // unique_ptr.
    SetDataSourceSwitchMaker([](TfrmMain* main) { return std::make_unique<TDataSourceSwitch>(main); });
}
