#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class OldDatabase;
class TdmeDatabase;

// Carrying the data of version 1.x into the business database: customers, contact persons,
// projects, contracts and actions, with their old keys, every keyword reference translated by the
// keyword's name and every reference to another record checked against what was copied before.
namespace OldDataUpgrade {

// "VARQ_backup_" + n + ".mdb": n is the moment counted in days since 30 December 1899 with the
// time of day as a fraction, times 100000, cut to a whole number.
QString BackupFileName(const QDateTime& now);

// Replaces the local business database by the empty one shipped beside it ("VARQ_backup.mdb"),
// after backing the current one up under BackupFileName() and checking that backup. The
// connections must be closed. Nothing is replaced when the shipped file or the backup is not
// sound; *backupPath names the backup made.
bool ReplaceWithPristine(QString* backupPath, QString* error);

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

    // Copies the five tables in order. A row that cannot be inserted is shown and skipped; an error
    // that stops the copy answers false (lastError() tells it), and the rows copied so far stay.
    bool CopyOldVersionTables();
    // Every row of the old keyword table as key -> trimmed name.
    bool LoadOldCodeTable(const QString& table, QHash<qint64, QString>* names);
    // Inserts one row with the old key; CreatedTime and UpdatedTime are now unless the list holds
    // the old row's own. The names must be columns of the table.
    bool InsertUpgradedRow(int id, const QStringList& values, const QString& table);

    QString lastError() const { return m_lastError; }

private:
    struct TableSpec;
    bool copyTable(const TableSpec& spec);
    int newKeyword(const QString& table, const QString& name);
    bool referenceExists(const QString& table, qint64 id);

    TdmeDatabase& m_db;
    OldDatabase& m_old;
    Progress m_progress;
    QString m_lastError;
    QHash<QString, int> m_keywordCache; // table + '\n' + name -> new key
};
