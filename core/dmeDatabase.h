#pragma once

#include <QObject>
#include <QStringList>

#include "DbConnection.h"
#include "DbQuery.h"

// The value that stands for "no record" in references and for the extra combo entries.
constexpr int NoneId = 100000000;

// Turns a database file and the database password into the settings a connection opens with.
// This is the one place that decides them for every connection of the system.
DbConnectionSettings BuildJetConnectionString(const QString& filePath, const QString& databasePassword);

// The database password of the installation (a setting; SQLite files do not use it).
QString DatabasePassword();

// The business data module: the connection to "Database/VARQ.mdb", the shared query, and one
// routine per business query or save. Every routine catches its errors and answers by its result.
class TdmeDatabase : public QObject {
    Q_OBJECT
public:
    explicit TdmeDatabase(QObject* parent = nullptr);
    ~TdmeDatabase() override;

    // Opens the business database of the program folder. Failure leaves the connection closed
    // and its message in openError().
    void DataModuleCreate();
    // Points the connection at another business database file (a LAN data source, a restore).
    bool OpenDatabaseFile(const QString& filePath);
    QString openError() const { return m_openError; }
    QString lastError() const;

    DbConnection ADOConnection1;
    DbQuery tmpQuery;

    // ---- the save family: a key below 0 asks for a new record and receives its key ----
    bool SaveRecord(int& key, QStringList& values, const QString& table);
    bool SaveCustomer(int& key, QStringList& values);
    bool SaveCorrMan(int& key, QStringList& values);
    bool SaveProject(int& key, QStringList& values);
    bool SaveContract(int& key, QStringList& values);
    bool SaveAttachment(int& key, QStringList& values);
    bool SaveActionTemplate(int& key, QStringList& values);
    bool SaveTemplateRecord(int& key, QStringList& values);
    bool SaveTemplateClass(int& key, QStringList& values);
    bool SavePrintLetterStyle(int& key, QStringList& values);
    bool SaveActionMethod(int& key, QStringList& values);
    bool SaveProduct(int& key, QStringList& values);
    bool SaveContractProduct(QStringList& values);

    // ---- actions (dmeDatabaseActions.cpp) ----
    // Saves one Action_1 row. A RedoMode other than 0 makes it a recurrence master: its unfinished
    // occurrences are replaced by one new row per generated moment plus one for the master's own
    // moment, all in one transaction (a failure leaves the table as it was and answers false).
    // CycFinished is written "0" so the reminder is armed again. On success key holds the row's key
    // and values the lines of the last row written.
    bool SaveAction(int& key, QStringList& values);

    // ---- keyword look-ups ----
    // The key of the row whose Name equals name, created when missing; -1 on an error.
    int FindOrCreateKeyword(const QString& table, const QString& name);
    // The key of the city of that name within the province, created with its link when missing.
    int FindOrCreateCity(const QString& name, int province);

    // Key of a new row: one more than the largest the table has ever held.
    int NextKeyOf(const QString& table, const QString& keyColumn = QStringLiteral("ID"));

private:
    struct SaveRules {
        QString table;
        QString keyColumn = QStringLiteral("ID");
        bool timestamps = true;
        QList<QPair<QString, QString>> keywords; // reference column -> keyword table
        bool fillCity = false;
        bool remarkNullIsBlank = false;
    };
    bool save(const SaveRules& rules, int& key, QStringList& values);
    bool fail(const QString& error);

    QString m_openError;
    QString m_lastError;
};

extern TdmeDatabase* dmeDatabase;
