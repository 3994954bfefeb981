#pragma once

#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class TfrmMain;

// The main window's data-source list: the program's own business data and those of the LAN
// clients registered here.

// The text of the list's first entry, the program's own business data.
extern const QString OwnDataSourceText;

// Empties the data-source list and fills it: the own data first (no path), then one entry per
// registered LAN client, in the order of the client list, with the client's share path as item data.
// Answers the number of clients.
int FillClientDataCombo(QComboBox* combo);

// What the main window asks of the switch behind the list. The switch belongs to the LAN sharing
// of the administration subsystem, which installs its maker at registration; a main window made
// without one has no switch, and picking an entry then changes nothing.
class IDataSourceSwitch {
public:
    virtual ~IDataSourceSwitch() = default;
    // The share path of the data source in use; empty for the own data.
    virtual QString PathInUse() const = 0;
    // The user picked entry `index` of the list.
    virtual void Switch(int index) = 0;
};

using DataSourceSwitchMaker = std::function<std::unique_ptr<IDataSourceSwitch>(TfrmMain* main)>;
// Installs (or, with an empty maker, removes) the maker the main windows made later use.
void SetDataSourceSwitchMaker(DataSourceSwitchMaker maker);
// A new switch for `main`; nullptr when no maker is installed.
std::unique_ptr<IDataSourceSwitch> MakeDataSourceSwitch(TfrmMain* main);
