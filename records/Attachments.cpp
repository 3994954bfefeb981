/*
 * Keeps attachment files in the program's "Attachment" folder, copies chosen files into it under
 * time-stamped names, and lists and deletes attachment rows through dmeDatabase. Opening a file
 * runs one chain: OpenAttachmentFile reads the stored path, and OpenStoredAttachment resolves it
 * to its real file. It then requires that file to lie directly in the folder, refuses programs and
 * launchers, and asks the user before handing any type outside IsPlainDocument to DesktopOpener.
 * All checks and the open use the same resolved path. No state is shared between the routines.
 */
#include "Attachments.h"

#include "AppPaths.h"
#include "Common.h"
#include "DesktopOpener.h"
#include "ListView.h"
#include "ListViewCommon.h"
#include "Prompt.h"
#include "dmeDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>

namespace {
// The folder a path lies in, links resolved; "" when that folder does not exist.
QString canonicalFolderOf(const QString& path)
{
    // The inner call takes the folder as text, and the outer call resolves links and "..". For
    // example, ".../Attachment/../Attachment/x.doc" gives ".../Attachment". A folder that does not
    // exist gives "".
    return QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
}

// Returns false so a caller can report and give up in one statement.
bool refuse(const QString& text)
{
    ShowInfoMessage(text);
    return false;
}
} // namespace

QString AttachmentFolder()
{
    return AppPaths::programFile(QStringLiteral("Attachment"));
}

bool IsInAttachmentFolder(const QString& path)
{
    // A blank path is rejected before any resolving is done.
    if (path.trimmed().isEmpty())
        return false;
    // Both sides are resolved, so the paths compare equal even when the program folder is reached
    // through a link. A missing attachment folder gives "", and then no path counts as inside it.
    // A file in a subfolder of the attachment folder has a different folder and does not match.
    const QString folder = QFileInfo(AttachmentFolder()).canonicalFilePath();
    return !folder.isEmpty() && canonicalFolderOf(path) == folder;
}

bool CopyIntoAttachmentFolder(const QString& source, const QDateTime& moment, QString* copy)
{
    const QFileInfo info(source);
    // Folders and missing sources are refused before the attachment folder is created.
    if (!info.isFile())
        return false;
    const QString folder = AttachmentFolder();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return false;
    const QString suffix = info.suffix();
    // suffix() is only the part after the last dot. "report.doc" becomes "<folder>/<14
    // digits>.doc", and "data.tar.gz" keeps only ".gz".
    const QString target = folder + QLatin1Char('/') + moment.toString(QStringLiteral("yyyyMMddHHmmss"))
                           + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    QFile in(source);
    QFile out(target);
    // The source is opened before the target, so an unreadable source leaves no empty target
    // behind.
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // NewOnly creates the file or fails when it exists, in one step: two copies made in the same
    // second can never overwrite each other.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    bool ok = true;
    while (ok && !in.atEnd()) {
        // Reads in chunks of 65536 bytes, so a large file is never held in memory whole.
        const QByteArray chunk = in.read(1 << 16);
        // An empty read that carries an error, or a write shorter than the chunk, ends the loop as
        // a failure.
        ok = !(chunk.isEmpty() && in.error() != QFileDevice::NoError) && out.write(chunk) == chunk.size();
    }
    ok = ok && out.flush();
    out.close();
    // An error raised while closing also counts. Removing the target is limited to this copy,
    // because NewOnly made this call create the file.
    if (!ok || out.error() != QFileDevice::NoError) {
        out.remove();
        return false;
    }
    if (copy)
        *copy = target;
    return true;
}

bool LoadAttachmentList(TListView* listView, int related, int relatedId)
{
    // Without a database or a list, nothing is added.
    if (!dmeDatabase || !listView)
        return false;
    QStringList ids;
    // Both numbers enter the statement through arg() as integers, so only digits reach the SQL.
    if (!dmeDatabase->LoadAttachmentIds(ids, QStringLiteral("SELECT ID FROM Attachment WHERE (Related=%1) AND (RelatedID=%2)")
                                                 .arg(related)
                                                 .arg(relatedId)))
        return false;
    // endUpdate runs whether or not the fill succeeded, because the result is kept and returned
    // afterwards.
    listView->beginUpdate();
    // The five types match the five selected columns in order.
    const bool ok = LoadListViewByIds(listView, ids,
                                      QStringLiteral("SELECT Attachment.Subject, AttachmentType.Name, Attachment.UpdatedTime, "
                                                     "Attachment.Size_1, Attachment.Remark FROM Attachment, AttachmentType "
                                                     "WHERE (Attachment.ID=:ID) AND (AttachmentType.ID=Attachment.Type)"),
                                      {dtString, dtString, dtDateTime, dtSize, dtString}, false);
    listView->endUpdate();
    return ok;
}

