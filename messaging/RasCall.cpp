/*
 * Builds the dial-up dialog and runs at most one dial at a time through a QProcess. The entries
 * are loaded once, when the dialog is built, and picking one reloads its stored user name and
 * password into the boxes. A dial first writes a changed user name into the entry, then starts the
 * process with the typed password and collects its output lines. When the process ends, the dialog
 * shows an outcome built from the exit status and those lines. DialFinished then removes the
 * password folder, puts back the stored user name and drops the process; a set m_dial marks a dial
 * in progress.
 */
#include "RasCall.h"

#include "Prompt.h"
#include "WaitPrompt.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRasCall::TfrmRasCall(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRasCall"));
    setWindowTitle(QStringLiteral("拨号上网"));

    // autoFillBackground is needed so the palette's Window colour is painted behind the band's
    // labels.
    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("pnlHeader"));
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, QColor(0x1f, 0x4e, 0x8c));
    palette.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(palette);
    auto* bandLayout = new QHBoxLayout(band);
    auto* product = new QLabel(QStringLiteral("Kelvray"), band);
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    product->setFont(big);
    bandLayout->addWidget(product);
    bandLayout->addStretch();
    bandLayout->addWidget(new QLabel(QStringLiteral("Tolvane"), band));

    cbxEntry = new QComboBox(this);
    cbxEntry->setObjectName(QStringLiteral("cbxEntry"));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    btnCall = new QPushButton(QStringLiteral("拨号(&N)"), this);
    btnCall->setObjectName(QStringLiteral("btnCall"));
    btnProperty = new QPushButton(QStringLiteral("属性(&P)"), this);
    btnProperty->setObjectName(QStringLiteral("btnProperty"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("使用连接："), cbxEntry);
    form->addRow(QStringLiteral("用户名  ："), edtName);
    form->addRow(QStringLiteral("登录口令："), edtPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCall);
    buttons->addWidget(btnProperty);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(band);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 0);
    body->addLayout(form);
    body->addWidget(lblStatus);
    body->addLayout(buttons);
    layout->addLayout(body);
    resize(380, 230);

    // activated fires only on a user's choice, so the setCurrentIndex in LoadEntries never reaches
    // this slot; LoadEntries calls RefreshCredentials itself.
    connect(cbxEntry, &QComboBox::activated, this, &TfrmRasCall::cbxEntryChange);
    connect(btnCall, &QPushButton::clicked, this, &TfrmRasCall::btnCallClick);
    connect(btnProperty, &QPushButton::clicked, this, &TfrmRasCall::btnPropertyClick);
    // Cancel only rejects the dialog; a dial still running is dealt with when the dialog is
    // destroyed.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    LoadEntries();
}

TfrmRasCall::~TfrmRasCall()
{
    // The process is disconnected from this dialog first, so its finished handler cannot run
    // ShowStatus and DialFinished while the dialog is being torn down; DialFinished below does the
    // cleanup instead.
    if (m_dial) {
        // NetworkManager goes on with the connection; only the watching nmcli ends here.
        m_dial->disconnect(this);
        m_dial->kill();
        // Waits up to three seconds for the killed process, so it has ended before the password
        // folder is removed.
        m_dial->waitForFinished(3000);
        DialFinished();
    }
}

void TfrmRasCall::LoadEntries()
{
    QString error;
    // On failure the combo stays empty, CurrentEntry returns null, and the dial and properties
    // buttons then do nothing.
    if (!DialUpConnections::listEntries(&m_entries, &error)) {
        Prompt::information(error, this);
        return;
    }
    for (const DialUpEntry& entry : m_entries)
        cbxEntry->addItem(entry.Name);
    if (!m_entries.isEmpty()) {
        cbxEntry->setCurrentIndex(0);
        RefreshCredentials();
    }
}

const DialUpEntry* TfrmRasCall::CurrentEntry() const
{
    const int index = cbxEntry->currentIndex();
    // The combo is filled from m_entries in the same order, so its index maps straight to an
    // entry. An empty combo gives -1 and so null; with two entries, index 2 would also give null.
    return index >= 0 && index < m_entries.size() ? &m_entries.at(index) : nullptr;
}

void TfrmRasCall::RefreshCredentials()
{
    // The boxes are cleared first, so a missing entry or a failed read never leaves the previous
    // entry's credentials on show.
    edtName->clear();
    edtPassword->clear();
    const DialUpEntry* entry = CurrentEntry();
    if (!entry)
        return;
    QString user, password, error;
    if (!DialUpConnections::credentials(*entry, &user, &password, &error)) {
        Prompt::information(error, this);
        return;
    }
    edtName->setText(user);
    edtPassword->setText(password);
}

