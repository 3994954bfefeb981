#include "OldDataUpgrade.h"

#include "AppPaths.h"
#include "Clock.h"
#include "DatabaseBackup.h"
#include "DatabaseFiles.h"
#include "OldDatabase.h"
#include "RecordValues.h"
#include "TerminationSignals.h"
#include "dmeDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

// Why the upgrade stopped when the program is ending; nobody reads it then, but callers keep it.
QString upgradeStoppedForEnd()
{
    return QStringLiteral("程序正在退出，升级已经停止。");
}

} // namespace

namespace OldDataUpgrade {

QString BackupFileName(const QDateTime& now)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(now.date());
    // 100000 parts of a day are 864 ms each; whole parts only.
    const qint64 n = days * 100000 + now.time().msecsSinceStartOfDay() / 864;
    return QStringLiteral("VARQ_backup_") + QString::number(n) + QStringLiteral(".mdb");
}

bool CreateUpgradeFile(QString* path, QString* error)
{
    const QString pristine = AppPaths::resolveDatabaseFile(QStringLiteral("VARQ_backup.mdb"));
    if (pristine.isEmpty()) {
        *error = QStringLiteral("找不到空白数据库文件“%1”。")
                     .arg(QDir::toNativeSeparators(AppPaths::databaseFolder() + QStringLiteral("/VARQ_backup.mdb")));
        return false;
    }
    if (!DatabaseFiles::IsSoundDatabase(pristine, DatabaseBackup::BusinessTables(), error))
        return false;
    *path = DatabaseFiles::TemporarySibling(DatabaseBackup::LocalDatabaseFile());
    return DatabaseFiles::CopyDatabase(pristine, *path, error);
}

bool DropCopiedTableIndexes(DbConnection* connection, QStringList* statements, QString* error)
{
    statements->clear();
    DbQuery query(connection);
    query.setSql(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                "AND tbl_name IN ('Customer', 'CorrMan', 'Project', 'Contract', 'Action_1')"));
    if (!query.open()) {
        *error = query.lastError();
        return false;
    }
    QStringList drops;
    for (; !query.eof(); query.next()) {
        drops << QStringLiteral("DROP INDEX \"%1\";").arg(query.text(0));
        *statements << query.text(1);
    }
    if (drops.isEmpty() || connection->executeScript(drops.join(QLatin1Char(' '))))
        return true;
    *error = connection->lastError();
    return false;
}

bool CreateIndexes(DbConnection* connection, const QStringList& statements, QString* error)
{
    DbTransaction transaction(connection);
    bool ok = transaction.isActive();
    for (const QString& statement : statements)
        ok = ok && connection->executeScript(statement);
    ok = ok && transaction.commit();
    if (!ok)
        *error = connection->lastError();
    return ok;
}

bool SwapIn(const QString& upgradeFile, QString* backupPath, QString* error)
{
    const QString local = DatabaseBackup::LocalDatabaseFile();
    backupPath->clear();
    // Built by this run from the rows it wrote, its indexes made from those rows: the file's
    // structure is what a fault of the disk would have hurt. It is on the disk before anything
    // else moves.
    bool ok = DatabaseFiles::IsSoundDatabase(upgradeFile, DatabaseBackup::BusinessTables(), error,
                                             DatabaseFiles::CheckDepth::Structure)
           && DatabaseFiles::SyncToDisk(upgradeFile, error);
    if (ok) {
        const QString backup = QDir(AppPaths::databaseFolder()).filePath(BackupFileName(Clock::now()));
        // The backup is a checked copy made under its own name before anything else moves.
        ok = DatabaseFiles::CopyDatabase(local, backup, error);
        if (ok)
            *backupPath = backup;
    }
    // The last moment the program may end without anything moved: the current data stay.
    if (ok && TerminationSignals::endRequested()) {
        *error = upgradeStoppedForEnd();
        ok = false;
    }
    if (ok) {
        DatabaseBackup::CloseBusinessConnections();
        // A journal beside the database belongs to the file being replaced; played back into the
        // new one it would damage it.
        const QString journal = local + QStringLiteral("-journal");
        if (QFileInfo::exists(journal) && !QFile::remove(journal)) {
            *error = QStringLiteral("无法删除文件“%1”。").arg(QDir::toNativeSeparators(journal));
            ok = false;
        }
    }
    bool renamed = false;
    if (ok)
        ok = DatabaseFiles::ReplaceFile(upgradeFile, local, error, &renamed);
    // Once the rename took place the upgraded data are the database, and the backup holds the
    // data they replaced: both stay, whatever followed.
    if (!ok && !renamed) {
        QFile::remove(upgradeFile);
        QFile::remove(upgradeFile + QStringLiteral("-journal"));
        if (!backupPath->isEmpty())
            QFile::remove(*backupPath);
        backupPath->clear();
    }
    return ok;
}

} // namespace OldDataUpgrade

