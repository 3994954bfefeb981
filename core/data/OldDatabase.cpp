#include "OldDatabase.h"

#include "DatabaseFiles.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "ErrorReasons.h"

#include "TerminationSignals.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString g_programFolder = QStringLiteral("/usr/bin");

// How long the export of one table may keep silent before the program is given up.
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

// One run of mdb-export over one table, read as it writes: its output comes through a pipe that
// is read only when a row is wanted, so a table that is not being read waits in the program
// (which blocks once the pipe is full) rather than in memory. A run dropped before its end ends
// the program by force and reaps it.
class MdbExportRun {
public:
    MdbExportRun(const QString& program, const QString& table) : m_program(program), m_table(table) {}
    ~MdbExportRun() { stop(); }
    MdbExportRun(const MdbExportRun&) = delete;
    MdbExportRun& operator=(const MdbExportRun&) = delete;

    // Starts the program and reads up to the end of the header line, so that what fails the run
    // (no such table, a program that fails) is known before any row is wanted.
    bool start(const QStringList& arguments, QString* error)
    {
        if (!spawn(arguments, error))
            return false;
        QList<QVariant> row;
        for (;;) {
            switch (m_parser.next(&row, error)) {
            case MdbTools::ExportParser::Step::Header:
                return true;
            case MdbTools::ExportParser::Step::NeedMore:
                if (!readMore(error)) {
                    stop();
                    return false;
                }
                break;
            default: // the output failed or ended before its header
                stop();
                return false;
            }
        }
    }

    const QStringList& columns() const { return m_parser.columns(); }

    // Hands the rows that follow to onRow until the output ends; see OldDatabase::eachRow.
    bool eachRow(const OldDatabase::RowHandler& onRow, QString* error)
    {
        QList<QVariant> row;
        for (;;) {
            switch (m_parser.next(&row, error)) {
            case MdbTools::ExportParser::Step::Row:
                if (!onRow(row)) {
                    stop();
                    return false;
                }
                break;
            case MdbTools::ExportParser::Step::NeedMore:
                if (!readMore(error)) {
                    stop();
                    return false;
                }
                break;
            case MdbTools::ExportParser::Step::End:
                return true;
            case MdbTools::ExportParser::Step::Header: // only once, read by start()
                break;
            case MdbTools::ExportParser::Step::Failed:
                stop();
                return false;
            }
        }
    }

    // Ends the program by force when it still runs, and reaps it.
    void stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            reap(nullptr);
        }
        closeAll({m_out, m_err});
        m_out = m_err = -1;
    }

