/*
 * Shows a modal progress window that, once on screen, asks for a vCard file, parses it into
 * contacts and imports them one by one into the open database. The window closes as accepted after
 * a full run, and as rejected when the file choice is cancelled or any step fails. Failures are
 * first shown to the user. m_running blocks closing while contacts are being written, and
 * m_started makes the run happen only on the first show.
 */
#include "LoadDataFromOutLook.h"

#include "FormNames.h"
#include "LoadDataFromOutLookContacts.h"
#include "Prompt.h"
#include "dmeDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

TfrmLoadDataFromOutLook::TfrmLoadDataFromOutLook(QWidget* parent) : QDialog(parent)
{
    setObjectName(FormName::LoadDataFromOutLook);
    setWindowTitle(QStringLiteral("从OutLook导入联系人、客户......"));
    // Only a title bar is requested, without window buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    resize(360, 90);
    lblPrompt = new QLabel(QStringLiteral("正在导入数据，请稍候......"), this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(ProgressBar1);
}

void TfrmLoadDataFromOutLook::reject()
{
    // The window closes itself when the run ends; Esc does not stop it halfway.
    if (!m_running)
        QDialog::reject();
}

void TfrmLoadDataFromOutLook::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent comes again whenever the window is shown again; the flag keeps the run to the
    // first show.
    if (m_started)
        return;
    m_started = true;
    // The run starts once the window is on screen.
    QTimer::singleShot(0, this, [this] { ImportOutlookContacts(); });
}

void TfrmLoadDataFromOutLook::ImportOutlookContacts()
{
    const QString path = Prompt::openFileName(QStringLiteral("打开"), {}, QStringLiteral("vCard(*.vcf)"), this);
    // Cancelling the file dialog closes the window as rejected with no message.
    if (path.isEmpty()) {
        done(QDialog::Rejected);
        return;
    }
    QFile file(path);
    QList<TOutlookContact> contacts;
    QString error;
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("不能打开文件“%1”：%2").arg(path, file.errorString());
    } else if (ReadVCardContacts(file.readAll(), &contacts, &error)) {
        m_running = true;
        ProgressBar1->setRange(0, int(contacts.size()));
        QElapsedTimer shown;
        shown.start();
        for (int i = 0; i < contacts.size(); ++i) {
            // A missing database and a failing import end the same way; the fixed text covers an
            // import that failed without giving an error.
            if (!dmeDatabase || !ImportOutlookContact(*dmeDatabase, contacts.at(i), &error)) {
                if (error.isEmpty())
                    error = QStringLiteral("数据库没有打开。");
                error = QStringLiteral("导入第 %1 个联系人时发生错误：%2").arg(i + 1).arg(error);
                break;
            }
            ProgressBar1->setValue(i + 1);
            // Events are handled at most every 50 ms, so the bar repaints without slowing each
            // contact; user input stays excluded, so nothing can be clicked mid-run.
            if (shown.elapsed() >= 50) {
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                shown.restart();
            }
        }
        m_running = false;
    }
    // What was copied before an error stays; the window has nothing more to do either way.
    if (!error.isEmpty()) {
        Prompt::information(error, this);
        done(QDialog::Rejected);
        return;
    }
    done(QDialog::Accepted);
}
