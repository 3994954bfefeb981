/*
 * Runs the server side of LAN sharing while the window is shown. showEvent reloads the stored list
 * of registered clients and starts listening on the registration port. Each registration the
 * server reports is put to the user as a question: an accepted one replaces any row with the same
 * client name and gets the reply text, and a refused one is dropped. A report gate holds
 * registrations back while any prompt of the program is open and asks for them again once none is.
 * done() stops listening and saves the list however the window closes.
 */
#include "RegisteredClientList.h"

#include "LanNetwork.h"
#include "LanRegistration.h"
#include "ListView.h"
#include "Prompt.h"
#include "RegisteredClients.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const QString WaitingText = QStringLiteral("等待新客户端注册，请稍候 ......");
}

TfrmRegisteredClientList::TfrmRegisteredClientList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRegisteredClientList"));
    setWindowTitle(QStringLiteral("客户端管理器"));
    resize(520, 360);

    auto* label = new QLabel(QStringLiteral("已经注册的客户端列表："), this);
    lvwClientList = new TListView(this);
    lvwClientList->setObjectName(QStringLiteral("lvwClientList"));
    lvwClientList->addColumn(QStringLiteral("客户端名称"), 200);
    lvwClientList->addColumn(QStringLiteral("计算机名称"), 250);
    // Several rows can be selected, so the delete button removes them all at once.
    lvwClientList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwClientList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwClientList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwClientList->setStateImages({style()->standardIcon(QStyle::SP_ComputerIcon)});
    label->setBuddy(lvwClientList);

    BitBtn2 = new QPushButton(QStringLiteral("删除选择的客户端(&D)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("关闭(&C)"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmRegisteredClientList::BitBtn2Click);
    // Close goes through accept and so through done, which saves the list.
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::accept);

    sbrRegister = new QStatusBar(this);
    sbrRegister->setObjectName(QStringLiteral("sbrRegister"));
    sbrRegister->setSizeGripEnabled(false);
    sbrRegisterPanel = new QLabel(WaitingText, sbrRegister);
    sbrRegisterPanel->setObjectName(QStringLiteral("sbrRegisterPanel"));
    sbrRegister->addWidget(sbrRegisterPanel, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(lvwClientList, 1);
    layout->addLayout(buttons);
    layout->addWidget(sbrRegister);

    // The server is a child of the dialog; it listens only from showEvent until done.
    ServerSocket1 = new LanRegistrationServer(this);
    connect(ServerSocket1, &LanRegistrationServer::peerConnected, this, [this](int, const QString& host) {
        sbrRegisterPanel->setText(QStringLiteral("客户端”") + host +
                                  QStringLiteral("“已经连接到注册服务器，正在等待客户端提交注册请求，请稍候 ......"));
        sbrRegisterPanel->setText(QStringLiteral("连接到客户端”") + host + QStringLiteral("“！"));
    });
    connect(ServerSocket1, &LanRegistrationServer::peerDisconnected, this, [this](int, const QString& host) {
        sbrRegisterPanel->setText(QStringLiteral("客户端”") + host + QStringLiteral("“已经断开与注册服务器的连接！"));
    });
    connect(ServerSocket1, &LanRegistrationServer::peerError, this,
            [this](const QString& error) { Prompt::information(error, this); });
    connect(ServerSocket1, &LanRegistrationServer::registrationReceived, this,
            &TfrmRegisteredClientList::registrationReceived);
    // A registration is put to the user only while no other prompt of the program is open: a
    // question on top of one not answered yet (the delete question, a message) would take the
    // answer meant for that one.
    ServerSocket1->setReportGate([this] {
        // Returning true lets the server report the registration now.
        if (!Prompt::isOpen())
            return true;
        // The flag makes sure only one wait is arranged, however often the gate is asked while
        // prompts stay open.
        if (!m_waitingForPrompts) {
            m_waitingForPrompts = true;
            Prompt::whenNoneOpen(ServerSocket1, [this] {
                // The flag is cleared before asking again, so a later gate call finds no wait
                // pending and can arrange a new one.
                m_waitingForPrompts = false;
                ServerSocket1->reportWaiting();
            });
        }
        // False tells the server to hold the registration until reportWaiting is called.
        return false;
    });
}

TfrmRegisteredClientList::~TfrmRegisteredClientList() = default;

void TfrmRegisteredClientList::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows made by the program reload the list and start listening; a spontaneous show
    // changes nothing.
    if (event->spontaneous())
        return;
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // The list is cleared first, so showing the window again does not add the stored clients
    // twice.
    lvwClientList->clear();
    TRegisteredClients clients;
    LoadRegisteredClients(clients);
    for (const TRegisteredClient& c : std::as_const(clients))
        lvwClientList->addItem(TListItem{{c.first, c.second}, 0, 0, false});
    sbrRegisterPanel->setText(WaitingText);
    QString error;
    // A failed listen is only reported; the list can still be edited and saved.
    if (!ServerSocket1->listen(LanNetwork::RegistrationPort(), &error))
        Prompt::information(error, this);
}

