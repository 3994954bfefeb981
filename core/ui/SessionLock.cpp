#include "SessionLock.h"

#include "DatabaseBackup.h"
#include "ErrorReasons.h"
#include "ListViewCommon.h"
#include "Prompt.h"
#include "TerminationSignals.h"
#include "WaitPrompt.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QList>
#include <QTimer>

#include <utility>

namespace SessionLock {

const QString TakenAloneText = QStringLiteral(
    "本软件的另一个程序正在单独使用数据库（正在恢复数据或升级数据），现在不能打开数据库。\r\n\r\n"
    "等待它完成后继续，请单击“是”；退出程序，请单击“否”。");
const QString WaitingText = QStringLiteral("正在等待另一个程序恢复或升级数据，请稍候......");

namespace {

// How often the lock is tried again while the program waits.
constexpr int RetryMs = 200;

// What the session did of its own accord and could not do at once, oldest first: writes, each
// with what the user is told when it cannot be made, and other work waiting for the lock.
struct KeptWrite {
    std::function<QString()> write; // why it could not be made; empty once made
    QString unwritten;              // empty: nothing to tell
    // Kept while the session was without its lock (another program had the database alone), else
    // while another program held the database (its write) and the writes before it waited.
    bool forSessionLock = true;
};

QList<KeptWrite>& keptWrites()
{
    static QList<KeptWrite> writes;
    return writes;
}

// The sent messages whose records could not be written, told together once no sending batch is in
// work: their names for the user, and the reasons, each once.
struct Unwritten {
    QStringList names;
    QStringList reasons;
};

Unwritten& gathered()
{
    static Unwritten unwritten;
    return unwritten;
}

int& batchesInWork()
{
    static int batches = 0;
    return batches;
}

// How soon writes that met another program's lock on the database are tried again.
constexpr int KeptRetryMs = 500;
bool g_retryPlanned = false;

// The list of what could not be written is on screen; what is gathered meanwhile comes in the
// next one, once it is closed.
bool g_listOpen = false;
// The list waits for a box in front of it to be answered; what is gathered meanwhile joins it.
bool g_listWaiting = false;

const QString UnrecordedText = QStringLiteral("下列已经发送的消息没有记录到活动历史中：");
const QString EndedFirstReason =
    QStringLiteral("程序在这些记录能够写入数据库之前结束了（当时数据库正被单独用于恢复或升级数据）。");
const QString EndedLockedReason =
    QStringLiteral("程序在这些记录能够写入数据库之前结束了（当时数据库被其他程序锁定）。");

void gather(const QString& unwritten, const QString& failure)
{
    if (unwritten.isEmpty())
        return;
    gathered().names << unwritten;
    const QString reason = ErrorReasons::WithoutDetail(failure);
    if (!gathered().reasons.contains(reason))
        gathered().reasons << reason;
}

// Tells, in one message, which sent messages were not recorded, and why.
void tellUnwritten(const QStringList& unwritten, const QStringList& reasons)
{
    if (unwritten.isEmpty())
        return;
    QString text = UnrecordedText + QStringLiteral("\r\n\r\n") + unwritten.join(QStringLiteral("\r\n"));
    if (!reasons.isEmpty())
        text += QStringLiteral("\r\n\r\n原因：") + reasons.join(QStringLiteral("\r\n"));
    if (TerminationSignals::endRequested()) {
        // The program ends at a signal: a message box would keep it running with nobody to answer.
        qWarning("%s", qPrintable(text));
        return;
    }
    Prompt::information(text);
}

// Tells what was gathered once no sending batch is in work: one message for all of them, not one
// for each window or each record. The user answers one box at a time, the one in front first: the
// list waits for a box already open (the restore's own message) and never comes up on top of
// itself. When a signal ends the program nobody answers anything: the list goes to the log at
// once.
void tellWhenNoBatch()
{
    if (batchesInWork() > 0 || gathered().names.isEmpty() || g_listOpen)
        return;
    if (Prompt::isOpen() && !TerminationSignals::endRequested()) {
        if (!g_listWaiting) {
            g_listWaiting = true;
            Prompt::whenNoneOpen(QCoreApplication::instance(), [] {
                g_listWaiting = false;
                tellWhenNoBatch();
            });
        }
        return;
    }
    const Unwritten told = std::exchange(gathered(), {});
    g_listOpen = true;
    tellUnwritten(told.names, told.reasons);
    g_listOpen = false;
    // What was gathered while the list was open, in the next box.
    tellWhenNoBatch();
}

void runKeptWrites();

void planRetry()
{
    if (g_retryPlanned)
        return;
    g_retryPlanned = true;
    QTimer::singleShot(KeptRetryMs, [] {
        g_retryPlanned = false;
        runKeptWrites();
        tellWhenNoBatch();
    });
}

// Makes the kept writes, in order, while the session holds its lock. One that meets another
// program's lock on the database waits only briefly and stays first, with those after it, to be
// tried again a moment later; one that fails otherwise is gathered to be told.
void runKeptWrites()
{
    while (!keptWrites().isEmpty() && !DatabaseBackup::SessionLockMissing()) {
        const std::function<QString()> write = keptWrites().first().write;
        QString failure;
        bool lockedOut = false;
        RunBriefly(
            [&] {
                failure = write();
                return failure.isEmpty();
            },
            &lockedOut);
        if (lockedOut) {
            keptWrites().first().forSessionLock = false;
            planRetry();
            return;
        }
        const KeptWrite done = keptWrites().takeFirst();
        if (!failure.isEmpty())
            gather(done.unwritten, failure);
    }
}

// The end of a wait: with the lock the kept writes run; without it the program ends, and they
// have nowhere to go.
bool settled(bool held)
{
    if (held) {
        runKeptWrites();
        tellWhenNoBatch();
    } else {
        DropKeptWrites();
    }
    return held;
}

bool heldOrUnavailable()
{
    return DatabaseBackup::HoldSessionLock() || !DatabaseBackup::SessionLockError().isEmpty();
}

// Waits with the please-wait box up until the lock is had. False when the user closed the box or
// the program was told to end first.
bool waitForLock()
{
    TfrmPrompt* prompt = frmPrompt();
    prompt->setWindowTitle(QStringLiteral("请稍候....."));
    prompt->lblCaption->setText(WaitingText);
    prompt->lblSubCaption->clear();
    // Modal to the whole program: while another program has the database alone, nothing of the
    // session may write to the file that program is about to replace.
    const Qt::WindowModality modality = prompt->windowModality();
    prompt->setWindowModality(Qt::ApplicationModal);
    prompt->show();
    QEventLoop loop;
    bool held = false;
    QTimer retry;
    retry.setInterval(RetryMs);
    QObject::connect(&retry, &QTimer::timeout, &loop, [&] {
        if (TerminationSignals::endRequested() || !prompt->isVisible()) {
            loop.quit();
        } else if (heldOrUnavailable()) {
            held = true;
            loop.quit();
        }
    });
    retry.start();
    loop.exec();
    prompt->hide();
    prompt->setWindowModality(modality);
    return held && !TerminationSignals::endRequested();
}

} // namespace

bool HoldOrWait(QWidget* parent)
{
    for (;;) {
        if (TerminationSignals::endRequested())
            return settled(false);
        if (heldOrUnavailable())
            return settled(true);
        if (!Prompt::question(TakenAloneText, parent))
            return settled(false);
        if (waitForLock())
            return settled(true);
    }
}

bool Regain(QWidget* parent)
{
    // A restore or an upgrade that had the database alone and then failed has given the shared
    // lock back itself: what was kept while it had the database alone is written now.
    return DatabaseBackup::SessionLockHeld() ? settled(true) : HoldOrWait(parent);
}

void WhenHeld(std::function<QString()> write, const QString& unwritten)
{
    // Behind those kept before it, whatever keeps them: the records stay in the order sent.
    keptWrites().append({std::move(write), unwritten, DatabaseBackup::SessionLockMissing()});
    runKeptWrites();
    tellWhenNoBatch();
}

void WhenHeld(std::function<void()> act)
{
    WhenHeld(
        [act = std::move(act)] {
            act();
            return QString();
        },
        QString());
}

void DropKeptWrites()
{
    for (const KeptWrite& kept : std::as_const(keptWrites()))
        gather(kept.unwritten, kept.forSessionLock ? EndedFirstReason : EndedLockedReason);
    keptWrites().clear();
    tellWhenNoBatch();
}

void BatchBegins()
{
    ++batchesInWork();
}

void BatchEnds()
{
    if (batchesInWork() > 0)
        --batchesInWork();
    tellWhenNoBatch();
}

} // namespace SessionLock
