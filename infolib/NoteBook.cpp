/*
 * Protects the password book: its password is kept as a hash in NoteBookPass, and each entry in
 * IndividualInfo is sealed under a key derived from that password. open reads the stored row,
 * verifies the typed password and derives the key with the stored or legacy cost, turning a book
 * still stored in the clear into a protected one on its first open. changePassword opens with the
 * old password, then protect rewrites the password row and reseals every entry under a new key in
 * one transaction, and the new key becomes the session key. The session key is a process-wide
 * value that callers set and read, and sealContent and openContent seal and open single entries.
 */
#include "NoteBook.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "PasswordHash.h"
#include "SecretBox.h"

#include <sodium.h>

namespace NoteBook {

namespace {

// Process-wide key of the open book; empty until setSessionKey is called, and within this file
// only changePassword calls it.
QByteArray g_sessionKey;

// Puts reason in *error when a pointer is given and always returns false, so a caller can write
// return fail(...).
bool fail(const QString& reason, QString* error)
{
    if (error)
        *error = reason;
    return false;
}

// The cost of the book's key is kept beside its password. A database made before that has no
// such column, and a row written without it has none: such a book's key had the legacy cost.
const QString CostColumn = QStringLiteral("KeyDerivation");

struct Stored {
    QString hash;
    QString cost; // empty: the legacy cost
};

// The salt is a generic hash of the stored hash string under a fixed context, cut to the
// password-hashing salt size, so one password and one stored hash always give the same key, while
// a newly set hash gives a new salt and key. Changing the context text would change every derived
// key, and existing sealed entries could no longer be opened. Empty when libsodium cannot start.
QByteArray deriveKey(const QString& password, const QString& storedHash, const PasswordHash::KeyCost& cost)
{
    if (sodium_init() < 0)
        return {};
    static const unsigned char context[] = "Kelvray password book entries";
    QByteArray salt(crypto_pwhash_SALTBYTES, Qt::Uninitialized);
    const QByteArray hashBytes = storedHash.toUtf8();
    crypto_generichash(reinterpret_cast<unsigned char*>(salt.data()), size_t(salt.size()),
                       reinterpret_cast<const unsigned char*>(hashBytes.constData()), size_t(hashBytes.size()), context,
                       sizeof context - 1);
    return PasswordHash::deriveKey(password, salt, cost, SecretBox::KeyBytes);
}

bool hasCostColumn(DbConnection* c, bool* has, QString* error)
{
    DbQuery q(c);
    q.setSql(QStringLiteral("SELECT 1 FROM pragma_table_info('NoteBookPass') WHERE name = :Column COLLATE NOCASE"));
    q.bindPlainText(QStringLiteral("Column"), CostColumn);
    if (!q.open())
        return fail(q.lastError(), error);
    *has = q.rowCount() > 0;
    return true;
}

// Only the first row is read; with no row *stored is left empty.
bool readStored(DbConnection* c, Stored* stored, QString* error)
{
    DbQuery q(c);
    q.setSql(QStringLiteral("SELECT * FROM NoteBookPass LIMIT 1"));
    if (!q.open())
        return fail(q.lastError(), error);
    *stored = {};
    if (q.rowCount() > 0) {
        stored->hash = q.text(QStringLiteral("notepass"));
        stored->cost = q.text(CostColumn).trimmed();
    }
    return true;
}

// Writes the password's hash as the book's only row and seals every entry under the key of the
// new hash; entries are read with oldKey (empty for an older book whose entries are clear).
// Runs inside the caller's transaction.
bool protect(DbConnection* c, const QString& password, const QByteArray& oldKey, QByteArray* newKey, QString* error)
{
    // An empty hash means hashing failed; then no key is derived and protect fails before it
    // writes anything.
    const QString hash = PasswordHash::hash(password);
    const PasswordHash::KeyCost cost = PasswordHash::keyCostForNewKeys();
    const QByteArray key = hash.isEmpty() ? QByteArray() : deriveKey(password, hash, cost);
    if (key.isEmpty())
        return fail(QStringLiteral("无法保护密码簿口令，请重试......"), error);
    // A database made before the cost was kept gets the column here, in the same transaction.
    bool hasColumn = false;
    if (!hasCostColumn(c, &hasColumn, error))
        return false;
    if (!hasColumn) {
        if (!c->executeScript(QStringLiteral("ALTER TABLE NoteBookPass ADD COLUMN %1 TEXT COLLATE NOCASE").arg(CostColumn)))
            return fail(c->lastError(), error);
        c->forgetSchema();
    }
    // The table is emptied first so it holds exactly one row, the one readStored reads.
    DbQuery del(c);
    del.setSql(QStringLiteral("DELETE FROM NoteBookPass"));
    if (!del.exec())
        return fail(del.lastError(), error);
    DbQuery insert(c);
    insert.setSql(QStringLiteral("INSERT INTO NoteBookPass (notepass, %1) VALUES (:notepass, :Cost)").arg(CostColumn));
    insert.bindPlainText(QStringLiteral("notepass"), hash);
    // The cost is stored as text beside the hash, so open derives the same key later even after
    // keyCostForNewKeys changes.
    insert.bindPlainText(QStringLiteral("Cost"), PasswordHash::keyCostText(cost));
    if (!insert.exec())
        return fail(insert.lastError(), error);

    DbQuery entries(c);
    entries.setSql(QStringLiteral("SELECT IndividualInfoID, IndividualInfo FROM IndividualInfo"));
    if (!entries.open())
        return fail(entries.lastError(), error);
    DbQuery update(c);
    update.setSql(QStringLiteral("UPDATE IndividualInfo SET IndividualInfo = :Content WHERE IndividualInfoID = :Key"));
    // Each entry is opened with oldKey when sealed, or taken as it is when still clear, then
    // sealed under the new key; one entry that cannot be opened stops the change before *newKey is
    // set, and the caller does not commit.
    for (entries.first(); !entries.eof(); entries.next()) {
        const QString stored = entries.text(1);
        QString clear = stored;
        if (SecretBox::isSealed(stored)) {
            bool ok = false;
            clear = SecretBox::openWithKey(stored, oldKey, &ok);
            if (!ok)
                return fail(QStringLiteral("密码簿中有无法解开的记录，口令没有修改。"), error);
        }
        update.bindPlainText(QStringLiteral("Content"), sealContent(clear, key));
        update.bindInteger(QStringLiteral("Key"), entries.integer(0));
        if (!update.exec())
            return fail(update.lastError(), error);
    }
    *newKey = key;
    return true;
}

} // namespace

// error is cleared first, so a false return with an empty error means a wrong password, which
// changePassword relies on.
bool open(DbConnection* c, const QString& typed, QByteArray* key, QString* error)
{
    if (error)
        error->clear();
    Stored stored;
    if (!readStored(c, &stored, error))
        return false;
    const QString password = typed.trimmed();
    // A stored value that is not a hash is the clear password of an older book.
    if (!PasswordHash::isHash(stored.hash)) {
        // An older book: its clear password (trimmed) opens it once, then it is protected.
        if (stored.hash.trimmed() != password)
            return false;
        DbTransaction t(c);
        if (!t.isActive())
            return fail(c->lastError(), error);
        if (!protect(c, password, {}, key, error))
            return false;
        // On success *key already holds the key protect made; a failed commit becomes a failure
        // with the connection's error.
        return t.commit() || fail(c->lastError(), error);
    }
    if (!PasswordHash::verify(stored.hash, password))
        return false;
    // Without a stored cost the legacy cost is used; a cost text that cannot be parsed stops the
    // open rather than derive a key that would not match the entries.
    PasswordHash::KeyCost cost = PasswordHash::legacyKeyCost();
    if (!stored.cost.isEmpty() && !PasswordHash::parseKeyCost(stored.cost, &cost))
        return fail(QStringLiteral("密码簿的保护参数“%1”无法识别，无法打开密码簿。").arg(stored.cost), error);
    *key = deriveKey(password, stored.hash, cost);
    if (key->isEmpty())
        return fail(QStringLiteral("无法打开密码簿，请重试......"), error);
    return true;
}

ChangeResult changePassword(DbConnection* c, const QString& oldPassword, const QString& newPassword, QString* error)
{
    QByteArray oldKey;
    QString reason;
    // An empty reason means the old password was wrong; any reason means the database failed. open
    // may itself have protected an older book in its own committed transaction before this change
    // starts.
    if (!open(c, oldPassword, &oldKey, &reason))
        return reason.isEmpty() ? ChangeResult::WrongOldPassword : (fail(reason, error), ChangeResult::Failed);
    DbTransaction t(c);
    if (!t.isActive()) {
        fail(c->lastError(), error);
        return ChangeResult::Failed;
    }
    QByteArray newKey;
    // The new password is trimmed just as open trims the typed one, so the same text with blanks
    // at its ends opens the book later.
    if (!protect(c, newPassword.trimmed(), oldKey, &newKey, error))
        return ChangeResult::Failed;
    if (!t.commit()) {
        fail(c->lastError(), error);
        return ChangeResult::Failed;
    }
    // The session key is replaced only after the commit, so a failed change leaves the current key
    // in use.
    setSessionKey(newKey);
    return ChangeResult::Changed;
}

QByteArray sessionKey()
{
    return g_sessionKey;
}

void setSessionKey(const QByteArray& key)
{
    g_sessionKey = key;
}

QString sealContent(const QString& clear, const QByteArray& key)
{
    return SecretBox::sealWithKey(clear, key);
}

// Text that is not sealed is returned as it is, so older clear entries still read.
QString openContent(const QString& stored, const QByteArray& key)
{
    if (!SecretBox::isSealed(stored))
        return stored;
    return SecretBox::openWithKey(stored, key);
}

} // namespace NoteBook
