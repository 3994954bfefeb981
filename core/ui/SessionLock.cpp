#include "SessionLock.h"

#include "DatabaseBackup.h"
#include "Prompt.h"
#include "TerminationSignals.h"
#include "WaitPrompt.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>

namespace SessionLock {

const QString TakenAloneText = QStringLiteral(
    "本软件的另一个程序正在单独使用数据库（正在恢复数据或升级数据），现在不能打开数据库。\r\n\r\n"
    "等待它完成后继续，请单击“是”；退出程序，请单击“否”。");
const QString WaitingText = QStringLiteral("正在等待另一个程序恢复或升级数据，请稍候......");

namespace {

// How often the lock is tried again while the program waits.
constexpr int RetryMs = 200;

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
            return false;
        if (heldOrUnavailable())
            return true;
        if (!Prompt::question(TakenAloneText, parent))
            return false;
        if (waitForLock())
            return true;
    }
}

bool Regain(QWidget* parent)
{
    return DatabaseBackup::SessionLockHeld() || HoldOrWait(parent);
}

} // namespace SessionLock