void TfrmRasCall::cbxEntryChange(int)
{
    RefreshCredentials();
}

void TfrmRasCall::btnPropertyClick()
{
    const DialUpEntry* entry = CurrentEntry();
    if (!entry)
        return;
    QString error;
    if (!DialUpConnections::editEntry(*entry, &error))
        Prompt::information(error, this);
    // Credentials are reloaded whatever the editor's outcome, and they replace anything typed into
    // the boxes.
    RefreshCredentials();
}

bool TfrmRasCall::IsDialling() const
{
    return m_dial != nullptr;
}

void TfrmRasCall::ShowStatus(const QString& text)
{
    lblStatus->setText(text);
    frmPrompt()->lblCaption->setText(text);
}

void TfrmRasCall::btnCallClick()
{
    const DialUpEntry* entry = CurrentEntry();
    // A click during a running dial is ignored without any message.
    if (!entry || m_dial) {
        if (!entry)
            ShowStatus(QStringLiteral("没有可以使用的拨号连接。"));
        return;
    }
    // A copy of the entry, so DialFinished restores the user name on the entry that was dialled
    // even if the combo has changed since.
    m_dialled = *entry;
    QString stored, storedPassword, error;
    if (!DialUpConnections::credentials(m_dialled, &stored, &storedPassword, &error)) {
        ShowStatus(error);
        return;
    }
    // nmcli takes a user name only from the entry: a changed one is written for this dial and
    // put back when it has ended.
    m_restoreUserName = false;
    // The flag is reset before this comparison, so a dial with an unchanged name never restores
    // anything. The stored name is kept only after the new one has been written.
    if (edtName->text() != stored) {
        if (!DialUpConnections::setUserName(m_dialled, edtName->text(), &error)) {
            ShowStatus(error);
            return;
        }
        m_storedUserName = stored;
        m_restoreUserName = true;
    }
    m_dial = new QProcess(this);
    connect(m_dial, &QProcess::readyRead, this, &TfrmRasCall::DialOutput);
    // Output from an earlier dial is dropped before the new process starts.
    m_dialSaid.clear();
    connect(m_dial, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        DialOutput();
        // A crashed or killed process passes -1 instead of its exit code. DialOutput runs first so
        // dialStatus sees every line, including an unterminated last one.
        ShowStatus(DialUpConnections::dialStatus(m_dialled, status == QProcess::NormalExit ? exitCode : -1,
                                                 m_dialSaid.join(QLatin1Char('\n'))));
        DialFinished();
    });
    // startDial fills m_secretFolder. On failure DialFinished still runs to remove whatever was
    // made, restore the user name and clear m_dial.
    if (!DialUpConnections::startDial(m_dial, m_dialled, edtPassword->text(), &m_secretFolder, &error)) {
        ShowStatus(error);
        DialFinished();
        return;
    }
    ShowStatus(QStringLiteral("正在拨号 %1 ......").arg(m_dialled.Name));
}

void TfrmRasCall::DialOutput()
{
    if (!m_dial)
        return;
    // nmcli speaks English: its words are for the log, the user reads the outcome in Chinese.
    const auto said = [this](const QByteArray& bytes) {
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty())
            return;
        qInfo("nmcli: %s", qPrintable(line));
        m_dialSaid << line;
    };
    // While the process runs, only complete lines are taken. For "abc\nde", "abc" is logged and
    // "de" waits until the process has stopped, when readAll picks it up.
    while (m_dial->canReadLine())
        said(m_dial->readLine());
    if (m_dial->state() == QProcess::NotRunning)
        said(m_dial->readAll());
}

void TfrmRasCall::DialFinished()
{
    if (!m_secretFolder.isEmpty()) {
        QDir(m_secretFolder).removeRecursively();
        m_secretFolder.clear();
    }
    if (m_restoreUserName) {
        m_restoreUserName = false;
        QString error;
        if (!DialUpConnections::setUserName(m_dialled, m_storedUserName, &error))
            ShowStatus(error);
    }
    if (m_dial) {
        // deleteLater rather than delete, because DialFinished can run from inside this process's
        // finished signal.
        m_dial->deleteLater();
        m_dial = nullptr;
    }
}
