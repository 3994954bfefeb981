#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

#include "DbConnection.h"
#include "DbQuery.h"
#include "SqlCondition.h"

// The value that stands for "no record" in references and for the extra combo entries.
constexpr int NoneId = 100000000;

// One row of a keyword table: its key and its name.
struct TKeyName {
    int id = 0;
    QString name;
};
using TKeyNames = QList<TKeyName>;

// The keyword tables whose rows the lookup combos offer.
enum class TKeywordTable {
    Area,
    CustomerType,
    Trade,
    CustomerRelationDef,
    ActionImportance,
    ActionMethod,
    Province,
    Title,
    Department,
    Rank,
    CorrManRelationDef,
    Customer,
    ContractType,
    PayMethod,
    ProjectType,
    ProjectProcess,
    Probability,
    AttachmentType,
    ProductType,
};

// Turns a database file and the database password into the settings a connection opens with.
// This is the one place that decides them for every connection of the system.
DbConnectionSettings BuildJetConnectionString(const QString& filePath, const QString& databasePassword,
                                              DbAccess access = DbAccess::ReadWrite);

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
    bool OpenDatabaseFile(const QString& filePath, DbAccess access = DbAccess::ReadWrite);
    QString openError() const { return m_openError; }
    // The data in use may only be viewed: the connection was opened read-only (a LAN client's
    // data). Every window and command that writes asks this, through ViewOnlyData.
    bool IsViewOnly() const { return ADOConnection1.isReadOnly(); }
    QString lastError() const;
    // What a routine outside the module that ran a statement on the connection (the list fill)
    // reports as the last error.
    void setLastError(const QString& error) { m_lastError = error; }
    // True when another program replaced the database file under this one (DbConnection::
    // fileReplaced): its lists would show the data that were replaced. Says so the first time
    // after each opening; the reason is also the last error.
    bool DatabaseReplaced();
    // Closes the connection for good while this session puts other data in the place of its file
    // (its restore, its upgrade): the data it had are gone, and the program is to be started again
    // before it uses the data in their place. Opening a file again ends that state.
    void CloseForReplacement();
    // True once the session's data were replaced under it: it closed the connection for that
    // itself (CloseForReplacement), or another program replaced the file the connection has open
    // (DbConnection::fileReplaced). What the session would still do of its own accord with the
    // data (a sending window's next task) is not done; unlike DatabaseReplaced(), it tells nobody.
    bool DataReplaced();

    // The indexes the windows' statements rely on, as "CREATE INDEX IF NOT EXISTS" statements; the
    // shipped schema holds the same ones. Opening a file creates each one it lacks, so a database
    // made by an older version becomes as quick as a new one; a file that cannot be written (a
    // read-only share) is used as it is.
    static QStringList IndexStatements();

    // The one connection every routine shares; each reader and each list fill runs its statement
    // on a query of its own.
    DbConnection ADOConnection1;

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

    // Finishing and re-opening an action (the 完成 commands). The command reads the state it will
    // change, and changes the row only while the row is still in that state: a state read before
    // another program (or window) changed the row never overwrites what that one wrote.
    enum class ActionFinishedState { Unfinished, Finished, Gone };
    // The statement that reads the state, the key bound.
    static SqlCondition ActionFinishedStatement(int id);
    // False on a failure, whose reason lastError() tells: a state that cannot be read is no state.
    bool ReadActionFinished(int id, ActionFinishedState* state);
    // The statement that writes Finished and FinishedResult (bound) while the action's Finished is
    // still wasFinished.
    static SqlCondition SetActionFinishedStatement(int id, bool wasFinished, bool finished, const QString& result);
    // The rows it changed: 1, or 0 when the action is no longer in that state or has gone; -1 on a
    // failure (lastError() tells why), the row then as it was.
    int SetActionFinished(int id, bool wasFinished, bool finished, const QString& result);

    // ---- keyword look-ups ----
    // The key of the row whose Name equals name, created when missing; -1 on an error.
    int FindOrCreateKeyword(const QString& table, const QString& name);
    // The key of the city of that name within the province, created with its link when missing.
    int FindOrCreateCity(const QString& name, int province);

    // Key of a new row: one more than the largest the table has ever held.
    int NextKeyOf(const QString& table, const QString& keyColumn = QStringLiteral("ID"));

    // ---- readers, look-ups and statements (dmeDatabaseReaders.cpp) ----
    // Texts read have the data layer's text forms: yes/no "True"/"False", dates "yyyy-MM-dd" with
    // " HH:mm:ss" unless midnight, numbers in their shortest decimal form. Every routine works on
    // a query of its own, catches its errors and answers false, -1 or an empty text (lastError() tells why).

    // Clears values; fills "field=value" lines of the first row (trimmed, an empty value as one
    // blank). True when the statement ran, also without a row (values then stay empty).
    bool LoadRecordValues(QStringList& values, const QString& sql, int id);
    // Append the first field (resp. the field named ID) of every row, trimmed; nothing cleared.
    bool LoadFirstColumn(QStringList& values, const SqlCondition& sql);
    bool LoadActionIds(QStringList& ids, const SqlCondition& sql);
    bool LoadCorrManIds(QStringList& ids, const SqlCondition& sql);
    bool LoadProjectIds(QStringList& ids, const SqlCondition& sql);
    bool LoadContractIds(QStringList& ids, const SqlCondition& sql);
    bool LoadAttachmentIds(QStringList& ids, const SqlCondition& sql);
    bool LoadIdColumn(QStringList& ids, const SqlCondition& sql);
    // Field i of every row (untrimmed) is appended to *lists[i].
    bool LoadColumnsInto(const QList<QStringList*>& lists, const SqlCondition& sql);
    bool ExecuteSql(const SqlCondition& sql);
    // Deletes the rows whose key column holds one of the keys, the keys bound, in one transaction.
    bool DeleteRowsByKeys(const QString& table, const QString& keyColumn, const QList<int>& keys);

    // Names by key: "" without the row, " " for an empty name.
    QString GetActionTemplateName(int id);
    QString GetCorrManName(int id);
    QString GetCustomerName(int id);
    QString GetProjectSubject(int id);
    QString GetContractSubject(int id);

    // Single values of one row, trimmed; "" (resp. false) without the row or on an error.
    QString GetProjectProcessName(int id);
    QString GetAttachmentPath(int id);
    QString GetActionTemplatePath(int id);
    bool ContractProductExists(int contract, int product);
    // The signature of the fax (resp. short-message) settings, row 1, trimmed: empty without the
    // row. False when it cannot be read (lastError() tells why): a message is signed with what the
    // user set or not sent, never signed with nothing for a failed read.
    bool GetFaxSignature(QString& signature);
    bool GetShortMessageSignature(QString& signature);
    // The largest ID of the table (0 when empty); -1 on an error.
    int MaxIdOf(const QString& table);

    // The customer's latest action: its method name, date and subject. False (date = the zero
    // date) without actions; the texts are then left as they were.
    bool GetLastCustomerAction(QString& method, QDateTime& date, QString& subject, int customer);
    // The name of the project's most important customer / contact person, or
    // "没有重要影响客户" / "没有重要影响联系人" when it has none.
    void GetTopProjectCustomer(int project, QString& name);
    void GetTopProjectCorrMan(int project, QString& name);

    bool MoveActionsToDate(const SqlCondition& condition, const QDateTime& date);
    bool DeleteTemplateClass(int id);
    bool DeleteActionTemplate(int id);

    // Lookup lists: append every row of the table, its ID and its Name (trimmed); nothing cleared.
    // False on a database error or a key that is not a whole number (the rows before it stay).
    // The user interface fills its combos from them (KeywordCombos.h).
    bool LoadKeywordRows(TKeywordTable table, TKeyNames& rows);
    // The cities of the province.
    bool LoadCityRows(int province, TKeyNames& rows);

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
    static QString saveStatement(const SaveRules& rules, bool isNew, const QStringList& names);
    struct SaveStatement {
        QString table;
        QString keyColumn;
        bool timestamps = false;
        bool isNew = false;
        QStringList names;
        QString sql;
    };
    SaveStatement m_lastSave;
    // The occurrences of a recurrence master just saved, one row per moment.
    bool insertOccurrences(int masterKey, bool daily, const QStringList& moments);
    // The key of the first row the select finds (:Name and :Province bound when given), else a
    // new key handed to insert; one transaction.
    int findOrCreateRow(const QString& selectSql, const QString& name, std::optional<int> province,
                        const QString& keyTable, const std::function<bool(int key)>& insert);
    bool fail(const QString& error);
    // readers' helpers
    bool openQuery(DbQuery& query, const SqlCondition& sql);
    QString readSingleText(const QString& sql, const QString& field);
    bool readSingleText(const QString& sql, const QString& field, QString& text);
    QString readName(const QString& sql, int id, const QString& field);
    bool loadKeyNames(const QString& sql, TKeyNames& rows);

    void createMissingIndexes();

    QString m_openError;
    QString m_lastError;
    bool m_replacedTold = false;
    bool m_closedForReplacement = false;
};

extern TdmeDatabase* dmeDatabase;
