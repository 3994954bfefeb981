#include "SettingsStore.h"

#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace SettingsStore {

namespace {
void splitKey(const QString& key, QString* section, QString* name)
{
    const int slash = key.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        *section = QStringLiteral("General");
        *name = key;
    } else {
        *section = key.left(slash);
        *name = key.mid(slash + 1);
    }
}

IniFile loadStore()
{
    IniFile ini;
    ini.setEncoding(TextFiles::Encoding::Utf8);
    ini.load(filePath());
    return ini;
}
} // namespace

QString filePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Kelvray/Kelvray.ini");
}

QString value(const QString& key, const QString& defaultValue)
{
    QString section, name;
    splitKey(key, &section, &name);
    const IniFile ini = loadStore();
    return ini.hasKey(section, name) ? ini.value(section, name) : defaultValue;
}

bool contains(const QString& key)
{
    QString section, name;
    splitKey(key, &section, &name);
    return loadStore().hasKey(section, name);
}

bool setValue(const QString& key, const QString& val)
{
    QString section, name;
    splitKey(key, &section, &name);
    const QString path = filePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // Both programs write this file: read, change and write it under a lock, so that neither ever
    // drops a key the other has just written.
    QLockFile lock(path + QStringLiteral(".write-lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000))
        return false;
    IniFile ini = loadStore();
    ini.setValue(section, name, val);
    if (!QFile::exists(path)) {
        // Create it private before anything is written into it.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    if (!ini.save(path))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace SettingsStore
