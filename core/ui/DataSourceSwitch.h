#pragma once

#include "DbConnection.h"

#include <QObject>
#include <QString>

class QComboBox;
class TfrmMain;

// The text of the data-source list's first entry, the program's own business data.
extern const QString OwnDataSourceText;

// Empties the data-source list and fills it: the own data first (no path), then one entry per
// registered LAN client, in the order of the client list, with the client's share path as item data.
// Answers the number of clients.
int FillClientDataCombo(QComboBox* combo);

// Switches the business data between the own database and a LAN client's. The data source in use
// is the one whose login last succeeded; every failure, and a login the user gives up, leaves it
// in use. A client's data are opened for viewing only (AccessOf).
class TDataSourceSwitch : public QObject {
    Q_OBJECT
public:
    explicit TDataSourceSwitch(TfrmMain* main);

    // The share path of the data source in use; empty for the own data.
    QString PathInUse() const { return m_pathInUse; }
    // Selects the list's entry of the data source in use (none when it is not listed).
    void SelectInUse();

    // The user picked entry `index` of the list: asks, closes the child windows, points both
    // business connections at the chosen database and asks for its login.
    void Switch(int index);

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
