#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class QWidget;
class TListView;

// Attachments: rows of Attachment that point at a copy of a file in the folder "Attachment/" of
// the program folder. Owner kinds (Attachment.Related): 1 customer, 2 contact person, 3 project,
// 4 contract. The dialog TfrmAttachmentProperty creates and edits them; an editor's attachment
// page lists, deletes and opens them with the routines below:
//     lvwAttachment->clear();
//     LoadAttachmentList(lvwAttachment, 1, CustomerId);   // columns 主题, 类型, 日期, 大小, 描述
//     DeleteAttachments(lvwAttachment->selectedIds());    // after the delete question
//     OpenAttachmentFile(lvwAttachment->itemId(row));     // on a double-click
// Items keep the attachment's key (TListView::itemId).

enum AttachmentOwners { AttachedToCustomer = 1, AttachedToCorrMan = 2, AttachedToProject = 3, AttachedToContract = 4 };

// The program's "Attachment" folder (absolute, not necessarily existing).
QString AttachmentFolder();

// True when the file lies directly in the attachment folder (links and ".." resolved).
bool IsInAttachmentFolder(const QString& path);

// Copies the file into the attachment folder under the moment as "yyyyMMddHHmmss" followed by the
// file's own extension (".doc"; none when the name has none). An existing file of that name is
// never overwritten: the copy then fails. On success *copy is the new file's path; a failed copy
// leaves nothing behind.
bool CopyIntoAttachmentFolder(const QString& source, const QDateTime& moment, QString* copy);

// Appends one item per attachment of the owner: subject, type, date (UpdatedTime), size, remark.
// False on a database error (the items added so far stay).
bool LoadAttachmentList(TListView* listView, int related, int relatedId);

// Deletes the attachment rows in one statement; their files stay in the folder. False on an error.
bool DeleteAttachments(const QList<int>& ids);

// Opens the stored file of the attachment with the desktop's own program. The stored path comes
// from a database that may be shared, so only an existing regular file inside the attachment
// folder is opened, never a program or a desktop launcher; anything else is refused with a
// message. A file that is not a plain document (IsPlainDocument) opens only after the user has
// said yes to a question naming it. False when nothing was opened.
bool OpenAttachmentFile(int attachmentId);
bool OpenStoredAttachment(const QString& path);

// True for the document types a desktop shows without running anything, told by the file name's
// extension: text, office documents, PDF, pictures, sound, video and archives.
bool IsPlainDocument(const QString& path);
