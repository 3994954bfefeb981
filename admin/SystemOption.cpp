/*
 * Edits the program's settings kept in the business database: outgoing mail, the short-message
 * account, fax, the envelope pages from TEnvelopeOptionPages, and keyword and region pages. The
 * constructor builds the pages, then loads each table's row into the fields through
 * settingsConnection, which gives null when the database is not open, so the fields keep their
 * defaults. OK checks the numeric fields, switching to the page of the first wrong one, and then
 * writes every row inside one transaction. Each row is updated first and inserted only when the
 * update touched no row. Passwords are opened with SecretBox when loaded and sealed when saved.
 * The mail test probes the server on a worker thread while a local event loop waits for it.
 */
#include "SystemOption.h"

#include "DbQuery.h"
#include "EnvelopeOptionPages.h"
#include "InternetConnection.h"
#include "OptionKeywordPages.h"
#include "Prompt.h"
#include "SecretBox.h"
#include "SmtpClient.h"
#include "ViewOnlyData.h"
#include "dmeDatabase.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

namespace {

// The usual SMTP port. The check box is ticked only when the port text is exactly this string, so
// "025" or " 25" leaves it clear.
const QString DefaultPort = QStringLiteral("25");

// The settings rows live in the business database.
DbConnection* settingsConnection()
{
    // Null when there is no database object or its connection is closed. The loaders then return
    // at once, and OK reports that the database is not open.
    return dmeDatabase && dmeDatabase->ADOConnection1.isOpen() ? &dmeDatabase->ADOConnection1 : nullptr;
}

QLineEdit* makeOptionEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QLineEdit* makePasswordEdit(QWidget* parent, const char* name)
{
    QLineEdit* e = makeOptionEdit(parent, name);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    return e;
}

void makeDigitsOnly(QLineEdit* edit)
{
    // An empty text passes this validator; wholeNumber rejects it on OK.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

void addRow(QFormLayout* form, const QString& label, QWidget* field, QWidget* buddy = nullptr)
{
    auto* l = new QLabel(label);
    // The label's mnemonic focuses the given edit rather than the row widget that wraps it.
    l->setBuddy(buddy ? buddy : field);
    form->addRow(l, field);
}

// A radio group of two columns; the button ids are the item indexes.
QGroupBox* makeRadioGroup(QWidget* parent, const char* name, const QString& title, const QStringList& items,
                          QButtonGroup** group)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    auto* grid = new QGridLayout(box);
    *group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items.at(i), box);
        b->setObjectName(QLatin1String(name) + QString::number(i));
        // Two buttons per row: four items make a 2 by 2 grid and six make 3 by 2.
        grid->addWidget(b, i / 2, i % 2);
        (*group)->addButton(b, i);
    }
    return box;
}

