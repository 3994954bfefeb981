#include "ErrorReasons.h"

#include <QFileDevice>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

namespace ErrorReasons {

namespace {
// What a reason tells the user to do about a failure that passes by itself.
const QString TryAgainLater = QStringLiteral("，请稍后重试。");
} // namespace

QString DatabaseReason(int resultCode)
{
    switch (resultCode) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_ROWID:
        return QStringLiteral("记录重复，数据库中已经有相同编号的数据。");
    case SQLITE_CONSTRAINT_NOTNULL:
        return QStringLiteral("数据不完整，必须填写的内容是空的。");
    case SQLITE_READONLY_DIRECTORY: // the journal cannot be made beside the file
        return QStringLiteral("数据库所在的文件夹只读，数据无法写入。");
    case SQLITE_READONLY_DBMOVED:
        // Another program put another database in the place of the one this connection has open
        // (a restore, an upgrade): not a file that may not be written.
        return QStringLiteral("数据库文件已经被替换，请重新启动程序");
    case SQLITE_READONLY_ROLLBACK:
        // A connection that may not write finds another program's change unfinished (under way,
        // or cut off): it may not undo it, and cannot read past it.
        return QStringLiteral("这些数据正在被另一个程序修改，或者另一个程序修改它们时中断了，现在不能读取") + TryAgainLater;
    case SQLITE_CONSTRAINT_TRIGGER:
        return {}; // the database's own trigger gave its words
    default:
        break;
    }
    switch (resultCode & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满，数据无法写入数据库。");
    case SQLITE_READONLY:
        return QStringLiteral("数据库文件只读，数据无法写入。");
    case SQLITE_CORRUPT:
        return QStringLiteral("数据库文件已损坏。");
    case SQLITE_NOTADB:
        return QStringLiteral("文件不是数据库文件，或者已经损坏。");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库被其他程序锁定") + TryAgainLater;
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据库文件。");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("没有访问数据库文件的权限。");
    case SQLITE_IOERR:
        return QStringLiteral("读写数据库文件时发生错误。");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足。");
    case SQLITE_TOOBIG:
        return QStringLiteral("数据太大，数据库无法保存。");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("数据不符合数据库的要求。");
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
        return QStringLiteral("数据的类型与数据库不符。");
    case SQLITE_ERROR:
        return QStringLiteral("数据库操作失败。");
    default:
        return {};
    }
}

QString Database(int resultCode, const QString& engineText)
{
    const QString reason = DatabaseReason(resultCode);
    if (reason.isEmpty())
        return engineText;
    // The engine calls a replaced file read-only, which it is not.
    if (engineText.isEmpty() || resultCode == SQLITE_READONLY_DBMOVED)
        return reason;
    return reason + QStringLiteral("（") + engineText + QStringLiteral("）");
}

QString DatabaseOf(sqlite3* db)
{
    if (!db)
        return DatabaseReason(SQLITE_NOMEM);
    return Database(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

QString WithoutDetail(const QString& failure)
{
    // Every reason ends its sentence before the detail's bracket; the detail closes the text.
    const QString opening = QStringLiteral("。（");
    const qsizetype at = failure.lastIndexOf(opening);
    if (at < 0 || !failure.endsWith(QStringLiteral("）")))
        return failure;
    return failure.left(at + 1);
}

QString ReasonSentence(const QString& failure)
{
    QString reason = WithoutDetail(failure);
    if (!reason.endsWith(QStringLiteral("。")))
        reason += QStringLiteral("。");
    return reason;
}

QString ReasonAlone(const QString& failure)
{
    QString reason = WithoutDetail(failure);
    if (reason.endsWith(TryAgainLater))
        reason.replace(reason.size() - TryAgainLater.size(), TryAgainLater.size(), QStringLiteral("。"));
    return reason;
}

QString File(const QFileDevice& file)
{
    QString reason;
    switch (file.error()) {
    case QFileDevice::ResourceError: // what the system says of a full disk
        reason = QStringLiteral("磁盘已满，数据无法写入。");
        break;
    case QFileDevice::PermissionsError:
        reason = QStringLiteral("没有访问这个文件的权限。");
        break;
    case QFileDevice::OpenError:
        reason = QStringLiteral("无法打开文件。");
        break;
    case QFileDevice::ReadError:
        reason = QStringLiteral("读取文件时发生错误。");
        break;
    case QFileDevice::WriteError:
        reason = QStringLiteral("写入文件时发生错误。");
        break;
    default:
        reason = QStringLiteral("文件操作失败。");
        break;
    }
    const QString detail = file.errorString();
    return detail.isEmpty() ? reason : reason + QStringLiteral("（") + detail + QStringLiteral("）");
}

QString System(int errorNumber)
{
    QString reason;
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        reason = QStringLiteral("磁盘已满，数据无法写入。");
        break;
    case EROFS:
        reason = QStringLiteral("磁盘只读，数据无法写入。");
        break;
    case EACCES:
    case EPERM:
        reason = QStringLiteral("没有访问这个文件的权限。");
        break;
    case ENOENT:
    case ENOTDIR:
        reason = QStringLiteral("找不到文件或者文件夹。");
        break;
    case EIO:
        reason = QStringLiteral("读写磁盘时发生错误。");
        break;
    case ENOLCK:
    case EOPNOTSUPP:
        reason = QStringLiteral("文件所在的磁盘不支持锁定文件。");
        break;
    default:
        reason = QStringLiteral("文件操作失败。");
        break;
    }
    return reason + QStringLiteral("（") + QString::fromLocal8Bit(std::strerror(errorNumber)) + QStringLiteral("）");
}

QString Connection(int errorNumber)
{
    switch (errorNumber) {
    case ECONNREFUSED:
        return QStringLiteral("服务器拒绝了连接，这个端口上没有服务在运行。");
    case ENETUNREACH:
    case ENETDOWN:
        return QStringLiteral("网络不通，请检查网络连接。");
    case EHOSTUNREACH:
    case EHOSTDOWN:
        return QStringLiteral("找不到通往服务器的网络路径，请检查网络连接。");
    case ETIMEDOUT:
        return QStringLiteral("服务器没有应答，连接超时。");
    case EACCES:
    case EPERM:
        return QStringLiteral("连接被本机的防火墙或安全设置拒绝。");
    case ECONNRESET:
    case ECONNABORTED:
        return QStringLiteral("连接被对方断开。");
    case EADDRNOTAVAIL:
        return QStringLiteral("本机无法使用这个网络地址。");
    default:
        return QStringLiteral("请检查服务器地址、端口和网络连接。");
    }
}

bool WriteAll(QFileDevice* file, const QByteArray& bytes, QString* error)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = file->write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            *error = File(*file);
            return false;
        }
        done += written;
    }
    // A buffered file writes here, where the same short write happens: the second try names it.
    if (!file->flush() && !file->flush()) {
        *error = File(*file);
        return false;
    }
    return true;
}

} // namespace ErrorReasons