struct TOldDataUpgrade::TableSpec {
    QString table;
    QString caption;
    QString rowPrefix;
    QString nameColumn;
    QList<QPair<QString, QString>> keywords; // old column -> new keyword table
    QStringList references;                  // columns named after the table they point into
    bool trimText = true;
};

TOldDataUpgrade::TOldDataUpgrade(TdmeDatabase& db, OldDatabase& old, Progress progress)
    : m_db(db), m_old(old), m_progress(std::move(progress))
{
}

const QList<TOldDataUpgrade::TableSpec>& TOldDataUpgrade::specs()
{
    const auto line = [](const char* what) {
        return QStringLiteral("正在升级“%1”数据，这可能需要几分钟，请稍候......").arg(QString::fromUtf8(what));
    };
    static const QList<TableSpec> tables = {
        {QStringLiteral("Customer"), line("客户"), QStringLiteral("客户："), QStringLiteral("Name"),
         {{QStringLiteral("Type"), QStringLiteral("CustomerType")},
          {QStringLiteral("Trade"), QStringLiteral("Trade")},
          {QStringLiteral("Area"), QStringLiteral("Area")},
          {QStringLiteral("Province"), QStringLiteral("Province")},
          {QStringLiteral("City"), QStringLiteral("City")}},
         {},
         true},
        {QStringLiteral("CorrMan"), line("联系人"), QStringLiteral("联系人："), QStringLiteral("Name"),
         {{QStringLiteral("Title"), QStringLiteral("Title")},
          {QStringLiteral("Department"), QStringLiteral("Department")},
          {QStringLiteral("Rank"), QStringLiteral("Rank")}},
         {QStringLiteral("Customer")},
         false},
        {QStringLiteral("Project"), line("项目"), QStringLiteral("项目："), QStringLiteral("Subject"),
         {{QStringLiteral("Type"), QStringLiteral("ProjectType")},
          {QStringLiteral("Process"), QStringLiteral("ProjectProcess")},
          {QStringLiteral("Probability"), QStringLiteral("Probability")}},
         {QStringLiteral("Customer"), QStringLiteral("CorrMan")},
         true},
        {QStringLiteral("Contract"), line("合同"), QStringLiteral("合同："), QStringLiteral("Subject"),
         {{QStringLiteral("Type"), QStringLiteral("ContractType")}, {QStringLiteral("PayMethod"), QStringLiteral("PayMethod")}},
         {QStringLiteral("Customer"), QStringLiteral("Project")},
         true},
        {QStringLiteral("Action_1"), line("活动"), QStringLiteral("活动："), QStringLiteral("Subject"),
         {{QStringLiteral("Importance"), QStringLiteral("ActionImportance")},
          {QStringLiteral("Method"), QStringLiteral("ActionMethod")}},
         {QStringLiteral("Customer"), QStringLiteral("CorrMan"), QStringLiteral("Project"), QStringLiteral("Contract")},
         true},
    };
    return tables;
}

const OldTable* TOldDataUpgrade::oldTable(const QString& table)
{
    const QString key = table.toLower();
    if (const auto it = m_oldTables.find(key); it != m_oldTables.end())
        return &it->second;
    OldTable rows;
    if (!m_old.readTable(table, &rows, &m_lastError))
        return nullptr;
    return &m_oldTables.emplace(key, std::move(rows)).first->second;
}

bool TOldDataUpgrade::CheckOldDatabase()
{
    m_oldTables.clear();
    m_checked = false;
    if (!m_old.checkIntegrity(&m_lastError))
        return false;
    // A damaged or incomplete file is found before the first row is written anywhere: the file's
    // own check above, every table with its key column, every keyword table read whole.
    for (const TableSpec& spec : specs()) {
        QStringList columns;
        if (!m_old.columnsOf(spec.table, &columns, &m_lastError))
            return false;
        if (!columns.contains(QStringLiteral("ID"), Qt::CaseInsensitive)) {
            m_lastError = QStringLiteral("1.x版本数据表 %1 没有字段 ID。").arg(spec.table);
            return false;
        }
        for (const auto& keyword : spec.keywords) {
            QHash<qint64, QString> names;
            if (!LoadOldCodeTable(keyword.second, &names))
                return false;
        }
    }
    m_checked = true;
    return true;
}

