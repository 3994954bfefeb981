/*
 * Switches the business database between the program's own file and a LAN client's, driven by the
 * main window's data-source list. Switch asks first, then closes the child windows and finds the
 * file with DatabaseFileOf. It points both connections there through pointConnectionsAt and runs
 * the login dialog. Any failure, or a login given up, reopens the previous file through restore.
 * m_pathInUse changes only after an accepted login, and SelectInUse puts the list back on that
 * path after each outcome.
 */
#include "DataSourceSwitch.h"

#include "AppPaths.h"
#include "DataModuleResourceData.h"
#include "FormNames.h"
#include "LanNetwork.h"
#include "Main.h"
#include "Prompt.h"
#include "RegisteredClients.h"
#include "SharedDialogs.h"
#include "SystemLogin.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QComboBox>

const QString OwnDataSourceText = QStringLiteral("我自己的商务数据");

int FillClientDataCombo(QComboBox* combo)
{
    combo->clear();
    combo->addItem(OwnDataSourceText, QString());
    TRegisteredClients clients;
    LoadRegisteredClients(clients);
    for (const TRegisteredClient& c : std::as_const(clients))
        combo->addItem(QStringLiteral("“") + c.first + QStringLiteral("”的商务数据"), c.second);
    return int(clients.size());
}

TDataSourceSwitch::TDataSourceSwitch(TfrmMain* main) : QObject(main), m_main(main) {}

void TDataSourceSwitch::SelectInUse()
{
    QComboBox* combo = m_main->cbxeClientList;
    // findData gives -1 when the path is no longer listed, which leaves no entry selected. The own
    // data has an empty path and is entry 0, because FillClientDataCombo puts it first.
    combo->setCurrentIndex(m_pathInUse.isEmpty() ? 0 : combo->findData(m_pathInUse));
}

QString TDataSourceSwitch::DatabaseFileOf(const QString& sharePath, QString* error)
{
    // An empty share path stands for the own data. error is not written on this branch, so callers
    // may pass nullptr, as Switch does.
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
    // When the resolver finds no file, the folder's VARQ.mdb path is still answered, and opening
    // it reports the failure.
    return file.isEmpty() ? folder + QStringLiteral("/VARQ.mdb") : file;
}

bool TDataSourceSwitch::pointConnectionsAt(const QString& file, QString* error)
{
    if (!dmeDatabase->OpenDatabaseFile(file)) {
        *error = dmeDatabase->openError();
        return false;
    }
    // The resource data module may not exist. When it does, it follows the same file, and a
    // failure of its connection fails the whole step.
    if (DataModuleResourceData) {
        DataModuleResourceData->SetMainDatabaseFile(file);
        if (!DataModuleResourceData->ADOConnection_Main.Connect()) {
            *error = DataModuleResourceData->ADOConnection_Main.lastError();
            return false;
        }
    }
    return true;
}

void TDataSourceSwitch::restore(const QString& file)
{
    QString error;
    if (!pointConnectionsAt(file, &error))
        Prompt::information(error, m_main);
    SelectInUse();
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
    // Declining to close a child window cancels the switch, and the list goes back to the source
    // still in use.
    if (!m_main->CloseAllChildren()) {
        SelectInUse();
        return;
    }
    const QString path = combo->itemData(index).toString();
    // Remembered before any connection moves, so every later failure can reopen it. With no file
    // open yet, it falls back to the own database.
    QString previous = dmeDatabase->ADOConnection1.filePath();
    if (previous.isEmpty())
        previous = DatabaseFileOf(QString(), nullptr);
    QString error;
    const QString file = DatabaseFileOf(path, &error);
    if (file.isEmpty()) {
        Prompt::information(error, m_main);
        SelectInUse();
        return;
    }
    if (!pointConnectionsAt(file, &error)) {
        Prompt::information(error, m_main);
        restore(previous);
        return;
    }
    if (!frmSystemLogin)
        frmSystemLogin = new TfrmSystemLogin;
    if (frmSystemLogin->exec() != QDialog::Accepted) {
        // The password of the chosen data was not given: the data in use stays, the desktop empty.
        restore(previous);
        return;
    }
    // Only now, with the login accepted, does the chosen source become the one in use.
    m_pathInUse = path;
    SelectInUse();
    SharedDialogs::DataSourceChanged();
    if (WindowRegistry::isRegistered(FormName::MyCalendar))
        m_main->OpenChildWindow(FormName::MyCalendar);
}
