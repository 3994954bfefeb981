/*
 * Starts the outside mail sender as a child, or adopts one that an earlier run left behind. It
 * reads the recorded process id from the runtime folder and uses /proc to confirm that the process
 * still runs the same canonical program file. start() writes the record only after it has started
 * a child itself. stop() ends the child or the adopted process and removes the record only when
 * something was running. isRunning() and processId() look at the child first and then at the
 * adopted id.
 */
#include "MailSender.h"

#include "AppPaths.h"
#include "PrivateFolders.h"
#include "ProcessStarter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <csignal>

namespace {

bool processAlive(qint64 pid)
{
    // Signal 0 only tests whether the process exists. EPERM means it exists but belongs to someone
    // else, so it still counts as alive. A pid of 0 or less never counts, so kill is never aimed
    // at a process group.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Whether the process runs this program: its executable, or (for a script) the file its
// interpreter was given.
bool runsProgram(qint64 pid, const QString& program)
{
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    // For a script, the exe link resolves to the interpreter rather than the script, so the
    // command line is checked as well.
    if (QFileInfo(proc + QStringLiteral("/exe")).canonicalFilePath() == program)
        return true;
    QFile cmdline(proc + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> words = cmdline.readAll().split('\0');
    // Only the first two words are compared, the interpreter and the file it was given: "sh
    // /opt/x/Quillet" matches at word 1.
    for (int i = 0; i < qMin(2, int(words.size())); ++i)
        if (!words.at(i).isEmpty() && QFileInfo(QFile::decodeName(words.at(i))).canonicalFilePath() == program)
            return true;
    return false;
}

qint64 recordedPid()
{
    QFile f(MailSender::pidFile());
    if (MailSender::pidFile().isEmpty() || !f.open(QIODevice::ReadOnly))
        return 0;
    // At most 32 bytes are read. Text that is not a number gives 0, which processAlive treats as
    // no process.
    return f.read(32).trimmed().toLongLong();
}

void writeRecord(qint64 pid)
{
    const QString path = MailSender::pidFile();
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and renames it on commit, so a reader never sees half a
    // number.
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QByteArray::number(pid) + '\n');
        f.commit();
    }
}

} // namespace

MailSender::~MailSender()
{
    stop();
}

QString MailSender::programFile()
{
    return AppPaths::programFile(QStringLiteral("Quillet"));
}

QString MailSender::pidFile()
{
    const QString folder = PrivateFolders::runtimeFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("Quillet.pid"));
}

bool MailSender::start()
{
    const QString program = QFileInfo(programFile()).canonicalFilePath();
    // An absolute path: QProcess would otherwise search PATH for a bare name.
    if (program.isEmpty() || !QFileInfo(program).isFile())
        return false;
    const qint64 former = recordedPid();
    // Both checks are needed, because a recorded id may since have been reused by an unrelated
    // process.
    if (processAlive(former) && runsProgram(former, program)) {
        m_adopted = former;
        return true;
    }
    if (!ProcessStarter::startChild(&m_process, program))
        return false;
    writeRecord(m_process.processId());
    return true;
}

void MailSender::stop()
{
    // This is taken before stopping, because afterwards isRunning() is false and the record would
    // never be removed.
    const bool wasRunning = isRunning();
    ProcessStarter::stopChild(&m_process);
    if (m_adopted) {
        // Not our child: asked to end, then ended by force, and waited for by polling.
        ::kill(pid_t(m_adopted), SIGTERM);
        // The process gets three seconds, polled every 20 ms, before SIGKILL.
        QDeadlineTimer grace(3000);
        while (processAlive(m_adopted) && !grace.hasExpired())
            QThread::msleep(20);
        if (processAlive(m_adopted))
            ::kill(pid_t(m_adopted), SIGKILL);
        m_adopted = 0;
    }
    if (wasRunning && !pidFile().isEmpty())
        QFile::remove(pidFile());
}

bool MailSender::isRunning() const
{
    return m_process.state() != QProcess::NotRunning || processAlive(m_adopted);
}

qint64 MailSender::processId() const
{
    return m_process.state() != QProcess::NotRunning ? m_process.processId() : m_adopted;
}
