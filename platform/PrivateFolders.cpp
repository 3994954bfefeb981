#include "PrivateFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace PrivateFolders {

namespace {

QString namePrefix(const QString& kind)
{
    return QStringLiteral("kelvray-") + kind + QLatin1Char('-');
}

// Whether the process may still run: only a process that the system does not know is gone (one of
// another user answers EPERM and counts as running).
bool processGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

} // namespace

std::unique_ptr<QTemporaryDir> create(const QString& kind)
{
    return std::make_unique<QTemporaryDir>(QDir::temp().filePath(
        namePrefix(kind) + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX")));
}

void RemoveLeftovers()
{
    static const QRegularExpression name(QStringLiteral("^kelvray-(?:%1|%2)-([0-9]{1,9})-[^-/]+$").arg(Fax, DialUp));
    QDir temp = QDir::temp();
    // A link named like a private folder is not one: nothing is removed through it.
    const QStringList entries = temp.entryList({namePrefix(Fax) + QLatin1Char('*'), namePrefix(DialUp) + QLatin1Char('*')},
                                               QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch m = name.match(entry);
        if (m.hasMatch() && processGone(m.captured(1).toLongLong()))
            QDir(temp.filePath(entry)).removeRecursively();
    }
}

} // namespace PrivateFolders
