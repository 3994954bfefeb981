#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The LAN clients registered with this machine, kept in "RegisterClientInfo.ini" in the program
// folder (GB18030, CR LF): [ClientList] Count, then [Client0], [Client1]... each with Caption (the
// user name the client registered) and Path ("\\host\share").
//
// A client is a Caption=Path pair; a caption appears once, a later one replacing the earlier.
using TRegisteredClient = QPair<QString, QString>;
using TRegisteredClients = QList<TRegisteredClient>;

QString RegisteredClientsFile();

// One value of the file; `defaultValue` when the file or the key is missing.
QString ReadClientRegisterIni(const QString& section, const QString& key, const QString& defaultValue);

// Appends the clients of the file to `clients` and answers how many were read. A client whose
// caption or path is empty is skipped; a Count that is not a whole number is read as the client
// sections the file holds.
int LoadRegisteredClients(TRegisteredClients& clients);

// Rewrites the file with these clients, numbered from 0 in list order. The new file replaces the
// old one only once it is written whole. False with the reason in *error.
bool SaveRegisteredClients(const TRegisteredClients& clients, QString* error = nullptr);

// Adds the client, replacing the one of the same caption in place.
void SetRegisteredClient(TRegisteredClients& clients, const QString& caption, const QString& path);
