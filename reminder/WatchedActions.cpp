#include "WatchedActions.h"

#include "DbConnection.h"
#include "DbQuery.h"

#include <iterator>

namespace {

// The action method whose reminders are handed to the mail sender.
const QString EmailMethod = QStringLiteral("5");

// The columns of the check's query read as text, and where each goes in a row.
struct TextColumn {
    const char* name;
    QString ReminderRow::*field;
};
constexpr TextColumn TextColumns[] = {
    {"Subject", &ReminderRow::subject},
    {"Content", &ReminderRow::content},
    {"DoDate", &ReminderRow::doDate},
    {"DoTime", &ReminderRow::doTime},
    {"WarningSpace", &ReminderRow::warningSpace},
    {"Method", &ReminderRow::method},
    {"MethodName", &ReminderRow::methodName},
    {"ImportanceName", &ReminderRow::importanceName},
    {"CustomerName", &ReminderRow::customerName},
    {"CorrManName", &ReminderRow::corrManName},
    {"ProjectName", &ReminderRow::projectName},
    {"ContractName", &ReminderRow::contractName},
};

} // namespace

QString WatchedActionsSql()
{
    return QStringLiteral(
        "SELECT a.*, c.Name AS CustomerName, m.Name AS CorrManName, am.Name AS MethodName,"
        " p.Subject AS ProjectName, t.Subject AS ContractName, i.Name AS ImportanceName"
        " FROM Action_1 a"
        " LEFT JOIN Customer c ON c.ID = a.Customer"
        " LEFT JOIN CorrMan m ON m.ID = a.CorrMan"
        " LEFT JOIN ActionMethod am ON am.ID = a.Method"
        " LEFT JOIN Project p ON p.ID = a.Project"
        " LEFT JOIN Contract t ON t.ID = a.Contract"
        " LEFT JOIN ActionImportance i ON i.ID = a.Importance"
        " WHERE a.Finished = 0 AND a.CycFinished = 0 AND a.RedoMode = 0 AND a.WarningSpace <> 0");
}

WatchResult ReadWatchedActions(DbQuery* query, QList<ReminderRow>* rows, QString* error)
{
    rows->clear();
    query->setSql(WatchedActionsSql());
    if (!query->open()) {
        *error = query->lastError();
        return query->lastErrorIsBusy() ? WatchResult::Busy : WatchResult::Failed;
    }
    const int id = query->fieldIndex(QStringLiteral("ID"));
    int columns[std::size(TextColumns)];
    for (size_t c = 0; c < std::size(TextColumns); ++c)
        columns[c] = query->fieldIndex(QLatin1String(TextColumns[c].name));
    for (query->first(); !query->eof(); query->next()) {
        ReminderRow r;
        r.id = query->integer(id);
        for (size_t c = 0; c < std::size(TextColumns); ++c)
            r.*TextColumns[c].field = query->text(columns[c]);
        rows->append(r);
    }
    query->close();
    return WatchResult::Done;
}

WatchResult MarkReminded(DbConnection* connection, const ReminderRow& row, QString* error)
{
    auto failed = [&](const QString& message, bool busy) {
        *error = message;
        return busy ? WatchResult::Busy : WatchResult::Failed;
    };
    DbTransaction transaction(connection);
    if (!transaction.isActive())
        return failed(connection->lastError(), connection->lastErrorIsBusy());

    // Only a row that is still unreminded is taken, so that two copies of the program on one
    // database file (two users of one machine) never queue the same mail twice.
    DbQuery mark(connection);
    mark.setSql(QStringLiteral("UPDATE Action_1 SET CycFinished = 1 WHERE ID = :ID AND CycFinished = 0"));
    mark.bindInteger(QStringLiteral("ID"), row.id);
    if (!mark.exec())
        return failed(mark.lastError(), mark.lastErrorIsBusy());
    if (mark.rowsAffected() == 0)
        return WatchResult::NotWatched; // the transaction rolls back, having changed nothing

    if (row.method.trimmed() == EmailMethod) {
        DbQuery queue(connection);
        queue.setSql(QStringLiteral("INSERT INTO EmailAction (ActionID) VALUES (:ActionID)"));
        // The queue holds the key as text (the decimal number), the form the outside sender reads.
        queue.bindPlainText(QStringLiteral("ActionID"), QString::number(row.id));
        if (!queue.exec())
            return failed(queue.lastError(), queue.lastErrorIsBusy());
    }
    if (!transaction.commit())
        return failed(connection->lastError(), connection->lastErrorIsBusy());
    return WatchResult::Done;
}