// Selects item index, or none when the index is not an item.
void setRadioIndex(QButtonGroup* group, int index)
{
    if (QAbstractButton* b = group->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group will not let its last checked button be cleared, so exclusivity is lifted
    // while every button is unchecked. Afterwards checkedId() gives -1.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

int storedIndex(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // Empty or non-numeric text gives -1, which the radio groups and the combo box treat as no
    // choice.
    return ok ? v : -1;
}

// A whole number from an edit, within bounds.
bool wholeNumber(const QLineEdit* edit, qint64 low, qint64 high, qint64* value)
{
    bool ok = false;
    const qint64 v = edit->text().trimmed().toLongLong(&ok);
    // Both bounds are inclusive, surrounding spaces are ignored and an empty edit fails.
    if (!ok || v < low || v > high)
        return false;
    *value = v;
    return true;
}

// A settings row is updated; when the table has lost its row, the row is made.
bool updateOrInsert(DbQuery& update, DbQuery& insert, QString* error)
{
    if (!update.exec()) {
        *error = update.lastError();
        return false;
    }
    // With no WHERE clause, as for EmailAddress, every existing row is updated, so the insert runs
    // only when the table has no row.
    if (update.rowsAffected() > 0)
        return true;
    if (!insert.exec()) {
        *error = insert.lastError();
        return false;
    }
    return true;
}

} // namespace

TfrmSystemOption::TfrmSystemOption(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSystemOption"));
    setWindowTitle(QStringLiteral("系统选项"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(CreateEmailPage(), QStringLiteral("发件服务器设置"));
    PageControl1->addTab(CreateShortMessagePage(), QStringLiteral("手机短消息设置"));
    PageControl1->addTab(CreateFaxPage(), QStringLiteral("传真设置"));
    m_envelopePages = new TEnvelopeOptionPages(this);
    PageControl1->addTab(m_envelopePages->CreatePrintLetterPage(), QStringLiteral("信封打印"));
    PageControl1->addTab(m_envelopePages->CreateSenderPage(), QStringLiteral("信封落款"));
    PageControl1->addTab(new TKeywordTablesPage, QStringLiteral("分类关键词"));
    PageControl1->addTab(new TRegionPage, QStringLiteral("地区设置"));

    BitBtn1 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("确定(&O)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmSystemOption::BitBtn2Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    // The dialog keeps the size its pages need and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    DbConnection* connection = settingsConnection();
    LoadEmailSettings(connection);
    LoadShortMessageSettings(connection);
    LoadFaxSettings(connection);
    // The envelope pages load from the same connection and stay empty when it is null.
    m_envelopePages->Load(connection);
    PageControl1->setCurrentIndex(0);
    // Settings kept in data that may only be viewed are shown, and only 取消 closes the dialog:
    // no keyword, city, style or account can be changed there.
    ViewOnlyData::ShowOnly(this, {BitBtn1, PageControl1->tabBar()});
}

int TfrmSystemOption::ActivePageIndex() const
{
    return PageControl1->currentIndex();
}

void TfrmSystemOption::SetActivePageIndex(int index)
{
    // An index outside the tabs is ignored and the current page is kept.
    if (index >= 0 && index < PageControl1->count())
        PageControl1->setCurrentIndex(index);
}

// ---- pages ----

QWidget* TfrmSystemOption::CreateEmailPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsEmailServer"));
    edtEmailName = makeOptionEdit(page, "edtEmailName");
    edtEmailAddress = makeOptionEdit(page, "edtEmailAddress");
    edtEmailLogin = makeOptionEdit(page, "edtEmailLogin");
    edtEmailPassword = makePasswordEdit(page, "edtEmailPassword");
    edtEmailServer = makeOptionEdit(page, "edtEmailServer");
    edtEmailPort = makeOptionEdit(page, "edtEmailPort");
    edtEmailPort->setMaximumWidth(80);
    cbxEmailUserDefaultPort = new QCheckBox(QStringLiteral("使用默认端口"), page);
    cbxEmailUserDefaultPort->setObjectName(QStringLiteral("cbxEmailUserDefaultPort"));
    BitBtn3 = new QPushButton(QStringLiteral("链接测试"), page);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));

    // Filling the port from the stored row sets the box as well, so both follow every change.
    connect(edtEmailPort, &QLineEdit::textChanged, this, &TfrmSystemOption::edtEmailPortChange);
    connect(cbxEmailUserDefaultPort, &QCheckBox::clicked, this, &TfrmSystemOption::cbxEmailUserDefaultPortClick);
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmSystemOption::BitBtn3Click);

    auto* portRow = new QHBoxLayout;
    portRow->addWidget(edtEmailPort);
    portRow->addWidget(cbxEmailUserDefaultPort);
    portRow->addStretch();
    auto* portField = new QWidget(page);
    portField->setLayout(portRow);
    portRow->setContentsMargins(0, 0, 0, 0);

    auto* form = new QFormLayout;
    addRow(form, QStringLiteral("发件人姓名(&N)："), edtEmailName);
    addRow(form, QStringLiteral("发件邮箱(&E)："), edtEmailAddress);
    addRow(form, QStringLiteral("登录帐号(&L)："), edtEmailLogin);
    addRow(form, QStringLiteral("信箱密码(&P)："), edtEmailPassword);
    addRow(form, QStringLiteral("邮件服务器(&S)："), edtEmailServer);
    addRow(form, QStringLiteral("端口(&P)："), portField, edtEmailPort);
    auto* testRow = new QHBoxLayout;
    testRow->addStretch();
    testRow->addWidget(BitBtn3);
    auto* v = new QVBoxLayout(page);
    v->addLayout(form);
    v->addLayout(testRow);
    v->addStretch();
    return page;
}

