/*
 * Backs up and restores the local business database from the user's choice of file. Each action
 * asks for a file and stops if the prompt answers an empty name. Otherwise it hands the path to
 * DatabaseBackup and turns the outcome into a message that quotes the file and, where given, the
 * error text DatabaseBackup filled in.
 */
#include "BackupRestore.h"

#include "Common.h"
#include "DatabaseBackup.h"
#include "Prompt.h"

namespace {
// This is the filter for both file prompts. It admits any file name, so whether the file is usable
// is left to DatabaseBackup.
const QString AllFiles = QStringLiteral("所有文件(*)");
}

void BackupDataClick(QWidget* parent)
{
    const QString target = Prompt::saveFileName(QStringLiteral("数据备份"), {}, AllFiles, parent);
    // An empty name ends the action without a message or a write.
    if (target.isEmpty())
        return;
    QString error;
    if (DatabaseBackup::Backup(target, &error)) {
        ShowInfoMessage(QStringLiteral("成功备份数据到文件“") + target + QStringLiteral("”！"));
    } else {
        ShowInfoMessage(QStringLiteral("操作备份数据到文件“") + target + QStringLiteral("”失败，请重试.....！")
                        + QStringLiteral("\r\n\r\n") + error);
    }
}

bool RestoreDataClick(QWidget* parent)
{
    const QString chosen = Prompt::openFileName(QStringLiteral("数据恢复"), {}, AllFiles, parent);
    if (chosen.isEmpty())
        return false;
    QString error;
    // Every result shown returns from its own case; the return after the switch covers only a
    // value outside them.
    switch (DatabaseBackup::Restore(chosen, &error)) {
    case DatabaseBackup::RestoreResult::Done:
    // Both done results count as success. Here a non-empty error is a warning that the restored
    // data may not all be on disk yet, and it is appended after the restart notice.
    case DatabaseBackup::RestoreResult::DoneNotOnDisk:
        ShowInfoMessage(QStringLiteral("成功从文件“") + chosen
                        + QStringLiteral("”恢复数据！\r\n\r\n注意：必须重新启动程序才能够读入恢复数据并正确运行！")
                        + (error.isEmpty() ? QString()
                                           : QStringLiteral("\r\n\r\n警告：恢复的数据可能还没有全部写入磁盘，"
                                                            "在重新启动前如果断电，可能仍是原来的数据：")
                                                 + error));
        return true;
    // The detail of why the file was refused goes only to the log; the user sees the refusal
    // alone.
    case DatabaseBackup::RestoreResult::NotABackup:
        qInfo("restore refused: %s", qPrintable(error));
        ShowInfoMessage(QStringLiteral("所选文件不是有效的数据备份文件，恢复操作已取消！"));
        return false;
    case DatabaseBackup::RestoreResult::NoLock:
        // Nothing points at the reminder program here: the reason is the lock's file.
        ShowInfoMessage(QStringLiteral("操作从文件“") + chosen + QStringLiteral("”恢复数据失败，请重试.....！\r\n\r\n")
                        + error);
        return false;
    case DatabaseBackup::RestoreResult::InUse:
    case DatabaseBackup::RestoreResult::Failed:
        // Refused because another program has the data open, the text says why; a copy that
        // failed gives its reason after it.
        ShowInfoMessage(QStringLiteral("操作从文件“") + chosen
                        + QStringLiteral("”恢复数据失败，可能是因为本软件的两个附属进程 Nudgel.exe 和 Quillet.exe "
                                         "正在运行，请关闭这两个进程后重试.....！")
                        + (error.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + error));
        return false;
    }
    return false;
}