private:
    bool spawn(const QStringList& arguments, QString* error)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Files of the oldest Jet version keep their text in the system's code page.
        environment.insert(QStringLiteral("MDB_JET3_CHARSET"), QStringLiteral("CP936"));
        environment.insert(QStringLiteral("MDBICONV"), QStringLiteral("UTF-8"));
        QList<QByteArray> argumentBytes{QFile::encodeName(m_program)};
        for (const QString& argument : arguments)
            argumentBytes << QFile::encodeName(argument);
        QList<QByteArray> environmentBytes;
        for (const QString& entry : environment.toStringList())
            environmentBytes << entry.toLocal8Bit();
        std::vector<char*> argv;
        std::vector<char*> envp;
        for (QByteArray& a : argumentBytes)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (QByteArray& e : environmentBytes)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        int out[2] = {-1, -1};
        int err[2] = {-1, -1};
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
            const int why = errno;
            closeAll({out[0], out[1], err[0], err[1]});
            *error = QStringLiteral("无法运行 %1：%2").arg(m_program, qt_error_string(why));
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        // The program starts with no signal blocked, and a pipe closed under it ends it, whatever
        // this process does with those signals.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigset_t defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        pid_t pid = -1;
        const int spawned = ::posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        closeAll({out[1], err[1]});
        if (spawned != 0) {
            closeAll({out[0], err[0]});
            *error = QStringLiteral("无法运行 %1：%2").arg(m_program, qt_error_string(spawned));
            return false;
        }
        m_pid = pid;
        m_out = out[0];
        m_err = err[0];
        ::fcntl(m_out, F_SETFL, ::fcntl(m_out, F_GETFL) | O_NONBLOCK);
        ::fcntl(m_err, F_SETFL, ::fcntl(m_err, F_GETFL) | O_NONBLOCK);
        return true;
    }

    // Waits for the next piece of the output and gives it to the parser; at the end of the output
    // reaps the program and tells the parser, or answers why the output tells nothing.
    bool readMore(QString* error)
    {
        QElapsedTimer quiet;
        quiet.start();
        char buffer[64 * 1024];
        for (;;) {
            // A request to end (SIGTERM, SIGHUP) is seen here too while the program keeps silent.
            if (TerminationSignals::endRequested()) {
                *error = QStringLiteral("程序正在退出，1.x版本数据表 %1 的读取已经停止。").arg(m_table);
                return false;
            }
            if (m_out < 0 && m_err < 0)
                return ended(error);
            const qint64 left = ExportTimeoutMs - quiet.elapsed();
            if (left <= 0) {
                *error = QStringLiteral("读取1.x版本数据表 %1 超时。").arg(m_table);
                return false;
            }
            pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
            const int ready = ::poll(fds, 2, int(std::min<qint64>(left, EndCheckMs)));
            if (ready < 0 && errno != EINTR) {
                *error = QStringLiteral("无法读取1.x版本数据表 %1：%2").arg(m_table, qt_error_string(errno));
                return false;
            }
            if (ready <= 0)
                continue;
            if (fds[1].revents != 0)
                drainErrors();
            if (fds[0].revents != 0) {
                const ssize_t got = ::read(m_out, buffer, sizeof buffer);
                if (got > 0) {
                    noteText(buffer, got);
                    m_parser.append(buffer, got);
                    return true;
                }
                if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                    ::close(m_out);
                    m_out = -1;
                }
            }
        }
    }

    // What the program writes to its error output, kept up to a limit for the message.
    void drainErrors()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_err, buffer, sizeof buffer);
            if (got > 0) {
                if (m_errors.size() < MaxErrorText)
                    m_errors.append(buffer, std::min<qsizetype>(got, MaxErrorText - m_errors.size()));
                continue;
            }
            if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                ::close(m_err);
                m_err = -1;
            }
            return;
        }
    }

    void noteText(const char* data, qsizetype size)
    {
        for (qsizetype i = 0; i < size && !m_sawText; ++i)
            m_sawText = !std::isspace(static_cast<unsigned char>(data[i]));
    }

    // Both pipes closed: the program's result decides first, then whether it wrote anything.
    bool ended(QString* error)
    {
        int status = 0;
        reap(&status);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            QString why = QString::fromUtf8(m_errors).trimmed();
            if (why.isEmpty())
                why = WIFSIGNALED(status) ? QStringLiteral("程序意外终止（信号 %1）。").arg(WTERMSIG(status))
                                          : QStringLiteral("程序的退出码为 %1。").arg(WEXITSTATUS(status));
            *error = QStringLiteral("无法读取1.x版本数据表 %1：%2").arg(m_table, why);
            return false;
        }
        if (!m_sawText) {
            *error = QStringLiteral("1.x版本数据库中没有数据表 %1。").arg(m_table);
            return false;
        }
        m_parser.finish();
        return true;
    }

    void reap(int* status)
    {
        int ignored = 0;
        while (::waitpid(m_pid, status ? status : &ignored, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }

    static void closeAll(std::initializer_list<int> descriptors)
    {
        for (const int fd : descriptors)
            if (fd >= 0)
                ::close(fd);
    }

    static constexpr qsizetype MaxErrorText = 64 * 1024;
    // How often a program that keeps silent is checked for a request to end.
    static constexpr int EndCheckMs = 200;

    QString m_program;
    QString m_table;
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    QByteArray m_errors;
    bool m_sawText = false;
    MdbTools::ExportParser m_parser;
};

class JetOldDatabase : public OldDatabase {
public:
    explicit JetOldDatabase(const QString& path) : m_path(path) {}

    bool columnsOf(const QString& table, QStringList* columns, QString* error) override
    {
        columns->clear();
        MdbExportRun* run = waitingRun(table, error);
        if (!run)
            return false;
        *columns = run->columns();
        return true;
    }

    bool eachRow(const QString& table, const RowHandler& onRow, QString* error) override
    {
        if (!waitingRun(table, error))
            return false;
        // The run is this call's from here on: a later read of the table starts another.
        const auto waiting = m_waiting.find(table);
        const std::unique_ptr<MdbExportRun> run = std::move(waiting->second);
        m_waiting.erase(waiting);
        return run->eachRow(onRow, error);
    }

    bool checkIntegrity(QString*) override { return true; }

private:
    // The export of the table that waits after its header, started now when none does.
    MdbExportRun* waitingRun(const QString& table, QString* error)
    {
        if (const auto waiting = m_waiting.find(table); waiting != m_waiting.end())
            return waiting->second.get();
        const QString program = g_programFolder + QStringLiteral("/mdb-export");
        if (!QFile::exists(program)) {
            *error = QStringLiteral("读取1.x版本数据库需要 mdbtools 工具（%1），请安装后重试。").arg(program);
            return nullptr;
        }
        auto run = std::make_unique<MdbExportRun>(program, table);
        const QString format = QStringLiteral("%Y-%m-%d %H:%M:%S");
        if (!run->start({QStringLiteral("-D"), format, QStringLiteral("-T"), format, QStringLiteral("-b"),
                         QStringLiteral("strip"), m_path, table},
                        error))
            return nullptr;
        return m_waiting.emplace(table, std::move(run)).first->second.get();
    }

    QString m_path;
    std::map<QString, std::unique_ptr<MdbExportRun>> m_waiting; // exports read up to their header
};

} // namespace

