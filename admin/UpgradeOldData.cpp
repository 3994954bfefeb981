#include "UpgradeOldData.h"

#include "Common.h"
#include "DatabaseBackup.h"
#include "OldDataUpgrade.h"
#include "OldDatabase.h"
#include "Prompt.h"
#include "TerminationSignals.h"
#include "UpgradePrompt.h"
#include "WaitPrompt.h"
#include "dmeDatabase.h"

#include <QDir>
#include <QFile>
#include <QLabel>

namespace {

const QString UpgradeQuestion = QStringLiteral(
    "即将升级本软件1.x版本的用户数据，这允许您将旧系统的数据转移到2002.xx版本上，操作方法如下：\r\n\r\n"
    "1. 选择1.x版本的安装目录下的数据文件(VARQ.mdb)；\r\n"
    "2. 单击“打开”按钮后等待几分钟（如果数据量较大，则可能花费较多时间，请稍候）；\r\n"
    "3. 关闭程序，重新启动！\r\n\r\n"
    "注意：\r\n\r\n"
    "1. 升级操作所指定的安装目录必须保存有所需的模板和附件文件，否则模板和附件文件将丢失。\r\n"
    "2. 升级操作只针对于1.x版本中的活动、客户、联系人、项目、合同、附件等数据，对产品、模板、信封打印风格、个人数据、产品、公共信息不执行升级操作。\r\n"
    "3. 在升级前2002.xx版本中已经存在的活动、客户、联系人、项目、合同、产品、模板、附件、系统配置、用户配置、权限配置、自定义数据配置等数据将被清空，"
    "请在执行升级操作前确认2002.xx版本平台中没有任何有效的数据，否则将丢失所有有效数据！\r\n\r\n"
    "确实要执行从1.x版本到2002.xx版本的升级操作（清空2002.xx版本中的所有用户数据和配置信息）吗？");

const QString SuccessText = QStringLiteral(
    "成功升级旧版本数据到2002.xx版本的数据库中，请单击“确定”按钮关闭程序，并重新启动以使升级操作生效！");
const QString FailureText = QStringLiteral(
    "升级旧版本数据到2002.xx版本的数据库中时发生错误，请单击“确定”按钮关闭程序，并重新启动！");

// A step of the upgrade: its line is painted at once.
void setLine(TfrmPrompt* prompt, QLabel* label, const QString& text)
{
    label->setText(text);
    prompt->PaintNow();
}

// The steps after the lock: check the old file whole, build the upgraded data in a file of
// their own and swap it in. False with the reason in *error when any step fails; the current
// data are then as they were.
bool upgradeInto(TfrmPrompt* prompt, const QString& oldFile, QString* backup, QString* error)
{
    setLine(prompt, prompt->lblCaption, QStringLiteral("正在连接1.x版本数据库，这可能需要几秒钟，请稍候......"));
    std::unique_ptr<OldDatabase> old = OldDatabase::open(oldFile, error);
    if (!old)
        return false;
    TdmeDatabase target;
    TOldDataUpgrade upgrade(target, *old,
                            {[prompt](const QString& text) { setLine(prompt, prompt->lblCaption, text); },
                             // Every row's name, painted a few times a second.
                             [prompt](const QString& text) { prompt->SetSubCaptionSoon(text); },
                             [](const QString& text) { Prompt::message(text); }});
    if (!upgrade.CheckOldDatabase()) {
        *error = upgrade.lastError();
        return false;
    }

    setLine(prompt, prompt->lblCaption, QStringLiteral("正在创建清空2002.xx版本的数据，这可能需要几秒钟，请稍候......"));
    QString upgradeFile;
    if (!OldDataUpgrade::CreateUpgradeFile(&upgradeFile, error))
        return false;
    bool ok = target.OpenDatabaseFile(upgradeFile);
    if (!ok)
        *error = target.openError();
    QStringList indexes;
    ok = ok && OldDataUpgrade::DropCopiedTableIndexes(&target.ADOConnection1, &indexes, error);
    if (ok && !upgrade.CopyOldVersionTables()) {
        *error = upgrade.lastError();
        ok = false;
    }
    ok = ok && OldDataUpgrade::CreateIndexes(&target.ADOConnection1, indexes, error);
    target.ADOConnection1.close();
    if (!ok) {
        QFile::remove(upgradeFile);
        QFile::remove(upgradeFile + QStringLiteral("-journal"));
        return false;
    }
    return OldDataUpgrade::SwapIn(upgradeFile, backup, error);
}

} // namespace

bool UpgradeOldVersionData(QWidget* parent)
{
    if (!Prompt::question(UpgradeQuestion, parent))
        return false;
    const QString oldFile = Prompt::openFileName(QStringLiteral("打开"), {}, {}, parent);
    if (oldFile.isEmpty())
        return false;

    // A database that another program of the system holds is not touched, and nothing else is
    // begun: the user closes that program and tries again.
    const DatabaseBackup::ExclusiveUse use;
    if (!use.isHeld()) {
        ShowInfoMessage(use.error().isEmpty()
                            ? QStringLiteral("本软件的两个附属进程 Nudgel.exe 和 Quillet.exe 正在使用数据库，请关闭这两个进程后重试.....！")
                            : use.error());
        return false;
    }

    TfrmPrompt* prompt = frmPrompt();
    prompt->setWindowTitle(QStringLiteral("请稍候....."));
    prompt->lblSubCaption->clear();
    prompt->lblCaption->setText(QStringLiteral("正在升级1.x版本用户数据，这可能需要几分钟，请稍候......"));
    // The upgrade runs on this thread without the event loop: the box must be on the screen
    // before it begins, or it stays an empty frame until the end.
    prompt->ShowWhileBusy();
    QString backup;
    QString error;
    const bool ok = upgradeInto(prompt, oldFile, &backup, &error);
    prompt->lblSubCaption->clear();
    prompt->hide();
    if (TerminationSignals::endRequested()) {
        // The program is ending (SIGTERM, SIGHUP) and stopped the upgrade at its next safe step:
        // a message box now would keep it running. Upgraded data that took the database's place
        // before the request stay, as after any success.
        if (ok)
            SetUpgradePromptFlag(true);
        return true;
    }
    if (ok) {
        SetUpgradePromptFlag(true);
        ShowInfoMessage(SuccessText + QStringLiteral("\r\n\r\n原有的数据已经备份到文件“%1”中。").arg(QDir::toNativeSeparators(backup)));
    } else {
        // Only a failure after the upgraded data took the database's place leaves a backup.
        ShowInfoMessage(error + (backup.isEmpty() ? QStringLiteral("\r\n\r\n当前的数据没有改变。")
                                                  : QStringLiteral("\r\n\r\n原有的数据已经备份到文件“%1”中。")
                                                        .arg(QDir::toNativeSeparators(backup))));
        ShowInfoMessage(FailureText);
    }
    return true;
}
