#pragma once

#include "DataSourceList.h"
#include "DbConnection.h"

#include <QString>

class TfrmMain;

// Switches the business data between the own database and a LAN client's. The data source in use
// is the one whose login last succeeded; every failure, and a login the user gives up, leaves it
// in use. A client's data are opened for viewing only (AccessOf).
class TDataSourceSwitch : public IDataSourceSwitch {
public:
    explicit TDataSourceSwitch(TfrmMain* main);

    // The share path of the data source in use; empty for the own data.
    QString PathInUse() const override { return m_pathInUse; }
    // Selects the list's entry of the data source in use (none when it is not listed).
    void SelectInUse();

    // The user picked entry `index` of the list: asks, closes the child windows, points both
    // business connections at the chosen database and asks for its login.
    void Switch(int index) override;

    // The database file a data source's entry stands for: the own "Database/VARQ.mdb", or
    // "VARQ.mdb" in the folder where this machine mounts the client's share. Empty with a message
    // in *error when the client's share is not mounted here.
    static QString DatabaseFileOf(const QString& sharePath, QString* error);
    // How a data source's database is opened: the own data read-write, a client's read-only.
    static DbAccess AccessOf(const QString& sharePath);

private:
    bool pointConnectionsAt(const QString& file, DbAccess access, QString* error);
    void restore(const QString& file, DbAccess access);

    TfrmMain* m_main;
    QString m_pathInUse;
};
