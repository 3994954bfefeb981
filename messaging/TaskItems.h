#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Task items: one message to one recipient. The composition window makes them, one per accepted
// recipient in list order, and hands them to the sending window of their channel, which keeps them
// for its batch. Texts keep their merge fields ("<%...%>"): the sending side merges them for each
// recipient just before the message leaves, and reads the signature the user chose then too. The
// senders write only the signature read, Sent and ResultText.
//
// Recipient kinds: 0 customer, 1 contact person, 2 imported address (RecipientId -1).
//
// A sending window takes a batch through ITaskQueue<TEmailItem> (resp. TShortMessageItem, TFaxItem;
// see SendingWindows.h): it shows itself and sends them after the tasks it still has.

struct TEmailItem {
    int RecipientId = -1;
    quint8 RecipientKind = 2;
    QString Address;          // normalized
    QString Subject;          // trimmed
    QString Body;             // the whole text, untrimmed
    QStringList Attachments;  // full paths, in list order
    bool Sent = false;
    QString ResultText;
};

struct TShortMessageItem {
    int RecipientId = -1;
    quint8 RecipientKind = 2;
    QString MobileNumber;     // digits only
    QString Content;          // trimmed
    // The user chose to sign with the options' short-message signature: the sending window reads
    // it into Signature on the task's turn, the way it reads the task's other fields.
    bool UseSignature = false;
    bool SignatureRead = false; // Signature holds what was read for UseSignature
    QString Signature;        // what the message is signed with; empty for none
    bool Sent = false;
    QString ResultText;
};

struct TFaxItem {
    int RecipientId = -1;
    quint8 RecipientKind = 2;
    QString CoverFile;        // full path of "FaxCover.txt" in the program folder
    // The cover file's text as it was when the batch was handed to the sending window: the next
    // batch writes the same file again while jobs of this one may still wait for their turn.
    QString CoverText;
    bool CoverTaken = false;  // CoverText holds the file's text (false: it could not be read)
    QString HeaderTitle;      // empty
    QString HeaderLine;       // 14 blanks and the fax subject as typed
    QString RecipientName;
    // The user chose to sign with the options' fax signature: the sending window reads it into
    // SenderName on the job's turn, the way it reads the job's other fields.
    bool UseSignature = false;
    bool SignatureRead = false; // SenderName holds what was read for UseSignature
    QString SenderName;       // the sender the cover names; empty for none
    QString FaxNumber;        // digits only
    QStringList Attachments;  // full paths, in list order
    bool Sent = false;
    QString ResultText;
};

// The sending window of one channel, as the composition window hands it a batch.
template <class Item>
class ITaskQueue {
public:
    virtual ~ITaskQueue() = default;
    virtual void QueueItems(const QList<Item>& items) = 0;
};
