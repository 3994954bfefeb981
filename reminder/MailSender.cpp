#include "MailSender.h"

#include "AppPaths.h"
#include "ProcessStarter.h"

#include <QFileInfo>

MailSender::~MailSender()
{
    stop();
}

QString MailSender::programFile()
{
    return AppPaths::programFile(QStringLiteral("Quillet"));
}

bool MailSender::start()
{
    const QString program = programFile();
    // An absolute path: QProcess would otherwise search PATH for a bare name.
    if (!QFileInfo(program).isFile())
        return false;
    return ProcessStarter::startChild(&m_process, QFileInfo(program).absoluteFilePath());
}

void MailSender::stop()
{
    ProcessStarter::stopChild(&m_process);
}