QWidget* TfrmSystemOption::CreateShortMessagePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsShortMessage"));
    cbxShortMessageServer = new QComboBox(page);
    cbxShortMessageServer->setObjectName(QStringLiteral("cbxShortMessageServer"));
    // The item index is the provider code the short-message sender reads.
    cbxShortMessageServer->addItems({QStringLiteral("新浪短消息服务（sms.sina.com.cn）"),
                                     QStringLiteral("搜狐短消息服务（sms.sohu.com）"),
                                     QStringLiteral("163 短消息服务（sms.163.com）"),
                                     QStringLiteral("263 短消息服务（sms.263.net）")});
    edtShortMessageLogin = makeOptionEdit(page, "edtShortMessageLogin");
    edtShortMessagePassword = makePasswordEdit(page, "edtShortMessagePassword");
    edtShortMessageName = makeOptionEdit(page, "edtShortMessageName");

    auto* form = new QFormLayout;
    addRow(form, QStringLiteral("服务网站(&W)："), cbxShortMessageServer);
    addRow(form, QStringLiteral("登录帐号(&L)："), edtShortMessageLogin);
    addRow(form, QStringLiteral("登录密码(&P)："), edtShortMessagePassword);
    addRow(form, QStringLiteral("消息署名(&N)："), edtShortMessageName);
    auto* v = new QVBoxLayout(page);
    v->addLayout(form);
    v->addStretch();
    return page;
}

QWidget* TfrmSystemOption::CreateFaxPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsFax"));
    edtFaxName = makeOptionEdit(page, "edtFaxName");
    edtStationID = makeOptionEdit(page, "edtStationID");
    // The station identifier is limited to nine characters.
    edtStationID->setMaxLength(9);
    edtDialPrefix = makeOptionEdit(page, "edtDialPrefix");
    edtDialAttempts = makeOptionEdit(page, "edtDialAttempts");
    makeDigitsOnly(edtDialAttempts);
    edtDialAttempts->setMaximumWidth(80);
    // Three attempts and a 60-second wait are what show when no fax row is stored.
    edtDialAttempts->setText(QStringLiteral("3"));
    edtRetryWait = makeOptionEdit(page, "edtRetryWait");
    makeDigitsOnly(edtRetryWait);
    edtRetryWait->setMaximumWidth(80);
    edtRetryWait->setText(QStringLiteral("60"));
    edtModemInit = makeOptionEdit(page, "edtModemInit");
    cbxFaxClass = makeRadioGroup(page, "cbxFaxClass", QStringLiteral("传真类别(&C)"),
                                 {QStringLiteral("自动检测"), QStringLiteral("类别 1"), QStringLiteral("类别 2"),
                                  QStringLiteral("类别 2.0")},
                                 &m_faxClassButtons);
    cbxFaxV = makeRadioGroup(page, "cbxFaxV", QStringLiteral("传真速度(&V)"),
                             {QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"),
                              QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200")},
                             &m_faxVelocityButtons);
    // The first class and speed are checked until a stored row says otherwise.
    setRadioIndex(m_faxClassButtons, 0);
    setRadioIndex(m_faxVelocityButtons, 0);

    auto* waitRow = new QHBoxLayout;
    waitRow->setContentsMargins(0, 0, 0, 0);
    waitRow->addWidget(edtRetryWait);
    waitRow->addWidget(new QLabel(QStringLiteral("秒"), page));
    waitRow->addStretch();
    auto* waitField = new QWidget(page);
    waitField->setLayout(waitRow);

    auto* form = new QFormLayout;
    addRow(form, QStringLiteral("传真封页署名(&N)："), edtFaxName);
    addRow(form, QStringLiteral("传真机标识号(&I)："), edtStationID);
    addRow(form, QStringLiteral("拨号前导号码(&P)："), edtDialPrefix);
    addRow(form, QStringLiteral("重试拨号次数(&N)："), edtDialAttempts);
    addRow(form, QStringLiteral("重复间隔(&D)："), waitField, edtRetryWait);
    addRow(form, QStringLiteral("传真机初始化(&M)："), edtModemInit);
    auto* groups = new QHBoxLayout;
    groups->addWidget(cbxFaxClass);
    groups->addWidget(cbxFaxV);
    auto* v = new QVBoxLayout(page);
    v->addLayout(form);
    v->addLayout(groups);
    v->addStretch();
    return page;
}

// ---- opening ----

void TfrmSystemOption::LoadEmailSettings(DbConnection* connection)
{
    if (!connection)
        return;
    DbQuery q(connection);
    q.setSql(QStringLiteral("SELECT * FROM EmailAddress"));
    // With no row, every field keeps the value it was created with.
    if (!q.open() || q.eof())
        return;
    edtEmailAddress->setText(q.text(QStringLiteral("UserEmail")));
    edtEmailLogin->setText(q.text(QStringLiteral("SMTPServerUser")));
    edtEmailPassword->setText(SecretBox::open(q.text(QStringLiteral("SMTPServerPassword"))));
    edtEmailServer->setText(q.text(QStringLiteral("SMTPServerName")));
    edtEmailPort->setText(q.text(QStringLiteral("Port")));
    const QString name = q.text(QStringLiteral("UserName"));
    // A blank stored name leaves the field as it is.
    if (!name.trimmed().isEmpty())
        edtEmailName->setText(name);
}

