#include "DatabaseBackup.h"

#include "AppPaths.h"
#include "DataModuleResourceData.h"
#include "DatabaseFiles.h"
#include "DatabaseUseLock.h"
#include "dmeDatabase.h"

#include <QFileInfo>

namespace DatabaseBackup {

QString LocalDatabaseFile()
{
    const QString found = AppPaths::resolveDatabaseFile(QStringLiteral("VARQ.mdb"));
    return found.isEmpty() ? AppPaths::databaseFolder() + QStringLiteral("/VARQ.mdb") : found;
}

QStringList BusinessTables()
{
    return {QStringLiteral("Customer"), QStringLiteral("CorrMan"), QStringLiteral("Project"), QStringLiteral("Contract"),
            QStringLiteral("Action_1"), QStringLiteral("ActionMethod"), QStringLiteral("SystemPassword")};
}

bool Backup(const QString& target, QString* error)
{
    // A copy renamed over the database itself would leave every open connection on the old file.
    const QString local = LocalDatabaseFile();
    const QString existing = QFileInfo(target).canonicalFilePath();
    if (!existing.isEmpty() && existing == QFileInfo(local).canonicalFilePath()) {
        *error = QStringLiteral("不能备份到数据库文件本身。");
        return false;
    }
    return DatabaseFiles::CopyDatabase(local, target, error);
}

void CloseBusinessConnections()
{
    if (dmeDatabase)
        dmeDatabase->ADOConnection1.close();
    if (DataModuleResourceData) {
        // Pointing it at the same file again closes it and lets its data sets go.
        TLazyConnection& main = DataModuleResourceData->ADOConnection_Main;
        main.setConnectionString(main.connectionString());
    }
}

RestoreResult Restore(const QString& chosen, QString* error)
{
    if (!DatabaseFiles::IsSoundDatabase(chosen, BusinessTables(), error))
        return RestoreResult::NotABackup;
    const QString local = LocalDatabaseFile();
    CloseBusinessConnections();
    DatabaseUseLock lock(local);
    if (!lock.tryLock(DatabaseUseLock::Mode::Exclusive)) {
        *error = lock.error();
        return lock.error().isEmpty() ? RestoreResult::InUse : RestoreResult::Failed;
    }
    return DatabaseFiles::CopyDatabase(chosen, local, error) ? RestoreResult::Done : RestoreResult::Failed;
}

} // namespace DatabaseBackup
