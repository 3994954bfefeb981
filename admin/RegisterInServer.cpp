/*
 * Registers this machine's business data with a server on the LAN. The user picks the server in
 * the network-neighbourhood browser, types a user name and presses 注册. After a confirming question
 * the code shares the database folder under a name built from the current time, then sends the
 * encoded user name and share path to the server's registration port through
 * LanRegistrationClient. The client's replied signal shows the server's answer and closes the
 * dialog as accepted. Its failed signal shows the error and leaves the dialog open for another
 * try.
 */
#include "RegisterInServer.h"

#include "AppPaths.h"
#include "Clock.h"
#include "Common.h"
#include "LanNetwork.h"
#include "LanRegistration.h"
#include "NethoodListView.h"
#include "Prompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
const QString NoteText = QStringLiteral("注意：在单击”注册“按钮前，请仔细检查注册服务器的名"
                                        "                                        "
                                        "称，否则将出现错误，并且不可以取消！");
const QString MissingFieldsText = QStringLiteral(
    "需要指定注册用户名称和注册服务器，而你还没有设置注册用户名称或者没有选择注册服务器，请重试.....");
const QString ConnectErrorText = QStringLiteral("连接服务器时遇到错误，请检查注册服务器的状态后重试.....");
} // namespace

TfrmRegisterInServer::TfrmRegisterInServer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRegisterInServer"));
    setWindowTitle(QStringLiteral("注册我的商务数据"));

    lblNote = new QLabel(NoteText, this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    lblNote->setFixedWidth(360);

    edtComputer = new QLineEdit(this);
    edtComputer->setObjectName(QStringLiteral("edtComputer"));
    edtComputer->setReadOnly(true);
    btnPreview = new QPushButton(QStringLiteral("浏览(&P)"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    edtUserName = new QLineEdit(this);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    btnRegister = new QPushButton(QStringLiteral("注册(&R)"), this);
    btnRegister->setObjectName(QStringLiteral("btnRegister"));
    btnRegister->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("服务器  ："), this), 0, 0);
    fields->addWidget(edtComputer, 0, 1);
    fields->addWidget(btnPreview, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("用户名称："), this), 1, 0);
    fields->addWidget(edtUserName, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRegister);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblNote);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ClientSocket1 = new LanRegistrationClient(this);
    connect(ClientSocket1, &LanRegistrationClient::replied, this, [this](const QString& reply) {
        Prompt::information(reply, this);
        // The connection is aborted before the dialog closes, so nothing more is read once the
        // reply has been shown.
        ClientSocket1->abort();
        accept();
    });
    // The dialog stays open: the user may try again or close it.
    connect(ClientSocket1, &LanRegistrationClient::failed, this,
            [this](const QString& error) { Prompt::information(ConnectErrorText + QStringLiteral("\r\n\r\n") + error, this); });

    connect(btnPreview, &QPushButton::clicked, this, &TfrmRegisterInServer::btnPreviewClick);
    connect(btnRegister, &QPushButton::clicked, this, &TfrmRegisterInServer::btnRegisterClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmRegisterInServer::showEvent(QShowEvent* event)
{
    // Only shows made by the program are centred on the available screen area; a spontaneous show
    // from the window system keeps where the window was.
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmNethoodListView* TfrmRegisterInServer::NethoodListView()
{
    // The browser is a child of this dialog, so it is made once, kept between clicks and deleted
    // along with the dialog.
    if (!m_nethood)
        m_nethood = new TfrmNethoodListView(this);
    return m_nethood;
}

void TfrmRegisterInServer::btnPreviewClick()
{
    TfrmNethoodListView* view = NethoodListView();
    // Only an accepted browse replaces the server; cancelling keeps the text that was there.
    if (view->exec() == QDialog::Accepted)
        edtComputer->setText(view->SelectedText());
}

void TfrmRegisterInServer::setButtonsEnabled(bool enabled)
{
    btnClose->setEnabled(enabled);
    btnPreview->setEnabled(enabled);
}

void TfrmRegisterInServer::btnRegisterClick()
{
    const QString server = edtComputer->text().trimmed();
    // Both fields must be non-empty after trimming. The user name is still sent as typed,
    // untrimmed.
    if (server.isEmpty() || edtUserName->text().trimmed().isEmpty()) {
        ShowInfoMessage(MissingFieldsText);
        return;
    }
    // Nothing is shared until the user confirms, because the registration cannot be undone.
    if (!Prompt::question(QStringLiteral("即将将您的商务数据共享给“") + server +
                              QStringLiteral("”，这样将导致您的商务数据（不包括”个人资讯“和”常用资讯“数据）可以被共享的"
                                             "人查看和修改，而且这种共享是不可以撤消的，请确认这样的操作。\r\n\r\n要给指定"
                                             "对象共享您的商务数据吗？"),
                          this))
        return;

    // Only Close and browse are disabled while sharing; the register button stays as it is.
    setButtonsEnabled(false);
    const QString hostName = QHostInfo::localHostName();
    // The share name is built from the current time, so each registration attempt shares under a
    // new name.
    const QString shareName = LanRegistration::ShareName(Clock::now());
    QString error;
    // Without the share the server could never open the data: the registration stops here.
    if (!LanNetwork::shareService()->addShare(shareName, AppPaths::databaseFolder(), &error)) {
        setButtonsEnabled(true);
        ShowInfoMessage(QStringLiteral("不能共享您的商务数据，注册没有进行。\r\n\r\n") + error);
        return;
    }
    // The server's answer arrives later through the replied or failed handlers connected in the
    // constructor, not from this call.
    ClientSocket1->start(server, LanNetwork::RegistrationPort(),
                         LanRegistration::EncodeMessage(edtUserName->text(),
                                                        LanRegistration::SharePath(hostName, shareName)));
    // The buttons come back once start returns, not once the server has answered.
    setButtonsEnabled(true);
}
