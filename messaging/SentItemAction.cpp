/*
 * Writes the database row that records one sent message, either at once on a given connection or
 * later through the session lock. RecordSentItemAction hands a copy of the item to
 * SessionLock::WhenHeld, whose callback runs WriteSentItemAction on the business database.
 * WriteSentItemAction picks the connection, turns a replaced or unopened database into an error
 * text and calls writeSentItemRow. That function resolves the customer and inserts the row inside
 * one transaction.
 */
#include "SentItemAction.h"

#include "Clock.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "SessionLock.h"
#include "dmeDatabase.h"

namespace {

// For a contact person (kind 1), CorrMan gets the recipient and Customer becomes that person's
// customer, or -1 when there is no such row, the column is null or the integer cannot be read; for
// a customer (kind 0), Customer is the recipient and CorrMan is -1.
bool writeSentItemRow(const TSentItemAction& item, DbConnection* db)
{
    int customer = item.RecipientId;
    int corrMan = -1;
    if (item.RecipientKind == 1) {
        corrMan = item.RecipientId;
        customer = -1;
        DbQuery q(db);
        q.setSql(QStringLiteral("SELECT Customer FROM CorrMan WHERE ID=:ID"));
        q.bindInteger(QStringLiteral("ID"), item.RecipientId);
        // The lookup runs before the transaction begins; a query that cannot be opened fails the
        // write and inserts nothing.
        if (!q.open())
            return false;
        bool ok = false;
        const qint64 key = q.eof() || q.isNull(0) ? -1 : q.integer(0, &ok);
        if (ok)
            customer = int(key);
    }

    DbTransaction transaction(db);
    if (!transaction.isActive())
        return false;
    qint64 key = 0;
    if (!db->nextKey(QStringLiteral("Action_1"), QStringLiteral("ID"), &key))
        return false;
    const QDateTime now = Clock::now();
    DbQuery q(db);
    q.setSql(QStringLiteral(
        "INSERT INTO Action_1 (ID, Finished, Subject, Content, Method, Customer, CorrMan, Project, Contract, DoDate, "
        "DoTime, WarningSpace, Importance, Template, RedoMode, RedoBeginDate, RedoEndDate, FinishedResult, FatherID, "
        "CreatedTime, UpdatedTime) "
        "VALUES (:ID, :Finished, :Subject, :Content, :Method, :Customer, :CorrMan, :Project, :Contract, :DoDate, "
        ":DoTime, :WarningSpace, :Importance, :Template, :RedoMode, :RedoBeginDate, :RedoEndDate, :FinishedResult, "
        ":FatherID, :CreatedTime, :UpdatedTime)"));
    q.bindInteger(QStringLiteral("ID"), key);
    q.bindText(QStringLiteral("Finished"), QStringLiteral("True"));
    q.bindPlainText(QStringLiteral("Subject"), item.Subject);
    q.bindPlainText(QStringLiteral("Content"), item.Content);
    q.bindInteger(QStringLiteral("Method"), item.Method);
    q.bindInteger(QStringLiteral("Customer"), customer);
    q.bindInteger(QStringLiteral("CorrMan"), corrMan);
    q.bindInteger(QStringLiteral("Project"), NoneId);
    q.bindInteger(QStringLiteral("Contract"), NoneId);
    q.bindDateTime(QStringLiteral("DoDate"), now);
    q.bindDateTime(QStringLiteral("DoTime"), now);
    q.bindInteger(QStringLiteral("WarningSpace"), 0);
    q.bindInteger(QStringLiteral("Importance"), 1);
    q.bindInteger(QStringLiteral("Template"), -1);
    q.bindInteger(QStringLiteral("RedoMode"), 0);
    q.bindDateTime(QStringLiteral("RedoBeginDate"), now);
    q.bindDateTime(QStringLiteral("RedoEndDate"), now);
    q.bindPlainText(QStringLiteral("FinishedResult"), item.FinishedResult);
    // A single action like any other the editor saves: no master, stamped at the moment of writing.
    q.bindInteger(QStringLiteral("FatherID"), -1);
    q.bindDateTime(QStringLiteral("CreatedTime"), now);
    q.bindDateTime(QStringLiteral("UpdatedTime"), now);
    // commit runs only when the insert succeeded.
    return q.exec() && transaction.commit();
}

} // namespace

bool WriteSentItemAction(const TSentItemAction& item, DbConnection* connection, QString* error)
{
    // Any other kind, such as 2 for an imported address, counts as success with nothing written.
    if (item.RecipientKind != 0 && item.RecipientKind != 1)
        return true;
    // A null connection means the business database's own connection, or nullptr when there is no
    // data module, which is then reported as not open.
    DbConnection* db = connection ? connection : (dmeDatabase ? &dmeDatabase->ADOConnection1 : nullptr);
    // Data the session's restore or upgrade closed for good are not "not open": they were replaced.
    if (!connection && dmeDatabase && dmeDatabase->DataReplaced()) {
        // Checked only for the default connection: a connection passed in skips this test.
        if (error)
            *error = DbConnection::replacedFileText();
        return false;
    }
    if (!db || !db->isOpen()) {
        if (error)
            *error = db && !db->lastError().isEmpty() ? db->lastError() : QStringLiteral("数据库没有打开。");
        return false;
    }
    if (writeSentItemRow(item, db))
        return true;
    if (error)
        *error = db->lastError().isEmpty() ? QStringLiteral("数据库操作失败。") : db->lastError();
    return false;
}

void RecordSentItemAction(const TSentItemAction& item)
{
    // A message to an imported address has no row to wait for.
    if (item.RecipientKind != 0 && item.RecipientKind != 1)
        return;
    // The item is captured by copy because the write may run after this call returns; the callback
    // answers an empty string for success and the error text otherwise, and the label names
    // recipient and subject.
    SessionLock::WhenHeld(
        [item] {
            QString error;
            return WriteSentItemAction(item, nullptr, &error) ? QString() : error;
        },
        QStringLiteral("发给 %1：%2").arg(item.Recipient, item.Subject));
}
