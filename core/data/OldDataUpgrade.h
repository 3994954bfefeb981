#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

#include "OldDatabase.h"

class DbConnection;
class TdmeDatabase;

// Carrying the data of version 1.x into the business database: customers, contact persons,
// projects, contracts and actions, with their old keys, every keyword reference translated by the
// keyword's name and every reference to another record checked against what was copied before.
namespace OldDataUpgrade {

// "VARQ_backup_" + n + ".mdb": n is the moment counted in days since 30 December 1899 with the
// time of day as a fraction, times 100000, cut to a whole number.
QString BackupFileName(const QDateTime& now);

// The upgraded data are built in a file of their own beside the business database, and take its
// place only once complete: until then the current data stay untouched, whatever fails.
//
// Makes that file, a copy of the empty database shipped beside the business database
// ("VARQ_backup.mdb"); *path names it. It has the pattern of the data layer's unfinished copies.
bool CreateUpgradeFile(QString* path, QString* error);

// The indexes of the five tables the upgrade fills, taken off its own file before the copy
// (*statements receives what makes them again) and made again after it: an index made once over
// all rows is far quicker than one kept up row by row. Only for the upgrade's own file, which is
// thrown away when any step fails.
bool DropCopiedTableIndexes(DbConnection* connection, QStringList* statements, QString* error);
bool CreateIndexes(DbConnection* connection, const QStringList& statements, QString* error);

// Puts the finished file in the place of the local business database: checks it and writes it
// to the disk, backs the current database up under BackupFileName() (*backupPath names the
// backup), closes the business connections, which stay closed, renames the file over the
// database in one step and writes the folder to the disk. On failure the database file is as it
// was, and neither the upgraded file nor a backup is left behind; only when the folder could not
// be written after the rename are the upgraded data in place, with *backupPath naming the backup.
// A request to end the program (SIGTERM, SIGHUP) that came before the database would move fails
// it the same way.
bool SwapIn(const QString& upgradeFile, QString* backupPath, QString* error);

} // namespace OldDataUpgrade

class TOldDataUpgrade {
public:
    // What the please-wait window shows; rowError shows the text of a row that was not copied.
    struct Progress {
        std::function<void(const QString&)> caption;
        std::function<void(const QString&)> subCaption;
        std::function<void(const QString&)> message;
    };

    TOldDataUpgrade(TdmeDatabase& db, OldDatabase& old, Progress progress);

    // Checks the old database before anything is written: the file's own check, every table the
    // upgrade reads with its key column, and every keyword table whole (kept for the copy). False,
    // with lastError(), when any of it fails. The rows of the five tables are read by the copy.
    bool CheckOldDatabase();
    // Copies the five tables in order, after CheckOldDatabase() when it has not run. A row that
    // cannot be inserted is shown and skipped; an error that stops the copy answers false
    // (lastError() tells it), and the rows copied so far stay. A request to end the program
    // (SIGTERM, SIGHUP) stops it at the next row the same way.
    bool CopyOldVersionTables();
    // Every row of the old keyword table as key -> trimmed name.
    bool LoadOldCodeTable(const QString& table, QHash<qint64, QString>* names);
    // Inserts one row with the old key; CreatedTime and UpdatedTime are now unless the list holds
    // the old row's own. The names must be columns of the table. A row the database refuses is
    // shown and false answered; when the fault is the file's (a full disk), the copy stops.
    bool InsertUpgradedRow(int id, const QStringList& values, const QString& table);

    QString lastError() const { return m_lastError; }

private:
    struct TableSpec;
    class RowInsert;
    static const QList<TableSpec>& specs();
    const OldTable* oldTable(const QString& table);
    bool copyTable(const TableSpec& spec);
    // The new key of a keyword (or of a city in a province), found or created once per run.
    int cachedKey(const QString& cacheKey, const std::function<int()>& findOrCreate);
    int newKeyword(const QString& table, const QString& name);
    int newCity(const QString& name, int province);
    // Every key of a table of the new database.
    bool loadKeys(const QString& table, QSet<qint64>* keys);
    // Runs one row's insert; a row the database refuses is shown, a fault of the file stops the copy.
    bool runInsert(RowInsert& insert);

    TdmeDatabase& m_db;
    OldDatabase& m_old;
    Progress m_progress;
    QString m_lastError;
    QHash<QString, int> m_keywordCache; // table + '\n' + name -> new key
    std::map<QString, OldTable> m_oldTables; // keyword tables: lower-case name -> every row
    bool m_checked = false;
    bool m_fileFault = false; // a row failed for a fault of the database file: the copy stops
};
