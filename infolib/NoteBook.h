#pragma once

#include <QByteArray>
#include <QString>

class DbConnection;

// The password book's protection. The book's own password is kept in NoteBookPass as an Argon2id
// hash; each entry's content (IndividualInfo) is sealed under a key derived from that password, so
// neither can be read from the database file. The password is compared trimmed of blanks at both
// ends, letter case counting; a book without a row has the empty password.
//
// The key is derived with Argon2id too, under a salt taken from the stored hash string (itself
// random for every password set), so a new password always gives a new key and the key is never
// the hash that is stored. The derivation's cost is stored with the password (NoteBookPass's
// KeyDerivation): a book keeps the cost it was made with when the cost of new keys is raised, and
// a book stored without one (an older database, which lacks the column until its password is set
// again) was made with the legacy cost.
namespace NoteBook {

// Checks the typed password. On success *key is the entries' key; an older book (its password
// or its entries still in the clear) is protected in the same step. False with an empty *error
// for a wrong password, with the reason in *error when the database failed.
bool open(DbConnection* connection, const QString& typed, QByteArray* key, QString* error);

enum class ChangeResult { Changed, WrongOldPassword, Failed };
// Replaces the password and seals every entry under the new key, in one transaction.
ChangeResult changePassword(DbConnection* connection, const QString& oldPassword, const QString& newPassword,
                            QString* error);

// The key the last successful open gave (the book's windows use it while they are open); empty
// before.
QByteArray sessionKey();
void setSessionKey(const QByteArray& key);

// An entry's content as stored, and back; a stored text that is not sealed is an older clear one.
QString sealContent(const QString& clear, const QByteArray& key);
QString openContent(const QString& stored, const QByteArray& key);

} // namespace NoteBook