bool OldDatabase::readTable(const QString& table, OldTable* out, QString* error)
{
    *out = {};
    if (!columnsOf(table, &out->columns, error))
        return false;
    return eachRow(table, [out](const QList<QVariant>& row) {
        out->rows << row;
        return true;
    }, error);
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

void ExportParser::append(const char* data, qsizetype size)
{
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    m_buffer.append(data, size);
}

void ExportParser::finish()
{
    m_ended = true;
}

void ExportParser::endField()
{
    // A NULL is an empty field without quotes; "" is an empty text.
    if (m_quoted || !m_field.isEmpty())
        m_record << QVariant(QString::fromUtf8(m_field.constData(), m_field.size()));
    else
        m_record << QVariant();
    m_field.resize(0); // keeps its room for the next field
    m_quoted = false;
}

ExportParser::Step ExportParser::fail(const QString& why, QString* error)
{
    m_failed = true;
    m_failure = why;
    *error = why;
    return Step::Failed;
}

ExportParser::Step ExportParser::endRecord(QList<QVariant>* row, QString* error)
{
    endField();
    m_any = false;
    if (!m_headerDone) {
        for (const QVariant& v : std::as_const(m_record))
            m_columns << v.toString();
        m_headerDone = true;
        m_record.clear();
        return Step::Header;
    }
    if (m_record.size() != m_columns.size())
        return fail(QStringLiteral("1.x版本数据表的第 %1 行有 %2 个字段，应为 %3 个。")
                        .arg(m_rows + 1)
                        .arg(m_record.size())
                        .arg(m_columns.size()),
                    error);
    ++m_rows;
    // The caller's last row comes back to be filled again, its room kept.
    row->swap(m_record);
    m_record.clear();
    return Step::Row;
}

ExportParser::Step ExportParser::next(QList<QVariant>* row, QString* error)
{
    if (m_failed) {
        *error = m_failure;
        return Step::Failed;
    }
    const char* data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    while (m_pos < size) {
        if (m_quoteSeen) {
            m_quoteSeen = false;
            if (data[m_pos] == '"') {
                m_field += '"';
                ++m_pos;
                continue;
            }
            m_inQuotes = false;
        } else if (m_inQuotes) {
            const auto* quote = static_cast<const char*>(std::memchr(data + m_pos, '"', size_t(size - m_pos)));
            const qsizetype end = quote ? quote - data : size;
            m_field.append(data + m_pos, end - m_pos);
            m_pos = end;
            if (quote) {
                m_quoteSeen = true;
                ++m_pos;
            }
            continue;
        }
        const char c = data[m_pos];
        if (c == '"' && m_field.isEmpty() && !m_quoted) {
            m_quoted = m_inQuotes = m_any = true;
            ++m_pos;
        } else if (c == ',') {
            endField();
            m_any = true;
            ++m_pos;
        } else if (c == '\n') {
            ++m_pos;
            if (m_any || !m_field.isEmpty() || !m_record.isEmpty())
                return endRecord(row, error);
        } else if (c == '\r') {
            ++m_pos;
        } else {
            // A run of plain text, a quote inside an unquoted value included.
            qsizetype end = m_pos + 1;
            while (end < size && data[end] != ',' && data[end] != '\n' && data[end] != '\r' && data[end] != '"')
                ++end;
            m_field.append(data + m_pos, end - m_pos);
            m_any = true;
            m_pos = end;
        }
    }
    m_buffer.resize(0);
    m_pos = 0;
    if (!m_ended)
        return Step::NeedMore;
    if (m_inQuotes && !m_quoteSeen)
        return fail(QStringLiteral("1.x版本数据表的内容不完整（引号没有结束）。"), error);
    m_inQuotes = m_quoteSeen = false;
    if (m_any || !m_field.isEmpty() || !m_record.isEmpty())
        return endRecord(row, error);
    if (!m_headerDone)
        return fail(QStringLiteral("1.x版本数据表没有字段。"), error);
    return Step::End;
}

bool ParseExport(const QByteArray& output, OldTable* table, QString* error)
{
    *table = {};
    ExportParser parser;
    parser.append(output);
    parser.finish();
    QList<QVariant> row;
    for (;;) {
        switch (parser.next(&row, error)) {
        case ExportParser::Step::Header:
            table->columns = parser.columns();
            break;
        case ExportParser::Step::Row:
            table->rows << row;
            break;
        case ExportParser::Step::End:
            return true;
        case ExportParser::Step::NeedMore: // not once the output has ended
        case ExportParser::Step::Failed:
            return false;
        }
    }
}

} // namespace MdbTools