bool TOldDataUpgrade::CopyOldVersionTables()
{
    if (!m_checked && !CheckOldDatabase())
        return false;
    for (const TableSpec& spec : specs()) {
        if (TerminationSignals::endRequested()) {
            m_lastError = upgradeStoppedForEnd();
            return false;
        }
        if (!copyTable(spec))
            return false;
    }
    return true;
}

bool TOldDataUpgrade::LoadOldCodeTable(const QString& table, QHash<qint64, QString>* names)
{
    names->clear();
    const OldTable* found = oldTable(table);
    if (!found)
        return false;
    const OldTable& rows = *found;
    const int id = int(rows.columns.indexOf(QStringLiteral("ID")));
    const int name = int(rows.columns.indexOf(QStringLiteral("Name")));
    if (id < 0 || name < 0) {
        m_lastError = QStringLiteral("1.x版本数据表 %1 没有字段 ID 或 Name。").arg(table);
        return false;
    }
    for (const QList<QVariant>& row : std::as_const(rows.rows)) {
        bool ok = false;
        const qint64 key = row.at(id).toString().trimmed().toLongLong(&ok);
        if (ok)
            names->insert(key, row.at(name).toString().trimmed());
    }
    return true;
}

int TOldDataUpgrade::cachedKey(const QString& cacheKey, const std::function<int()>& findOrCreate)
{
    if (const auto it = m_keywordCache.constFind(cacheKey); it != m_keywordCache.cend())
        return *it;
    const int key = findOrCreate();
    if (key < 0)
        m_lastError = m_db.lastError();
    else
        m_keywordCache.insert(cacheKey, key);
    return key;
}

int TOldDataUpgrade::newKeyword(const QString& table, const QString& name)
{
    return cachedKey(table + QLatin1Char('\n') + name, [&] { return m_db.FindOrCreateKeyword(table, name); });
}

int TOldDataUpgrade::newCity(const QString& name, int province)
{
    return cachedKey(QStringLiteral("City\n%1\n").arg(province) + name, [&] { return m_db.FindOrCreateCity(name, province); });
}

bool TOldDataUpgrade::loadKeys(const QString& table, QSet<qint64>* keys)
{
    keys->clear();
    DbQuery query(&m_db.ADOConnection1);
    query.setSql(QStringLiteral("SELECT ID FROM %1 WHERE ID IS NOT NULL").arg(table));
    const bool ok = query.openEach([&] {
        bool whole = false;
        const qint64 key = query.integer(0, &whole);
        if (whole)
            keys->insert(key);
        return true;
    });
    if (!ok)
        m_lastError = query.lastError();
    return ok;
}

// The insert of one table's upgraded rows: one statement, compiled once, its values bound per row.
// The key and both stamps are always written; the stamps are now unless the row brings its own.
class TOldDataUpgrade::RowInsert {
public:
    RowInsert(DbConnection* connection, const QString& table, const QStringList& columns)
    {
        QString names = QStringLiteral("ID, CreatedTime, UpdatedTime");
        QString parameters = QStringLiteral(":ID, :CreatedTime, :UpdatedTime");
        for (const QString& column : columns) {
            if (column.isEmpty() || isKeyOrStamp(column))
                continue;
            names += QStringLiteral(", \"") + column + QLatin1Char('"');
            parameters += QStringLiteral(", :") + column;
        }
        m_query.setConnection(connection);
        m_query.setSql(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(table, names, parameters));
    }

    static bool isKeyOrStamp(const QString& column)
    {
        return column == QLatin1String("ID") || isStamp(column);
    }
    static bool isStamp(const QString& column)
    {
        return column == QLatin1String("CreatedTime") || column == QLatin1String("UpdatedTime");
    }

    // A new row: its key, and both stamps now until the row's own values replace them.
    void start(qint64 id)
    {
        const QDateTime now = Clock::now();
        m_query.bindInteger(QStringLiteral("ID"), id);
        m_query.bindDateTime(QStringLiteral("CreatedTime"), now);
        m_query.bindDateTime(QStringLiteral("UpdatedTime"), now);
    }
    // Each value is converted by its column, which the statement names at the parameter's place:
    // yes/no columns take "True"/"False" as 1/0, a text column keeps the word as it was. An empty
    // stamp keeps now.
    void bind(const QString& column, const QString& value)
    {
        if (column == QLatin1String("ID") || (isStamp(column) && value.trimmed().isEmpty()))
            return;
        m_query.bindText(column, value);
    }
    DbQuery& query() { return m_query; }

private:
    DbQuery m_query;
};

