#include "OldDatabase.h"

#include "DatabaseFiles.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "ErrorReasons.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <sqlite3.h>

namespace {

QString g_programFolder = QStringLiteral("/usr/bin");

// How long one table may take to export before the program is given up.
constexpr int ExportTimeoutMs = 10 * 60 * 1000;

class SqliteOldDatabase : public OldDatabase {
public:
    static QString selectAll(const QString& table)
    {
        return QStringLiteral("SELECT * FROM \"%1\"").arg(table);
    }

    bool open(const QString& path, QString* error)
    {
        if (!m_connection.open(path)) {
            *error = m_connection.lastError();
            return false;
        }
        return true;
    }

    bool readTable(const QString& table, OldTable* out, QString* error) override
    {
        *out = {};
        if (!columnsOf(table, &out->columns, error))
            return false;
        return eachRow(table, [out](const QList<QVariant>& row) {
            out->rows << row;
            return true;
        }, error);
    }

    bool columnsOf(const QString& table, QStringList* columns, QString* error) override
    {
        columns->clear();
        if (!m_connection.hasTable(table)) {
            *error = QStringLiteral("1.x版本数据库中没有数据表 %1。").arg(table);
            return false;
        }
        QList<ColumnKind> kinds;
        if (!m_connection.describeColumns(selectAll(table), columns, &kinds)) {
            *error = QStringLiteral("无法读取1.x版本数据表 %1：%2").arg(table, m_connection.lastError());
            return false;
        }
        return true;
    }

    // Row by row as the engine reads them: a table of half a million rows is never held whole.
    bool eachRow(const QString& table, const RowHandler& onRow, QString* error) override
    {
        if (!m_connection.hasTable(table)) {
            *error = QStringLiteral("1.x版本数据库中没有数据表 %1。").arg(table);
            return false;
        }
        DbQuery query(&m_connection);
        query.setSql(selectAll(table));
        bool stopped = false;
        QList<QVariant> row;
        const bool read = query.openEach([&] {
            const int columns = query.fieldCount();
            row.resize(columns);
            for (int i = 0; i < columns; ++i)
                row[i] = query.isNull(i) ? QVariant() : QVariant(query.text(i));
            stopped = !onRow(row);
            return !stopped;
        });
        if (!read) {
            *error = QStringLiteral("无法读取1.x版本数据表 %1：%2").arg(table, query.lastError());
            return false;
        }
        return !stopped;
    }

    bool checkIntegrity(QString* error) override
    {
        DbQuery query(&m_connection);
        query.setSql(QStringLiteral("PRAGMA integrity_check"));
        const QString refused = QStringLiteral("1.x版本的数据库文件不能升级：");
        if (!query.open()) {
            *error = refused + query.lastError();
            return false;
        }
        if (query.eof() || query.text(0) != QLatin1String("ok")) {
            *error = refused + ErrorReasons::Database(SQLITE_CORRUPT, query.eof() ? QString() : query.text(0).simplified());
            return false;
        }
        return true;
    }

private:
    DbConnection m_connection;
};

class JetOldDatabase : public OldDatabase {
public:
    explicit JetOldDatabase(const QString& path) : m_path(path) {}

    bool readTable(const QString& table, OldTable* out, QString* error) override
    {
        *out = {};
        const QString program = g_programFolder + QStringLiteral("/mdb-export");
        if (!QFile::exists(program)) {
            *error = QStringLiteral("读取1.x版本数据库需要 mdbtools 工具（%1），请安装后重试。").arg(program);
            return false;
        }
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Files of the oldest Jet version keep their text in the system's code page.
        environment.insert(QStringLiteral("MDB_JET3_CHARSET"), QStringLiteral("CP936"));
        environment.insert(QStringLiteral("MDBICONV"), QStringLiteral("UTF-8"));
        process.setProcessEnvironment(environment);
        const QString format = QStringLiteral("%Y-%m-%d %H:%M:%S");
        process.start(program, {QStringLiteral("-D"), format, QStringLiteral("-T"), format, QStringLiteral("-b"),
                                QStringLiteral("strip"), m_path, table});
        if (!process.waitForStarted()) {
            *error = QStringLiteral("无法运行 %1：%2").arg(program, process.errorString());
            return false;
        }
        QByteArray output;
        // Read as it comes, so a large table never fills the pipe.
        while (process.state() != QProcess::NotRunning) {
            if (!process.waitForReadyRead(ExportTimeoutMs) && process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished();
                *error = QStringLiteral("读取1.x版本数据表 %1 超时。").arg(table);
                return false;
            }
            output += process.readAllStandardOutput();
        }
        output += process.readAllStandardOutput();
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            const QString why = QString::fromUtf8(process.readAllStandardError()).trimmed();
            *error = QStringLiteral("无法读取1.x版本数据表 %1：%2").arg(table, why.isEmpty() ? process.errorString() : why);
            return false;
        }
        if (output.trimmed().isEmpty()) {
            *error = QStringLiteral("1.x版本数据库中没有数据表 %1。").arg(table);
            return false;
        }
        return MdbTools::ParseExport(output, out, error);
    }

