/*
 * Acts as another holder of the database use lock while the session has let go of its own, answers
 * Yes to the prompt ahead of time, and runs SessionLock::Regain(). A 10 ms timer waits until the
 * waiting prompt shows and settled() holds or timeoutMs has passed. It then runs during() and
 * releases the exclusive lock.
 */
#include "LostSessionLock.h"

#include "DatabaseBackup.h"
#include "DatabaseUseLock.h"
#include "Prompt.h"
#include "SessionLock.h"
#include "WaitPrompt.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

bool WaitForLostSessionLock(const std::function<bool()>& settled, const std::function<void()>& during, int timeoutMs)
{
    DatabaseBackup::ReleaseSessionLock();
    DatabaseUseLock other(DatabaseBackup::LocalDatabaseFile());
    // Returns false without calling Regain() when the exclusive lock cannot be taken.
    if (!other.tryLock(DatabaseUseLock::Mode::Exclusive))
        return false;
    Prompt::queueAnswer(Prompt::Answer::Yes);
    QElapsedTimer waited;
    waited.start();
    QTimer duringTheWait;
    QObject::connect(&duringTheWait, &QTimer::timeout, [&] {
        const TfrmPrompt* box = frmPrompt();
        if (!box->isVisible() || box->lblCaption->text() != SessionLock::WaitingText)
            return;
        if (!settled() && waited.elapsed() < timeoutMs)
            return;
        duringTheWait.stop();
        during();
        other.unlock();
    });
    duringTheWait.start(10);
    return SessionLock::Regain();
}
