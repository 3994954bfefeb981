#include "DataSourceSwitch.h"

#include "AppPaths.h"
#include "DataModuleResourceData.h"
#include "FormNames.h"
#include "LanNetwork.h"
#include "Main.h"
#include "Prompt.h"
#include "SharedDialogs.h"
#include "SystemLogin.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QComboBox>

TDataSourceSwitch::TDataSourceSwitch(TfrmMain* main) : m_main(main) {}

void TDataSourceSwitch::SelectInUse()
{
    QComboBox* combo = m_main->cbxeClientList;
    combo->setCurrentIndex(m_pathInUse.isEmpty() ? 0 : combo->findData(m_pathInUse));
}

QString TDataSourceSwitch::DatabaseFileOf(const QString& sharePath, QString* error)
{
    if (sharePath.isEmpty()) {
        const QString own = AppPaths::resolveDatabaseFile(QStringLiteral("VARQ.mdb"));
        return own.isEmpty() ? AppPaths::databaseFolder() + QStringLiteral("/VARQ.mdb") : own;
    }
    const QString folder = LanNetwork::MountedShareFolder(sharePath);
    if (folder.isEmpty()) {
        *error = QStringLiteral("不能打开共享客户端的商务数据：在这台计算机上没有找到已经连接的共享文件夹“") + sharePath +
                 QStringLiteral("”（连接位置：") + LanNetwork::MountRoot() +
                 QStringLiteral("）。请确认客户端已经开机并连接该共享文件夹后重试。");
        return {};
    }
    const QString file = AppPaths::resolveInFolder(folder, QStringLiteral("VARQ.mdb"));
    return file.isEmpty() ? folder + QStringLiteral("/VARQ.mdb") : file;
}

DbAccess TDataSourceSwitch::AccessOf(const QString& sharePath)
{
    // A client's database lies on another computer and is reached here through a mount of its
    // share, and no mount of it can be trusted to carry SQLite's locks to the programs on that
    // computer (the desktop's FUSE mount carries none). A write from here could then meet one of
    // theirs and damage the file, and even a read here could roll back a change of theirs that is
    // under way. A read-only connection does neither, so a client's data are only viewed from here.
    return sharePath.isEmpty() ? DbAccess::ReadWrite : DbAccess::ReadOnly;
}

bool TDataSourceSwitch::pointConnectionsAt(const QString& file, DbAccess access, QString* error)
{
    if (!dmeDatabase->OpenDatabaseFile(file, access)) {
        *error = dmeDatabase->openError();
        return false;
    }
    if (DataModuleResourceData) {
        DataModuleResourceData->SetMainDatabaseFile(file, access);
        if (!DataModuleResourceData->ADOConnection_Main.Connect()) {
            *error = DataModuleResourceData->ADOConnection_Main.lastError();
            return false;
        }
    }
    return true;
}

void TDataSourceSwitch::restore(const QString& file, DbAccess access)
{
    QString error;
    if (!pointConnectionsAt(file, access, &error))
        Prompt::information(error, m_main);
    SelectInUse();
    m_main->UpdateCommands();
}

void TDataSourceSwitch::Switch(int index)
{
    QComboBox* combo = m_main->cbxeClientList;
    if (index < 0 || index >= combo->count() || !dmeDatabase)
        return;
    if (!Prompt::question(QStringLiteral("即将切换到选择的 ") + combo->itemText(index) +
                              QStringLiteral(" 共享客户端或者您自己的商务数据界面，您现在的工作桌面将关闭，请确认这样的操作。"
                                             "\r\n\r\n要切换到选择的共享客户端商务数据桌面吗？"),
                          m_main))
        return;
    if (!m_main->CloseAllChildren()) {
        SelectInUse();
        return;
    }
    const QString path = combo->itemData(index).toString();
    QString previous = dmeDatabase->ADOConnection1.filePath();
    DbAccess previousAccess = dmeDatabase->ADOConnection1.settings().access;
    if (previous.isEmpty()) {
        previous = DatabaseFileOf(QString(), nullptr);
        previousAccess = AccessOf(QString());
    }
    QString error;
    const QString file = DatabaseFileOf(path, &error);
    if (file.isEmpty()) {
        Prompt::information(error, m_main);
        SelectInUse();
        return;
    }
    if (!pointConnectionsAt(file, AccessOf(path), &error)) {
        Prompt::information(error, m_main);
        restore(previous, previousAccess);
        return;
    }
    if (!frmSystemLogin)
        frmSystemLogin = new TfrmSystemLogin;
    if (frmSystemLogin->exec() != QDialog::Accepted) {
        // The password of the chosen data was not given: the data in use stays, the desktop empty.
        restore(previous, previousAccess);
        return;
    }
    m_pathInUse = path;
    SelectInUse();
    // The commands that write follow whether the data now in use may be changed.
    m_main->UpdateCommands();
    if (AccessOf(path) == DbAccess::ReadOnly)
        Prompt::information(combo->itemText(index) +
                                QStringLiteral("在另一台计算机上，在这里只能查看，不能修改。\r\n\r\n"
                                               "那台计算机上的程序可能正在修改这些数据，两台计算机通过网络同时修改同一个"
                                               "数据文件会损坏它。要修改这些数据，请在那台计算机上操作。"),
                            m_main);
    SharedDialogs::DataSourceChanged();
    if (WindowRegistry::isRegistered(FormName::MyCalendar))
        m_main->OpenChildWindow(FormName::MyCalendar);
}
