#include "AdminWindows.h"
#include "AppPaths.h"
#include "Clock.h"
#include "DataModuleResourceData.h"
#include "DataSourceSwitch.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "FormNames.h"
#include "KeywordCombos.h"
#include "LanNetwork.h"
#include "LanRegistration.h"
#include "LazyConnection.h"
#include "ListView.h"
#include "Main.h"
#include "NethoodListView.h"
#include "Prompt.h"
#include "RegisterInServer.h"
#include "RegisteredClientList.h"
#include "RegisteredClients.h"
#include "SettingsStore.h"
#include "SharedDialogs.h"
#include "SystemLogin.h"
#include "SystemPassword.h"
#include "TestDb.h"
#include "TestMain.h"
#include "TestProgramFolder.h"
#include "TestWidgets.h"
#include "TextFiles.h"
#include "WindowRegistry.h"
#include "dmeDatabase.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QLabel>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

// Stands in for Samba's user shares: records each share and, like the desktop mounting it, makes
// it appear under the mount root as <host>/<share>. (The stand-ins stay outside the anonymous
// namespace, since the test class holds them.)
class StubShares : public LanShareService {
public:
    bool addShare(const QString& shareName, const QString& folder, QString* error) override
    {
        calls << shareName + QLatin1Char('|') + folder;
        if (!failure.isEmpty()) {
            *error = failure;
            return false;
        }
        if (!mountRoot.isEmpty()) {
            const QString hostDir = mountRoot + QLatin1Char('/') + QHostInfo::localHostName();
            QDir().mkpath(hostDir);
            QFile::link(folder, hostDir + QLatin1Char('/') + shareName);
        }
        return true;
    }
    QStringList calls;
    QString failure;
    QString mountRoot;
};

class StubBrowser : public LanNetworkBrowser {
public:
    bool listWorkgroups(QList<LanWorkgroup>* workgroups, QString* error) override
    {
        if (!failure.isEmpty()) {
            *error = failure;
            return false;
        }
        *workgroups = groups;
        return true;
    }
    QList<LanWorkgroup> groups;
    QString failure;
};

// A FUSE mount of a folder, as the desktop mounts a client's share: bindfs passes the files
// through and, like the desktop's mount, keeps the locks taken through it to itself.
class FolderFuseMount {
public:
    FolderFuseMount(const QString& folder, const QString& mountPoint) : m_point(mountPoint)
    {
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (bindfs.isEmpty()) {
            m_error = QStringLiteral("bindfs is not installed");
            return;
        }
        QProcess p;
        p.start(bindfs, {folder, mountPoint});
        if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            m_error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
            return;
        }
        m_mounted = true;
    }
    ~FolderFuseMount()
    {
        if (!m_mounted)
            return;
        // Lazily: a connection a failed test left open must not keep the mount.
        const QString fusermount = QStandardPaths::findExecutable(QStringLiteral("fusermount"));
        if (fusermount.isEmpty() || QProcess::execute(fusermount, {QStringLiteral("-u"), QStringLiteral("-z"), m_point}) != 0)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_point});
    }
    bool isMounted() const { return m_mounted; }
    QString error() const { return m_error; }

private:
    QString m_point;
    QString m_error;
    bool m_mounted = false;
};

namespace {

// Acts on the modal window of type T once it is up.
template <class T>
void whenModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start(5);
}

void loginWith(const QString& password)
{
    whenModal<TfrmSystemLogin>([password](TfrmSystemLogin* d) {
        d->LabeledEdit1->setText(password);
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    });
}

void cancelLogin()
{
    whenModal<TfrmSystemLogin>([](TfrmSystemLogin* d) { QTest::mouseClick(d->BitBtn2, Qt::LeftButton); });
}

// What a peer says until `enough` holds (or five seconds pass), the event loop running meanwhile
// since both ends live in this thread.
QByteArray collect(QTcpSocket* socket, const std::function<bool(const QByteArray&)>& enough)
{
    QByteArray all;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        all += socket->readAll();
        if (enough(all))
            break;
        QTest::qWait(10);
    }
    return all;
}

// Everything a peer said before the other side closed the connection.
QByteArray readUntilClosed(QTcpSocket* socket)
{
    return collect(socket, [socket](const QByteArray&) { return socket->state() == QAbstractSocket::UnconnectedState; }) +
           socket->readAll();
}

const QByteArray ReplyBytes("\xb3\xc9\xb9\xa6\xd7\xa2\xb2\xe1\xa3\xac\xd0\xbb\xd0\xbb\xa3\xa1"); // 成功注册，谢谢！

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A child window that may refuse to close, as an editor whose save failed does.
class StubChild : public QWidget {
public:
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent* e) override { refuseClose ? e->ignore() : e->accept(); }
};

// Puts questions as the real dialogs do: the event loop runs while a question is open, so peers
// come, go and register meanwhile; `answer` runs with the question open and says Yes or No.
class OpenQuestions : public Prompt::Presenter {
public:
    std::function<bool(const QString&)> answer = [](const QString&) { return true; };
    QStringList questions;
    int open = 0;
    int deepest = 0;

    void information(QWidget*, const QString&, const QString&) override {}
    void message(QWidget*, const QString&, const QString&) override {}
    Prompt::Answer question(QWidget*, const QString&, const QString& text, bool) override
    {
        questions << text;
        deepest = std::max(deepest, ++open);
        const bool yes = answer(text);
        --open;
        return yes ? Prompt::Answer::Yes : Prompt::Answer::No;
    }
    bool inputText(QWidget*, const QString&, const QString&, QString*, bool) override { return false; }
    QStringList fileDialog(QWidget*, Prompt::Kind, bool, const QString&, const QString&, const QString&) override
    {
        return {};
    }
};

// Hands the prompts to a presenter for one test, and back to the test answers afterwards.
class PresenterInUse {
public:
    explicit PresenterInUse(Prompt::Presenter* presenter)
    {
        Prompt::setTestMode(false);
        Prompt::setPresenter(presenter);
    }
    ~PresenterInUse()
    {
        Prompt::setPresenter(nullptr);
        Prompt::setTestMode(true);
    }
};

QStringList clientRows(const TfrmRegisteredClientList* server)
{
    QStringList r;
    for (int i = 0; i < server->lvwClientList->itemCount(); ++i)
        r << server->lvwClientList->itemText(i, 0) + QLatin1Char('|') + server->lvwClientList->itemText(i, 1);
    return r;
}

} // namespace

