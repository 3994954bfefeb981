#pragma once

#include <QList>
#include <QString>

#include "DueReminders.h"

class DbConnection;
class DbQuery;

// The check's query: every watched action with the names of the records it refers to. Its
// condition is written exactly as the partial index Action_1_Watched is, so that the check reads a
// handful of index entries instead of every action ever kept.
QString WatchedActionsSql();

// How reading or marking went. Busy means another program held the database longer than the
// connection waits; the caller tries again later and nothing was changed.
enum class WatchResult { Done, NotWatched, Busy, Failed };

// Runs the check's query on query (which carries the connection) and reads its rows.
WatchResult ReadWatchedActions(DbQuery* query, QList<ReminderRow>* rows, QString* error);

// Marks the action reminded and, when it is an e-mail action, queues it for the mail sender, both
// in one transaction: either both are written or neither, so a failure can never leave a queued
// mail whose action would be queued again. NotWatched: another copy has reminded it already.
WatchResult MarkReminded(DbConnection* connection, const ReminderRow& row, QString* error);
