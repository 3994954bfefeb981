#pragma once

#include <QString>

// The system's own small settings store: flags, the installation secret, gateway hosts, commands
// of outside programs. One INI file under $XDG_CONFIG_HOME/Kelvray/, readable by its owner only.
namespace SettingsStore {

QString filePath();
QString value(const QString& key, const QString& defaultValue = {});
bool setValue(const QString& key, const QString& value);
bool contains(const QString& key);

// Keys are "Section/Name"; a key without a section lives in [General].

} // namespace SettingsStore
