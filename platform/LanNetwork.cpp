/*
 * Supplies the Samba-backed neighbourhood browser and folder share service behind replaceable
 * pointers. It also parses smbtree output and "\\host\share" paths, and finds where such a share
 * is mounted on this machine. Both services go through runTool, which takes the command line from
 * a setting, runs the program directly with no input and a time-out, and sorts the outcome into
 * Done, Missing or Failed. MountedShareFolder relies on ParseSharePath's checks before it joins
 * host and share under the mount root.
 */
#include "LanNetwork.h"

#include "SettingsStore.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <unistd.h>

namespace {

enum class ToolRun { Done, Missing, Failed };

// Runs a Samba tool and collects what it prints. Missing with a message when the tool is not
// installed or cannot start; Failed with a message when it hangs or ends with an error (its own
// message then follows ours).
ToolRun runTool(const QString& settingKey, const QString& defaultProgram, const QString& package,
                const QStringList& arguments, int timeoutMs, QString* output, QString* error)
{
    // The setting may carry leading arguments. The first word is the program, and the rest go
    // before the given arguments.
    QStringList command = QProcess::splitCommand(SettingsStore::value(settingKey, defaultProgram));
    const QString program = command.isEmpty() ? QString() : command.takeFirst();
    // A setting that is empty or only blanks leaves program empty, and the message then names the
    // default program.
    if (program.isEmpty() || QStandardPaths::findExecutable(program).isEmpty()) {
        *error = QStringLiteral("没有找到程序“%1”，请先安装 %2 软件包后重试。").arg(program.isEmpty() ? defaultProgram : program,
                                                                                package);
        return ToolRun::Missing;
    }
    QProcess p;
    // Input comes from the null device, so a tool that asks for a password reads end of file
    // instead of hanging until the time-out.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, command + arguments);
    if (!p.waitForStarted()) {
        *error = QStringLiteral("不能运行程序“%1”：%2").arg(program, p.errorString());
        return ToolRun::Missing;
    }
    // On a time-out the process is killed and given one more second to end before the QProcess
    // goes out of scope.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        *error = QStringLiteral("程序“%1”运行超时。").arg(program);
        return ToolRun::Failed;
    }
    *output = QString::fromLocal8Bit(p.readAllStandardOutput());
    // A crash counts as Failed just like a nonzero exit code, and the tool's standard error is
    // added only when it says something.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        *error = QStringLiteral("程序“%1”没有正常结束。").arg(program);
        if (!said.isEmpty())
            *error += QLatin1Char('\n') + said;
        return ToolRun::Failed;
    }
    return ToolRun::Done;
}

class SambaBrowser : public LanNetworkBrowser {
public:
    bool listWorkgroups(QList<LanWorkgroup>* workgroups, QString* error) override
    {
        QString output;
        // Cleared first, so the Missing and Failed paths both leave an empty list.
        workgroups->clear();
        // -N: the network is listed without a password; -S: workgroups and servers, no shares.
        switch (runTool(QStringLiteral("Programs/SmbTree"), QStringLiteral("smbtree"), QStringLiteral("smbclient"),
                        {QStringLiteral("-N"), QStringLiteral("-S")}, 30000, &output, error)) {
        case ToolRun::Missing:
            return false;
        case ToolRun::Failed:
            // A network that cannot be browsed (none at all, or no name service on it) is an
            // empty neighbourhood, not a fault; the tool's words go to the log only.
            qInfo("network neighbourhood not listed: %s", qPrintable(*error));
            error->clear();
            return true;
        case ToolRun::Done:
            break;
        }
        *workgroups = LanNetwork::ParseSmbTree(output);
        return true;
    }
};

class SambaShares : public LanShareService {
public:
    bool addShare(const QString& shareName, const QString& folder, QString* error) override
    {
        QString output;
        // Every user the server authenticates may read and change; guests are refused.
        return runTool(QStringLiteral("Programs/Net"), QStringLiteral("net"), QStringLiteral("samba"),
                       {QStringLiteral("usershare"), QStringLiteral("add"), shareName, folder, QString(),
                        QStringLiteral("Everyone:F"), QStringLiteral("guest_ok=n")},
                       30000, &output, error)
            == ToolRun::Done;
    }
};

// Null means the Samba default is used. These pointers do not own what they point to.
LanNetworkBrowser* g_browser = nullptr;
LanShareService* g_shares = nullptr;