void TfrmSystemOption::LoadShortMessageSettings(DbConnection* connection)
{
    if (!connection)
        return;
    DbQuery q(connection);
    q.setSql(QStringLiteral("SELECT * FROM ShortMessageSettings"));
    if (!q.open() || q.eof())
        return;
    // The raw text is kept so a code the list does not know can be written back unchanged.
    m_storedIsp = q.text(QStringLiteral("ISP"));
    const int isp = storedIndex(m_storedIsp);
    // A stored "2" selects the third provider, while "7" or text that is not a number selects
    // none.
    cbxShortMessageServer->setCurrentIndex(isp >= 0 && isp < cbxShortMessageServer->count() ? isp : -1);
    edtShortMessageLogin->setText(q.text(QStringLiteral("Login")));
    edtShortMessagePassword->setText(SecretBox::open(q.text(QStringLiteral("Password_1"))));
    const QString name = q.text(QStringLiteral("Name"));
    if (!name.trimmed().isEmpty())
        edtShortMessageName->setText(name);
}

void TfrmSystemOption::LoadFaxSettings(DbConnection* connection)
{
    if (!connection)
        return;
    DbQuery q(connection);
    q.setSql(QStringLiteral("SELECT * FROM FaxSettings"));
    if (!q.open() || q.eof())
        return;
    // These values are shown trimmed; the name is shown as stored whenever it is not blank.
    edtStationID->setText(q.text(QStringLiteral("StationID")).trimmed());
    edtDialPrefix->setText(q.text(QStringLiteral("DialPrefix")).trimmed());
    edtDialAttempts->setText(q.text(QStringLiteral("DialAttempts")).trimmed());
    edtRetryWait->setText(q.text(QStringLiteral("RetryWait")).trimmed());
    edtModemInit->setText(q.text(QStringLiteral("ModemInit")).trimmed());
    const QString name = q.text(QStringLiteral("Name"));
    if (!name.trimmed().isEmpty())
        edtFaxName->setText(name);
    // An index no button has leaves the group with none checked, and -1 is then written back.
    setRadioIndex(m_faxClassButtons, storedIndex(q.text(QStringLiteral("FaxClass"))));
    setRadioIndex(m_faxVelocityButtons, storedIndex(q.text(QStringLiteral("FaxVelocity"))));
}

// ---- the mail page's controls ----

void TfrmSystemOption::edtEmailPortChange(const QString& text)
{
    cbxEmailUserDefaultPort->setChecked(text == DefaultPort);
}

// Any click leaves the box ticked and the port at 25; the box is cleared only by typing another
// port.
void TfrmSystemOption::cbxEmailUserDefaultPortClick()
{
    edtEmailPort->setText(DefaultPort);
    cbxEmailUserDefaultPort->setChecked(true);
}

void TfrmSystemOption::BitBtn3Click()
{
    if (!IsInternetConnected()) {
        Prompt::information(QStringLiteral("您没有链接到 Internet！"), this);
        return;
    }
    bool ok = false;
    const uint port = edtEmailPort->text().trimmed().toUInt(&ok);
    // A port outside 1 to 65535 keeps the last valid port in m_smtpPort.
    if (ok && port > 0 && port <= 65535)
        m_smtpPort = quint16(port);
    const QString host = edtEmailServer->text();
    // The values are copied out, so the worker reads no widget.
    const quint16 smtpPort = m_smtpPort;
    const int timeout = m_connectionTimeoutMs;
    // The test does not log in, but a server that would receive the login in clear fails it, as
    // the sending would (port 465 speaks TLS from the start and is not probed for STARTTLS).
    const bool requireStartTls = smtpPort != 465 && !edtEmailLogin->text().trimmed().isEmpty()
                              && !SmtpClient::plainTextLoginAllowed(host);

    // The network is talked to on a worker; the dialog waits for it, taking no input meanwhile.
    SmtpProbe::Result result;
    // The worker writes result, which is read only after wait() has returned.
    QThread* worker = QThread::create([&result, host, smtpPort, timeout, requireStartTls] {
        result = SmtpProbe::probe(host, smtpPort, timeout, requireStartTls);
    });
    QEventLoop loop;
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    worker->start();
    // Painting and other non-input events go on while the probe runs; keys and clicks are held
    // back, and the dialog is disabled as well.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // finished has been seen; waiting ensures the thread has fully ended before it is deleted.
    worker->wait();
    delete worker;
    QApplication::restoreOverrideCursor();
    setEnabled(true);

    if (result.ok) {
        Prompt::information(QStringLiteral("测试链接成功！"), this);
        return;
    }
    QString text = QStringLiteral("测试链接失败！");
    if (result.startTlsMissing) {
        // The sending refuses the same server: say why, and how a server of one's own network is
        // allowed a plain login.
        text += QStringLiteral("\r\n\r\n邮件服务器“%1”不提供加密连接（STARTTLS），而设置了登录帐号的信箱只通过加密连接登录，"
                               "以免信箱密码以明文在网络上传送。")
                    .arg(host.trimmed())
              + SmtpClient::plainTextLoginHint(host);
    }
    Prompt::information(text, this);
}