void TfrmRegisteredClientList::registrationReceived(int peer, const QString& hostName,
                                                    const LanRegistration::Message& message)
{
    const QString question = QStringLiteral("计算机“") + hostName + QStringLiteral("”上的客户端“") + message.name +
                             QStringLiteral("”请求注册共享的商务数据“") + message.path +
                             QStringLiteral("”。\r\n\r\n要接受这个客户端的注册吗？");
    // The server reports the next registration only once this one is answered; the peer itself
    // may hang up while the question is open, and the window may go.
    const QPointer<TfrmRegisteredClientList> self(this);
    const bool accepted = Prompt::question(question, this);
    // If the window was destroyed while the question was open, no member is touched.
    if (!self)
        return;
    if (!accepted) {
        // A refused client gets no reply; its connection is dropped.
        ServerSocket1->drop(peer);
        return;
    }
    // Rows are walked from the end so a removal does not shift the rows not yet checked. If rows 1
    // and 3 match, 3 goes first, then 1, so each client name is listed once.
    for (int row = lvwClientList->itemCount() - 1; row >= 0; --row)
        if (lvwClientList->itemText(row, 0) == message.name)
            lvwClientList->removeItem(row);
    lvwClientList->addItem(TListItem{{message.name, message.path}, 0, 0, false});
    // The reply is sent only after the list holds the new client.
    ServerSocket1->reply(peer, LanRegistration::ReplyText);
}

void TfrmRegisteredClientList::BitBtn2Click()
{
    const QString question = QStringLiteral("即将删除选择的 “") + QString::number(lvwClientList->selectedCount()) +
                             QStringLiteral("”共享客户端，这样将导致您无法查看共享客户端的商务数据，请确认这样的操作。"
                                            "\r\n\r\n要删除选择的共享商务数据客户端吗？");
    if (!Prompt::question(question, this))
        return;
    // Rows are removed only from the view; the stored list changes when the window closes.
    lvwClientList->removeItems(lvwClientList->selectedRows());
}

void TfrmRegisteredClientList::saveList()
{
    TRegisteredClients clients;
    // The list is saved in view order as pairs of column 0 and column 1.
    for (int row = 0; row < lvwClientList->itemCount(); ++row)
        clients.append({lvwClientList->itemText(row, 0), lvwClientList->itemText(row, 1)});
    QString error;
    // A failed save is reported, but the window still closes.
    if (!SaveRegisteredClients(clients, &error))
        Prompt::information(QStringLiteral("不能保存客户端列表：") + error, this);
}

void TfrmRegisteredClientList::done(int result)
{
    // Registrations are taken only while the window is up; the list is kept on every way out.
    ServerSocket1->close();
    saveList();
    QDialog::done(result);
}
