/*
 * Fills the main window's data-source list and keeps one process-wide maker of data-source
 * switches in a function-local static, so a maker set through SetDataSourceSwitchMaker is the one
 * every later MakeDataSourceSwitch call uses.
 */
#include "DataSourceList.h"

#include "RegisteredClients.h"

#include <QComboBox>

const QString OwnDataSourceText = QStringLiteral("我自己的商务数据");

int FillClientDataCombo(QComboBox* combo)
{
    combo->clear();
    combo->addItem(OwnDataSourceText, QString());
    TRegisteredClients clients;
    LoadRegisteredClients(clients);
    for (const TRegisteredClient& c : std::as_const(clients))
        combo->addItem(QStringLiteral("“") + c.first + QStringLiteral("”的商务数据"), c.second);
    return int(clients.size());
}

namespace {
DataSourceSwitchMaker& switchMaker()
{
    static DataSourceSwitchMaker maker;
    return maker;
}
} // namespace

void SetDataSourceSwitchMaker(DataSourceSwitchMaker maker)
{
    switchMaker() = std::move(maker);
}

std::unique_ptr<IDataSourceSwitch> MakeDataSourceSwitch(TfrmMain* main)
{
    // An empty maker gives no switch, rather than calling an empty std::function, which would
    // throw.
    return switchMaker() ? switchMaker()(main) : nullptr;
}
