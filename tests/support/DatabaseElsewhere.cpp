/*
 * Provides test helpers that act on the database from outside the test's session: a second
 * connection holding an exclusive transaction, a copy renamed over the file, and a child process
 * that restores a backup. The child is this same test program, registered under
 * RestoreElsewhereName and reached through restoreElsewhereMain. The two sides talk line by line
 * over pipes in a fixed order: the child prints "alone" once it holds the use lock, waits for a
 * line on stdin, restores, prints "restored" and exits 0. waitUntilAlone() therefore has to come
 * before restore().
 */
#include "DatabaseElsewhere.h"

#include "DatabaseBackup.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {
// The name the other program of RestoreElsewhere is started by, in the place of a test's name.
const char* const RestoreElsewhereName = "restore_elsewhere";
} // namespace

namespace DatabaseElsewhere {

ExclusiveHold::ExclusiveHold(const QString& databaseFile)
{
    // m_held is true only when both the open and BEGIN EXCLUSIVE succeed; a failed open skips the
    // script.
    m_held = m_other.open(databaseFile) && m_other.executeScript(QStringLiteral("BEGIN EXCLUSIVE"));
}

ExclusiveHold::~ExclusiveHold()
{
    release();
}

bool ExclusiveHold::release()
{
    if (!m_held)
        return true;
    // Cleared before the ROLLBACK, so a second release(), or the destructor after release(),
    // returns true at once even if this ROLLBACK failed.
    m_held = false;
    return m_other.executeScript(QStringLiteral("ROLLBACK"));
}

bool ReplaceFile(const QString& databaseFile)
{
    const QString copy = databaseFile + QStringLiteral(".restored");
    // QFile::copy will not overwrite, so a copy left from an earlier call is removed first.
    // std::rename replaces the existing file in one step, so the path names the new file while
    // already open descriptors keep the old one; if the rename fails, the copy stays behind.
    QFile::remove(copy);
    return QFile::copy(databaseFile, copy)
        && std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(databaseFile).constData()) == 0;
}

RestoreElsewhere::RestoreElsewhere(const QString& backup)
{
    // Only stderr is forwarded; stdout stays readable for the line exchange.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationFilePath(), {QLatin1String(RestoreElsewhereName), backup});
}

RestoreElsewhere::~RestoreElsewhere()
{
    // A child that is still running, for example after waitUntilAlone() failed or restore() was
    // never called, is killed and given up to 10 s to end.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool RestoreElsewhere::readLine(QString* line)
{
    QElapsedTimer waited;
    waited.start();
    while (!m_process.canReadLine()) {
        // Gives up when the child has ended with nothing left to read, or after 60 s; otherwise it
        // polls in 100 ms steps.
        if (m_process.state() == QProcess::NotRunning && !m_process.waitForReadyRead(0))
            return false;
        if (waited.elapsed() > 60000)
            return false;
        m_process.waitForReadyRead(100);
    }
    *line = QString::fromUtf8(m_process.readLine()).trimmed();
    m_output += *line + QLatin1Char('\n');
    return true;
}

bool RestoreElsewhere::waitUntilAlone()
{
    QString line;
    return m_process.waitForStarted(10000) && readLine(&line) && line == QLatin1String("alone");
}

bool RestoreElsewhere::restore()
{
    // The child only checks that a line arrives, not what it says.
    m_process.write("restore\n");
    QString line;
    return readLine(&line) && line == QLatin1String("restored") && m_process.waitForFinished(30000)
        && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

} // namespace DatabaseElsewhere

namespace {

// The other program that RestoreElsewhere starts: this test program again, its first argument
// RestoreElsewhereName, then the backup.
int restoreElsewhereMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    // Held until return, so the restore runs under the exclusive lock and the lock is let go only
    // as the child exits.
    const DatabaseBackup::ExclusiveUse alone;
    if (!alone.isHeld()) {
        std::printf("refused\n");
        return 3;
    }
    std::printf("alone\n");
    // stdout is a pipe and so buffered; without the flush the parent would wait out its 60 s.
    std::fflush(stdout);
    char told[64] = {};
    // End of input, for example when the parent is killed, ends the child with 4 and no restore.
    if (!std::fgets(told, sizeof told, stdin))
        return 4;
    QString error;
    const DatabaseBackup::RestoreResult result = DatabaseBackup::Restore(QString::fromLocal8Bit(argv[1]), &error);
    if (result != DatabaseBackup::RestoreResult::Done) {
        std::printf("failed: %s\n", qPrintable(error));
        return 5;
    }
    std::printf("restored\n");
    std::fflush(stdout);
    return 0;
}

[[maybe_unused]] const bool restoreElsewhereRegistered = TestMain::Register(RestoreElsewhereName, &restoreElsewhereMain);

} // namespace
