#include "SystemPassword.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "PasswordHash.h"

namespace SystemPassword {

namespace {
QString notOpenError(DbConnection* connection)
{
    if (connection && !connection->lastError().isEmpty())
        return connection->lastError();
    return QStringLiteral("数据库没有打开。");
}

// Writes the hash into the row with ID 1, inserting the row when there is none, in one
// transaction so that two programs never both insert it.
bool writeHash(DbConnection* connection, const QString& hash, QString* error)
{
    DbTransaction transaction(connection);
    if (!transaction.isActive()) {
        *error = connection->lastError();
        return false;
    }
    DbQuery q(connection);
    q.setSql(QStringLiteral("UPDATE SystemPassword SET Password_1=:Password_1 WHERE ID=1"));
    q.bindText(QStringLiteral("Password_1"), hash);
    if (!q.exec()) {
        *error = q.lastError();
        return false;
    }
    if (q.rowsAffected() == 0) {
        q.setSql(QStringLiteral("INSERT INTO SystemPassword(ID, Password_1) VALUES(1, :Password_1)"));
        q.bindText(QStringLiteral("Password_1"), hash);
        if (!q.exec()) {
            *error = q.lastError();
            return false;
        }
    }
    if (!transaction.commit()) {
        *error = connection->lastError();
        return false;
    }
    return true;
}
} // namespace

Check CheckSystemPassword(DbConnection* connection, const QString& typed, QString* error)
{
    error->clear();
    if (!connection || !connection->isOpen()) {
        *error = notOpenError(connection);
        return Check::Error;
    }
    DbQuery q(connection);
    q.setSql(QStringLiteral("SELECT Password_1 FROM SystemPassword WHERE ID=1"));
    if (!q.open()) {
        *error = q.lastError();
        return Check::Error;
    }
    const bool hasRow = !q.eof();
    QString stored = hasRow ? q.text(0) : QString();
    q.close();
    const QString password = typed.trimmed();
    // A clear value is compared by the password's own rule; a hash already holds a trimmed one.
    if (!PasswordHash::isHash(stored))
        stored = stored.trimmed();
    bool rewrite = false;
    if (!PasswordHash::verify(stored, password, &rewrite))
        return Check::Mismatch;
    if (rewrite && hasRow) {
        // The login stands even when the rewrite fails (a read-only file): the next login tries again.
        const QString hash = PasswordHash::hash(password);
        QString ignored;
        if (!hash.isEmpty())
            writeHash(connection, hash, &ignored);
    }
    return Check::Match;
}

bool StoreSystemPassword(DbConnection* connection, const QString& password, QString* error)
{
    error->clear();
    if (!connection || !connection->isOpen()) {
        *error = notOpenError(connection);
        return false;
    }
    const QString hash = PasswordHash::hash(password.trimmed());
    if (hash.isEmpty()) {
        *error = QStringLiteral("无法保护新口令：内存不足。");
        return false;
    }
    return writeHash(connection, hash, error);
}

} // namespace SystemPassword