// A letter or digit first, then up to 253 of letters, digits, "_", "." and "-". ParseSharePath
// refuses ".." on its own.
const QRegularExpression HostPattern(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9_.-]{0,253})$"));
// Share names as Samba takes them, with the "$" that hides a share.
const QRegularExpression SharePattern(QStringLiteral("^[^\\\\/:*?\"<>|%+=;,\\x00-\\x1f]{1,80}$"));

} // namespace

namespace LanNetwork {

LanNetworkBrowser* browser()
{
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid.
    static SambaBrowser samba;
    return g_browser ? g_browser : &samba;
}

void setBrowser(LanNetworkBrowser* browser)
{
    g_browser = browser;
}

LanShareService* shareService()
{
    static SambaShares samba;
    return g_shares ? g_shares : &samba;
}

void setShareService(LanShareService* service)
{
    g_shares = service;
}

QList<LanWorkgroup> ParseSmbTree(const QString& output)
{
    QList<LanWorkgroup> result;
    const QStringList lines = output.split(QLatin1Char('\n'));
    // A copy, so that the "\r" of CRLF output can be removed before the margin test.
    for (QString line : lines) {
        line.remove(QLatin1Char('\r'));
        if (line.trimmed().isEmpty())
            continue;
        // A line at the left margin opens a new workgroup with no computers yet.
        if (!line.at(0).isSpace()) {
            result.append({line.trimmed(), {}});
            continue;
        }
        const QString entry = line.trimmed();
        // Indented lines before any workgroup, or lines that do not start with "\\", are skipped.
        if (result.isEmpty() || !entry.startsWith(QLatin1String("\\\\")))
            continue;
        // "\\HOST  comment"; a deeper "\\HOST\share" line belongs to a listing with shares.
        const QString name = entry.mid(2).section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
        if (!name.isEmpty() && !name.contains(QLatin1Char('\\')))
            result.last().computers.append(name);
    }
    return result;
}

quint16 RegistrationPort()
{
    bool ok = false;
    // " 8080 " gives 8080, while "70000" or "abc" give 1024. "0" passes through as 0.
    const uint port = SettingsStore::value(QStringLiteral("Lan/Port"), QStringLiteral("1024")).trimmed().toUInt(&ok);
    return ok && port <= 65535 ? quint16(port) : quint16(1024);
}

QString MountRoot()
{
    // A blank setting falls back to the gvfs folder of the process's real user id.
    const QString configured = SettingsStore::value(QStringLiteral("Lan/MountRoot")).trimmed();
    if (!configured.isEmpty())
        return configured;
    return QStringLiteral("/run/user/%1/gvfs").arg(getuid());
}

bool ParseSharePath(const QString& path, QString* host, QString* share)
{
    if (!path.startsWith(QLatin1String("\\\\")))
        return false;
    // Exactly two parts. "\\pc\docs" passes, while "\\pc\docs\sub" (three parts) and "\\pc" (one
    // part) fail. An empty host or share fails the patterns.
    const QStringList parts = path.mid(2).split(QLatin1Char('\\'));
    if (parts.size() != 2)
        return false;
    const QString& h = parts.at(0);
    const QString& s = parts.at(1);
    if (!HostPattern.match(h).hasMatch() || h.contains(QLatin1String("..")))
        return false;
    // The share pattern alone would let "." and ".." through.
    if (!SharePattern.match(s).hasMatch() || s == QLatin1String(".") || s == QLatin1String(".."))
        return false;
    // Either out-pointer may be null, so a caller can just validate.
    if (host)
        *host = h;
    if (share)
        *share = s;
    return true;
}

QString MountedShareFolder(const QString& sharePath)
{
    QString host, share;
    if (!ParseSharePath(sharePath, &host, &share))
        return {};
    const QDir root(MountRoot());
    const QString desktopMount = QStringLiteral("smb-share:server=%1,share=%2").arg(host, share);
    // Hidden is included so that mounts whose names start with a dot are still listed.
    const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    // First pass: the desktop's mount name, for example "\\PC1\Docs" matching
    // "smb-share:server=pc1,share=docs".
    for (const QString& name : names)
        if (name.compare(desktopMount, Qt::CaseInsensitive) == 0)
            return root.filePath(name);
    // Second pass: a root/host/share layout, with each level matched without regard to letter
    // case.
    for (const QString& name : names) {
        if (name.compare(host, Qt::CaseInsensitive) != 0)
            continue;
        const QDir hostDir(root.filePath(name));
        const QStringList shares = hostDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& s : shares)
            if (s.compare(share, Qt::CaseInsensitive) == 0)
                return hostDir.filePath(s);
    }
    return {};
}

} // namespace LanNetwork
