#pragma once

#include <QString>

class DbConnection;

// The action row that records a message sent to a customer or contact person: a finished single
// action dated now, so it shows in the action history of its customer and contact person and is
// never reminded. The e-mail, short-message and fax senders write it after each success.
struct TSentItemAction {
    quint8 RecipientKind = 2; // 0 customer, 1 contact person, 2 imported address (no row)
    int RecipientId = -1;
    int Method = 0;           // 5 e-mail, 6 short message, 4 fax
    QString Subject;
    QString Content;
    QString FinishedResult;   // "成功发送电子邮件", "成功发送手机短消息", "成功发送传真"
    // Where the message went (the address or number), to name it to the user when its row could
    // never be written; not a column of the row.
    QString Recipient;
};

// Inserts the row into Action_1 (nothing for an imported address). The key is the table's largest
// key ever plus one, read in the transaction that inserts the row. False on a database error,
// with its reason in *error. connection defaults to the business database.
bool WriteSentItemAction(const TSentItemAction& item, DbConnection* connection = nullptr, QString* error = nullptr);

// Writes the row once the session may write (SessionLock::WhenHeld): at once while it holds its
// use lock; while another program has the database alone, once the lock is back; while another
// program holds the database (its write), once that lock is gone, the window answering meanwhile.
// The senders call this after each success. A row that cannot be written does not undo the
// message, which was sent all the same: it is told to the user by recipient and subject, with its
// reason, together with every other one not written, once no sending batch is in work or the
// program ends.
void RecordSentItemAction(const TSentItemAction& item);
