/*
 * Maps stored template file names to paths inside the program's Template folder, makes new
 * uniquely named template files there, reads the "NullTemplate" file, and deletes template classes
 * and templates from the database. Every failing step writes a message through the optional error
 * pointer and returns an empty string or false. Database functions use the connection passed in
 * or, when that is null, the shared one on dmeDatabase.
 */
#include "TemplateStore.h"

#include "AppPaths.h"
#include "Clock.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "dmeDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace TemplateStore {

namespace {

DbConnection* connectionOrDefault(DbConnection* connection)
{
    if (connection)
        return connection;
    // Null when neither exists; callers turn that into a "database not open" error.
    return dmeDatabase ? &dmeDatabase->ADOConnection1 : nullptr;
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    // Always false, so callers can write "return fail(...)".
    return false;
}

// Whether path, once every link is followed, still lies inside the folder.
bool staysInside(const QString& path, const QString& folderPath)
{
    const QString root = QFileInfo(folderPath).canonicalFilePath();
    QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true; // a file still to be made: its name alone keeps it inside
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || root.isEmpty())
        return false; // a dangling link leads nowhere we know
    // Compares the real parent folder with the real root, so a file inside the folder that links
    // elsewhere gives a different parent and is refused.
    return QFileInfo(real).absolutePath() == root;
}

} // namespace

QString folder()
{
    return AppPaths::programFile(QStringLiteral("Template"));
}

QString filePath(const QString& storedName, QString* error)
{
    // Names are trimmed first, so " a.tpl " resolves to "a.tpl".
    const QString name = storedName.trimmed();
    const QString refused = QStringLiteral("模板文件名“%1”无效：模板文件必须直接位于程序的 Template 文件夹中。").arg(name);
    if (name.isEmpty()) {
        fail(error, QStringLiteral("该模板没有指定模板文件。"));
        return {};
    }
    // Refuses any name that could reach another folder or drive: "../x" has '/', "c:x" has ':',
    // and "." or ".." name folders, not files.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".")
        || name == QLatin1String("..") || name.contains(QLatin1Char(':')) || name.contains(QChar(0))) {
        fail(error, refused);
        return {};
    }
    const QString dir = folder();
    const QString path = QDir(dir).filePath(name);
    if (!staysInside(path, dir)) {
        fail(error, refused);
        return {};
    }
    return path;
}

QString timeName()
{
    // Only second resolution, so two saves in the same second share a base; createFile's numbered
    // names handle that.
    return Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString createFile(const QString& base, const QString& extension, const QByteArray& content, QString* error)
{
    const QDir dir(folder());
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        fail(error, QStringLiteral("不能建立模板文件夹“%1”。").arg(dir.path()));
        return {};
    }
    // For base "T" and extension ".tpl" it tries "T.tpl", then "T_2.tpl", up to "T_999.tpl".
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? base + extension : QStringLiteral("%1_%2%3").arg(base).arg(n).arg(extension);
        QFile file(dir.filePath(name));
        // NewOnly is O_EXCL: a name another template took in the same second is never reopened.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A taken name, or a link at that name, moves on to the next number; any other open
            // failure stops the search.
            if (file.exists() || QFileInfo(file.fileName()).isSymLink())
                continue;
            fail(error, QStringLiteral("不能建立模板文件“%1”：%2").arg(file.fileName(), file.errorString()));
            return {};
        }
        // A short write or failed flush removes the partial file, so no half-written template is
        // left behind.
        if (file.write(content) != content.size() || !file.flush()) {
            const QString why = file.errorString();
            file.close();
            file.remove();
            fail(error, QStringLiteral("不能写入模板文件“%1”：%2").arg(file.fileName(), why));
            return {};
        }
        // Returns only the file name, which filePath later turns back into a path.
        return name;
    }
    fail(error, QStringLiteral("不能为新模板找到一个未使用的文件名。"));
    return {};
}

bool readNullTemplate(QByteArray* content, QString* error)
{
    QFile file(QDir(folder()).filePath(QStringLiteral("NullTemplate")));
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("不能读取空模板文件“%1”：%2").arg(file.fileName(), file.errorString()));
    *content = file.readAll();
    return true;
}

bool deleteClassWithTemplates(int classId, QString* error, DbConnection* connection)
{
    connection = connectionOrDefault(connection);
    if (!connection)
        return fail(error, QStringLiteral("数据库没有打开。"));
    // Templates of the class are deleted before the class itself, and nothing is committed unless
    // both deletes succeed.
    DbTransaction transaction(connection);
    if (!transaction.isActive())
        return fail(error, connection->lastError());
    DbQuery q(connection);
    q.setSql(QStringLiteral("DELETE FROM ActionTemplate WHERE ClassID = :ID"));
    q.bindInteger(QStringLiteral("ID"), classId);
    if (!q.exec())
        return fail(error, q.lastError());
    q.setSql(QStringLiteral("DELETE FROM ActionTClass WHERE ID = :ID"));
    q.bindInteger(QStringLiteral("ID"), classId);
    if (!q.exec())
        return fail(error, q.lastError());
    if (!transaction.commit())
        return fail(error, connection->lastError());
    return true;
}

bool deleteTemplates(const QList<int>& ids, QString* error, DbConnection* connection)
{
    // An empty list counts as success and never touches the database.
    if (ids.isEmpty())
        return true;
    connection = connectionOrDefault(connection);
    if (!connection)
        return fail(error, QStringLiteral("数据库没有打开。"));
    QStringList keys;
    for (int id : ids)
        keys << QString::number(id); // whole numbers from the list's own rows
    DbQuery q(connection);
    // One statement removes them all; ids {4, 7} become "IN (4,7)".
    q.setSql(QStringLiteral("DELETE FROM ActionTemplate WHERE ID IN (%1)").arg(keys.join(QLatin1Char(','))));
    if (!q.exec())
        return fail(error, q.lastError());
    return true;
}

} // namespace TemplateStore