// ---- OK ----

bool TfrmSystemOption::rejectField(QLineEdit* edit, const QString& message)
{
    // Switches to the tab that holds the edit, so the message appears next to the field it is
    // about.
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->widget(i)->isAncestorOf(edit))
            PageControl1->setCurrentIndex(i);
    edit->setFocus();
    edit->selectAll();
    Prompt::information(message, this);
    // Always false, so a check can return the call's result directly.
    return false;
}

bool TfrmSystemOption::validateSettings()
{
    qint64 v = 0;
    // Checks run in this order and the first failure is the one shown. A port of 70000 is out of
    // range, and an empty port fails as well.
    if (!wholeNumber(edtEmailPort, 1, 65535, &v))
        return rejectField(edtEmailPort, QStringLiteral("端口必须是 1 到 65535 之间的整数！"));
    if (!wholeNumber(edtDialAttempts, 0, 99999, &v))
        return rejectField(edtDialAttempts, QStringLiteral("重试拨号次数必须是整数！"));
    if (!wholeNumber(edtRetryWait, 0, 99999999, &v))
        return rejectField(edtRetryWait, QStringLiteral("重复间隔必须是整数！"));
    QString message;
    // The envelope pages give back the edit to blame, or null when all is well.
    if (QLineEdit* wrong = m_envelopePages->Validate(&message))
        return rejectField(wrong, message);
    return true;
}

bool TfrmSystemOption::writeEmailRow(DbConnection* connection, QString* error)
{
    bool sealed = false;
    // A password that cannot be sealed stops the save before any statement runs.
    const QString password = SecretBox::seal(edtEmailPassword->text(), &sealed);
    if (!sealed) {
        *error = QStringLiteral("无法加密保存信箱密码。");
        return false;
    }
    // The table holds its one row without a key.
    DbQuery update(connection);
    update.setSql(QStringLiteral(
        "UPDATE EmailAddress SET SMTPServerName = :SMTPServerName, SMTPServerUser = :SMTPServerUser, "
        "SMTPServerPassword = :SMTPServerPassword, UserName = :UserName, Port = :Port, UserEmail = :UserEmail"));
    DbQuery insert(connection);
    insert.setSql(QStringLiteral(
        "INSERT INTO EmailAddress (SMTPServerName, SMTPServerUser, SMTPServerPassword, UserName, Port, UserEmail) "
        "VALUES (:SMTPServerName, :SMTPServerUser, :SMTPServerPassword, :UserName, :Port, :UserEmail)"));
    for (DbQuery* q : {&update, &insert}) {
        q->bindText(QStringLiteral("SMTPServerName"), edtEmailServer->text());
        q->bindText(QStringLiteral("SMTPServerUser"), edtEmailLogin->text());
        q->bindText(QStringLiteral("SMTPServerPassword"), password);
        q->bindText(QStringLiteral("UserName"), edtEmailName->text());
        // Validation has already passed, so the conversion yields the checked number.
        q->bindInteger(QStringLiteral("Port"), edtEmailPort->text().trimmed().toLongLong());
        q->bindText(QStringLiteral("UserEmail"), edtEmailAddress->text());
    }
    return updateOrInsert(update, insert, error);
}