    bool checkIntegrity(QString*) override { return true; }

private:
    QString m_path;
};

} // namespace

bool OldDatabase::columnsOf(const QString& table, QStringList* columns, QString* error)
{
    OldTable rows;
    if (!readTable(table, &rows, error))
        return false;
    *columns = rows.columns;
    m_read.insert_or_assign(table, std::move(rows));
    return true;
}

bool OldDatabase::eachRow(const QString& table, const RowHandler& onRow, QString* error)
{
    OldTable rows;
    if (const auto kept = m_read.find(table); kept != m_read.end()) {
        rows = std::move(kept->second);
        m_read.erase(kept);
    } else if (!readTable(table, &rows, error)) {
        return false;
    }
    for (const QList<QVariant>& row : std::as_const(rows.rows))
        if (!onRow(row))
            return false;
    return true;
}

std::unique_ptr<OldDatabase> OldDatabase::open(const QString& path, QString* error)
{
    if (!QFile::exists(path)) {
        *error = QStringLiteral("找不到文件“%1”。").arg(path);
        return nullptr;
    }
    if (DatabaseFiles::HasSqliteHeader(path)) {
        auto db = std::make_unique<SqliteOldDatabase>();
        if (!db->open(path, error))
            return nullptr;
        return db;
    }
    if (MdbTools::IsJetFile(path))
        return std::make_unique<JetOldDatabase>(path);
    *error = QStringLiteral("文件“%1”不是1.x版本的数据库文件。").arg(path);
    return nullptr;
}

namespace MdbTools {

QString programFolder()
{
    return g_programFolder;
}

void setProgramFolder(const QString& folder)
{
    g_programFolder = folder;
}

bool IsJetFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(20);
    return head.size() == 20 && (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB");
}

bool ParseExport(const QByteArray& output, OldTable* table, QString* error)
{
    *table = {};
    const QString text = QString::fromUtf8(output);
    QList<QVariant> record;
    QString field;
    bool quoted = false;    // the field began with a quote
    bool inQuotes = false;  // inside the quotes now
    bool any = false;       // the line holds something
    bool header = true;
    auto endField = [&] {
        record << (quoted ? QVariant(field) : field.isEmpty() ? QVariant() : QVariant(field));
        field.clear();
        quoted = false;
    };
    auto endRecord = [&]() -> bool {
        endField();
        if (header) {
            for (const QVariant& v : std::as_const(record))
                table->columns << v.toString();
            header = false;
        } else if (record.size() != table->columns.size()) {
            *error = QStringLiteral("1.x版本数据表的第 %1 行有 %2 个字段，应为 %3 个。")
                         .arg(table->rows.size() + 1)
                         .arg(record.size())
                         .arg(table->columns.size());
            return false;
        } else {
            table->rows << record;
        }
        record.clear();
        any = false;
        return true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"') && field.isEmpty() && !quoted) {
            quoted = inQuotes = any = true;
        } else if (c == QLatin1Char(',')) {
            endField();
            any = true;
        } else if (c == QLatin1Char('\n')) {
            if (any || !field.isEmpty() || !record.isEmpty()) {
                if (!endRecord())
                    return false;
            }
        } else if (c != QLatin1Char('\r')) {
            field += c;
            any = true;
        }
    }
    if (inQuotes) {
        *error = QStringLiteral("1.x版本数据表的内容不完整（引号没有结束）。");
        return false;
    }
    if (any || !field.isEmpty() || !record.isEmpty())
        return endRecord();
    if (header) {
        *error = QStringLiteral("1.x版本数据表没有字段。");
        return false;
    }
    return true;
}

} // namespace MdbTools