bool TOldDataUpgrade::runInsert(RowInsert& insert)
{
    DbQuery& query = insert.query();
    if (query.exec())
        return true;
    // A refusal of the row itself (a key already there, a value the column cannot take) skips
    // the row; a fault of the file (full, read-only, damaged) would refuse every row after it.
    switch (query.lastErrorCode()) {
    case 0:
    case SQLITE_ERROR:
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
    case SQLITE_TOOBIG:
        if (m_progress.message)
            m_progress.message(query.lastError());
        break;
    default:
        m_fileFault = true;
        m_lastError = query.lastError();
        break;
    }
    return false;
}

bool TOldDataUpgrade::copyTable(const TableSpec& spec)
{
    if (m_progress.caption)
        m_progress.caption(spec.caption);
    QStringList oldColumns;
    if (!m_old.columnsOf(spec.table, &oldColumns, &m_lastError))
        return false;

    // Each keyword column's old rows, by the old key.
    QHash<QString, QHash<qint64, QString>> oldNames;
    for (const auto& [column, keywordTable] : spec.keywords) {
        QHash<qint64, QString> names;
        if (!LoadOldCodeTable(keywordTable, &names))
            return false;
        oldNames.insert(column.toLower(), names);
    }

    // Old columns reach the statement only under the name the new table gives them; a column the
    // new table lacks has nowhere to go and is named to the user once.
    const QStringList newColumns = m_db.ADOConnection1.columns(spec.table);
    if (newColumns.isEmpty()) {
        m_lastError = QStringLiteral("数据表 %1 不存在。").arg(spec.table);
        return false;
    }
    QStringList names; // per old column: the new column's name, or empty
    QStringList dropped;
    int idColumn = -1;
    int nameColumn = -1;
    for (int i = 0; i < oldColumns.size(); ++i) {
        const QString& column = oldColumns.at(i);
        QString target;
        for (const QString& c : newColumns)
            if (c.compare(column, Qt::CaseInsensitive) == 0)
                target = c;
        if (target.isEmpty())
            dropped << column;
        if (target == QLatin1String("ID"))
            idColumn = i;
        if (target.compare(spec.nameColumn, Qt::CaseInsensitive) == 0)
            nameColumn = i;
        names << target;
    }
    if (idColumn < 0) {
        m_lastError = QStringLiteral("1.x版本数据表 %1 没有字段 ID。").arg(spec.table);
        return false;
    }
    if (!dropped.isEmpty() && m_progress.message)
        m_progress.message(QStringLiteral("1.x版本数据表 %1 的字段 %2 在当前版本中没有，这些字段的数据不能升级。")
                               .arg(spec.table, dropped.join(QStringLiteral("、"))));

    // What each old column becomes, learnt once for the table.
    enum class Carry { Skip, Keyword, City, Reference, Text };
    struct ColumnWay {
        Carry carry = Carry::Skip;
        QString column;       // the new column
        QString keywordTable; // Keyword: the new keyword table
        const QHash<qint64, QString>* oldNames = nullptr;
        const QSet<qint64>* present = nullptr; // Reference: the keys the new database holds
    };
    // The keys of each table a reference column points into, read once: those tables were copied
    // before this one, and nothing else writes them meanwhile.
    std::map<QString, QSet<qint64>> presentKeys;
    for (const QString& reference : spec.references) {
        QSet<qint64> keys;
        if (!loadKeys(reference, &keys))
            return false;
        presentKeys.emplace(reference.toLower(), std::move(keys));
    }
    int provinceColumn = -1;
    const QHash<qint64, QString>* provinceNames = nullptr;
    QList<ColumnWay> ways;
    for (int i = 0; i < names.size(); ++i) {
        ColumnWay way;
        way.column = names.at(i);
        if (way.column.isEmpty() || way.column == QLatin1String("ID")) {
            ways << way;
            continue;
        }
        const auto keyword = std::find_if(spec.keywords.cbegin(), spec.keywords.cend(),
                                          [&](const auto& k) { return k.first.compare(way.column, Qt::CaseInsensitive) == 0; });
        if (keyword != spec.keywords.cend()) {
            way.carry = keyword->second == QLatin1String("City") ? Carry::City : Carry::Keyword;
            way.keywordTable = keyword->second;
            way.oldNames = &oldNames[keyword->first.toLower()];
            if (keyword->second == QLatin1String("Province")) {
                provinceColumn = i;
                provinceNames = way.oldNames;
            }
        } else if (const auto present = presentKeys.find(way.column.toLower()); present != presentKeys.end()) {
            way.carry = Carry::Reference;
            way.present = &present->second;
        } else {
            way.carry = Carry::Text;
        }
        ways << way;
    }
    // The name of the old keyword a column's value points at. A key that names no old keyword
    // (empty, or its row long deleted) gets the empty keyword, as a new record does.
    const auto oldName = [](const QHash<qint64, QString>* names, const QVariant& value) {
        const QString text = value.toString().trimmed();
        const qint64 oldKey = text.isEmpty() ? 0 : text.toLongLong();
        return names ? names->value(oldKey) : QString();
    };

    // One transaction for the table: a row that fails is left out, the others are kept.
    DbTransaction transaction(&m_db.ADOConnection1);
    if (!transaction.isActive()) {
        m_lastError = m_db.ADOConnection1.lastError();
        return false;
    }
    RowInsert insert(&m_db.ADOConnection1, spec.table, names);
    // Each row as the old file hands it over, none of them kept.
    bool stopped = false;
    QString readError;
    const bool read = m_old.eachRow(spec.table, [&](const QList<QVariant>& row) {
        // The program is ending (SIGTERM, SIGHUP): nothing more is copied, and the caller throws
        // the unfinished file away.
        if (TerminationSignals::endRequested()) {
            m_lastError = upgradeStoppedForEnd();
            stopped = true;
            return false;
        }
        if (row.size() != ways.size()) {
            m_lastError = QStringLiteral("1.x版本数据表 %1 的数据不完整。").arg(spec.table);
            stopped = true;
            return false;
        }
        if (m_progress.subCaption)
            m_progress.subCaption(spec.rowPrefix + (nameColumn >= 0 ? row.at(nameColumn).toString().trimmed() : QString()));
        bool whole = false;
        const qint64 id = row.at(idColumn).toString().trimmed().toLongLong(&whole);
        if (!whole) {
            if (m_progress.message)
                m_progress.message(QStringLiteral("编号“%1”不是整数。").arg(row.at(idColumn).toString()));
            return true;
        }
        insert.start(id);
        for (int i = 0; i < ways.size(); ++i) {
            const ColumnWay& way = ways.at(i);
            const QVariant& value = row.at(i);
            switch (way.carry) {
            case Carry::Skip:
                break;
            case Carry::Keyword:
            case Carry::City: {
                // A city is the city of that name in the row's province, linked to it when
                // created, so the region page lists it.
                int key = -1;
                if (way.carry == Carry::City) {
                    const int province = newKeyword(QStringLiteral("Province"), provinceColumn < 0 ? QString()
                                                                                 : oldName(provinceNames, row.at(provinceColumn)));
                    key = province < 0 ? -1 : newCity(oldName(way.oldNames, value), province);
                } else {
                    key = newKeyword(way.keywordTable, oldName(way.oldNames, value));
                }
                if (key < 0) {
                    stopped = true;
                    return false;
                }
                insert.bind(way.column, QString::number(key));
                break;
            }
            case Carry::Reference: {
                // Rows keep their old keys, so references to rows copied earlier survive.
                bool ok = false;
                const qint64 key = value.toString().trimmed().toLongLong(&ok);
                insert.bind(way.column, QString::number(!value.isNull() && ok && way.present->contains(key) ? key : NoneId));
                break;
            }
            case Carry::Text:
                insert.bind(way.column, spec.trimText ? value.toString().trimmed() : value.toString());
                break;
            }
        }
        if (!runInsert(insert) && m_fileFault) {
            stopped = true;
            return false;
        }
        return true;
    }, &readError);
    if (!read) {
        if (!stopped)
            m_lastError = readError;
        return false;
    }
    if (m_progress.subCaption)
        m_progress.subCaption(QString());
    if (!transaction.commit()) {
        m_lastError = m_db.ADOConnection1.lastError();
        return false;
    }
    return true;
}

bool TOldDataUpgrade::InsertUpgradedRow(int id, const QStringList& values, const QString& table)
{
    QStringList columns;
    for (const QString& line : values)
        columns << RecordValues::nameOf(line);
    RowInsert insert(&m_db.ADOConnection1, table, columns);
    insert.start(id);
    for (const QString& line : values)
        insert.bind(RecordValues::nameOf(line), RecordValues::valueOfLine(line));
    return runInsert(insert);
}
