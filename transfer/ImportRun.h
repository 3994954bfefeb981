#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DbTransaction;
class TdmeDatabase;

// The kinds of record the import wizard brings in (its ImportKind).
enum TImportKind { ikCustomer = 0, ikCorrMan = 1, ikContract = 2, ikProduct = 3 };

// The target captions a kind offers, in list order, and the column each stands for.
QStringList ImportCaptionsOf(int kind);
QString ImportColumnOf(int kind, const QString& caption);

// The buttons of the duplicate question.
enum class TImportAnswer { Yes, No, YesToAll, NoToAll, Cancel };

// One duplicate question: the window caption, the labels over the two values and the prompt.
struct TImportQuestion {
    QString caption;
    QString sourceLabel;
    QString destLabel;
    QString prompt;
};
// The questions: the record of each kind; a customer named in a contact or contract line; a
// project named in a contract line.
TImportQuestion ImportRecordQuestion(int kind);
TImportQuestion ImportCustomerQuestion(int kind);
TImportQuestion ImportProjectQuestion();

// Asks a question about the trimmed value being imported (shown as both values).
using TImportAsker = std::function<TImportAnswer(const TImportQuestion& question, const QString& value)>;

// Inserts the records of an import run, one line at a time. Every line is a transaction of its
// own: the record, its new keyword rows and the customers and projects it creates are stored
// together or not at all. Lines are committed in batches (and always before a question waits for
// the user), so a long file does not pay a disk flush per line.
class TImportRun {
public:
    // targets: the target caption of each source field in order, empty when not imported.
    TImportRun(TdmeDatabase& db, int kind, const QStringList& targets, TImportAsker ask);
    ~TImportRun();

    // The fields of one line (field 1 first). False ends the run; failureReason() tells why.
    bool ImportLine(const QStringList& fields, int position);
    // Commits the lines imported so far; false when the database refuses.
    bool finish();
    QString failureReason() const { return m_failure; }

    // What the run did, for the log and the tests.
    int inserted() const { return m_inserted; }

private:
    struct Remembered {
        bool allYes = false;
        bool allNo = false;
    };
    enum class Decision { Create, Existing, Cancel };

    bool importLine(const QStringList& fields, int position);
    int keyword(const QString& table, const QString& name);
    int city(const QString& name, int province);
    // A customer or project named in the line: the key found or created, -1 with the failure set.
    int referenced(bool project, const QString& value);
    Decision decide(Remembered& remembered, const TImportQuestion& question, const QString& value, bool found);
    // The first key of the rows named name, -1 without one; lookupSql is a statement of lookupSql().
    int firstKeyNamed(const QString& lookupSql, const QString& name, bool* ok);
    static QString lookupSql(const QString& table, const QString& keyColumn, const QString& nameColumn);
    bool checkValue(const QString& table, const QString& column, const QString& caption, const QString& value,
                    int position);
    bool saveRecord(int& key, QStringList& values);
    bool beginBatch();
    bool commitBatch();
    bool fail(const QString& reason);

    TdmeDatabase& m_db;
    int m_kind;
    QStringList m_targets;
    // Per source field, found once for the run: its column (empty when not imported) and the
    // keyword table the column refers to (empty for other columns).
    QStringList m_columns;
    QStringList m_keywordTables;
    QString m_recordLookup;
    TImportAsker m_ask;
    Remembered m_record, m_customer, m_project;
    QString m_failure;
    int m_inserted = 0;

    std::unique_ptr<DbTransaction> m_batch;
    QElapsedTimer m_batchAge;
    // Keyword and city keys known to be stored (by table, then by name; a city's table is
    // "City" and its province key): looked up once per run. Keys made by the line in progress join
    // only when the line is kept.
    using KeyCache = QHash<QString, QHash<QString, int>>;
    KeyCache m_keys;
    KeyCache m_lineKeys;
    int cachedKey(const QString& table, const QString& name) const;
};