bool DeleteAttachments(const QList<int>& ids)
{
    // An empty list returns false without running any statement.
    if (!dmeDatabase || ids.isEmpty())
        return false;
    // An IN list: a chain of ORs past a thousand terms is too deep for the database.
    QStringList keys;
    for (const int id : ids)
        keys << QString::number(id);
    // The ids {3, 8} give "DELETE FROM Attachment WHERE ID IN(3, 8)". Only the rows go.
    return dmeDatabase->ExecuteSql(QStringLiteral("DELETE FROM Attachment WHERE ID IN(%1)").arg(keys.join(QStringLiteral(", "))));
}

bool OpenAttachmentFile(int attachmentId)
{
    if (!dmeDatabase)
        return false;
    // The path read from the row passes the same checks as any other path.
    return OpenStoredAttachment(dmeDatabase->GetAttachmentPath(attachmentId));
}

bool OpenStoredAttachment(const QString& path)
{
    // Spaces around the stored path are ignored, and an empty path is reported rather than opened.
    const QString stored = path.trimmed();
    if (stored.isEmpty())
        return refuse(QStringLiteral("这个附件没有对应的文件。"));
    const QFileInfo info(stored);
    // A link is followed to what it names, so the checks below hold for the file that opens.
    const QString real = info.canonicalFilePath();
    // The folder check is made on the resolved path. A link placed in the folder that points
    // elsewhere is therefore refused, and so is a file that does not exist, since it resolves to
    // "".
    if (real.isEmpty() || !QFileInfo(real).isFile() || !IsInAttachmentFolder(real))
        return refuse(QStringLiteral("附件文件“") + stored + QStringLiteral("”不存在，或者不在附件文件夹中，不能打开。"));
    const QMimeType type = QMimeDatabase().mimeTypeForFile(real);
    // The executable bit and launcher types are refused before any question is asked. inherits()
    // also catches subtypes of these two types.
    if (QFileInfo(real).isExecutable() || type.inherits(QStringLiteral("application/x-desktop"))
        || type.inherits(QStringLiteral("application/x-executable")))
        return refuse(QStringLiteral("附件文件“") + stored + QStringLiteral("”是一个程序，不能打开。"));
    // Documents open at once; any other type may be run by whatever the desktop hands it to, so
    // the user is asked first.
    if (!IsPlainDocument(real)
        && !Prompt::question(QStringLiteral("附件文件“") + stored
                             + QStringLiteral("”不是常见的文档类型，打开它可能会运行其中的程序。\r\n\r\n确实要打开这个文件吗？")))
        return false;
    // The resolved path that passed the checks is the one opened.
    if (!DesktopOpener::open(real))
        return refuse(QStringLiteral("不能打开附件文件“") + stored + QStringLiteral("”。"));
    return true;
}

bool IsPlainDocument(const QString& path)
{
    // By the name's extension, as the desktop chooses the program that opens it.
    const QString type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    // Whole families are accepted by their prefix, for example "image/png".
    for (const char* family : {"image/", "audio/", "video/"})
        if (type.startsWith(QLatin1String(family)))
            return true;
    // Built once. Names must match exactly.
    static const QStringList documents{
        // text
        QStringLiteral("text/plain"), QStringLiteral("text/csv"), QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
        // office documents
        QStringLiteral("application/pdf"), QStringLiteral("application/msword"), QStringLiteral("application/vnd.ms-excel"),
        QStringLiteral("application/vnd.ms-powerpoint"), QStringLiteral("application/vnd.ms-works"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation"),
        QStringLiteral("application/vnd.oasis.opendocument.text"), QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"),
        QStringLiteral("application/vnd.oasis.opendocument.presentation"), QStringLiteral("application/vnd.wordperfect"),
        QStringLiteral("application/x-wps-office-doc"), QStringLiteral("application/wps-office.doc"),
        // archives
        QStringLiteral("application/zip"), QStringLiteral("application/vnd.rar"), QStringLiteral("application/x-rar"),
        QStringLiteral("application/x-rar-compressed"), QStringLiteral("application/x-7z-compressed"), QStringLiteral("application/gzip"),
        QStringLiteral("application/x-gzip"), QStringLiteral("application/x-tar"), QStringLiteral("application/x-compressed-tar"),
        QStringLiteral("application/x-bzip"), QStringLiteral("application/x-bzip2"), QStringLiteral("application/x-bzip-compressed-tar"),
        QStringLiteral("application/x-xz"), QStringLiteral("application/x-xz-compressed-tar")};
    // A type that is not listed, such as "application/octet-stream", gives false, so the caller
    // asks the user first.
    return documents.contains(type);
}