bool TfrmSystemOption::writeShortMessageRow(DbConnection* connection, QString* error)
{
    bool sealed = false;
    const QString password = SecretBox::seal(edtShortMessagePassword->text(), &sealed);
    if (!sealed) {
        *error = QStringLiteral("无法加密保存短消息登录密码。");
        return false;
    }
    DbQuery update(connection);
    update.setSql(QStringLiteral("UPDATE ShortMessageSettings SET ISP = :ISP, Login = :Login, "
                                 "Password_1 = :Password_1, Name = :Name WHERE ID = 1"));
    // Row 1 is the account the sender uses, so a row made anew is the default one.
    DbQuery insert(connection);
    insert.setSql(QStringLiteral("INSERT INTO ShortMessageSettings (ID, ISP, Login, Password_1, Name, \"Default\") "
                                 "VALUES (1, :ISP, :Login, :Password_1, :Name, 1)"));
    for (DbQuery* q : {&update, &insert}) {
        // With no provider chosen, a code the list does not know stays as it was stored.
        if (cbxShortMessageServer->currentIndex() >= 0)
            q->bindInteger(QStringLiteral("ISP"), cbxShortMessageServer->currentIndex());
        else
            q->bindText(QStringLiteral("ISP"), m_storedIsp);
        q->bindText(QStringLiteral("Login"), edtShortMessageLogin->text());
        q->bindText(QStringLiteral("Password_1"), password);
        q->bindText(QStringLiteral("Name"), edtShortMessageName->text());
    }
    return updateOrInsert(update, insert, error);
}

bool TfrmSystemOption::writeFaxRow(DbConnection* connection, QString* error)
{
    DbQuery update(connection);
    update.setSql(QStringLiteral(
        "UPDATE FaxSettings SET StationID = :StationID, Name = :Name, DialPrefix = :DialPrefix, "
        "DialAttempts = :DialAttempts, RetryWait = :RetryWait, ModemInit = :ModemInit, FaxClass = :FaxClass, "
        "FaxVelocity = :FaxVelocity WHERE ID = 1"));
    DbQuery insert(connection);
    insert.setSql(QStringLiteral(
        "INSERT INTO FaxSettings (ID, StationID, Name, DialPrefix, DialAttempts, RetryWait, ModemInit, FaxClass, "
        "FaxVelocity) VALUES (1, :StationID, :Name, :DialPrefix, :DialAttempts, :RetryWait, :ModemInit, :FaxClass, "
        ":FaxVelocity)"));
    for (DbQuery* q : {&update, &insert}) {
        q->bindText(QStringLiteral("StationID"), edtStationID->text());
        q->bindText(QStringLiteral("Name"), edtFaxName->text());
        q->bindText(QStringLiteral("DialPrefix"), edtDialPrefix->text());
        q->bindInteger(QStringLiteral("DialAttempts"), edtDialAttempts->text().trimmed().toLongLong());
        q->bindInteger(QStringLiteral("RetryWait"), edtRetryWait->text().trimmed().toLongLong());
        q->bindText(QStringLiteral("ModemInit"), edtModemInit->text());
        // checkedId() gives -1 when no button in the group is checked.
        q->bindInteger(QStringLiteral("FaxClass"), m_faxClassButtons->checkedId());
        q->bindInteger(QStringLiteral("FaxVelocity"), m_faxVelocityButtons->checkedId());
    }
    return updateOrInsert(update, insert, error);
}

bool TfrmSystemOption::writeSettings(DbConnection* connection, QString* error)
{
    DbTransaction transaction(connection);
    if (!transaction.isActive()) {
        *error = connection->lastError();
        return false;
    }
    // Rows are written in order (mail, short message, fax, envelope). The first failure stops the
    // chain with its own error text.
    if (!writeEmailRow(connection, error) || !writeShortMessageRow(connection, error)
        || !writeFaxRow(connection, error) || !m_envelopePages->WriteRow(connection, error))
        return false; // the transaction rolls every row back
    if (!transaction.commit()) {
        *error = connection->lastError();
        return false;
    }
    return true;
}

void TfrmSystemOption::BitBtn2Click()
{
    if (!validateSettings())
        return;
    DbConnection* connection = settingsConnection();
    // Preset so a null connection reports this text; writeSettings overwrites it on any failure.
    QString error = QStringLiteral("数据库没有打开。");
    if (!connection || !writeSettings(connection, &error)) {
        Prompt::information(QStringLiteral("保存系统选项失败：") + error, this);
        return;
    }
    // The dialog closes only after the commit has succeeded.
    accept();
}
