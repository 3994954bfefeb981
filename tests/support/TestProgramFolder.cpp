#include "TestProgramFolder.h"

#include "Clock.h"
#include "Prompt.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {
bool copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    bool ok = true;
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        const QString target = to + QLatin1Char('/') + fi.fileName();
        if (fi.isDir())
            ok = copyTree(fi.filePath(), target) && ok;
        else
            ok = QFile::copy(fi.filePath(), target) && ok;
    }
    return ok;
}
} // namespace

QString TestProgramFolder::shippedFolder()
{
    return QStringLiteral(KELVRAY_BIN_DIR);
}

TestProgramFolder::TestProgramFolder()
{
    if (!m_dir.isValid())
        return;
    const QString shipped = shippedFolder();
    bool ok = copyTree(shipped + QStringLiteral("/Database"), filePath(QStringLiteral("Database")));
    for (const char* sub : {"Template", "Attachment", "Export", "Import", "Help"}) {
        const QString from = shipped + QLatin1Char('/') + QLatin1String(sub);
        if (QFileInfo(from).isDir())
            ok = copyTree(from, filePath(QLatin1String(sub))) && ok;
        else
            QDir().mkpath(filePath(QLatin1String(sub)));
    }
    for (const char* file : {"Template.ini"}) {
        const QString from = shipped + QLatin1Char('/') + QLatin1String(file);
        if (QFileInfo(from).isFile())
            ok = QFile::copy(from, filePath(QLatin1String(file))) && ok;
    }
    QDir().mkpath(configFolder());
    qputenv("VARQ_HOME", path().toUtf8());
    qputenv("XDG_CONFIG_HOME", configFolder().toUtf8());
    // The reminder program's lock and the mail sender's record stay inside the test's folder.
    const QString runtime = filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    Prompt::setTestMode(true);
    Prompt::clearReplies();
    Prompt::clearShown();
    Clock::reset();
    m_valid = ok;
}

TestProgramFolder::~TestProgramFolder()
{
    Clock::reset();
    Prompt::clearReplies();
}

QString TestProgramFolder::filePath(const QString& relative) const
{
    return m_dir.filePath(relative);
}

QString TestProgramFolder::databasePath(const QString& fileName) const
{
    return filePath(QStringLiteral("Database/") + fileName);
}

QString TestProgramFolder::configFolder() const
{
    return filePath(QStringLiteral("config"));
}
