#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QProcess;

// The system's dial-up entries: NetworkManager's connections of a dial-up kind (pppoe, gsm,
// cdma), read, edited and brought up through nmcli (the setting "DialUp/Nmcli", default "nmcli";
// the entry editor is "DialUp/Editor", default "nm-connection-editor"). Programs are started
// without a shell; a password travels in a file readable by its owner only, never on a command
// line. The user reads the system's own Chinese words; nmcli's English texts go to the log.
struct DialUpEntry {
    QString Name;
    QString Uuid;
    QString Type;  // "pppoe", "gsm" or "cdma"
};

namespace DialUpConnections {

QString nmcliProgram();
QString editorProgram();

// The dial-up entries in NetworkManager's order; false with the reason in *error.
bool listEntries(QList<DialUpEntry>* entries, QString* error);
// The user name and password stored with an entry.
bool credentials(const DialUpEntry& entry, QString* userName, QString* password, QString* error);
// Opens the system's editor on the entry and waits until it is closed.
bool editEntry(const DialUpEntry& entry, QString* error);

// Writes the entry's stored user name (nmcli takes a user name from nowhere else).
bool setUserName(const DialUpEntry& entry, const QString& userName, QString* error);

// Starts bringing the entry up with the password given (the stored password is not changed). The
// caller owns process and reads its output as status texts; secretFolder is the private folder of
// the password file, which the caller removes when the process has ended.
bool startDial(QProcess* process, const DialUpEntry& entry, const QString& password, QString* secretFolder,
               QString* error);

// What the user reads when a dial has ended, from nmcli's exit code (-1 when it crashed) and what
// it said (English, for the log only).
QString dialStatus(const DialUpEntry& entry, int exitCode, const QString& said);

// The pieces of one line of nmcli's terse output (fields split at unescaped colons).
QStringList splitTerse(const QString& line);

} // namespace DialUpConnections