// LAN sharing: a client registers its shared data with a server, the server keeps the client list,
// and the server's user switches the business data to a client's database.
class TestLanSharing : public QObject {
    Q_OBJECT

    QString clientDatabase() const { return m_client->path() + QStringLiteral("/Database/VARQ.mdb"); }

    // A second program folder on this machine: its own database with its own password and customer.
    void makeClientFolder()
    {
        m_client.reset(new QTemporaryDir);
        QVERIFY(QDir().mkpath(m_client->path() + QStringLiteral("/Database")));
        QVERIFY(QFile::copy(TestProgramFolder::shippedFolder() + QStringLiteral("/Database/VARQ.mdb"), clientDatabase()));
        DbConnection c;
        QVERIFY(c.open(clientDatabase()));
        QString error;
        QVERIFY2(SystemPassword::StoreSystemPassword(&c, QStringLiteral("client-pw"), &error), qPrintable(error));
        QVERIFY(c.executeScript(QStringLiteral("INSERT INTO Customer (ID, Name) VALUES (7, '远方客户')")));
    }

    void openDataModules()
    {
        dmeDatabase = new TdmeDatabase;
        dmeDatabase->DataModuleCreate();
        QVERIFY2(dmeDatabase->openError().isEmpty(), qPrintable(dmeDatabase->openError()));
        DataModuleResourceData = new TDataModuleResourceData;
        DataModuleResourceData->DataModuleCreate();
        QVERIFY(DataModuleResourceData->ADOConnection_Main.Connect());
        QString error;
        QVERIFY(SystemPassword::StoreSystemPassword(&dmeDatabase->ADOConnection1, QStringLiteral("own-pw"), &error));
    }

    QString bothConnections() const
    {
        return QFileInfo(dmeDatabase->ADOConnection1.filePath()).canonicalFilePath() + QLatin1Char('|') +
               QFileInfo(DataModuleResourceData->ADOConnection_Main.connectionString().filePath).canonicalFilePath();
    }

    // The main window on the own data, switched to the client's through its shared folder (here a
    // link under the mount root).
    void viewClientData()
    {
        QVERIFY(QDir().mkpath(m_mountRoot->path() + QStringLiteral("/PC")));
        QVERIFY(QFile::link(m_client->path() + QStringLiteral("/Database"), m_mountRoot->path() + QStringLiteral("/PC/s$")));
        QVERIFY(SaveRegisteredClients({{"远方", "\\\\PC\\s$"}}));
        frmMain = new TfrmMain;
        frmMain->show();
        switchTo(1, QStringLiteral("client-pw"));
        QCOMPARE(frmMain->DataSource()->PathInUse(), QStringLiteral("\\\\PC\\s$"));
    }

