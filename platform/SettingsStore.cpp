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

IniFile loadStore(bool* readable = nullptr, QString* error = nullptr)
{
    IniFile ini;
    ini.setEncoding(TextFiles::Encoding::Utf8);
    const bool loaded = ini.load(filePath(), error);
    if (readable)
        *readable = loaded || !QFileInfo::exists(filePath());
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

bool setValue(const QString& key, const QString& val, QString* error)
{
    QString section, name;
    splitKey(key, &section, &name);
    const QString path = filePath();
    const auto refuse = [error, &path](const QString& why) {
        const QString text = QStringLiteral("不能保存系统设置文件“%1”：%2").arg(QDir::toNativeSeparators(path), why);
        qWarning("%s", qPrintable(text));
        if (error)
            *error = text;
        return false;
    };
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return refuse(QStringLiteral("无法建立它的文件夹。"));
    // Both programs write this file: read, change and write it under a lock, so that neither ever
    // drops a key the other has just written.
    QLockFile lock(path + QStringLiteral(".write-lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000))
        return refuse(QStringLiteral("另一个程序正在写它。"));
    // A file that is there but cannot be read is never rewritten: written from nothing it would
    // keep only this key and lose the others, the installation secret among them.
    bool readable = false;
    QString readError;
    IniFile ini = loadStore(&readable, &readError);
    if (!readable)
        return refuse(QStringLiteral("无法读取它（%1），为不丢失其中的设置，没有写入。").arg(readError));
    ini.setValue(section, name, val);
    if (!QFile::exists(path)) {
        // Create it private before anything is written into it.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return refuse(f.errorString());
        f.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    QString writeError;
    if (!ini.save(path, &writeError))
        return refuse(writeError);
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace SettingsStore
