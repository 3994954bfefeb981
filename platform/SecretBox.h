#pragma once

#include <QByteArray>
#include <QString>

// Account passwords (mail server, SMS gateway) are kept in the database sealed with an
// authenticated secret-key box, under a key derived from this installation's own random secret in
// the settings store. A database copied to another machine, or a settings store that was lost,
// leaves the passwords unreadable, never wrong: such a value reads as empty and the user types it
// again.
//
// Stored form: "sbx1:" + Base64(nonce || box). An empty password is stored as empty text.
namespace SecretBox {

// The text to store for a password. *ok turns false, and the answer is empty, when no key is to be
// had (the settings store cannot be written): the caller must not store the empty text then.
QString seal(const QString& clear, bool* ok = nullptr);

// The password behind a stored text. A text without the "sbx1:" mark is a value written in the
// clear before passwords were sealed: it is answered as it stands (and sealed by the next save).
// A sealed text that does not open under this installation's key answers empty.
QString open(const QString& stored);

bool isSealed(const QString& stored);

// The same box under a caller's own key of KeyBytes bytes (a key derived from another password).
// openWithKey sets *ok to false, and answers empty, when the text does not open.
constexpr int KeyBytes = 32;
QString sealWithKey(const QString& clear, const QByteArray& key);
QString openWithKey(const QString& stored, const QByteArray& key, bool* ok = nullptr);

} // namespace SecretBox
