#pragma once

#include <QString>

// The system's own small settings store: flags, the installation secret, gateway hosts, commands
// of outside programs. One INI file under $XDG_CONFIG_HOME/Kelvray/, readable by its owner only.
namespace SettingsStore {

QString filePath();
QString value(const QString& key, const QString& defaultValue = {});
// Writes one key under a lock that the other program's writes respect too. Refuses (false, the
// reason in *error and in the program's log) when the file is there but cannot be read.
bool setValue(const QString& key, const QString& value, QString* error = nullptr);
bool contains(const QString& key);

// Keys are "Section/Name"; a key without a section lives in [General].

} // namespace SettingsStore
