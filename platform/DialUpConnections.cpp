/*
 * Drives the nmcli program to list PPPoE, GSM and CDMA connections, read and set their user name
 * and password, open a connection's editor, and start a dial. Each query or change is one nmcli
 * run through run, which waits at most 30 seconds to start and to finish. run logs nmcli's own
 * error text and gives the caller a fixed message instead. Dialing passes the password through a
 * file in a private folder, not as an argument. startDial only starts nmcli; the folder outlives
 * the call, its path handed back in secretFolder, and dialStatus turns the dial's exit code into a
 * message.
 */
#include "DialUpConnections.h"

#include "PrivateFolders.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace DialUpConnections {

namespace {

// Applied separately to starting and to finishing; a dial from startDial is bound by it only while
// it starts.
constexpr int RunTimeoutMs = 30000;

bool isDialUpType(const QString& type)
{
    return type == QLatin1String("pppoe") || type == QLatin1String("gsm") || type == QLatin1String("cdma");
}

// The setting prefix of an entry's kind ("pppoe.username"...).
QString field(const DialUpEntry& entry, const char* name)
{
    // For example, Type "pppoe" and name "password" give "pppoe.password", the setting name nmcli
    // reads and writes.
    return entry.Type + QLatin1Char('.') + QLatin1String(name);
}

// Exit code 8 is nmcli's "NetworkManager is not running"; without the system bus at all it cannot
// even make its client and ends with 1.
bool managerNotRunning(int exitCode, const QString& said)
{
    return exitCode == 8 || said.contains(QLatin1String("NetworkManager is not running"))
        || said.contains(QLatin1String("Could not create NMClient object"));
}

const QString NotRunningText =
    QStringLiteral("网络连接管理服务 NetworkManager 没有运行，无法使用拨号连接。请先启动该服务后重试。");

// nmcli's failure in the system's words. Its own text is English and goes to the log only.
QString failureText(int exitCode, const QString& said)
{
    return managerNotRunning(exitCode, said) ? NotRunningText : QStringLiteral("网络连接管理程序报告错误。");
}

bool run(const QStringList& arguments, QString* output, QString* error)
{
    QProcess process;
    process.start(nmcliProgram(), arguments);
    if (!process.waitForStarted(RunTimeoutMs)) {
        if (error)
            *error = QStringLiteral("无法启动网络连接管理程序“%1”，可能因为您还没有安装 NetworkManager。").arg(nmcliProgram());
        return false;
    }
    // A nmcli that hangs is killed and given five more seconds to end, so the QProcess is not
    // destroyed while it still runs.
    if (!process.waitForFinished(RunTimeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        if (error)
            *error = QStringLiteral("网络连接管理程序没有应答。");
        return false;
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // A crash reports -1 as its code, so only nmcli's text can mark the service as not
        // running.
        const int exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        const QString said = QString::fromUtf8(process.readAllStandardError()).trimmed();
        qWarning("nmcli %s ended with %d: %s", qPrintable(arguments.join(QLatin1Char(' '))), exitCode, qPrintable(said));
        if (error)
            *error = failureText(exitCode, said);
        return false;
    }
    // The output is handed back only on success; on failure the caller's string is untouched.
    if (output)
        *output = out;
    return true;
}

} // namespace

QString nmcliProgram()
{
    return SettingsStore::value(QStringLiteral("DialUp/Nmcli"), QStringLiteral("nmcli")).trimmed();
}

QString editorProgram()
{
    return SettingsStore::value(QStringLiteral("DialUp/Editor"), QStringLiteral("nm-connection-editor")).trimmed();
}

// Splits a line of nmcli's terse output at each colon that is not escaped; a backslash takes the
// next character as is. For example, "a\:b:x:pppoe" gives "a:b", "x" and "pppoe". A lone trailing
// backslash is kept, and an empty line gives one empty field.
QStringList splitTerse(const QString& line)
{
    QStringList fields{QString()};
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\') && i + 1 < line.size())
            fields.last() += line.at(++i);
        else if (c == QLatin1Char(':'))
            fields << QString();
        else
            fields.last() += c;
    }
    return fields;
}

bool listEntries(QList<DialUpEntry>* entries, QString* error)
{
    QString out;
    // -t prints colon-separated lines without headings, and -f limits them to name, UUID and type,
    // in that order.
    if (!run({QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("NAME,UUID,TYPE"), QStringLiteral("connection"),
              QStringLiteral("show")},
             &out, error))
        return false;
    entries->clear();
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = splitTerse(line);
        // Lines with fewer than three fields or another type are skipped; entries is cleared only
        // after nmcli succeeds, so a failed run leaves the old list.
        if (f.size() >= 3 && isDialUpType(f.at(2)))
            entries->append({f.at(0), f.at(1), f.at(2)});
    }
    return true;
}

