#pragma once

#include <QByteArray>
#include <QString>

// Protected storage of the system's own passwords (the login password, the password book's).
// A stored value is an Argon2id hash string; a value without the hash prefix was written by an
// older version in the clear and is still accepted, so that existing databases keep working,
// until the caller replaces it with a hash.
//
// The comparison rules of each password (blanks trimmed, letter case) belong to the caller and
// are applied before a value reaches these routines.
namespace PasswordHash {

// The Argon2id hash string of the password; empty when hashing failed (out of memory).
QString hash(const QString& password);

// True when the stored value is a hash string of this module rather than an older clear value.
bool isHash(const QString& stored);

// True when the typed password matches the stored value. *rewrite (when given) is set when the
// stored value should be replaced with hash(typed): it matched as an older clear value, or its
// hash parameters are weaker than the current ones.
bool verify(const QString& stored, const QString& typed, bool* rewrite = nullptr);

// The cost of deriving a key from a password with Argon2id (the password book's key). It is
// stored beside what the key protects, so the cost of new keys can be raised while every key
// made before is still derived with its own.
struct KeyCost {
    quint64 opsLimit = 0;    // passes
    quint64 memLimitKiB = 0; // memory in KiB
    bool operator==(const KeyCost&) const = default;
};
// The cost of keys made now.
KeyCost keyCostForNewKeys();
// The cost every key had before the cost was stored with it.
KeyCost legacyKeyCost();
// Stored form: "argon2id13,t=2,m=65536" (t passes, m KiB, as a hash string writes them).
QString keyCostText(const KeyCost& cost);
// False for a text that is not of that form, or whose cost is beyond what this program derives
// (a damaged or foreign value must not set the program computing for hours).
bool parseKeyCost(const QString& text, KeyCost* cost);
// A key of `bytes` bytes from the password and a salt of 16 bytes; empty when the derivation
// failed (out of memory, a bad salt).
QByteArray deriveKey(const QString& password, const QByteArray& salt, const KeyCost& cost, int bytes);

// Test hook: the cost of new keys from now on (an empty cost restores the program's own).
void setKeyCostForNewKeys(const KeyCost& cost);

} // namespace PasswordHash