    // Picks entry `index` of the data-source list, confirms and logs in with the password.
    void switchTo(int index, const QString& password)
    {
        Prompt::queueAnswer(Prompt::Answer::Yes);
        loginWith(password);
        QComboBox* combo = frmMain->cbxeClientList;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Integrity, and the names of the customers, of the client's file read on its own machine.
    QString clientFileState() const
    {
        DbConnection c;
        if (!c.open(clientDatabase()))
            return c.lastError();
        DbQuery q(&c);
        q.setSql(QStringLiteral("PRAGMA integrity_check"));
        if (!q.open())
            return q.lastError();
        QStringList state{q.text(0)};
        q.setSql(QStringLiteral("SELECT Name FROM Customer ORDER BY ID"));
        if (!q.open())
            return q.lastError();
        for (; !q.eof(); q.next())
            state << q.text(0);
        return state.join(QLatin1Char('|'));
    }

    TfrmRegisteredClientList* showServer()
    {
        auto* server = new TfrmRegisteredClientList;
        m_windows.emplace_back(server);
        server->show();
        return server;
    }

private slots:
    void initTestCase() { RegisterAdminWindows(); }
    void init()
    {
        m_folder.reset(new TestProgramFolder);
        QVERIFY(m_folder->isValid());
        LanNetwork::setShareService(&m_shares);
        LanNetwork::setBrowser(&m_browser);
        m_shares = StubShares();
        m_browser = StubBrowser();
        m_mountRoot.reset(new QTemporaryDir);
        QVERIFY(SettingsStore::setValue(QStringLiteral("Lan/MountRoot"), m_mountRoot->path()));
        // Any free port for the server; the client is told the one taken.
        QVERIFY(SettingsStore::setValue(QStringLiteral("Lan/Port"), QStringLiteral("0")));
    }
    void cleanup()
    {
        m_windows.clear();
        delete frmMain;
        delete frmSystemLogin;
        delete DataModuleResourceData;
        DataModuleResourceData = nullptr;
        delete dmeDatabase;
        dmeDatabase = nullptr;
        WindowRegistry::unregisterForm(QStringLiteral("TfrmTestChild"));
        LanNetwork::setShareService(nullptr);
        LanNetwork::setBrowser(nullptr);
        Clock::reset();
        m_client.reset();
        m_mountRoot.reset();
        m_folder.reset();
    }

    void registrationSendsItsBytesAndShowsTheReply()
    {
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost));
        QVERIFY(SettingsStore::setValue(QStringLiteral("Lan/Port"), QString::number(peer.serverPort())));
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(15, 15, 39)));

        TfrmRegisterInServer dialog;
        dialog.show();
        dialog.edtComputer->setText(QStringLiteral("127.0.0.1"));
        TestWidgets::typeInto(dialog.edtUserName, QStringLiteral("  张三"));
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QTest::mouseClick(dialog.btnRegister, Qt::LeftButton);
        QVERIFY(Prompt::shownTexts().value(0).startsWith(QStringLiteral("即将将您的商务数据共享给“127.0.0.1”")));
        QCOMPARE(m_shares.calls, QStringList{QStringLiteral("46370.63586$|") + AppPaths::databaseFolder()});

        QTRY_VERIFY(peer.hasPendingConnections());
        QTcpSocket* socket = peer.nextPendingConnection();
        const QByteArray expected =
            QByteArray("  \xd5\xc5\xc8\xfd\t\\\\") + QHostInfo::localHostName().toLatin1() + "\\46370.63586$";
        QCOMPARE(collect(socket, [&expected](const QByteArray& b) { return b.size() >= expected.size(); }), expected);
        QVERIFY(dialog.btnClose->isEnabled() && dialog.btnPreview->isEnabled());

        socket->write(ReplyBytes);
        socket->flush();
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Prompt::lastText(), QStringLiteral("成功注册，谢谢！"));
    }

    void registrationStopsEarly_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("shareFailure");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("shares");
        const QString missing = QStringLiteral("需要指定注册用户名称和注册服务器");
        QTest::newRow("no server") << "" << "张三" << true << "" << missing << 0;
        QTest::newRow("blank user") << "127.0.0.1" << "   " << true << "" << missing << 0;
        QTest::newRow("user says No") << "127.0.0.1" << "张三" << false << "" << "即将将您的商务数据共享给" << 0;
        QTest::newRow("share refused") << "127.0.0.1" << "张三" << true << "没有找到程序“net”" << "不能共享您的商务数据" << 1;
    }
    void registrationStopsEarly()
    {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(bool, confirm);
        QFETCH(QString, shareFailure);
        QFETCH(QString, message);
        QFETCH(int, shares);
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost));
        QVERIFY(SettingsStore::setValue(QStringLiteral("Lan/Port"), QString::number(peer.serverPort())));
        m_shares.failure = shareFailure;

        TfrmRegisterInServer dialog;
        dialog.show();
        dialog.edtComputer->setText(server);
        TestWidgets::typeInto(dialog.edtUserName, user);
        Prompt::queueAnswer(confirm ? Prompt::Answer::Yes : Prompt::Answer::No);
        QTest::mouseClick(dialog.btnRegister, Qt::LeftButton);
        QVERIFY2(Prompt::lastText().contains(message), qPrintable(Prompt::lastText()));
        if (!shareFailure.isEmpty())
            QVERIFY(Prompt::lastText().contains(shareFailure));
        QCOMPARE(m_shares.calls.size(), shares);
        QTest::qWait(200);
        QVERIFY(!peer.hasPendingConnections());
        QVERIFY(dialog.isVisible() && dialog.btnClose->isEnabled() && dialog.btnPreview->isEnabled());
    }

    void browserPutsThePickedNodeIntoTheServerField()
    {
        m_browser.groups = {{QStringLiteral("WORKGROUP"), {QStringLiteral("PC-ONE"), QStringLiteral("PC-TWO")}},
                            {QStringLiteral("办公室"), {QStringLiteral("ACCOUNTS")}}};
        TfrmRegisterInServer dialog;
        dialog.show();
        QStringList tree;
        whenModal<TfrmNethoodListView>([&tree](TfrmNethoodListView* view) {
            QTreeWidgetItem* root = view->TreeView1->topLevelItem(0);
            for (int g = 0; g < root->childCount(); ++g) {
                QTreeWidgetItem* group = root->child(g);
                QStringList computers;
                for (int c = 0; c < group->childCount(); ++c)
                    computers << group->child(c)->text(0);
                tree << group->text(0) + QStringLiteral(": ") + computers.join(QLatin1Char(','));
            }
            QVERIFY(root->isExpanded() && root->child(0)->isExpanded());
            view->TreeView1->setCurrentItem(root->child(0)->child(1));
            QTest::mouseClick(view->btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(dialog.btnPreview, Qt::LeftButton);
        QCOMPARE(tree, (QStringList{"WORKGROUP: PC-ONE,PC-TWO", "办公室: ACCOUNTS"}));
        QCOMPARE(dialog.edtComputer->text(), QStringLiteral("PC-TWO"));

        // Filled anew at each showing; the root can be taken too.
        m_browser.groups.clear();
        int nodes = -1;
        whenModal<TfrmNethoodListView>([&nodes](TfrmNethoodListView* view) {
            nodes = view->TreeView1->topLevelItem(0)->childCount();
            view->TreeView1->setCurrentItem(view->RootNode);
            QTest::mouseClick(view->btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(dialog.btnPreview, Qt::LeftButton);
        QCOMPARE(nodes, 0);
        QCOMPARE(dialog.edtComputer->text(), QStringLiteral("网上邻居"));

        // A network that cannot be listed is reported; Cancel keeps the field.
        m_browser.failure = QStringLiteral("没有找到程序“smbtree”，请先安装 smbclient 软件包后重试。");
        whenModal<TfrmNethoodListView>([](TfrmNethoodListView* view) { QTest::mouseClick(view->btnCancel, Qt::LeftButton); });
        QTest::mouseClick(dialog.btnPreview, Qt::LeftButton);
        QCOMPARE(Prompt::lastText(), m_browser.failure);
        QCOMPARE(dialog.edtComputer->text(), QStringLiteral("网上邻居"));
    }

    void serverTakesConfirmedRegistrationsOnly()
    {
        TfrmRegisteredClientList* server = showServer();
        QVERIFY(server->ServerSocket1->isListening());
        const quint16 port = server->ServerSocket1->serverPort();
        auto send = [port](const QByteArray& bytes) {
            auto* s = new QTcpSocket;
            s->connectToHost(QHostAddress::LocalHost, port);
            if (s->waitForConnected(5000))
                s->write(bytes);
            return std::unique_ptr<QTcpSocket>(s);
        };
        auto rows = [server] {
            QStringList r;
            for (int i = 0; i < server->lvwClientList->itemCount(); ++i)
                r << server->lvwClientList->itemText(i, 0) + QLatin1Char('|') + server->lvwClientList->itemText(i, 1);
            return r;
        };

        Prompt::queueAnswer(Prompt::Answer::Yes);
        auto first = send("\xd5\xc5\xc8\xfd\t\\\\pc1\\a$");
        QCOMPARE(readUntilClosed(first.get()), ReplyBytes);
        QCOMPARE(rows(), QStringList{"张三|\\\\pc1\\a$"});
        QVERIFY(Prompt::lastText().contains(QStringLiteral("张三")) && Prompt::lastText().contains(QStringLiteral("\\\\pc1\\a$")));
        QTRY_VERIFY(server->sbrRegisterPanel->text().endsWith(QStringLiteral("“已经断开与注册服务器的连接！")));

        // The same name again: its row is replaced.
        Prompt::queueAnswer(Prompt::Answer::Yes);
        auto again = send("\xd5\xc5\xc8\xfd\t\\\\pc1\\b$");
        QCOMPARE(readUntilClosed(again.get()), ReplyBytes);
        QCOMPARE(rows(), QStringList{"张三|\\\\pc1\\b$"});

        // A text without TAB is not asked about and not answered; a No closes without a word.
        Prompt::clearShown();
        auto noTab = send("\xd5\xc5\xc8\xfd \\\\pc1\\c$");
        Prompt::queueAnswer(Prompt::Answer::No);
        auto refused = send("li\t\\\\pc2\\x$");
        QCOMPARE(readUntilClosed(refused.get()), QByteArray());
        QCOMPARE(Prompt::shownTexts().size(), 1);
        QVERIFY(noTab->state() == QAbstractSocket::ConnectedState && noTab->bytesAvailable() == 0);
        QCOMPARE(rows(), QStringList{"张三|\\\\pc1\\b$"});

        // Closing writes the list and stops listening.
        QTest::mouseClick(server->BitBtn3, Qt::LeftButton);
        QVERIFY(!server->ServerSocket1->isListening());
        QCOMPARE(fileBytes(RegisteredClientsFile()),
                 QByteArray("[ClientList]\r\nCount=1\r\n[Client0]\r\nCaption=\xd5\xc5\xc8\xfd\r\nPath=\\\\pc1\\b$\r\n"));
        auto late = send("wang\t\\\\pc3\\z$");
        QCOMPARE(late->state(), QAbstractSocket::UnconnectedState);
    }

    // The client sends its name in GB18030, whose bytes may also read as UTF-8 ("同时0" would read
    // "ͬʱ0"): the question, the list and the file name the client as it typed its name.
    void registrationNameIsGb18030()
    {
        TfrmRegisteredClientList* server = showServer();
        QTcpSocket peer;
        peer.connectToHost(QHostAddress::LocalHost, server->ServerSocket1->serverPort());
        QVERIFY(peer.waitForConnected(5000));
        Prompt::queueAnswer(Prompt::Answer::Yes);
        peer.write("\xcd\xac\xca\xb1\x30\t\\\\pc1\\a$");
        QCOMPARE(readUntilClosed(&peer), ReplyBytes);
        QVERIFY2(Prompt::lastText().contains(QStringLiteral("上的客户端“同时0”请求注册")), qPrintable(Prompt::lastText()));
        QCOMPARE(clientRows(server), QStringList{QStringLiteral("同时0|\\\\pc1\\a$")});
        server->close();
        QCOMPARE(fileBytes(RegisteredClientsFile()),
                 QByteArray("[ClientList]\r\nCount=1\r\n[Client0]\r\nCaption=\xcd\xac\xca\xb1\x30\r\nPath=\\\\pc1\\a$\r\n"));
        // Read back, as the list shows it when opened again: the same bytes are valid UTF-8 too.
        TRegisteredClients read;
        QCOMPARE(LoadRegisteredClients(read), 1);
        QCOMPARE(read.value(0).first, QStringLiteral("同时0"));
        QCOMPARE(ReadClientRegisterIni(QStringLiteral("Client0"), QStringLiteral("Caption"), {}), QStringLiteral("同时0"));
        TfrmRegisteredClientList* again = showServer();
        QCOMPARE(clientRows(again), QStringList{QStringLiteral("同时0|\\\\pc1\\a$")});
    }

    // A client that hangs up while the user is still being asked about it: the answer is taken,
    // the program goes on, and the server keeps serving.
    void peerHangingUpWhileAskedLeavesTheServerWhole()
    {
        TfrmRegisteredClientList* server = showServer();
        const quint16 port = server->ServerSocket1->serverPort();
        OpenQuestions questions;
        PresenterInUse presenter(&questions);
        const QString gone = QStringLiteral("“已经断开与注册服务器的连接！");
        QStringList expected;
        for (int i = 0; i < 3; ++i) {
            QTcpSocket peer;
            peer.connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(peer.waitForConnected(5000));
            // Once the server has named the peer, its text is handled as it arrives.
            QTRY_VERIFY(server->sbrRegisterPanel->text().startsWith(QStringLiteral("连接到客户端”")));
            bool asked = false;
            questions.answer = [&](const QString&) {
                asked = true;
                peer.abort();
                return QTest::qWaitFor([&] { return server->sbrRegisterPanel->text().endsWith(gone); }, 5000);
            };
            const QString name = QStringLiteral("走了%1").arg(i);
            peer.write(TextFiles::encode(name + QStringLiteral("\t\\\\pc\\s%1$").arg(i), TextFiles::Encoding::Gb18030));
            QTRY_VERIFY(asked);
            QTest::qWait(100);
            expected << name + QStringLiteral("|\\\\pc\\s%1$").arg(i);
        }
        QCOMPARE(clientRows(server), expected);

        questions.answer = [](const QString&) { return true; };
        QTcpSocket next;
        next.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(next.waitForConnected(5000));
        next.write("\xd5\xc5\xc8\xfd\t\\\\pc1\\a$");
        QCOMPARE(readUntilClosed(&next), ReplyBytes);
        QCOMPARE(clientRows(server).size(), 4);
    }

    // Registrations that arrive while the user is being asked wait for their turn: one question
    // at a time, in the order the registrations came, each peer answered after its own question.
    void registrationsAreAskedOneAtATime()
    {
        TfrmRegisteredClientList* server = showServer();
        const quint16 port = server->ServerSocket1->serverPort();
        OpenQuestions questions;
        PresenterInUse presenter(&questions);
        std::vector<std::unique_ptr<QTcpSocket>> peers;
        auto registerPeer = [&](const QByteArray& bytes) {
            peers.emplace_back(new QTcpSocket);
            peers.back()->connectToHost(QHostAddress::LocalHost, port);
            if (peers.back()->waitForConnected(5000))
                peers.back()->write(bytes);
        };
        QList<QByteArray> repliesSeenAtEachQuestion;
        questions.answer = [&](const QString& text) {
            QByteArray seen;
            for (const auto& p : peers)
                seen += p->bytesAvailable() ? "r" : "-";
            repliesSeenAtEachQuestion << seen;
            // The others register while the first question is open.
            if (peers.size() == 1) {
                registerPeer("b\t\\\\pc2\\b$");
                QTest::qWait(300);
                registerPeer("c\t\\\\pc3\\c$");
                QTest::qWait(300);
            } else {
                QTest::qWait(50);
            }
            return !text.contains(QStringLiteral("“b”"));
        };
        registerPeer("a\t\\\\pc1\\a$");
        QTRY_COMPARE_WITH_TIMEOUT(questions.questions.size(), 3, 10000);
        QCOMPARE(questions.deepest, 1);
        QVERIFY(questions.questions.at(0).contains(QStringLiteral("“a”")));
        QVERIFY(questions.questions.at(1).contains(QStringLiteral("“b”")));
        QVERIFY(questions.questions.at(2).contains(QStringLiteral("“c”")));
        // When c is asked, a has its reply and b (refused) none.
        QCOMPARE(repliesSeenAtEachQuestion.value(2), QByteArray("r--"));
        QCOMPARE(readUntilClosed(peers.at(0).get()), ReplyBytes);
        QCOMPARE(readUntilClosed(peers.at(1).get()), QByteArray());
        QCOMPARE(readUntilClosed(peers.at(2).get()), ReplyBytes);
        QCOMPARE(clientRows(server), (QStringList{"a|\\\\pc1\\a$", "c|\\\\pc3\\c$"}));
    }

    // Registrations that arrive while the user has another question of the program open (here the
    // list's own delete question) wait until it is answered: no question opens on top of it. Then
    // they are asked one at a time, in the order they came.
    void registrationsWaitForAnOpenQuestion()
    {
        QVERIFY(SaveRegisteredClients({{"甲", "\\\\a\\1$"}}));
        TfrmRegisteredClientList* server = showServer();
        const quint16 port = server->ServerSocket1->serverPort();
        OpenQuestions questions;
        PresenterInUse presenter(&questions);
        std::vector<std::unique_ptr<QTcpSocket>> peers;
        bool heldBack = false;
        int askedWhileOpen = -1;
        questions.answer = [&](const QString& text) {
            if (!text.startsWith(QStringLiteral("即将删除选择的")))
                return true;
            for (const char* bytes : {"a\t\\\\pc1\\a$", "b\t\\\\pc2\\b$"}) {
                peers.emplace_back(new QTcpSocket);
                peers.back()->connectToHost(QHostAddress::LocalHost, port);
                if (peers.back()->waitForConnected(5000))
                    peers.back()->write(bytes);
            }
            // The event loop runs under the open question, as under the real dialog.
            heldBack = QTest::qWaitFor([&] { return server->ServerSocket1->waitingRegistrations() == 2; }, 10000);
            QCoreApplication::processEvents();
            askedWhileOpen = int(questions.questions.size()) - 1;
            return true;
        };
        server->lvwClientList->setItemSelected(0, true);
        QTest::mouseClick(server->BitBtn2, Qt::LeftButton);
        QVERIFY(heldBack);
        QCOMPARE(askedWhileOpen, 0);

        QTRY_COMPARE_WITH_TIMEOUT(questions.questions.size(), 3, 10000);
        QCOMPARE(questions.deepest, 1);
        QVERIFY(questions.questions.at(1).contains(QStringLiteral("“a”")));
        QVERIFY(questions.questions.at(2).contains(QStringLiteral("“b”")));
        QCOMPARE(readUntilClosed(peers.at(0).get()), ReplyBytes);
        QCOMPARE(readUntilClosed(peers.at(1).get()), ReplyBytes);
        QCOMPARE(clientRows(server), (QStringList{"a|\\\\pc1\\a$", "b|\\\\pc2\\b$"}));
    }

    void clientListFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("clients");
        QTest::newRow("missing file") << QString() << QStringList{};
        QTest::newRow("empty captions and paths dropped")
            << "[ClientList]\nCount=4\n[Client0]\nCaption=甲\nPath=\\\\a\\1$\n[Client1]\nCaption=\nPath=\\\\b\\1$\n"
               "[Client2]\nCaption=丙\n[Client3]\nCaption=丁\nPath=\\\\d\\1$\n"
            << QStringList{"甲|\\\\a\\1$", "丁|\\\\d\\1$"};
        QTest::newRow("a later caption replaces")
            << "[ClientList]\nCount=2\n[Client0]\nCaption=甲\nPath=\\\\a\\1$\n[Client1]\nCaption=甲\nPath=\\\\a\\2$\n"
            << QStringList{"甲|\\\\a\\2$"};
        QTest::newRow("count beyond the sections")
            << "[ClientList]\nCount=3\n[Client0]\nCaption=甲\nPath=\\\\a\\1$\n" << QStringList{"甲|\\\\a\\1$"};
        QTest::newRow("count not a number: the sections there are")
            << "[ClientList]\nCount=two\n[Client1]\nCaption=乙\nPath=\\\\b\\1$\n[Client0]\nCaption=甲\nPath=\\\\a\\1$\n"
               "[Client9]\nCaption=壬\nPath=\\\\i\\1$\n"
            << QStringList{"甲|\\\\a\\1$", "乙|\\\\b\\1$", "壬|\\\\i\\1$"};
    }
    void clientListFile()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, clients);
        if (!file.isNull())
            QVERIFY(TextFiles::writeText(RegisteredClientsFile(), file));
        auto read = [] {
            TRegisteredClients list;
            LoadRegisteredClients(list);
            QStringList r;
            for (const auto& c : std::as_const(list))
                r << c.first + QLatin1Char('|') + c.second;
            return r;
        };
        QCOMPARE(read(), clients);

        // The window lists them and writes them back, whatever the file held before.
        TfrmRegisteredClientList* server = showServer();
        QCOMPARE(server->lvwClientList->itemCount(), clients.size());
        server->close();
        QCOMPARE(read(), clients);
        QVERIFY(fileBytes(RegisteredClientsFile()).startsWith(
            QByteArray("[ClientList]\r\nCount=") + QByteArray::number(clients.size()) + "\r\n"));
    }

    void deletedClientsLeaveTheFile()
    {
        QVERIFY(SaveRegisteredClients({{"甲", "\\\\a\\1$"}, {"乙", "\\\\b\\1$"}, {"丙", "\\\\c\\1$"}}));
        TfrmRegisteredClientList* server = showServer();
        server->lvwClientList->setItemSelected(0, true);
        server->lvwClientList->setItemSelected(2, true);
        Prompt::queueAnswer(Prompt::Answer::No);
        QTest::mouseClick(server->BitBtn2, Qt::LeftButton);
        QVERIFY(Prompt::lastText().startsWith(QStringLiteral("即将删除选择的 “2”共享客户端")));
        QCOMPARE(server->lvwClientList->itemCount(), 3);
        Prompt::queueAnswer(Prompt::Answer::Yes);
        QTest::mouseClick(server->BitBtn2, Qt::LeftButton);
        server->reject(); // the close box
        TRegisteredClients left;
        LoadRegisteredClients(left);
        QCOMPARE(left, (TRegisteredClients{{"乙", "\\\\b\\1$"}}));
    }

    // Two program folders on this machine: the client registers over loopback, the server lists
    // it, and the server's user switches to the client's data and logs in with its password.
    void clientRegistersAndServerSwitchesToItsData()
    {
        makeClientFolder();
        openDataModules();
        frmMain = new TfrmMain;
        frmMain->show();
        m_shares.mountRoot = m_mountRoot->path();

        TfrmRegisteredClientList* server = showServer();
        QVERIFY(SettingsStore::setValue(QStringLiteral("Lan/Port"), QString::number(server->ServerSocket1->serverPort())));
        {
            // The client's side runs from its own program folder.
            const QByteArray serverHome = qgetenv("VARQ_HOME");
            qputenv("VARQ_HOME", m_client->path().toLocal8Bit());
            TfrmRegisterInServer client;
            client.show();
            client.edtComputer->setText(QStringLiteral("localhost"));
            TestWidgets::typeInto(client.edtUserName, QStringLiteral("远方"));
            Prompt::queueAnswer(Prompt::Answer::Yes); // the client shares
            Prompt::queueAnswer(Prompt::Answer::Yes); // the server accepts
            QTest::mouseClick(client.btnRegister, Qt::LeftButton);
            QTRY_VERIFY(!client.isVisible());
            qputenv("VARQ_HOME", serverHome);
        }
        QCOMPARE(Prompt::lastText(), QStringLiteral("成功注册，谢谢！"));
        QCOMPARE(server->lvwClientList->itemCount(), 1);
        server->close();

        QAction* clientList = frmMain->findChild<QAction*>(QStringLiteral("mnuClientList"));
        QVERIFY(clientList);
        WindowRegistry::registerForm(QStringLiteral("TfrmTestChild"), WindowRegistry::Kind::Child,
                                     [](QWidget*) { return new StubChild; });
        frmMain->OpenChildWindow(QStringLiteral("TfrmTestChild"));
        // Opened and closed again from the main window: the list follows the file.
        whenModal<TfrmRegisteredClientList>([](TfrmRegisteredClientList* d) { d->close(); });
        clientList->trigger();
        QComboBox* combo = frmMain->cbxeClientList;
        QCOMPARE(TestWidgets::comboItems(*combo), (QStringList{"我自己的商务数据", "“远方”的商务数据"}));
        QCOMPARE(combo->currentIndex(), 0);

        const QString own = bothConnections();
        Prompt::clearShown();
        Prompt::queueAnswer(Prompt::Answer::Yes);
        loginWith(QStringLiteral("client-pw"));
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        QVERIFY(Prompt::shownTexts().value(0).startsWith(QStringLiteral("即将切换到选择的 “远方”的商务数据 共享客户端")));
        QVERIFY(Prompt::lastText().startsWith(QStringLiteral("“远方”的商务数据在另一台计算机上，在这里只能查看")));
        QVERIFY(frmMain->MDIClient->subWindowList().isEmpty());
        QCOMPARE(QFileInfo(dmeDatabase->ADOConnection1.filePath()).canonicalFilePath(),
                 QFileInfo(clientDatabase()).canonicalFilePath());
        QCOMPARE(DataModuleResourceData->ADOConnection_Main.connectionString().filePath,
                 dmeDatabase->ADOConnection1.filePath());
        QCOMPARE(dmeDatabase->GetCustomerName(7), QStringLiteral("远方客户"));
        QCOMPARE(combo->currentIndex(), 1);

        // And back to the own data, with the own password.
        Prompt::queueAnswer(Prompt::Answer::Yes);
        loginWith(QStringLiteral("own-pw"));
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        QCOMPARE(bothConnections(), own);
        QCOMPARE(dmeDatabase->GetCustomerName(7), QString());
    }

    // The dialogs made at start-up fill their keyword lists when they are made: after a switch
    // they are made again on the client's data, and after the way back on the own data.
    void sharedDialogsFollowTheSwitch()
    {
        makeClientFolder();
        {
            DbConnection c;
            QVERIFY(c.open(clientDatabase()));
            QVERIFY(c.executeScript(QStringLiteral("INSERT INTO CustomerType (ID, Name) VALUES (90, '远方的类型')")));
        }
        openDataModules();
        QVERIFY(QDir().mkpath(m_mountRoot->path() + QStringLiteral("/PC")));
        QVERIFY(QFile::link(m_client->path() + QStringLiteral("/Database"), m_mountRoot->path() + QStringLiteral("/PC/s$")));
        QVERIFY(SaveRegisteredClients({{"远方", "\\\\PC\\s$"}}));
        WindowRegistry::registerForm(FormName::CustomerSearch, WindowRegistry::Kind::Dialog, [](QWidget* parent) {
            auto* dialog = new QDialog(parent);
            auto* types = new QComboBox(dialog);
            types->setObjectName(QStringLiteral("cbxType"));
            LoadKeywordCombo(types, TKeywordTable::CustomerType);
            return dialog;
        });
        const auto types = [] {
            QWidget* dialog = SharedDialogs::Get(FormName::CustomerSearch);
            return dialog ? TestWidgets::comboItems(*dialog->findChild<QComboBox*>(QStringLiteral("cbxType"))) : QStringList();
        };
        SharedDialogs::CreateAll();
        QVERIFY(!types().isEmpty());
        QVERIFY(!types().contains(QStringLiteral("远方的类型")));
        frmMain = new TfrmMain;
        frmMain->show();
        QComboBox* combo = frmMain->cbxeClientList;

        Prompt::queueAnswer(Prompt::Answer::Yes);
        loginWith(QStringLiteral("client-pw"));
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        QCOMPARE(frmMain->DataSource()->PathInUse(), QStringLiteral("\\\\PC\\s$"));
        QVERIFY(types().contains(QStringLiteral("远方的类型")));

        Prompt::queueAnswer(Prompt::Answer::Yes);
        loginWith(QStringLiteral("own-pw"));
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        QVERIFY(!types().isEmpty());
        QVERIFY(!types().contains(QStringLiteral("远方的类型")));
        SharedDialogs::FreeAll();
        WindowRegistry::unregisterForm(FormName::CustomerSearch);
    }

    void failedSwitchKeepsTheDataInUse_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("login cancelled") << "\\\\PC\\s$" << "cancel" << "即将切换到选择的";
        QTest::newRow("share not mounted") << "\\\\OFF\\s$" << "" << "没有找到已经连接的共享文件夹“\\\\OFF\\s$”";
        QTest::newRow("no database in the share") << "\\\\PC\\empty$" << "" << "";
        QTest::newRow("answer No") << "\\\\PC\\s$" << "no" << "即将切换到选择的";
        QTest::newRow("a child stays open") << "\\\\PC\\s$" << "child" << "即将切换到选择的";
    }
    void failedSwitchKeepsTheDataInUse()
    {
        QFETCH(QString, path);
        QFETCH(QString, how);
        QFETCH(QString, message);
        makeClientFolder();
        openDataModules();
        QVERIFY(QDir().mkpath(m_mountRoot->path() + QStringLiteral("/PC/empty$")));
        QVERIFY(QFile::link(m_client->path() + QStringLiteral("/Database"), m_mountRoot->path() + QStringLiteral("/PC/s$")));
        QVERIFY(SaveRegisteredClients({{"远方", path}}));
        frmMain = new TfrmMain;
        frmMain->show();
        WindowRegistry::registerForm(QStringLiteral("TfrmTestChild"), WindowRegistry::Kind::Child,
                                     [](QWidget*) { return new StubChild; });
        auto* child = static_cast<StubChild*>(frmMain->OpenChildWindow(QStringLiteral("TfrmTestChild")));
        child->refuseClose = how == QLatin1String("child");

        const QString own = bothConnections();
        Prompt::clearShown();
        Prompt::queueAnswer(how == QLatin1String("no") ? Prompt::Answer::No : Prompt::Answer::Yes);
        if (how == QLatin1String("cancel"))
            cancelLogin();
        QComboBox* combo = frmMain->cbxeClientList;
        combo->setCurrentIndex(1);
        emit combo->activated(1);

        QCOMPARE(bothConnections(), own);
        QCOMPARE(dmeDatabase->GetCustomerName(7), QString());
        QVERIFY2(Prompt::lastText().contains(message), qPrintable(Prompt::lastText()));
        // The list shows the data in use again, except after a No, which leaves the pick alone.
        QCOMPARE(combo->currentIndex(), how == QLatin1String("no") ? 1 : 0);
        QCOMPARE(frmMain->DataSource()->PathInUse(), QString());
        QCOMPARE(frmMain->MDIClient->subWindowList().size(), how == QLatin1String("no") || how == QLatin1String("child") ? 1 : 0);
    }

    // A client's data are opened for viewing only, and the user is told so; the own data stay
    // writable.
    void clientDataAreOnlyViewed()
    {
        makeClientFolder();
        openDataModules();
        // A stand-in for the template editor of another subsystem, behind 新建模板.
        WindowRegistry::registerForm(FormName::ActionTemplateProperty, WindowRegistry::Kind::Dialog,
                                     [](QWidget* parent) { return new QDialog(parent); });
        struct Unregister {
            ~Unregister() { WindowRegistry::unregisterForm(FormName::ActionTemplateProperty); }
        } unregister;
        const QString before = clientFileState();
        viewClientData();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(dmeDatabase->GetCustomerName(7), QStringLiteral("远方客户"));
        QVERIFY2(Prompt::shownTexts().contains(QStringLiteral(
                     "“远方”的商务数据在另一台计算机上，在这里只能查看，不能修改。\r\n\r\n"
                     "那台计算机上的程序可能正在修改这些数据，两台计算机通过网络同时修改同一个数据文件会损坏它。"
                     "要修改这些数据，请在那台计算机上操作。")),
                 qPrintable(Prompt::shownTexts().join(QLatin1Char('\n'))));

        // Neither business connection writes, and the refusal is worded for the user.
        DbQuery update(&dmeDatabase->ADOConnection1);
        update.setSql(QStringLiteral("UPDATE Customer SET Name = :Name WHERE ID = 7"));
        update.bindText(QStringLiteral("Name"), QStringLiteral("改过"));
        QVERIFY(!update.exec());
        QVERIFY2(update.lastError().startsWith(QStringLiteral("这些数据只能查看，不能修改")), qPrintable(update.lastError()));
        TLazyConnection& main = DataModuleResourceData->ADOConnection_Main;
        QVERIFY(main.Connect());
        QVERIFY(!main.executeScript(QStringLiteral("DELETE FROM Customer")));
        QVERIFY2(main.lastError().startsWith(QStringLiteral("这些数据只能查看，不能修改")), qPrintable(main.lastError()));
        QCOMPARE(clientFileState(), before);

        // The commands that would replace the own file while the client's data are on screen
        // (restore, upgrade) or write (save, a new template) are off; a backup still copies the
        // own file.
        const auto commandStates = [] {
            QStringList states;
            for (const char* name : {"mnuBackup", "mnuRestore", "mnuUpgrade", "mnuSave", "mnuNewTemplate"}) {
                QAction* action = frmMain->findChild<QAction*>(QLatin1String(name));
                states << QLatin1String(name) + (action && action->isEnabled() ? QStringLiteral(":on") : QStringLiteral(":off"));
            }
            return states;
        };
        QCOMPARE(commandStates(), QStringList({"mnuBackup:on", "mnuRestore:off", "mnuUpgrade:off", "mnuSave:off", "mnuNewTemplate:off"}));
        // Nor can the login change the client's password.
        const auto passwordChangeOffered = [] {
            frmSystemLogin->show();
            const bool on = frmSystemLogin->BitBtn3->isEnabled();
            frmSystemLogin->hide();
            return on;
        };
        QVERIFY(!passwordChangeOffered());

        // Back on the own data, and writing again.
        switchTo(0, QStringLiteral("own-pw"));
        QCOMPARE(frmMain->DataSource()->PathInUse(), QString());
        QCOMPARE(commandStates(), QStringList({"mnuBackup:on", "mnuRestore:on", "mnuUpgrade:on", "mnuSave:on", "mnuNewTemplate:on"}));
        QVERIFY(passwordChangeOffered());
        QVERIFY2(dmeDatabase->ADOConnection1.executeScript(QStringLiteral("UPDATE Customer SET Name = Name WHERE ID = 7")),
                 qPrintable(dmeDatabase->ADOConnection1.lastError()));
        QVERIFY(main.Connect());
        QVERIFY(main.executeScript(QStringLiteral("DELETE FROM Customer WHERE ID = -1")));
    }

    // The client's program was cut off in the middle of a write. Viewing from here neither reads
    // past the unfinished change nor undoes it (that is for the client's own program), and says
    // why; once the client's program has opened its data again, they read here as before.
    void clientCutOffMidWrite()
    {
        makeClientFolder();
        openDataModules();
        viewClientData();
        if (QTest::currentTestFailed())
            return;
        const QString script = QStringLiteral(
            "import os, sqlite3, sys\n"
            "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
            "db.execute('PRAGMA cache_size=5')\n"
            "db.execute('BEGIN IMMEDIATE')\n"
            "for i in range(2000):\n"
            "    db.execute('INSERT INTO Customer (ID, Name, Remark) VALUES (?, ?, ?)', (1000 + i, 'c', 'x' * 500))\n"
            "os._exit(0)\n");
        QProcess client;
        client.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, clientDatabase()});
        QVERIFY(client.waitForFinished(30000));
        QVERIFY2(client.exitCode() == 0, client.readAllStandardError().constData());
        const QString journal = clientDatabase() + QStringLiteral("-journal");
        QVERIFY(QFileInfo(journal).size() > 0);

        DbQuery read(&dmeDatabase->ADOConnection1);
        read.setSql(QStringLiteral("SELECT Name FROM Customer WHERE ID = 7"));
        QVERIFY(!read.open());
        QVERIFY2(read.lastError().startsWith(QStringLiteral("这些数据正在被另一个程序修改，或者另一个程序修改它们时中断了")),
                 qPrintable(read.lastError()));
        QVERIFY(QFileInfo(journal).size() > 0);

        QCOMPARE(clientFileState(), QStringLiteral("ok|远方客户"));
        QCOMPARE(dmeDatabase->GetCustomerName(7), QStringLiteral("远方客户"));
    }

    // Two programs at work on one client's file: the client's own, writing on its machine, and
    // this one, viewing the data through the client's shared folder, on a plain folder and through
    // a FUSE mount, which does not carry the locks of either program to the other. Viewing goes on
    // while the client writes; a write from here is refused at once, and the client's write ends
    // whole.
    void clientWritesWhileViewed_data()
    {
        QTest::addColumn<bool>("mounted");
        QTest::newRow("plain folder") << false;
        QTest::newRow("FUSE mount") << true;
    }
    void clientWritesWhileViewed()
    {
        QFETCH(bool, mounted);
        makeClientFolder();
        openDataModules();
        const QString shared = m_client->path() + QStringLiteral("/Database");
        const QString mountPoint = m_mountRoot->path() + QStringLiteral("/PC/s$");
        std::unique_ptr<FolderFuseMount> mount;
        if (mounted) {
            QVERIFY(QDir().mkpath(mountPoint));
            mount.reset(new FolderFuseMount(shared, mountPoint));
            if (!mount->isMounted())
                QSKIP(qPrintable(QStringLiteral("no FUSE mount can be made here: ") + mount->error()));
        } else {
            QVERIFY(QDir().mkpath(m_mountRoot->path() + QStringLiteral("/PC")));
            QVERIFY(QFile::link(shared, mountPoint));
        }
        QVERIFY(SaveRegisteredClients({{"远方", "\\\\PC\\s$"}}));
        frmMain = new TfrmMain;
        frmMain->show();
        switchTo(1, QStringLiteral("client-pw"));
        QCOMPARE(dmeDatabase->ADOConnection1.filePath(), mountPoint + QStringLiteral("/VARQ.mdb"));

        const QString script = QStringLiteral(
            "import sqlite3, sys\n"
            "db = sqlite3.connect(sys.argv[1], timeout=10, isolation_level=None)\n"
            "db.execute('BEGIN IMMEDIATE')\n"
            "db.execute(\"INSERT INTO Customer (ID, Name) VALUES (8, 'client')\")\n"
            "print('holding', flush=True)\n"
            "sys.stdin.readline()\n"
            "db.execute('COMMIT')\n"
            "print('committed', flush=True)\n");
        QProcess client;
        client.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, clientDatabase()});
        QVERIFY(client.waitForStarted());
        QByteArray said;
        QVERIFY(QTest::qWaitFor(
            [&] {
                said += client.readAllStandardOutput();
                return said.contains("holding") || client.state() == QProcess::NotRunning;
            },
            10000));
        QVERIFY2(client.state() == QProcess::Running, client.readAllStandardError().constData());

        QCOMPARE(dmeDatabase->GetCustomerName(7), QStringLiteral("远方客户"));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!dmeDatabase->ADOConnection1.executeScript(
            QStringLiteral("INSERT INTO Customer (ID, Name) VALUES (9, 'server')")));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));

        client.write("\n");
        QVERIFY(client.waitForFinished(15000));
        QVERIFY2(client.exitCode() == 0, client.readAllStandardError().constData());
        QCOMPARE(client.readAllStandardOutput().trimmed(), QByteArray("committed"));
        QCOMPARE(clientFileState(), QStringLiteral("ok|远方客户|client"));

        // Leaving the client's data lets the mount go.
        switchTo(0, QStringLiteral("own-pw"));
        QCOMPARE(frmMain->DataSource()->PathInUse(), QString());
    }

private:
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<QTemporaryDir> m_client;
    std::unique_ptr<QTemporaryDir> m_mountRoot;
    std::vector<std::unique_ptr<QWidget>> m_windows;
    StubShares m_shares;
    StubBrowser m_browser;
};

KELVRAY_TEST_MAIN(TestLanSharing)
#include "tst_LanSharing.moc"