bool credentials(const DialUpEntry& entry, QString* userName, QString* password, QString* error)
{
    // The secret comes back on nmcli's output, never through an argument.
    QString out;
    // -s makes nmcli print secrets, so the password appears in its output as a line like
    // "pppoe.password:...".
    if (!run({QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("-f"),
              field(entry, "username") + QLatin1Char(',') + field(entry, "password"), QStringLiteral("connection"),
              QStringLiteral("show"), QStringLiteral("uuid"), entry.Uuid},
             &out, error))
        return false;
    userName->clear();
    password->clear();
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The key ends at the first colon, and the value is the rest of the line as nmcli printed
        // it.
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString key = line.left(colon);
        const QString value = line.mid(colon + 1);
        if (key == field(entry, "username"))
            *userName = value;
        else if (key == field(entry, "password"))
            *password = value;
    }
    // nmcli shows an unset value as "--".
    if (*userName == QLatin1String("--"))
        userName->clear();
    if (*password == QLatin1String("--"))
        password->clear();
    return true;
}

bool editEntry(const DialUpEntry& entry, QString* error)
{
    QProcess process;
    process.start(editorProgram(), {QStringLiteral("--edit"), entry.Uuid});
    if (!process.waitForStarted(RunTimeoutMs)) {
        if (error)
            *error = QStringLiteral("无法启动连接属性程序“%1”，可能因为您还没有安装 network-manager-gnome。").arg(editorProgram());
        return false;
    }
    // Blocks with no time limit until the editor ends; its exit status is not looked at, so any
    // ending counts as success.
    process.waitForFinished(-1);
    return true;
}

bool setUserName(const DialUpEntry& entry, const QString& userName, QString* error)
{
    // Unlike the password, the user name is passed as an argument.
    return run({QStringLiteral("connection"), QStringLiteral("modify"), QStringLiteral("uuid"), entry.Uuid,
                field(entry, "username"), userName},
               nullptr, error);
}

bool startDial(QProcess* process, const DialUpEntry& entry, const QString& password, QString* secretFolder,
               QString* error)
{
    // The password file lies in a private folder of its own, readable by its owner only, which a
    // later start removes should this program be killed before it does.
    const std::unique_ptr<QTemporaryDir> folder = PrivateFolders::create(PrivateFolders::DialUp);
    if (!folder->isValid()) {
        if (error)
            *error = QStringLiteral("无法建立临时文件。");
        return false;
    }
    // Kept after the function returns, because nmcli reads the file during the dial, after
    // startDial is done.
    folder->setAutoRemove(false);
    *secretFolder = folder->path();
    const QString secrets = folder->filePath(QStringLiteral("secrets"));
    QFile file(secrets);
    // NewOnly refuses a file that already exists, and the permissions are narrowed to the owner
    // before anything is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        QDir(*secretFolder).removeRecursively();
        secretFolder->clear();
        if (error)
            *error = QStringLiteral("无法建立临时文件。");
        return false;
    }
    // The file holds one line, for example "pppoe.password:secret"; this byte copy is zeroed after
    // writing.
    QByteArray text = (field(entry, "password") + QLatin1Char(':') + password + QLatin1Char('\n')).toUtf8();
    file.write(text);
    text.fill('\0');
    file.close();

    QStringList arguments{QStringLiteral("connection"), QStringLiteral("up"), QStringLiteral("uuid"), entry.Uuid,
                          QStringLiteral("passwd-file"), secrets};
    // nmcli's error text arrives on the same stream as its output, so the caller reads one stream.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(nmcliProgram(), arguments);
    if (!process->waitForStarted(RunTimeoutMs)) {
        QDir(*secretFolder).removeRecursively();
        secretFolder->clear();
        if (error)
            *error = QStringLiteral("无法启动网络连接管理程序“%1”，可能因为您还没有安装 NetworkManager。").arg(nmcliProgram());
        return false;
    }
    // Only the start is awaited; process runs on, and the secret folder stays until the caller
    // removes it.
    return true;
}

QString dialStatus(const DialUpEntry& entry, int exitCode, const QString& said)
{
    // nmcli's exit codes: 0 activated, 3 time-out, 4 activation failed, 8 NetworkManager not
    // running.
    switch (exitCode) {
    case 0:
        return QStringLiteral("已经接通拨号连接“%1”。").arg(entry.Name);
    case 3:
        return QStringLiteral("拨号连接“%1”没有在规定的时间内接通，请检查线路后重试。").arg(entry.Name);
    case 4:
        return QStringLiteral("没有接通拨号连接“%1”，请检查用户名、登录口令和线路后重试。").arg(entry.Name);
    default:
        // Any other code goes through the same test as run's failures, so a stopped NetworkManager
        // gets the same message either way.
        if (managerNotRunning(exitCode, said))
            return NotRunningText;
        return QStringLiteral("网络连接管理程序报告错误，没有接通拨号连接“%1”。").arg(entry.Name);
    }
}

} // namespace DialUpConnections
