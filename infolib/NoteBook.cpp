#include "NoteBook.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "PasswordHash.h"
#include "SecretBox.h"

#include <sodium.h>

namespace NoteBook {

namespace {

QByteArray g_sessionKey;

bool fail(const QString& reason, QString* error)
{
    if (error)
        *error = reason;
    return false;
}

QByteArray deriveKey(const QString& password, const QString& storedHash)
{
    if (sodium_init() < 0)
        return {};
    static const unsigned char context[] = "Kelvray password book entries";
    unsigned char salt[crypto_pwhash_SALTBYTES];
    const QByteArray hashBytes = storedHash.toUtf8();
    crypto_generichash(salt, sizeof salt, reinterpret_cast<const unsigned char*>(hashBytes.constData()),
                       size_t(hashBytes.size()), context, sizeof context - 1);
    QByteArray key(SecretBox::KeyBytes, Qt::Uninitialized);
    const QByteArray pw = password.toUtf8();
    if (crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()), size_t(key.size()), pw.constData(),
                      size_t(pw.size()), salt, crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return key;
}

bool readStored(DbConnection* c, QString* stored, QString* error)
{
    DbQuery q(c);
    q.setSql(QStringLiteral("SELECT notepass FROM NoteBookPass LIMIT 1"));
    if (!q.open())
        return fail(q.lastError(), error);
    *stored = q.rowCount() > 0 ? q.text(0) : QString();
    return true;
}

// Writes the password's hash as the book's only row and seals every entry under the key of the
// new hash; entries are read with oldKey (empty for an older book whose entries are clear).
// Runs inside the caller's transaction.
bool protect(DbConnection* c, const QString& password, const QByteArray& oldKey, QByteArray* newKey, QString* error)
{
    const QString hash = PasswordHash::hash(password);
    const QByteArray key = hash.isEmpty() ? QByteArray() : deriveKey(password, hash);
    if (key.isEmpty())
        return fail(QStringLiteral("无法保护密码簿口令，请重试......"), error);
    DbQuery del(c);
    del.setSql(QStringLiteral("DELETE FROM NoteBookPass"));
    if (!del.exec())
        return fail(del.lastError(), error);
    DbQuery insert(c);
    insert.setSql(QStringLiteral("INSERT INTO NoteBookPass (notepass) VALUES (:notepass)"));
    insert.bindPlainText(QStringLiteral("notepass"), hash);
    if (!insert.exec())
        return fail(insert.lastError(), error);

    DbQuery entries(c);
    entries.setSql(QStringLiteral("SELECT IndividualInfoID, IndividualInfo FROM IndividualInfo"));
    if (!entries.open())
        return fail(entries.lastError(), error);
    DbQuery update(c);
    update.setSql(QStringLiteral("UPDATE IndividualInfo SET IndividualInfo = :Content WHERE IndividualInfoID = :Key"));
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

bool open(DbConnection* c, const QString& typed, QByteArray* key, QString* error)
{
    if (error)
        error->clear();
    QString stored;
    if (!readStored(c, &stored, error))
        return false;
    const QString password = typed.trimmed();
    if (!PasswordHash::isHash(stored)) {
        // An older book: its clear password (trimmed) opens it once, then it is protected.
        if (stored.trimmed() != password)
            return false;
        DbTransaction t(c);
        if (!t.isActive())
            return fail(c->lastError(), error);
        if (!protect(c, password, {}, key, error))
            return false;
        return t.commit() || fail(c->lastError(), error);
    }
    if (!PasswordHash::verify(stored, password))
        return false;
    *key = deriveKey(password, stored);
    if (key->isEmpty())
        return fail(QStringLiteral("无法打开密码簿，请重试......"), error);
    return true;
}

ChangeResult changePassword(DbConnection* c, const QString& oldPassword, const QString& newPassword, QString* error)
{
    QByteArray oldKey;
    QString reason;
    if (!open(c, oldPassword, &oldKey, &reason))
        return reason.isEmpty() ? ChangeResult::WrongOldPassword : (fail(reason, error), ChangeResult::Failed);
    DbTransaction t(c);
    if (!t.isActive()) {
        fail(c->lastError(), error);
        return ChangeResult::Failed;
    }
    QByteArray newKey;
    if (!protect(c, newPassword.trimmed(), oldKey, &newKey, error))
        return ChangeResult::Failed;
    if (!t.commit()) {
        fail(c->lastError(), error);
        return ChangeResult::Failed;
    }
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

QString openContent(const QString& stored, const QByteArray& key)
{
    if (!SecretBox::isSealed(stored))
        return stored;
    return SecretBox::openWithKey(stored, key);
}

} // namespace NoteBook
